// Moving the rows of a result into the application: fetching and scrolling
// rowsets into the bound columns, SQLGetData on the current row, the
// cursor functions, and the counts of a result.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

void Fetch(DRVSTMTDATA& statement);
void FetchScroll(DRVSTMTDATA& statement, SQLSMALLINT orientation, SQLLEN offset);
void ExtendedFetch(DRVSTMTDATA& statement, SQLUSMALLINT orientation, SQLLEN offset,
                   SQLULEN* row_count, SQLUSMALLINT* row_status);
void SetPos(DRVSTMTDATA& statement, SQLSETPOSIROW row, SQLUSMALLINT operation,
            SQLUSMALLINT lock_type);
void CloseCursor(DRVSTMTDATA& statement);
void RowCount(DRVSTMTDATA& statement, SQLLEN* count);
void NumResultCols(DRVSTMTDATA& statement, SQLSMALLINT* count);
void GetData(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLSMALLINT c_type, SQLPOINTER target,
             SQLLEN buffer_length, SQLLEN* length_or_indicator);

// The client's rows are gone or about to go (a new execution, a closed
// result, a freed client statement): no current row and no rowset.
void ForgetFetchedRows(DRVSTMTDATA& statement);

}  // namespace ks::driver
