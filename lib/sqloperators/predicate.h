// The predicates of SQL conditions on values, each answering a truth value
// (lib/sqloperators/truth.h). Null is a value: it equals null and sorts
// below every other value. A value of type 100 (undefined: no valid data,
// such as an empty scalar subquery) makes a comparison UNKNOWN.
#pragma once

#include <span>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql {

// Comparison operator codes.
constexpr int kCompareEqual = 1;
constexpr int kCompareNotEqual = 2;
constexpr int kCompareLess = 3;
constexpr int kCompareLessOrEqual = 4;
constexpr int kCompareGreater = 5;
constexpr int kCompareGreaterOrEqual = 6;

// `left` `op` `right` by DBCCompareS. Values that cannot be compared
// register "HY000" "Data type mismatch" (which ends the statement) and count
// as equal. An unknown operator code is FALSE.
DBCBOOL ComparisonPredicate(DBCHANDLE hMsgQueue, int op, const DBCVALUE* left,
                            const DBCVALUE* right);

// `value` lies between the two bounds, taken in either order
// (5 BETWEEN 10 AND 1 is TRUE).
DBCBOOL BetweenPredicate(DBCHANDLE hMsgQueue, const DBCVALUE* value, const DBCVALUE* low,
                         const DBCVALUE* high);

// IS NULL, or IS NOT NULL when `negate` is set.
DBCBOOL NullPredicate(bool negate, const DBCVALUE* value);

// LIKE (NOT LIKE when `negate` is set) by DBCLikeS; `escape` 0 means the
// statement has none. With NOT, TRUE becomes FALSE and anything else TRUE.
DBCBOOL LikePredicate(DBCHANDLE hMsgQueue, bool negate, char escape, const DBCVALUE* pattern,
                      const DBCVALUE* expression);

// IN (value list): TRUE at the first element that compares equal (null finds
// null), else FALSE; NOT IN is the complement. An undefined value is
// UNKNOWN either way.
DBCBOOL InValuesPredicate(DBCHANDLE hMsgQueue, bool negate, const DBCVALUE* value,
                          std::span<const DBCVALUE* const> list);

// A comparison quantified over the first column of a subquery's rows:
// `value op ALL (...)` or `value op ANY (...)`. Feed the rows one by one;
// `Done` says when the answer can no longer change. ALL over no rows is TRUE,
// ANY over no rows FALSE, for every operator.
class Quantified {
  public:
    Quantified(int op, bool all)
        : op_(op), all_(all), answer_(all ? DBC_BOOL_TRUE : DBC_BOOL_FALSE) {}

    void Add(DBCHANDLE hMsgQueue, const DBCVALUE* value, const DBCVALUE* row);
    bool Done() const { return answer_ == (all_ ? DBC_BOOL_FALSE : DBC_BOOL_TRUE); }
    DBCBOOL Answer() const { return answer_; }

  private:
    int op_;
    bool all_;
    DBCBOOL answer_;
};

}  // namespace ks::sql
