// Statement execution: execution units, their results and their end.
#include "lib/sql/sqlexecute.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/process/localdate.h"
#include "lib/base/platform/stopsignal.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/resultrows.h"
#include "lib/sql/kepttable.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"
#include "lib/sql/sqltableopen.h"

namespace {

constexpr KSSIZE_T kExecUnitHeapBlock = 8192;
constexpr const char* kDebugFlag = "SQLLibrary";

// What USER reads: the session's user.
class UnitSessionUser final : public ks::sql::machine::SessionUser {
  public:
    explicit UnitSessionUser(const SQL_SESSION_CONTEXT_S* session) : session_(session) {}
    std::string_view UserName() const override {
        return session_->user != nullptr ? session_->user : "";
    }

  private:
    const SQL_SESSION_CONTEXT_S* session_;
};

std::string Number(const void* handle) {
    return std::to_string(reinterpret_cast<std::intptr_t>(handle));
}

template <typename Visit>
void ForEach(KSLIST list, Visit visit) {
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        visit(ks_lssetpos(list, KS_LS_NUMBER, &i));
    }
}

bool ParametersGiven(const SQLSTATEMENT_S& statement) {
    for (int i = 1; i <= statement.params; ++i) {
        auto* parameter = statement.paramtable != nullptr
                              ? static_cast<const SQLPARAM*>(ks_tbget(statement.paramtable, i))
                              : nullptr;
        if (parameter == nullptr || parameter->value == nullptr) {
            return false;
        }
    }
    return true;
}

// The file of every temporary table, created with no mode, or deleted. A
// definition without a handle cell (a table CREATE TABLE makes) is only
// kept by the statement: it has no file of the execution's.
template <typename FileOperation>
void TemporaryFiles(DBCHANDLE queue, const SQLSTATEMENT_S& statement, FileOperation operation) {
    ForEach(statement.temptablelist, [&](void* element) {
        auto* table = static_cast<const SQL_BASE_TABLE_S*>(element);
        if (table != nullptr && table->table != nullptr && table->handle >= 0) {
            operation(queue, table->table->filetype, table->table->filename, "",
                      table->table->attributes);
        }
    });
}

bool ResolveReferences(DBCHANDLE queue, SQLEXECUNIT_S& unit) {
    namespace machine = ks::sql::machine;
    auto* user =
        static_cast<UnitSessionUser*>(DBCAllocS(queue, unit.heap, sizeof(UnitSessionUser)));
    if (user == nullptr) {
        return false;
    }
    new (user) UnitSessionUser(unit.session_context);
    const std::pair<const char*, void*> references[] = {
        {machine::kSessionContextReference, static_cast<machine::SessionUser*>(user)},
        {machine::kExecutionTimeReference, &unit.execution_time},
        {machine::kExecutionHeapReference, &unit.heap},
        {machine::kDynamicParameterTableReference, &unit.statement_context->paramtable},
        {machine::kTableHandleListReference, &unit.table_handle_list},
    };
    for (const auto& [name, value] : references) {
        DBCRunUnitResolveReferenceS(queue, unit.hrununit, name, value);
    }
    return DBCGetMsgCodeS(queue) >= 0;
}

// The statement's "Timeout" in seconds: 0 (none) unless a positive number.
long long TimeoutSeconds(const SQLSTATEMENT_S& statement) {
    if (statement.timeout == nullptr) {
        return 0;
    }
    const long long seconds = std::strtoll(statement.timeout, nullptr, 10);
    return seconds > 0 ? seconds : 0;
}

// The heap the statement's last execution left, emptied, or a new one.
KSHEAP TakeUnitHeap(DBCHANDLE queue, SQLSTATEMENT_S& statement) {
    KSHEAP heap = std::exchange(statement.spare_unit_heap, nullptr);
    if (heap == nullptr) {
        return DBCCreateHeapS(queue, kExecUnitHeapBlock);
    }
    ks_hpreset(heap);
    return heap;
}

// The run unit the statement's last execution left, made new, or a new one.
PRUNUNIT TakeRunUnit(DBCHANDLE queue, SQLSTATEMENT_S& statement) {
    auto* exec = static_cast<PEXECOBJECT>(statement.hexecobj);
    PRUNUNIT unit = std::exchange(statement.spare_rununit, nullptr);
    if (unit == nullptr) {
        return DBCCreateRunUnitS(queue, exec);
    }
    if (!DBCResetRunUnitS(queue, unit, exec)) {
        DBCDestroyRunUnitS(queue, unit);
        return nullptr;
    }
    return unit;
}

