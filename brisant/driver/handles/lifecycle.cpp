// Making and freeing environments, connections and statements.
#include "brisant/driver/handles/lifecycle.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "brisant/driver/handles/callframe.h"
#include "brisant/driver/handles/registry.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/messages.h"

namespace ks::driver {

namespace {

// Creates and destroys the records behind environment, connection and statement handles, keeping
// the parent's list and the handle registry in step. A child is listed, then registered; freeing
// works downwards, from an environment through its connections to their statements and
// descriptors. Environments and connections are deleted at once, but a statement is only retired,
// and its record is deleted when the last StatementPin goes. Statement lists change under the
// connection's statements_mutex, which is taken after a statement's own mutex and never held while
// waiting for one.
template <typename Record>
void Unlink(std::vector<Record*>& list, Record* record) {
    // Only the pointer leaves the list; the record is not deleted, and one that is not listed
    // changes nothing.
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

// A new record on `parent`, entered in `list` and live; or null with
// "HY001" in `queue`.
template <typename Record, typename Parent>
Record* MakeChild(DBCHANDLE queue, Parent& parent, std::vector<Record*>& list) {
    auto* record = new (std::nothrow) Record(parent);
    // A record can be allocated and still lack a part such as its queue, so ready() is checked
    // before anyone can find it. Deleting null does nothing, so both failures share this branch.
    if (record == nullptr || !record->ready()) {
        delete record;
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, DBCMSG_NO_MEMORY_S);
        return nullptr;
    }
    list.push_back(record);
    RegisterHandle(record, Record::kHandleType);
    return record;
}

}  // namespace

DRVENVDATA* DriverAllocEnvironment() {
    auto* environment = new (std::nothrow) DRVENVDATA;
    if (environment == nullptr) {
        return nullptr;
    }
    // No queue exists yet to carry a message, so the caller learns of the failure only from the
    // null result.
    if (!environment->queue.valid()) {
        delete environment;
        return nullptr;
    }
    // "DisplayErrors" and "IgnoreCRLF" would come from the driver's section
    // of ODBCINST.INI; it has none, so both stay off.
    RegisterHandle(environment, SQL_HANDLE_ENV);
    return environment;
}

void DriverFreeEnvironment(DRVENVDATA* environment) {
    if (environment == nullptr) {
        return;
    }
    UnregisterHandle(environment);
    // Each pass must take its connection off the list, which DriverFreeConnection does through
    // Unlink; without that the loop would meet a deleted record.
    while (!environment->connections.empty()) {
        DriverFreeConnection(environment->connections.front());
    }
    delete environment;
}

DRVCONNDATA* DriverAllocConnection(DBCHANDLE queue, DRVENVDATA& environment) {
    // "MetaDataId" is not read either while the driver has no section.
    return MakeChild<DRVCONNDATA>(queue, environment, environment.connections);
}

void DriverFreeConnection(DRVCONNDATA* connection) {
    if (connection == nullptr) {
        return;
    }
    UnregisterHandle(connection);
    Unlink(connection->environment->connections, connection);
    // Statements go before descriptors because a statement's apd or ard may be an explicit
    // descriptor, which DriverFreeStatement still uses. They also go before the logoff, while
    // their client statements still have a connection.
    FreeConnectionStatements(*connection);
    while (!connection->descriptors.empty()) {
        FreeExplicitDescriptor(connection->descriptors.front());
    }
    BNDisconnectS(connection->queue.get(), connection->logon);
    connection->logon = nullptr;
    delete connection;
}

DRVSTMTDATA* DriverAllocStatement(DBCHANDLE queue, DRVCONNDATA& connection) {
    // Held across both the listing and the naming, since a statement freed on another thread
    // changes the same list without taking the connection's mutex.
    std::lock_guard lock(connection.statements_mutex);
    DRVSTMTDATA* statement = MakeChild<DRVSTMTDATA>(queue, connection, connection.statements);
    if (statement != nullptr) {
        // The statement's own descriptors become valid handles too, but they are not in
        // connection.descriptors: the statement owns them and DriverFreeStatement unregisters
        // them.
        for (DRVDESCDATA* descriptor :
             {statement->implicit_apd.get(), statement->implicit_ard.get(), statement->ipd.get(),
              statement->ird.get()}) {
            RegisterHandle(descriptor, SQL_HANDLE_DESC);
        }
        AssignCursorName(*statement);
    }
    return statement;
}

void DriverFreeStatement(DRVSTMTDATA* statement) {
    // A second free that was already waiting for the mutex stops here, so the handle's own pin is
    // given up once.
    if (statement == nullptr || statement->dropped) {
        return;
    }
    statement->dropped = true;
    {
        std::lock_guard lock(statement->connection->statements_mutex);
        Unlink(statement->connection->statements, statement);
    }
    ReplaceClientStatement(*statement, nullptr);
    // No descriptor leads to the statement any more, nor unixODBC to its own.
    DetachStatementFromDescriptor(statement->apd, statement);
    DetachStatementFromDescriptor(statement->ard, statement);
    for (DRVDESCDATA* descriptor : {statement->implicit_apd.get(), statement->implicit_ard.get(),
                                    statement->ipd.get(), statement->ird.get()}) {
        UnregisterHandle(descriptor);
    }
    // With one call waiting, the pins stand at 3: the handle's, this call's and the waiter's.
    // Retiring leaves 2, and whichever of the two calls leaves last brings them to 0 and deletes
    // the record.
    RetireHandle(statement);
}

void FreeConnectionStatements(DRVCONNDATA& connection) {
    for (;;) {
        DRVSTMTDATA* statement = nullptr;
        {
            // The lock covers only the look at the list. DriverFreeStatement locks the same
            // non-recursive mutex to unlink, so holding it across the free would deadlock.
            std::lock_guard lock(connection.statements_mutex);
            if (connection.statements.empty()) {
                return;
            }
            statement = connection.statements.front();
        }
        // The result can be ignored: if another thread has freed the statement meanwhile, the
        // handle is not found and the next pass reads the list again.
        FreeStatementHandle(statement);
    }
}

SQLRETURN FreeStatementHandle(SQLHANDLE handle) {
    // Declared before the lock so that it is destroyed after it: releasing the last pin deletes
    // the record, and the mutex inside must be unlocked by then.
    StatementPin pin(handle);
    DRVSTMTDATA* statement = pin.get();
    if (statement == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    // A call running on the statement ends first; calls still waiting find
    // it freed.
    std::lock_guard lock(statement->mutex);
    DriverFreeStatement(statement);
    return SQL_SUCCESS;
}

}  // namespace ks::driver
