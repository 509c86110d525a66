// The steps fetching and scrolling share: positioning the rowset in the
// client's cursor and fetching it into the bound buffers.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// Moves the rowset by `orientation` and `offset` and fetches it; the
// statement queue's code.
DBCRETURN SetScrollPosition(DRVSTMTDATA& statement, SQLSMALLINT orientation, SQLLEN offset);

// Fetches up to a rowset of rows from the client's cursor into the bound
// buffers, with the row statuses and the count of rows fetched.
DBCRETURN FetchRowset(DRVSTMTDATA& statement);

// Moves the messages of `from` into the statement's queue as information:
// the outcome is told by the row's status.
void MoveRowMessages(DRVSTMTDATA& statement, DBCHANDLE from);

}  // namespace ks::driver
