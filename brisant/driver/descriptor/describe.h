// Binding and describing: SQLBindCol, SQLBindParameter, SQLDescribeCol,
// SQLDescribeParam, and the implementation descriptors filled from the
// data-access client's descriptions.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

void BindCol(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLSMALLINT c_type, SQLPOINTER target,
             SQLLEN buffer_length, SQLLEN* indicator);
void BindParameter(DRVSTMTDATA& statement, SQLUSMALLINT number, SQLSMALLINT io_type,
                   SQLSMALLINT c_type, SQLSMALLINT sql_type, SQLULEN column_size,
                   SQLSMALLINT digits, SQLPOINTER value, SQLLEN buffer_length, SQLLEN* indicator);
void DescribeCol(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLCHAR* name,
                 SQLSMALLINT buffer_length, SQLSMALLINT* name_length, SQLSMALLINT* data_type,
                 SQLULEN* column_size, SQLSMALLINT* digits, SQLSMALLINT* nullable);
void DescribeParam(DRVSTMTDATA& statement, SQLUSMALLINT number, SQLSMALLINT* data_type,
                   SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable);

// The IRD from the result columns, the IPD from the parameters of the
// statement's client statement (both empty without one).
DBCRETURN FillRowDescriptor(DRVSTMTDATA& statement);
DBCRETURN FillParamDescriptor(DRVSTMTDATA& statement);

}  // namespace ks::driver
