// Native operators of subqueries.
#include <cstdint>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/subquery.h"
#include "lib/sqloperators/predicate.h"
#include "lib/sqloperators/valueop.h"

using namespace ks::sql::machine;

namespace {

// Runs subqueries for the operators that need their rows, a single value or a truth. Operators
// that read rows pop a plan and its handles, prepare the plan afresh, and walk the rows with a
// callback that says when to stop. IN instead asks the plan whether it holds the value. The answer
// goes back as a truth or a value address, except that the extremes are written into a target
// record and push nothing.
struct Subquery {
    SubqueryPlan* plan = nullptr;
    void* handles = nullptr;
};

// Handles lie above the plan. The struct is written only after both pops succeed.
bool PopSubquery(DBCHANDLE q, PRUNUNIT unit, Subquery* s) {
    DBCEXECINTPTR handles{};
    DBCEXECINTPTR plan{};
    if (!Pop(q, unit, &handles) || !Pop(q, unit, &plan)) {
        return false;
    }
    s->handles = handles.p;
    s->plan = static_cast<SubqueryPlan*>(plan.p);
    return true;
}

// Calls `row` with the first column of every row, first to last, until it
// answers false. A missing row is never an error: the code 100 is cleared.
template <typename Row>
void EachRow(DBCHANDLE q, PRUNUNIT unit, SubqueryPlan* plan, Row row) {
    if (plan == nullptr) {
        return;
    }
    for (bool first = true;; first = false) {
        // The flag is true for the first fetch and false after it. A negative code ends the walk
        // like the end of the rows does, but its message stays on the queue.
        DBCRETURN rc = plan->Fetch(q, unit, first);
        if (rc < 0 || rc == DBC_NO_DATA) {
            break;
        }
        if (!row(plan->FirstColumn(q, unit))) {
            break;
        }
    }
    // Runs after an early stop as well, so the end of the rows is not taken for the statement's
    // own "no data".
    DBCResetMsgCodeS(q, DBC_NO_DATA);
}

bool Prepared(DBCHANDLE q, PRUNUNIT unit, const Subquery& s) {
    if (s.plan == nullptr) {
        return false;
    }
    // Forget comes before Prepare, on every evaluation. A missing plan counts as not prepared and
    // registers nothing here.
    s.plan->Forget();
    return s.plan->Prepare(q, unit, s.handles) >= 0;
}

DBCRETURN PushTruth(DBCHANDLE q, PRUNUNIT unit, DBCBOOL truth) {
    Push(q, unit, IntCell(truth));
    return ks::dbc::MsgCode(q);
}

DBCRETURN Extreme(DBCHANDLE q, PRUNUNIT unit, int wanted) {
    DBCVALUE* target = nullptr;
    Subquery s;
    if (!PopResult(q, unit, &target) || !PopSubquery(q, unit, &s) || target == nullptr) {
        return ks::dbc::MsgCode(q);
    }
    // Set before any row is read, so a subquery without rows, or one that fails to prepare, gives
    // null.
    target->type = DBC_VALUE_NULL;
    bool any = false;
    if (Prepared(q, unit, s)) {
        EachRow(q, unit, s.plan, [&](const DBCVALUE* v) {
            // The first row is taken as it is, since target has nothing to compare with yet. For
            // wanted 1 and the rows 3, 7, 5: 3 is copied, 7 compares as 1 and replaces it, 5
            // compares as -1 and is passed over. With -1 the smallest stays.
            if (!any || DBCCompareS(q, v, target) == wanted) {
                ks::sql::CopyValue(q, unit->heap, v, target);
                any = true;
            }
            return true;
        });
    }
    return ks::dbc::MsgCode(q);
}

}  // namespace

