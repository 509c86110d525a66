// The descriptor area (SQLDA): DESCRIBE writes the parameters and result
// columns of a prepared statement into it; EXECUTE takes its input entries
// as host variables and FETCH moves a row into its output entries. Entries
// whose SQLNAME begins with "?" are inputs, the others outputs.
#pragma once

#include "runtime/esql/hostvars/hostvar.h"
#include "runtime/esql/layout/areas.h"

namespace ks::esql {

enum class DescribeWhat { kAll, kInput, kOutput };

// Writes at most SQLN entries and SQLD, the number described.
SQLRETURN DescribeInto(SQLHSTMT statement, SqldaHeaderImage& sqlda, DescribeWhat what,
                       unsigned flags);

// Host variables 1, 2, ... from the input entries.
void ParametersFromSqlda(const SqldaHeaderImage& sqlda, unsigned flags, HostVars& parameters);

// Moves the current row into the output entries.
SQLRETURN RowIntoSqlda(DBCHANDLE queue, SQLHSTMT statement, SqldaHeaderImage& sqlda,
                       unsigned flags);

// The SQLTYPE code of an ODBC SQL type, and back.
int SqlTypeCode(int odbc_type, bool nullable);
int OdbcTypeOf(int sqltype_code);

}  // namespace ks::esql
