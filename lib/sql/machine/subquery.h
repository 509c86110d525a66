// What the subquery operators need of a compiled subquery. The query plans of
// statement execution implement it; the compiled code pushes the plan's
// address, and the handle list of the execution's open tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::machine {

class SubqueryPlan {
  public:
    virtual ~SubqueryPlan() = default;
    // Makes the query ready to be read from its first row in this execution.
    virtual DBCRETURN Prepare(DBCHANDLE hMsgQueue, PRUNUNIT unit, void* handle_list) = 0;
    // Reads the first (or next) row: 0 with a row, 100 after the last,
    // negative on an error.
    virtual DBCRETURN Fetch(DBCHANDLE hMsgQueue, PRUNUNIT unit, bool first) = 0;
    // The value of the current row's first result column.
    virtual const DBCVALUE* FirstColumn(DBCHANDLE hMsgQueue, PRUNUNIT unit) = 0;

    // Whether the first column of a row equals `value` (DBCCompareS gives 0;
    // NULL equals NULL). The first test after Prepare reads the rows and
    // keeps their first values in the run unit's heap: sorted, each once,
    // when they have one order (one type or NULL, no double that is not a
    // number), searched by halves (an INTEGER or a double among plain
    // numbers when all are INTEGER), else in the rows' order, searched one
    // by one. Tests without a new Prepare (an uncorrelated subquery) search
    // the same values, so they are those of the rows as they stood at the
    // first test even when the statement changes the rows later.
    bool Holds(DBCHANDLE hMsgQueue, PRUNUNIT unit, const DBCVALUE* value);
    // The values Holds searches, read and kept as it does, in the order the
    // rows first gave them (each once when they have one order); false on
    // an error (registered). They stay where they are, unchanged, until the
    // run unit's heap is reset (a later Read keeps new ones beside them).
    bool RowValues(DBCHANDLE hMsgQueue, PRUNUNIT unit, const DBCVALUE* const*& values,
                   std::size_t& count);
    // Whether the values RowValues gave are all INTEGER, each number once.
    bool DistinctIntegers() const { return integers_ != nullptr; }
    // Drops the kept values: the rows may differ after a Prepare.
    void Forget();

  private:
    // Reads the rows unless this execution read them since the last Prepare.
    bool Read(DBCHANDLE hMsgQueue, PRUNUNIT unit);
    bool Keep(DBCHANDLE hMsgQueue, PRUNUNIT unit);
    bool KeepIntegers(PRUNUNIT unit);

    std::uint64_t run_ = 0;  // the execution of the kept values
    bool read_ = false;      // the rows were read since the last Prepare
    bool kept_ok_ = false;   // and their values kept (else an error was registered)
    bool sorted_ = false;    // kept_ is sorted and holds each value once
    const DBCVALUE** kept_ = nullptr;
    const DBCVALUE** order_ = nullptr;  // the same in the rows' first order
    std::size_t count_ = 0;
    const std::int32_t* integers_ = nullptr;  // kept_'s numbers, when all are INTEGER
};

}  // namespace ks::sql::machine

// handle list, plan -> nothing: prepares the subquery.
DBCRETURN DMExecuteSubQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// NOT flag, handle list, plan (prepared), value -> truth of [NOT] IN.
DBCRETURN DMExecuteInSubQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// handle list, plan -> the first row's first column, or the undefined value
// when there is no row (a comparison with it is UNKNOWN).
DBCRETURN DMExecuteSubQueryValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// target value, handle list, plan -> nothing: the target becomes the greatest
// (least) first-column value of the rows, or null when there is none.
DBCRETURN DMExecuteSubQueryValueMaxS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteSubQueryValueMinS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// handle list, plan, value -> truth of value = ALL (...): TRUE on no rows.
DBCRETURN DMExecuteSubQueryEqualS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// handle list, plan -> truth of EXISTS (...).
DBCRETURN DMExecuteSubQueryExistsS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// ALL flag (1 ALL, 0 ANY), operator code, handle list, plan, value -> truth
// of value op ALL (...) or value op ANY (...): ALL over no rows is TRUE, ANY
// over no rows FALSE.
DBCRETURN DMExecuteSubQueryQuantifiedS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
