// Open tables (FHFILE): the table a COBOL file stands for, its fields (where
// each column lies in the record), its keys and row key, found through the
// catalog of the file's connection; the process-wide cache of table
// definitions; CREATE, emptying or DROP for OPEN OUTPUT and the ".CRE" and
// ".DEL" scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/tables/recorddef.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

// Runs a script "<name>.CRE" or "<name>.DEL" of the file `name` stands for;
// true when it was found and every statement ran. A failure leaves its
// reason in `queue`.
bool RunTableScript(DBCHANDLE queue, FHENV& env, std::string_view name, Script script);

// OPEN OUTPUT without ".DEL" script: empties the table, or, when the
// setting "TLM_RECREATE_TABLES" is YES, drops it (only a table: other
// object types are emptied). True when the statement succeeded.
bool DropOrEmptyTable(DBCHANDLE queue, FHFILE& table);

// True when the setting "TLM_RECREATE_TABLES" asks OPEN OUTPUT to drop and
// create tables instead of emptying them.
bool RecreatesTables(const FHSETTINGS& settings);

// The table the file name (of `cFileName` bytes) stands for, on a
// connection of `pEnv`; null on failure, the reasons in the queue
// (FHOpenFileS).
FHFILE* OpenTableFile(DBCHANDLE hMsgQueue, FHENV* pEnv, const char* FileName, int cFileName);
// Closes the table, and its connection when it serves no other
// (FHCloseFileS).
void CloseTableFile(DBCHANDLE hMsgQueue, FHFILE* pFile);
// Creates the table with its primary key and indexes unless it exists or was
// emptied; 1 done, 0 failed (FHCreateFileS).
int CreateTableFile(DBCHANDLE hMsgQueue, FHFILE* pFile);

// Closes the connection's tables, disconnects and frees it.
void CloseConnection(DBCHANDLE queue, FHCONNECT* connection);

// Closes every connection of the environment.
void CloseConnections(FHENV& env);

// True when the table is still in the database (OPEN OUTPUT emptied it
// instead of dropping it, or a ".DEL" script only deleted its rows).
bool TableRemains(FHFILE& table);

}  // namespace ks::fh