// A new unit on its own heap with its run unit and lists; null on failure.
SQLEXECUNIT_S* CreateUnit(DBCHANDLE queue, SQL_SESSION_CONTEXT_S* session,
                          SQLSTATEMENT_S* statement) {
    KSHEAP heap = TakeUnitHeap(queue, *statement);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* unit = static_cast<SQLEXECUNIT_S*>(DBCAllocS(queue, heap, sizeof(SQLEXECUNIT_S)));
    if (unit == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    *unit = {};
    unit->heap = heap;
    if (DBCDebugLogOnS(kDebugFlag)) {
        DBCDebugLogS(kDebugFlag, ("SQLExecuteStatement: Statement=" + Number(statement) +
                                  ",ExecUnit=" + Number(unit))
                                     .c_str());
    }
    unit->session_context = session;
    unit->statement_context = statement;
    unit->hrununit = TakeRunUnit(queue, *statement);
    if (unit->hrununit != nullptr && statement->stop != nullptr) {
        statement->stop->Start(TimeoutSeconds(*statement));
        unit->hrununit->stop = statement->stop;
    }
    unit->result_list = DBCCreateListS(queue, heap);
    DBCNowS(&unit->execution_time);
    unit->table_handle_list = DBCCreateListS(queue, heap);
    return unit;
}

// Ends the tables of statement `number` of the request (0: of every
// statement) that the unit holds: the handles of the tables the statement
// only reads, and those it writes in a transaction, stay open for its next
// execution, unless the execution failed; the others are closed. With 0,
// also every other handle the unit lists. The cells hold none of them after.
void ReleaseTables(DBCHANDLE queue, SQLEXECUNIT_S& unit, int number) {
    if (unit.statement_context == nullptr || unit.hrununit == nullptr ||
        unit.table_handle_list == nullptr) {
        return;
    }
    const SQLSTATEMENT_S& statement = *unit.statement_context;
    const bool keep = unit.session_context != nullptr && DBCGetMsgCodeS(queue) >= 0;
    // The handles the unit holds, sorted to be looked up by value: a
    // statement of many tables (a long UNION) must not search the list once
    // per table.
    std::vector<void*> held;
    held.reserve(static_cast<std::size_t>(ks_lscount(unit.table_handle_list)));
    ForEach(unit.table_handle_list, [&](void* handle) { held.push_back(handle); });
    std::sort(held.begin(), held.end(), std::less<void*>());
    std::vector<void*> ended;
    ForEach(statement.tablelist, [&](void* element) {
        auto* table = static_cast<SQL_BASE_TABLE_S*>(element);
        if (table == nullptr || table->handle < 0 || (number != 0 && table->statement != number)) {
            return;
        }
        auto* cell =
            static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit.hrununit, table->handle));
        if (cell == nullptr || cell->p == nullptr ||
            !std::binary_search(held.begin(), held.end(), cell->p, std::less<void*>())) {
            return;
        }
        // A handle lent by the kept record goes back without its
        // attributes made again: they were compared when it was lent.
        const bool kept =
            keep && (ks::sql::ReturnLentTable(*table, cell->p) ||
                     ks::sql::KeepTable(*unit.session_context, statement, *table, cell->p,
                                        ks::sql::OpenAttributes(queue, statement, *table)));
        if (!kept) {
            DSCloseTableS(queue, cell->p);
        }
        ended.push_back(cell->p);
        cell->p = nullptr;
    });
    std::sort(ended.begin(), ended.end(), std::less<void*>());
    // The ended handles leave the list in one pass; with every statement's,
    // the handles no cell holds are closed there too.
    KSLIST list = unit.table_handle_list;
    for (void* handle = ks_lssetpos(list, KS_LS_FIRST, nullptr); handle != nullptr;) {
        const bool was_ended =
            std::binary_search(ended.begin(), ended.end(), handle, std::less<void*>());
        if (was_ended || number == 0) {
            if (!was_ended) {
                DSCloseTableS(queue, handle);
            }
            ks_lsdelete(list);
            handle = ks_lssetpos(list, KS_LS_CURRENT, nullptr);
        } else {
            handle = ks_lssetpos(list, KS_LS_NEXT, nullptr);
        }
    }
}

