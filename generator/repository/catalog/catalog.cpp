// TLMDBCreateCatalog and TLMDBDropCatalog.
#include <string>

#include "generator/repository/catalog/catalog_text.h"
#include "generator/repository/step_queue.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/entryreport.h"

namespace ks::repository {

namespace {

// Creates and drops the repository tables behind two C entry points. Creation reads the connection
// information, walks kTables, probes for each table and, where it finds none, runs the texts from
// catalog_text.cpp, the table before its indexes. Each probe and each creating statement has its
// own StepQueue, while dropping works on the caller's queue directly. Both operations return the
// code the caller's queue holds when they end.
constexpr const char* kLogFlag = "Repository";

// Whether the tables catalog query finds `table`, judged by this probe alone.
bool TableExists(DBCHANDLE caller, PDBSCONNECTION_S connection, const char* table) {
    StepQueue queue(caller);
    PDBSSTATEMENT_S statement = DBSAllocStatementS(queue.get(), connection);
    if (statement == nullptr) {
        return false;
    }
    bool found = false;
    // One fetched row is enough to prove the table is there. A probe that fails counts as not
    // found, so CreateCatalog goes on to try the CREATE TABLE.
    if (DBSTablesS(queue.get(), statement, nullptr, 0, nullptr, 0, table, DBC_NTS, "TABLE",
                   DBC_NTS) >= 0 &&
        !queue.failed()) {
        const DBCRETURN fetched = DBSFetchS(queue.get(), statement);
        found = fetched == DBC_SUCCESS || fetched == DBC_SUCCESS_WITH_INFO;
    }
    // An empty result is an ordinary answer to the probe, so its no-data code is cleared before
    // the step ends.
    DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
    DBSFreeStatementS(queue.get(), statement);
    return found;
}

// Runs `sql` on a statement of its own; true when it succeeded.
bool ExecuteOwn(DBCHANDLE caller, PDBSCONNECTION_S connection, const std::string& sql) {
    DBCDebugLogS(kLogFlag, sql.c_str());
    StepQueue queue(caller);
    PDBSSTATEMENT_S statement = DBSAllocStatementS(queue.get(), connection);
    if (statement == nullptr) {
        return false;
    }
    DBSExecDirectS(queue.get(), statement, sql.c_str(), DBC_NTS);
    DBCResetMsgCodeS(queue.get(), DBC_NO_DATA);
    // Read before the statement is freed, so the verdict covers the execution and not the
    // clean-up.
    const bool ok = !queue.failed();
    DBSFreeStatementS(queue.get(), statement);
    return ok;
}

}  // namespace

DBCRETURN CreateCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection) {
    // Judged by its own call: an error the caller's queue already holds
    // would hide the information and create nothing.
    const DBSINFO_S* info = nullptr;
    {
        // The inner block ends this step queue before the caller's code is read below.
        StepQueue queue(hMsgQueue);
        info = DBSGetConnectInfoS(queue.get(), connection);
    }
    if (connection == nullptr || info == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    for (const TLMDB_TABLE_DESCRIPTOR_S* table = kTables; table->name != nullptr; ++table) {
        // An existing table is left as it is, its indexes included: a repeated run only adds
        // absent tables, and a column changed in kTables does not reach a table already made.
        if (TableExists(hMsgQueue, connection, table->name)) {
            continue;
        }
        if (!ExecuteOwn(hMsgQueue, connection, CreateTableText(*table, info))) {
            continue;  // no index on a table this run did not make
        }
        for (const std::string& index : CreateIndexTexts(*table, info)) {
            // The result is ignored, so one failed index does not keep the next index or table
            // from being made.
            ExecuteOwn(hMsgQueue, connection, index);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DropCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection) {
    if (connection == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    PDBSSTATEMENT_S statement = DBSAllocStatementS(hMsgQueue, connection);
    if (statement == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    for (const std::string& text : DropCatalogTexts()) {
        DBCDebugLogS(kLogFlag, text.c_str());
        // The result is not tested, so a failing text does not stop the later ones. Closing the
        // cursor readies the one shared statement for the next text.
        DBSExecDirectS(hMsgQueue, statement, text.c_str(), DBC_NTS);
        DBSCloseCursorS(hMsgQueue, statement);
    }
    DBSFreeStatementS(hMsgQueue, statement);
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::repository

extern "C" {

DBCRETURN TLMDBCreateCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    // Building the texts allocates and can throw, which must not reach a C caller, so the work
    // runs inside the guard.
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::CreateCatalog(hMsgQueue, Connection); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN TLMDBDropCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::repository::DropCatalog(hMsgQueue, Connection); },
        ks::dbc::ReportTo(hMsgQueue));
}

}  // extern "C"
