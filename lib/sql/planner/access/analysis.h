// The analysis of one table's conditions: which comparisons restrict a
// column of the table to a value known before the table is read, with the
// code that pushes the value and the code that re-checks the predicate.
//
// Expressions are classed relative to the table (expression/), each
// predicate gives its access predicates (predicate/), and NOT, AND and OR
// combine them into a search list (booleanexpression.cpp).
#pragma once

#include <functional>
#include <memory_resource>
#include <span>

#include <vector>

#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/planner/access/columnnames.h"
#include "lib/sql/planner/accesspredicate.h"

namespace ks::sql::planner {

using compiler::Compile;

// Classes of an expression relative to the table.
constexpr int kNone = 0;
constexpr int kColumn = 1;
constexpr int kValue = 2;
constexpr int kDerived = 3;  // CONVERT of a text field to a binary type

// Results of the analysis of a condition.
constexpr int kUnrestricted = 1;
constexpr int kSearchList = 2;

struct Operand {
    int kind = kNone;
    PDSCOLUMN_S column = nullptr;  // kColumn, kDerived (over a text field)
    std::vector<DMBASETABLE_S*> dependencies;
    // kValue: it may be NULL when the key is read (a column, a parameter).
    bool maybe_null = false;
    // A derived column over a field that may be NULL: a NULL field gives a
    // NULL function value, which no bytes of the derived column stand for,
    // so only values that are never NULL find their rows by its key.
    bool nullable_source = false;
};

// Whether the field holds text byte for byte: as text, without an
// indicator byte or a date read from it.
bool HeldAsText(const DSCOLUMN_S& column);

inline void Join(std::vector<DMBASETABLE_S*>& into, const std::vector<DMBASETABLE_S*>& from) {
    into.insert(into.end(), from.begin(), from.end());
}

// An integer known at compile time: literals and arithmetic over them, a
// double literal truncated, division only by a value that is not 0.
bool GetIntegerValue(const DMEXPRESSION_S* e, long long* value);

// The integers a bound known at compile time leaves where an integer column
// is compared with it, as the statement compares: an integer expression as
// it computes it (32-bit steps, none that fails), or a double literal
// rounded toward the inside of the range, up for a lower bound (`lower`),
// down for an upper one; `exact` when the bound is that integer itself.
bool GetIntegerBound(const DMEXPRESSION_S* e, bool lower, long long* value, bool* exact);

// The tables a subquery compiled here registers by name are those of one
// more copy of a subquery already compiled: they are forgotten after it, so
// that the next copy does not find them taken.
class OwnCorrelations {
  public:
    OwnCorrelations(const Compile& c, DMQUERYPLAN_S* plan);
    ~OwnCorrelations();
    OwnCorrelations(const OwnCorrelations&) = delete;
    OwnCorrelations& operator=(const OwnCorrelations&) = delete;

  private:
    DMQUERYPLAN_S* plan_;
    KSLIST saved_;
};

// The conjuncts of the query's WHERE that read none of one table's columns:
// they can give the table no key and no equality, and are not analysed for
// it. The conjuncts lie in the order of the ANDed terms they came from, so a
// walk of the chain asks about each term in turn and finds its conjunct, if
// any, at the cursor.
class OtherTablesTerms {
  public:
    OtherTablesTerms(const DMQUERYPLAN_S* plan, const DMBASETABLE_S* table);
    // Whether `term`, the walk's next term, is such a conjunct.
    bool Skip(const DMBOOLEXPR_S* term);

  private:
    const ks::list::tagELEMENT* next_;
    const DMBASETABLE_S* table_;
};

struct Analysis {
    const Compile& c;
    DMQUERYPLAN_S* plan;
    DMBASETABLE_S* table;

    // The query's tables and columns by name, shared by the analyses of
    // all its tables.
    ColumnNames& names;

    // ---- conditions (booleanexpression.cpp) ----

    // Chains of AND and OR are right-nested and may be long: they are
    // walked with a loop, each term analysed on its own.
    int BooleanExpression(const DMBOOLEXPR_S* node, KSLIST* list) const;
    int Predicate(const DMPREDICATE_S* node, KSLIST* list) const;

    // ---- classes of expressions (expression/) ----