// Frees the unit; the caller has taken it out of its session.
void DestroyUnit(DBCHANDLE queue, SQLEXECUNIT_S* unit) {
    ReleaseTables(queue, *unit, 0);
    ForEach(unit->result_list,
            [&](void* result) { SQLDropResultS(queue, static_cast<SQLRESULT_S*>(result)); });
    if (unit->statement_context != nullptr) {
        TemporaryFiles(queue, *unit->statement_context, FHDeleteFileS);
    }
    // The statement keeps the heap and the run unit for its next execution,
    // unless one it already keeps is the last one's (two units of one
    // statement alive at once).
    SQLSTATEMENT_S* statement = unit->statement_context;
    PRUNUNIT rununit = unit->hrununit;
    KSHEAP heap = unit->heap;
    if (statement != nullptr && rununit != nullptr && statement->spare_rununit == nullptr) {
        rununit->stop = nullptr;
        statement->spare_rununit = std::exchange(rununit, nullptr);
    }
    if (rununit != nullptr) {
        DBCDestroyRunUnitS(queue, rununit);
    }
    if (statement != nullptr && statement->spare_unit_heap == nullptr) {
        statement->spare_unit_heap = heap;
    } else {
        DBCDestroyHeapS(heap);
    }
}

// Destroys a unit that failed half way, adding nothing to the caller's queue.
void Discard(SQLEXECUNIT_S* unit) {
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    DestroyUnit(scratch, unit);
    DBCDestroyMsgQueueS(scratch);
}

// Whether a plan opens a table for writing or changes files: the rows of a
// statement before it are read ahead, so that they are what they were when
// that statement ran.
bool Writes(const SQL_ACCESS_PLAN_S& plan) {
    return plan.type != SQL_PLAN_SELECT && plan.type != SQL_PLAN_UNION;
}

// Runs statement `number` of the request, whose tables are open (those of
// the statements before it that are done were ended, so that it reads what
// they wrote): its result made and appended. Its tables end when it
// returns, unless its rows are still to be read from them: a rows result
// that `read_ahead` is read whole first.
void RunStatement(DBCHANDLE queue, EVENTENV* events, SQLEXECUNIT_S& unit, SQL_ACCESS_PLAN_S& plan,
                  int number, bool read_ahead) {
    SQLRESULT_S* result = SQLGetResultS(queue, events, &unit, &plan);
    if (result != nullptr) {
        result->plan = &plan;
        DBCAppendListS(queue, unit.result_list, result);
    }
    const bool rows = result != nullptr && result->type == SQL_RESULT_ROWS;
    if (rows && read_ahead) {
        SQLReadResultAheadS(queue, unit.hrununit, result);
    }
    if (!rows || read_ahead || DBCGetMsgCodeS(queue) < 0) {
        ReleaseTables(queue, unit, number);
    }
}

// Opens the tables of statement `number` (after the first) and runs it. A
// statement after one that failed runs as it would alone: on a queue of its
// own, whose messages then join the caller's. Whether it was done.
bool OpenAndRun(DBCHANDLE queue, EVENTENV* events, SQLEXECUNIT_S& unit, SQL_ACCESS_PLAN_S& plan,
                int number, bool read_ahead) {
    DBCHANDLE own = DBCGetMsgCodeS(queue) < 0 ? DBCCreateMsgQueueS(queue) : nullptr;
    DBCHANDLE used = own != nullptr ? own : queue;
    if (number == 1 || ks::sql::OpenTables(used, unit, number) >= 0) {
        RunStatement(used, events, unit, plan, number, read_ahead);
    } else {
        ReleaseTables(used, unit, number);
    }
    const bool done = DBCGetMsgCodeS(used) >= 0;
    if (own != nullptr) {
        DBCMoveMessagesS(queue, own);
        DBCDestroyMsgQueueS(own);
    }
    return done;
}

// A request one of whose statements failed answers with the error, and
// the client then reads none of its results: each statement that was done
// is named with what it did ("01000"), so that what was written is known.
void ReportDone(DBCHANDLE queue, const SQLEXECUNIT_S& unit,
                const std::vector<SQL_ACCESS_PLAN_S*>& plans, const std::vector<bool>& done) {
    if (plans.size() < 2 || std::find(done.begin(), done.end(), false) == done.end()) {
        return;
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (!done[i]) {
            continue;
        }
        const SQLRESULT_S* result = nullptr;
        ForEach(unit.result_list, [&](void* element) {
            auto* r = static_cast<SQLRESULT_S*>(element);
            result = r->plan == plans[i] ? r : result;
        });
        std::string text = "Statement " + std::to_string(i + 1) + " of the request was done";
        if (result != nullptr && result->type == SQL_RESULT_ROWCOUNT) {
            text += ", rows: " + std::to_string(result->rowcount);
        }
        DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, text.c_str());
    }
}

