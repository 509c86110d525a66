// The rows of a query result for the data-access client: the next row, and
// on a scrollable result (one with a result file) the cursor's position
// over the rows read so far. New rows always come from the row fetcher
// through SQLFetchQueryRowS; rows read before (or read ahead) come from the
// result file.
// Every entry returns the queue's code and throws nothing.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/sqlresult.h"

// The next row of the result's query (first when `position` is 0) into the
// result's value array; 100 for a result without a query.
DBCRETURN SQLFetchQueryRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result);
// Moves to the next row and fills the result's value array; "24000" for a
// missing result or one without rows.
DBCRETURN SQLFetchRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result);
// Puts the cursor on row `Position` (0 before the first, -1 the last); the
// next SQLFetchRowS delivers the row after it. "HY106" without a result file.
DBCRETURN SQLSetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result,
                                long Position);
// Reads every row of a result not yet fetched from into its result file
// (made when it has none), before a later statement of its request changes
// the tables: its rows are then fetched as they were, from the file, and
// the tables are no longer read.
DBCRETURN SQLReadResultAheadS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result);
DBCRETURN SQLCreateResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
DBCRETURN SQLDropResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
// Stores the value array as the image of row `position`, and loads it back.
DBCRETURN SQLPutResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
DBCRETURN SQLGetResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