    // The table a column name belongs to: a qualified one by its table's
    // name, an unqualified one as the first table of the query holding it.
    DMBASETABLE_S* GetColumnTable(const DMCOLUMNNAME_S* name, PDSCOLUMN_S* column) const;
    Operand Expression(const DMEXPRESSION_S* e) const;
    Operand Function(const DMFUNCTION_S& f) const;
    // A pseudo-column over `length` bytes of `column` from `displacement`,
    // added behind the table's columns under a name no column has.
    PDSCOLUMN_S DeriveColumn(const DSCOLUMN_S& column, DBCLEN displacement, DBCLEN length) const;
    // SUBSTRING(column, start, length) over bytes of a key: the column of
    // those bytes, when it holds text byte for byte.
    Operand Substring(const DMFUNCTION_S& f, const Operand& text) const;
    // CONVERT(column, BINARY | VARBINARY | LONGVARBINARY) of a field that
    // holds text byte for byte: a binary column over the whole field.
    Operand Convert(const DMFUNCTION_S& f, const Operand& source) const;

    // ---- an access predicate and its blocks (accesspredicate.cpp) ----

    DMACCESSPREDICATE_S* AllocAccessPredicate(
        int type, PDSCOLUMN_S column, int relation,
        const std::vector<DMBASETABLE_S*>& dependencies) const;
    // A search list of one alternative holding the predicates; null when
    // one of them is.
    KSLIST One(std::initializer_list<DMACCESSPREDICATE_S*> predicates) const;
    DBCLEN Stop() const;
    // A literal integer of the statement's heap, or null.
    DMEXPRESSION_S* IntegerLiteral(long long v) const;
    // The value followed by Stop; its start.
    DBCLEN ValueBlock(DMEXPRESSION_S* value) const;
    // The value converted to the derived column's type, then as the key's
    // bytes of a text hold it for the relation, followed by Stop; -1 when
    // the value is neither text nor binary.
    DBCLEN ConvertedValueBlock(DMEXPRESSION_S* value, const Operand& column, int relation) const;
    // After a value on the stack: converted to the derived column's type,
    // then as the key's bytes of a text hold it for the relation (no Stop).
    void ConvertToKeyValue(const Operand& column, int relation) const;
    // After a value of the derived column's type: its key bytes (no Stop).
    void KeyValueOfConverted(const Operand& column, int relation) const;
    // A key over a derived column of a field that may be NULL, compared with
    // a value that may be NULL: no bytes of the field stand for NULL, so the
    // relation is chosen at run time, none (read every row) when the value
    // `value` leaves on the stack is NULL. The block's start.
    DBCLEN RelationUnlessNull(const std::function<void()>& value, int relation) const;
    // A copy of the predicate compiled as a condition, followed by Stop.
    DBCLEN Recheck(const DMPREDICATE_S* predicate) const;
    // Whether `node` (an equality, IN list or IN subquery of `tested`, or a
    // comparison with a bound) holds on every record whose field equals a
    // value it compares with, or lies within its bound, as the key's test
    // compares them: a whole-number field against numbers written in the
    // statement (a bound not NULL), or the rows of a subquery; a field held
    // as text equal to text written in the statement or to another table's
    // field held as text (exactterm.cpp).
    bool ExactTerm(const DMPREDICATE_S* node, const Operand& tested) const;
    // Whether `node` is `tested` = a field held as text of another table of
    // the query (either side): the key compares the field with that field's
    // value as the predicate does.
    bool EqualTextColumn(const DMPREDICATE_S* node, const Operand& tested) const;

    // ---- equalities a row index serves (predicate/ownequality.cpp) ----

    // Whether `e` reads columns of this table (then `reads`), literals,
    // arithmetic and functions whose value depends on their arguments alone.
    bool OwnExpression(const DMEXPRESSION_S* e, bool* reads) const;
    // Appends to the table's `equalities` each ANDed term of `condition`
    // comparing such an expression with a value of other tables.
    void OwnEqualities(const DMBOOLEXPR_S* condition) const;
    void OwnEquality(const DMPREDICATE_S* node) const;

    // ---- predicates (predicate/) ----

    int Comparison(const DMPREDICATE_S* node, KSLIST* list) const;
    int Between(const DMPREDICATE_S* node, KSLIST* list) const;
    int InList(const DMPREDICATE_S* node, KSLIST* list) const;
    int IsNull(const DMPREDICATE_S* node, KSLIST* list) const;
    // column LIKE 'text%' where the column leads a key: its literal prefix
    // read as the key values LIKE takes as equal to it, the LIKE re-checked.
    int Like(const DMPREDICATE_S* node, KSLIST* list) const;
    // A character literal of the statement's heap, or null.
    DMEXPRESSION_S* TextLiteral(std::string_view text) const;
    // Only ANY gives a key: ALL over no rows holds for every row.
    int Quantified(const DMPREDICATE_S* node, KSLIST* list) const;

