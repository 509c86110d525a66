// Making and freeing environments, connections and statements.
#include "brisant/driver/handles/lifecycle.h"

#include <algorithm>
#include <new>

#include "brisant/driver/handles/registry.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages.h"

namespace ks::driver {

namespace {

template <typename Record>
void Unlink(std::vector<Record*>& list, Record* record) {
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

// A new record on `parent`, entered in `list` and live; or null with
// "HY001" in `queue`.
template <typename Record, typename Parent>
Record* MakeChild(DBCHANDLE queue, Parent& parent, std::vector<Record*>& list) {
    auto* record = new (std::nothrow) Record(parent);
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
    while (!connection->statements.empty()) {
        DriverFreeStatement(connection->statements.front());
    }
    BNDisconnectS(connection->queue.get(), connection->logon);
    connection->logon = nullptr;
    delete connection;
}

DRVSTMTDATA* DriverAllocStatement(DBCHANDLE queue, DRVCONNDATA& connection) {
    return MakeChild<DRVSTMTDATA>(queue, connection, connection.statements);
}

void DriverFreeStatement(DRVSTMTDATA* statement) {
    if (statement == nullptr) {
        return;
    }
    UnregisterHandle(statement);
    {
        // A call still running on the statement ends first.
        std::lock_guard lock(statement->mutex);
        Unlink(statement->connection->statements, statement);
        if (statement->client_statement != nullptr) {
            BNFreeStatementHandleS(statement->queue.get(), statement->client_statement);
            statement->client_statement = nullptr;
        }
    }
    delete statement;
}

}  // namespace ks::driver
