// Creating, describing and destroying prepared statements.
#include "lib/sql/prepare/statement.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <type_traits>

#include "lib/base/entryguard.h"
#include "lib/base/stopsignal.h"
#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbclist.h"
#include "lib/dbc/dbctable.h"
#include "lib/dbc/debuglog.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"

namespace {

constexpr KSSIZE_T kStatementHeapBlock = 16380;
constexpr int kParameterSlots = 50;
// The debug line shows at most this much of the attribute string.
constexpr std::size_t kLoggedAttributes = 1023;
constexpr const char* kDebugFlag = "SQLLibrary";

// The one table of planner entries shared by all statements. It is made at first use with every
// entry null, which is why the callers here test an entry before calling it.
SQL_STATEMENT_PLANNER_S& Planner() {
    static SQL_STATEMENT_PLANNER_S planner{};
    return planner;
}

// The number only identifies a statement in debug lines and is not turned back into a pointer.
long Handle(const SQLSTATEMENT_S* statement) {
    return static_cast<long>(reinterpret_cast<std::uintptr_t>(statement));
}

// Walks a list from its first element.
template <typename Each>
void ForEach(KSLIST list, Each each) {
    // A null list counts as empty. The count is taken once, and the walk moves the list's own
    // position, so the callback must not reposition or shorten the same list.
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 0; i < count; ++i) {
        each(ks_lssetpos(list, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr));
    }
}

// Gives null for a null statement, a missing list or an empty one. The entry itself may also be
// null, since creation appends whatever the planner returned, so callers test the result in either
// case.
SQL_ACCESS_PLAN_S* FirstPlan(SQLSTATEMENT_S* statement) {
    if (statement == nullptr || statement->planlist == nullptr ||
        ks_lscount(statement->planlist) == 0) {
        return nullptr;
    }
    return static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(statement->planlist, KS_LS_FIRST, nullptr));
}

}  // namespace

void SQLSetStatementPlannerS(const SQL_STATEMENT_PLANNER_S* Planner_) {
    // The table is copied, so the caller's need not outlive the call. Null puts back the empty
    // table, after which statements get null plans and report no columns.
    Planner() = Planner_ != nullptr ? *Planner_ : SQL_STATEMENT_PLANNER_S{};
}

DBCRETURN SQLInitializeStatementContextS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                         SQLSTATEMENT_S* Statement) {
    *Statement = {};
    // The heap is recorded first among the fields because everything made below, the statement's
    // lists, table and stop signal, lies in it and goes with it.
    Statement->heap = Heap;
    Statement->tablelist = DBCCreateListS(hMsgQueue, Heap);
    Statement->temptablelist = DBCCreateListS(hMsgQueue, Heap);
    Statement->paramtable = DBCCreateTableS(hMsgQueue, Heap, kParameterSlots);
    Statement->planlist = DBCCreateListS(hMsgQueue, Heap);
    Statement->params = 0;
    // The signal is built in place in heap memory, and no destructor runs when the heap is
    // destroyed; the assertion keeps that valid if the type changes. Without memory the pointer
    // stays null, and cancelling then does nothing.
    if (void* stop = DBCAllocS(hMsgQueue, Heap, sizeof(ks::StopSignal)); stop != nullptr) {
        static_assert(std::is_trivially_destructible_v<ks::StopSignal>, "freed with the heap");
        Statement->stop = new (stop) ks::StopSignal;
    }
    if (Planner().create_exec_object != nullptr) {
        Statement->hexecobj = Planner().create_exec_object(hMsgQueue, Heap);
    }
    // The steps above do not stop at the first failure; the queue's code tells the caller whether
    // one of them registered an error.
    return DBCGetMsgCodeS(hMsgQueue);
}

// The statement lies in the heap it owns, so destroying that heap frees the statement as well.
SQLSTATEMENT_S* SQLGetStatementContextS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kStatementHeapBlock);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* statement =
        static_cast<SQLSTATEMENT_S*>(DBCAllocS(hMsgQueue, heap, sizeof(SQLSTATEMENT_S)));
    // Without a statement nothing would hold the heap, so it is destroyed here.
    if (statement == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    // The result is not tested at this point. An error stays in the queue, where
    // SQLCreateStatementS finds it after parsing.
    SQLInitializeStatementContextS(hMsgQueue, heap, statement);
    return statement;
}

// This only raises the signal and frees nothing; the statement must still be destroyed.
void SQLCancelStatementS(SQLSTATEMENT_S* Statement) {
    if (Statement != nullptr && Statement->stop != nullptr) {
        Statement->stop->Cancel();
    }
}