    // What a subquery gives the key: its first row's value, the distinct
    // values of its rows, or the least or greatest of them.
    enum SubqueryUse { kScalar, kRows, kLeast, kGreatest };
    // tested op (subquery), tested IN (subquery), tested op ANY (subquery).
    int WithSubquery(const DMPREDICATE_S* node, const DMEXPRESSION_S* testednode, int op,
                     DMQUERY_S* query, SubqueryUse use, KSLIST* list) const;
    // The tables of this query whose current rows the compiled subquery
    // reads; false when it reads the table itself, whose key it cannot give.
    bool SubqueryDependencies(const DMSUBQUERY_S& sq, std::vector<DMBASETABLE_S*>* into) const;
    // The block that leaves the subquery's value or its plan; -1 when the
    // subquery cannot give the key its value.
    // With `converted` (kScalar only) the value is made the derived column's
    // key value (ConvertToKeyValue); -1 when it is neither text nor binary.
    // Without `stop` the block ends with the value on the stack.
    // `compiled`, when given, receives the compiled subquery.
    DBCLEN SubqueryBlock(DMQUERY_S* query, SubqueryUse use,
                         std::vector<DMBASETABLE_S*>* dependencies,
                         const Operand* converted = nullptr, int relation = 0, bool stop = true,
                         DMSUBQUERY_S* compiled = nullptr) const;

    // v BETWEEN column AND b, v BETWEEN b AND column.
    int BoundBetween(const DMPREDICATE_S* node, const Operand& tested, const Operand& column,
                     DMEXPRESSION_S* othernode, const Operand& other, KSLIST* list) const;
    // column BETWEEN low AND high, known integers, as the list of the
    // integers between them where the column's key orders its bytes only,
    // or as one half of a key that sorts its negative values last;
    // kUnrestricted where the range is read as one or in both halves.
    int IntegerRange(const DMPREDICATE_S* node, PDSCOLUMN_S column, long long low,
                     long long high, KSLIST* list) const;
    // The same for a lower and an upper bound among ANDed comparisons of a
    // column with known integers (column >= a AND column < b): listed as
    // the BETWEEN of the integers they leave, which also re-checks the rows,
    // and so stands for the comparisons it was made of (`covered`).
    int IntegerBounds(std::span<const DMPREDICATE_S* const> terms, KSLIST* list,
                      std::pmr::vector<const DMPREDICATE_S*>* covered) const;
    // One BETWEEN bound: column op bound, the bound the smaller or larger value.
    DMACCESSPREDICATE_S* Bound(PDSCOLUMN_S column, const DMBETWEEN_S& between, int relation,
                               int sign, const std::vector<DMBASETABLE_S*>& dependencies) const;

    // ---- ranges over a key that sorts negative values last (zerosplit.cpp) ----

    // Each alternative that bounds such a key's column by ranges alone
    // becomes two, the negative half first, each bounded to its half.
    void SplitRangesAtZero() const;
    // The alternative and the bounds of each half of `column` (its negative
    // values first), appended to `into`.
    bool AppendHalves(KSLIST alternative, PDSCOLUMN_S column, KSLIST into) const;
    // column `relation` value, a bound of half `half`, re-checked on the row.
    DMACCESSPREDICATE_S* HalfBound(PDSCOLUMN_S column, int relation, long long value,
                                   int half) const;

    // Computes a and b into the cells and pushes their comparison (-1, 0,
    // 1); the start of the code.
    DBCLEN GenerateCompare(DMEXPRESSION_S* a, DMEXPRESSION_S* b, DBCLEN cellA, DBCLEN cellB) const;
    // Pushes the smaller (sign -1) or larger (sign 1) of two values.
    DBCLEN GeneratePushComparedValue(DMEXPRESSION_S* a, DMEXPRESSION_S* b, int sign) const;
    // Points the jump at `jump` here.
    void Target(DBCLEN jump) const;
};

// Makes or narrows the table's search list from the condition; `names`
// serves the analyses of every table of the plan.
void GetAccessPredicates(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                         DMBOOLEXPR_S* condition, ColumnNames& names);

// Once every condition has given the table its search list: ranges over a
// key that sorts negative values last are read in two halves.
void SplitRangesAtZero(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table);

// An ORDER BY of `column`, the first component of such a key, read by that
// key: its search list becomes the two halves of the column, negative
// values first. False, with the list unchanged, where that cannot give the
// order: several alternatives, or the column sought by equal values.
bool SplitOrderAtZero(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                      PDSCOLUMN_S column);

}  // namespace ks::sql::planner
