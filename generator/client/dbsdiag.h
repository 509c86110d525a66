// Copies what an ODBC call reports into the caller's message queue.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::client {

// 100 sets the queue's no-data code; 0 reports nothing; any other result
// registers every diagnostic record of the handle with the result as its
// code (and the code itself, so a failure without records still counts).
// Returns `result`.
SQLRETURN CopyDiagnostics(DBCHANDLE hMsgQueue, SQLSMALLINT handleType, SQLHANDLE handle,
                          SQLRETURN result);

// Registers a message of the layer's own: native error 0, code -1, the
// deliverable's prefixes and the texts.
void RegisterError(DBCHANDLE hMsgQueue, const char* state, const char* text,
                   const char* text2 = nullptr);

}  // namespace ks::client