// Releases what the planner's side holds, then the heap. A null statement changes nothing and
// returns the queue's code. Afterwards the caller's pointer is no longer valid.
DBCRETURN SQLDestroyStatementS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement) {
    if (Statement == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // The fixed text takes 31 characters and a 64-bit long at most 20, so the line fits
            // with its end mark.
            char line[64];
            std::snprintf(line, sizeof line, "SQLDestroyStatement: Statement=%ld",
                          Handle(Statement));
            DBCDebugLogS(kDebugFlag, line);
            // The tables are released through the planner's entry while the list and the statement
            // still exist, that is, before the heap goes.
            if (Planner().free_base_table != nullptr) {
                ForEach(Statement->tablelist, [&](void* table) {
                    Planner().free_base_table(hMsgQueue, static_cast<SQL_BASE_TABLE_S*>(table));
                });
            }
            if (Statement->hexecobj != nullptr && Planner().destroy_exec_object != nullptr) {
                Planner().destroy_exec_object(hMsgQueue, Statement->hexecobj);
            }
            // This must be the last use of the statement, as its lists and the structure itself
            // lie in this heap. The code returned next comes from the queue.
            DBCDestroyHeapS(Statement->heap);
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

SQLSTATEMENT_S* SQLCreateStatementS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHANDLE Stream,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    SQLSTATEMENT_S* statement = SQLGetStatementContextS(hMsgQueue);
    if (statement == nullptr) {
        return nullptr;
    }
    // An exception gives the same false as an ordinary failure, so both end in the one cleanup
    // after the guard.
    const bool made = ks::GuardEntry(
        false,
        [&] {
            std::string attributes;
            // A null string counts as empty. With DBC_NTS the string runs to its end mark;
            // otherwise exactly cAttributes characters are taken, and a negative length gives
            // none.
            if (Attributes != nullptr) {
                attributes =
                    cAttributes == DBC_NTS
                        ? std::string(Attributes)
                        : std::string(Attributes,
                                      static_cast<std::size_t>(std::max<DBCLEN>(cAttributes, 0)));
            }
            // Only the debug line is shortened; the attributes and the parser get the full string.
            const std::string logged = attributes.substr(0, kLoggedAttributes);
            std::string line =
                "SQLCreateStatement: Statement=" + std::to_string(Handle(statement)) +
                ",Attributes='" + logged + "'";
            DBCDebugLogS(kDebugFlag, line.c_str());
            SQLSetStatementAttrsS(hMsgQueue, statement, attributes.c_str(), DBC_NTS);
            KSLIST trees = SQLParseS(hMsgQueue, statement->heap, Stream, attributes.c_str());
            // Negative codes are errors, so a queue with mere warnings lets the statement go on.
            // Errors left from making the statement are caught here too.
            if (trees == nullptr || DBCGetMsgCodeS(hMsgQueue) < 0) {
                return false;
            }
            ForEach(trees, [&](void* tree) {
                SQL_ACCESS_PLAN_S* plan = nullptr;
                if (Planner().get_access_plan != nullptr) {
                    plan = Planner().get_access_plan(hMsgQueue, hCatalog, statement,
                                                     static_cast<SQL_PARSE_TREE_S*>(tree));
                }
                // Each tree adds one entry, even a null one when there is no planner or it made no
                // plan, so the plans stand in the order of the trees. Errors are judged after the
                // last tree, which lets every tree report its own.
                DBCAppendListS(hMsgQueue, statement->planlist, plan);
            });
            return DBCGetMsgCodeS(hMsgQueue) >= 0;
        },
        ks::dbc::ReportTo(hMsgQueue));
    // Destroying the statement also frees the parse trees, the attributes and any plans already
    // made in its heap.
    if (!made) {
        SQLDestroyStatementS(hMsgQueue, statement);
        return nullptr;
    }
    return statement;
}

// A statement may hold several plans, but only the first one describes its result.
long SQLNumStatementColsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement) {
    SQL_ACCESS_PLAN_S* plan = FirstPlan(Statement);
    if (plan == nullptr || Planner().num_plan_cols == nullptr) {
        return 0;
    }
    return Planner().num_plan_cols(hMsgQueue, plan);
}

SQLRESCOLDESC_S* SQLDescribeStatementColS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                          long iColumn) {
    SQL_ACCESS_PLAN_S* plan = FirstPlan(Statement);
    // The number is checked against the same count callers get from SQLNumStatementColsS: with
    // four columns, 0 and 5 both give null. If the planner has no entry for counting, the count is
    // 0 and every number is refused.
    if (plan == nullptr || Planner().describe_plan_col == nullptr || iColumn < 1 ||
        iColumn > SQLNumStatementColsS(hMsgQueue, Statement)) {
        return nullptr;
    }
    return Planner().describe_plan_col(hMsgQueue, plan, iColumn);
}
