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

// SQLColAttribute; numeric answers at the width of an SQLLEN.
void ColAttribute(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                  SQLSMALLINT buffer_length, SQLSMALLINT* text_length, SQLLEN* number);
// The octets a value of the column takes in its C type, for the ODBC 2
// length identifier.
SQLLEN ColumnOctetLength(const DRVDESCREC& record);

// The most records a descriptor counts (its count is 16 bits).
inline constexpr int kMostDescribed = 32767;

// A number of columns or parameters as the application reads it; within
// kMostDescribed for every statement that was described.
SQLSMALLINT DescribedNumber(int number);

// The IRD from the result columns, the IPD from the parameters of the
// statement's client statement (both empty without one). A statement with
// more of either than a descriptor counts gives "54000".
DBCRETURN FillRowDescriptor(DRVSTMTDATA& statement);
DBCRETURN FillParamDescriptor(DRVSTMTDATA& statement);

}  // namespace ks::driver
