// The executors of the statement kinds, and the fetch of a cursor.
#pragma once

#include "runtime/esql/classify/positioned.h"
#include "runtime/esql/execute/run.h"

namespace ks::esql {

void ExecuteConnect(Run& run, const Classification& statement);
void ExecuteDisconnect(Run& run, const Classification& statement);
void EndTransaction(Run& run, SQLSMALLINT completion);
void ExecuteImmediate(Run& run, const Classification& statement);
void ExecuteSelectInto(Run& run, const Classification& statement);
void ExecuteOther(Run& run, const Classification& statement);
void ExecutePrepare(Run& run, const Classification& statement);
void ExecuteDescribe(Run& run, const Classification& statement);
void ExecutePrepared(Run& run, const Classification& statement);
void ExecuteClose(Run& run, const Classification& statement);
void FetchCursor(Run& run);

// Whether a positioned UPDATE or DELETE may go to the driver: the cursor it
// names is open on the connection and delivers the whole primary key of one
// table, the statement's. Raises (telling the program to update by key) when
// not; a text that is not positioned may always go.
bool AllowPositioned(Run& run, Connection& connection, const PositionedTarget& target);
bool AllowPositioned(Run& run, Connection& connection, std::string_view sql);

// Runs a classified statement by its kind.
void RunStatement(Run& run, const Classification& statement);

}  // namespace ks::esql