// A request's statements see each other as if run one at a time, in text
// order: each opens its tables when it runs, after the statements before it
// ended theirs, and the rows of a SELECT that a later statement of the
// request could change are read before that statement runs. A statement
// that fails does not stop the ones after it.
SQLEXECUNIT_S* Execute(DBCHANDLE queue, EVENTENV* events, SQL_SESSION_CONTEXT_S* session,
                       SQLSTATEMENT_S* statement) {
    if (!ParametersGiven(*statement)) {
        DBCRegisterMsgS(queue, "07002", 0, DBC_ERROR,
                        "Missing value assignment for a dynamic parameter");
        return nullptr;
    }
    SQLEXECUNIT_S* unit = CreateUnit(queue, session, statement);
    if (unit == nullptr) {
        return nullptr;
    }
    if (unit->hrununit == nullptr || unit->result_list == nullptr ||
        unit->table_handle_list == nullptr || !ResolveReferences(queue, *unit)) {
        Discard(unit);
        return nullptr;
    }
    // CREATE and DROP TABLE work on files a kept handle may hold; the
    // statements before the last that writes read their rows ahead.
    std::vector<SQL_ACCESS_PLAN_S*> plans;
    ForEach(statement->planlist,
            [&](void* plan) { plans.push_back(static_cast<SQL_ACCESS_PLAN_S*>(plan)); });
    std::size_t last_write = 0;
    bool definitions = false;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        last_write = Writes(*plans[i]) ? i : last_write;
        definitions |=
            plans[i]->type == SQL_PLAN_CREATE_TABLE || plans[i]->type == SQL_PLAN_DROP_TABLE;
    }
    if (definitions) {
        ks::sql::CloseKeptTables(queue);
    }
    TemporaryFiles(queue, *statement, FHCreateFileS);
    // Nothing runs unless every table of the request may be opened; a
    // first statement whose tables do not open gives no unit.
    if (DBCGetMsgCodeS(queue) < 0 || ks::sql::VerifyTables(queue, *unit) < 0 ||
        (!plans.empty() && ks::sql::OpenTables(queue, *unit, 1) < 0)) {
        Discard(unit);
        return nullptr;
    }
    std::vector<bool> done;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        done.push_back(
            OpenAndRun(queue, events, *unit, *plans[i], static_cast<int>(i) + 1, i < last_write));
    }
    ReportDone(queue, *unit, plans, done);
    unit->current_result =
        static_cast<SQLRESULT_S*>(ks_lssetpos(unit->result_list, KS_LS_FIRST, nullptr));
    DBCAppendListS(queue, session->exec_unit_list, unit);
    return unit;
}

}  // namespace

SQLEXECUNIT_S* SQLExecuteStatementS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv,
                                    SQL_SESSION_CONTEXT_S* SessionContext,
                                    SQLSTATEMENT_S* Statement) {
    if (SessionContext == nullptr || Statement == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLEXECUNIT_S*>(nullptr),
        [&] { return Execute(hMsgQueue, hEventEnv, SessionContext, Statement); },
        ks::dbc::ReportTo(hMsgQueue));
}

SQLRESULT_S* SQLGetNextResultS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit) {
    if (ExecUnit == nullptr) {
        return nullptr;
    }
    SQLRESULT_S* next = nullptr;
    if (ExecUnit->current_result != nullptr &&
        ks_lssetpos(ExecUnit->result_list, KS_LS_ELEMENT, ExecUnit->current_result) != nullptr) {
        next = static_cast<SQLRESULT_S*>(ks_lssetpos(ExecUnit->result_list, KS_LS_NEXT, nullptr));
    }
    ExecUnit->current_result = next;
    if (next == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return next;
}

DBCRETURN SQLDestroyExecUnitS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit) {
    if (ExecUnit == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ks::GuardVoidEntry(
        [&] {
            if (DBCDebugLogOnS(kDebugFlag)) {
                DBCDebugLogS(kDebugFlag,
                             ("SQLDestroyExecUnit: ExecUnit=" + Number(ExecUnit)).c_str());
            }
            KSLIST units = ExecUnit->session_context != nullptr
                               ? ExecUnit->session_context->exec_unit_list
                               : nullptr;
            if (units != nullptr && ks_lssetpos(units, KS_LS_ELEMENT, ExecUnit) != nullptr) {
                ks_lsdelete(units);
            }
            DestroyUnit(hMsgQueue, ExecUnit);
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

void DBCNowS(DBCTIMESTAMP* Timestamp) {
    if (Timestamp == nullptr) {
        return;
    }
    const ks::os::LocalTime now = ks::os::Now();
    *Timestamp = {static_cast<std::int16_t>(now.date.year),
                  now.date.month,
                  now.date.day,
                  now.hour,
                  now.minute,
                  now.second,
                  0};
}
