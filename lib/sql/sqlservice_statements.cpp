// Creating and destroying prepared statements: the request parsed, each
// tree planned, its subqueries read by execution; on destruction the statement's tables closed and freed with
// its code and heap.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/execution/subqueryplan.h"
#include "lib/sql/kepttable.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/sqlservice.h"

namespace {

// The debug line shows at most this much of the attribute string.
constexpr std::size_t kLoggedAttributes = 1023;
constexpr const char* kStatementLogFlag = "SQLLibrary";

// Used only to identify a statement in the debug lines. A long can be narrower than a pointer, so
// the number must not be turned back into one.
long Handle(const SQLSTATEMENT_S* statement) {
    return static_cast<long>(reinterpret_cast<std::uintptr_t>(statement));
}

// The handle kept open for the table's next execution is closed before its
// definition is freed.
void FreeBaseTable(DBCHANDLE queue, SQL_BASE_TABLE_S* table) {
    if (table == nullptr) {
        return;
    }
    ks::sql::CloseKeptTable(queue, *table);
    if (table->table != nullptr) {
        DSFreeTableS(queue, table->table);
        table->table = nullptr;
    }
    // The origin is a second definition, freed apart from the table's own. Both pointers are
    // cleared after freeing, so another pass over the same entry would free nothing twice.
    if (table->origin != nullptr) {
        DSFreeTableS(queue, table->origin);
        table->origin = nullptr;
    }
}

}  // namespace

// Releases what the statement holds from the outside in: table handles and definitions first, then
// the spare run unit and its heap, then the code object, and the statement's own heap last.
// SQLCreateStatementS also calls it for a half-built statement, so each step has to cope with
// parts that were not made yet.
DBCRETURN SQLDestroyStatementS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement) {
    if (Statement == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (DBCDebugLogOnS(kStatementLogFlag)) {
                char line[64];
                std::snprintf(line, sizeof line, "SQLDestroyStatement: Statement=%ld",
                              Handle(Statement));
                DBCDebugLogS(kStatementLogFlag, line);
            }
            ks::sql::compiler::ForEach<SQL_BASE_TABLE_S>(
                Statement->tablelist,
                [&](SQL_BASE_TABLE_S* table) { FreeBaseTable(hMsgQueue, table); });
            DBCDestroyRunUnitS(hMsgQueue, Statement->spare_rununit);
            DBCDestroyHeapS(Statement->spare_unit_heap);
            if (Statement->hexecobj != nullptr) {
                DBCDestroyExecObjectS(hMsgQueue, static_cast<PEXECOBJECT>(Statement->hexecobj));
            }
            // Must stay the last release: the steps above still read their pointers from the
            // statement, which must not be touched once its heap is gone.
            DBCDestroyHeapS(Statement->heap);
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// Works in stages on one statement context: attributes, parsing, then planning tree by tree into
// the plan list. The guarded part only reports success or failure, so every failure after the
// context is made ends in the single cleanup at the bottom.
SQLSTATEMENT_S* SQLCreateStatementS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHANDLE Stream,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    SQLSTATEMENT_S* statement = SQLGetStatementContextS(hMsgQueue);
    if (statement == nullptr) {
        return nullptr;
    }
    // Its subqueries run through the row fetcher, as the statement itself.
    statement->subquery_operand = ks::sql::execution::CreateSubqueryOperand;
    const bool made = ks::GuardEntry(
        false,
        [&] {
            std::string attributes;
            if (Attributes != nullptr) {
                // DBC_NTS means the text ends at its null character. Any other negative length is
                // raised to 0, as it would otherwise become a huge size: a length of 5 takes five
                // characters, a negative one gives an empty string.
                attributes =
                    cAttributes == DBC_NTS
                        ? std::string(Attributes)
                        : std::string(Attributes,
                                      static_cast<std::size_t>(std::max<DBCLEN>(cAttributes, 0)));
            }
            if (DBCDebugLogOnS(kStatementLogFlag)) {
                // Only the logged copy is cut; the parser and the attribute setter get the full
                // string.
                const std::string logged = attributes.substr(0, kLoggedAttributes);
                const std::string line =
                    "SQLCreateStatement: Statement=" + std::to_string(Handle(statement)) +
                    ",Attributes='" + logged + "'";
                DBCDebugLogS(kStatementLogFlag, line.c_str());
            }
            // Runs before parsing and planning, so that the statement already carries its options
            // when the planners receive it.
            SQLSetStatementAttrsS(hMsgQueue, statement, attributes.c_str(), DBC_NTS);
            KSLIST trees = SQLParseS(hMsgQueue, statement->heap, Stream, attributes.c_str());
            // Only negative codes stop the work; a warning or DBC_NO_DATA in the queue lets
            // planning go on.
            if (trees == nullptr || DBCGetMsgCodeS(hMsgQueue) < 0) {
                return false;
            }
            int number = 0;
            ks::sql::compiler::ForEach<SQL_PARSE_TREE_S>(trees, [&](SQL_PARSE_TREE_S* tree) {
                DBCAppendListS(hMsgQueue, statement->planlist,
                               SQLGetAccessPlanS(hMsgQueue, hCatalog, statement, tree));
                // The tables this statement's plan added are its own.
                ++number;
                // Planning adds to one shared table list, so after each tree the entries still at
                // 0 belong to that tree. If the first plan adds A and B, both get 1; when the
                // second adds C, A and B keep 1 and C gets 2. OpenTables later uses the number to
                // open just the tables of the statement being run.
                ks::sql::compiler::ForEach<SQL_BASE_TABLE_S>(
                    statement->tablelist, [&](SQL_BASE_TABLE_S* table) {
                        table->statement = table->statement == 0 ? number : table->statement;
                    });
            });
            // A tree that fails to plan does not end the loop, so later trees can add their
            // messages too; the error is noticed here.
            return DBCGetMsgCodeS(hMsgQueue) >= 0;
        },
        ks::dbc::ReportTo(hMsgQueue));
    if (!made) {
        SQLDestroyStatementS(hMsgQueue, statement);
        return nullptr;
    }
    return statement;
}
