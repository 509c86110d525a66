// The work data source of the generator: its two work tables live from
// the opening to the closing.
#include "generator/library/workstore.h"
#include "generator/schema/defgen/defgen.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Manages the connection that holds the generator's work tables and runs scripts on it. Opening
// connects, clears away leftover tables and creates them anew; closing drops them and disconnects.
// The public functions run their work inside GuardEntry, handing it the value for a failure and a
// reporter bound to the caller's queue.
constexpr char kCreateWorkTables[] =
    R"(CREATE TABLE "TLM_UNGENERATED_FIELDS" ("FILE_DESCRIPTOR" VARCHAR(50) NOT NULL, )"
    R"("RECORD" VARCHAR(50) NOT NULL, "SEQUENCE" INTEGER NOT NULL, )"
    R"(PRIMARY KEY ("FILE_DESCRIPTOR", "RECORD", "SEQUENCE"));)"
    R"(CREATE TABLE "TLM_ATTRIBUTES" ("ATTRIBUTE" VARCHAR(254) NOT NULL, )"
    R"("VALUE" VARCHAR(254), PRIMARY KEY ("ATTRIBUTE")))";
// Must name the same tables as the create script: a table missing here would still exist at the
// next opening and make its creation fail.
constexpr char kDropWorkTables[] =
    R"(DROP TABLE "TLM_UNGENERATED_FIELDS";DROP TABLE "TLM_ATTRIBUTES")";

PDBSCONNECTION_S Open(DBCHANDLE queue) {
    PDBSCONNECTION_S connection =
        DBSConnectS(queue, "", 0, ks::library::kWorkDataSource, DBC_NTS, nullptr, 0);
    if (connection == nullptr) {
        return nullptr;
    }
    // Tables a run before left behind in this process go first, so that
    // one failed run does not spoil the next.
    ks::library::ExecuteQuietly(queue, connection, kDropWorkTables);
    const DBCRETURN code = ks::library::ExecuteDirect(queue, connection, kCreateWorkTables);
    if (code < 0 || code == DBC_NO_DATA) {
        // The disconnect reports to a queue of its own, so that the caller's queue keeps only the
        // reasons why the opening failed.
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        DBSDisconnectS(scratch, connection);
        DBCDestroyMsgQueueS(scratch);
        return nullptr;
    }
    return connection;
}

}  // namespace

PDBSCONNECTION_S DefGenOpenWorkDataSource(DBCHANDLE hMsgQueue) {
    return ks::GuardEntry(
        static_cast<PDBSCONNECTION_S>(nullptr), [&] { return Open(hMsgQueue); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DefGenCloseWorkDataSource(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            if (Connection != nullptr) {
                // The result is not tested, so the connection is closed even when the tables could
                // not be dropped.
                ks::library::ExecuteDirect(hMsgQueue, Connection, kDropWorkTables);
                ks::library::Disconnect(hMsgQueue, Connection);
            }
            // This is the code of the whole queue, so an error registered before the call shows up
            // here too.
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DefGenExecuteScript(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const KSCHAR_T* Script) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // A null script runs nothing and gives back the queue's present code.
            return Script == nullptr ? DBCGetMsgCodeS(hMsgQueue)
                                     : ks::library::ExecuteDirect(hMsgQueue, Connection, Script);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
