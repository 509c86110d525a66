// The process environments (FHENV) of the calling processes, one slot per process id.
#include "runtime/filehandler/fcd/processenv.h"

#include <array>
#include <memory>
#include <new>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/tables/tableopen.h"

namespace ks::fh {

namespace {

// Keeps the ODBC environment of each calling process in a fixed static array and hands out plain
// pointers to it. A request looks for the process's own slot first and creates an environment in
// the first free slot when there is none. A slot is free when its env pointer is null, whatever
// its process id says. Freeing rolls back open work, destroys the environment and then clears the
// slot, so pointers handed out earlier are dead after that.
struct Slot {
    std::uint32_t process_id = 0;
    FHENV* env = nullptr;
};

// The library's memory belongs to one process; the process id keeps a
// forked child from taking over its parent's environment.
std::array<Slot, kProcessSlots>& Slots() {
    static std::array<Slot, kProcessSlots> slots;
    return slots;
}

Slot* FindSlot(std::uint32_t process_id) {
    for (Slot& slot : Slots()) {
        if (slot.process_id == process_id && slot.env != nullptr) {
            return &slot;
        }
    }
    return nullptr;
}

void Destroy(FHENV* env) {
    // ODBC refuses to free an environment that still has connection handles, so the connections go
    // first.
    CloseConnections(*env);
    if (env->henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, env->henv);
    }
    delete env;
}

FHENV* Create(DBCHANDLE queue, int handler_kind) {
    std::unique_ptr<FHENV> env(new (std::nothrow) FHENV);
    if (!env) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "");
        return nullptr;
    }
    env->settings = ReadSettings();
    env->handler_kind = handler_kind;
    LoadTypeMap(handler_kind, env->type_map);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env->henv))) {
        // No ODBC handle exists yet, so Destroy is not needed: the unique_ptr deletes the
        // structure on return.
        env->henv = SQL_NULL_HENV;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The ODBC environment cannot be allocated");
        return nullptr;
    }
    // The ODBC version must be set before a connection handle is allocated on the environment.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(env->henv, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        // The diagnostics hang on the handle and must be read before Destroy frees it; release()
        // then leaves Destroy as the sole owner.
        PassOdbcDiagnostics(*env, SQL_HANDLE_ENV, env->henv);
        Destroy(env.release());
        return nullptr;
    }
    return env.release();
}

}  // namespace

FHENV* FindEnvironment(std::uint32_t process_id) {
    Slot* slot = FindSlot(process_id);
    return slot != nullptr ? slot->env : nullptr;
}

FHENV* GetEnvironment(std::uint32_t process_id, DBCHANDLE queue, int handler_kind) {
    if (FHENV* env = FindEnvironment(process_id)) {
        return env;
    }
    for (Slot& slot : Slots()) {
        if (slot.env != nullptr) {
            continue;
        }
        // When creation fails the slot stays free and the caller gets null; no other slot is
        // tried.
        FHENV* env = Create(queue, handler_kind);
        if (env != nullptr) {
            slot = {process_id, env};
        }
        return env;
    }
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Too many processes use the file handler");
    return nullptr;
}

bool EndTransactions(FHENV& env, bool commit) {
    // With autocommit on there is no open transaction to end, so this counts as success.
    if (env.settings.autocommit != 0) {
        return true;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_ENV, env.henv, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (SQL_SUCCEEDED(rc)) {
        return true;
    }
    PassOdbcDiagnostics(env, SQL_HANDLE_ENV, env.henv);
    return false;
}

void FreeEnvironment(std::uint32_t process_id) {
    Slot* slot = FindSlot(process_id);
    if (slot == nullptr) {
        return;
    }
    // The result is ignored on purpose of order only: the environment is destroyed even when the
    // driver manager refuses the rollback.
    EndTransactions(*slot->env, false);
    Destroy(slot->env);
    *slot = Slot{};
}

}  // namespace ks::fh