DBCRETURN DMExecuteSubQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    Subquery s;
    if (PopSubquery(hMsgQueue, RunUnit, &s)) {
        // Pushes nothing; a failure shows in the queue's code returned below.
        Prepared(hMsgQueue, RunUnit, s);
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteInSubQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t negate = 0;
    Subquery s;
    const DBCVALUE* value = nullptr;
    if (!PopInt(hMsgQueue, RunUnit, &negate) || !PopSubquery(hMsgQueue, RunUnit, &s) ||
        !PopValue(hMsgQueue, RunUnit, &value)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // Neither Prepared nor EachRow is used here; finding the value is left to the plan. A missing
    // plan counts as not found.
    const bool found = s.plan != nullptr && s.plan->Holds(hMsgQueue, RunUnit, value);
    // The flag inverts the answer: found with NOT is FALSE, not found with NOT is TRUE. UNKNOWN is
    // never pushed here.
    return PushTruth(hMsgQueue, RunUnit, found != (negate != 0) ? DBC_BOOL_TRUE : DBC_BOOL_FALSE);
}

DBCRETURN DMExecuteSubQueryValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    Subquery s;
    if (!PopSubquery(hMsgQueue, RunUnit, &s)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // Stays the answer when there is no row, the preparation fails or the first column has no
    // address.
    const DBCVALUE* answer = &ks::sql::UndefinedValue;
    if (Prepared(hMsgQueue, RunUnit, s)) {
        EachRow(hMsgQueue, RunUnit, s.plan, [&](const DBCVALUE* row) {
            if (row != nullptr) {
                answer = row;
            }
            return false;  // the first row only
        });
    }
    // This is the address the plan gave for its column, not a copy.
    Push(hMsgQueue, RunUnit, PointerCell(answer));
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteSubQueryValueMaxS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Extreme(hMsgQueue, RunUnit, 1);
}

DBCRETURN DMExecuteSubQueryValueMinS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Extreme(hMsgQueue, RunUnit, -1);
}

DBCRETURN DMExecuteSubQueryEqualS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    Subquery s;
    const DBCVALUE* value = nullptr;
    if (!PopSubquery(hMsgQueue, RunUnit, &s) || !PopValue(hMsgQueue, RunUnit, &value)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // Asks whether the value equals all rows, the same test as the quantified operator with = and
    // ALL.
    ks::sql::Quantified all(ks::sql::kCompareEqual, true);
    if (Prepared(hMsgQueue, RunUnit, s)) {
        EachRow(hMsgQueue, RunUnit, s.plan, [&](const DBCVALUE* row) {
            all.Add(hMsgQueue, value, row);
            // Stops fetching as soon as further rows cannot change the answer.
            return !all.Done();
        });
    }
    return PushTruth(hMsgQueue, RunUnit, all.Answer());
}

DBCRETURN DMExecuteSubQueryExistsS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    Subquery s;
    if (!PopSubquery(hMsgQueue, RunUnit, &s)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    bool exists = false;
    if (Prepared(hMsgQueue, RunUnit, s)) {
        // The column's value is ignored; one row settles the question.
        EachRow(hMsgQueue, RunUnit, s.plan, [&](const DBCVALUE*) {
            exists = true;
            return false;
        });
    }
    return PushTruth(hMsgQueue, RunUnit, exists ? DBC_BOOL_TRUE : DBC_BOOL_FALSE);
}

DBCRETURN DMExecuteSubQueryQuantifiedS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t all = 0;
    std::intptr_t op = 0;
    Subquery s;
    const DBCVALUE* value = nullptr;
    // Taken off in this order: ALL flag, operator code, handles, plan, value. A flag of 0 asks for
    // a match with some row instead of all.
    if (!PopInt(hMsgQueue, RunUnit, &all) || !PopInt(hMsgQueue, RunUnit, &op) ||
        !PopSubquery(hMsgQueue, RunUnit, &s) || !PopValue(hMsgQueue, RunUnit, &value)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    ks::sql::Quantified quantified(static_cast<int>(op), all != 0);
    if (Prepared(hMsgQueue, RunUnit, s)) {
        EachRow(hMsgQueue, RunUnit, s.plan, [&](const DBCVALUE* row) {
            quantified.Add(hMsgQueue, value, row);
            return !quantified.Done();
        });
    }
    return PushTruth(hMsgQueue, RunUnit, quantified.Answer());
}
