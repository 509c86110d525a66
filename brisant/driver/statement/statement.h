// The statement functions: attributes, cursor names, closing and freeing,
// preparing and executing, data at execution.
#pragma once

#include <string>
#include <string_view>

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// Gives a new statement its cursor name, "SQL_CUR_" and eight hexadecimal
// digits, unique in the process.
void AssignCursorName(DRVSTMTDATA& statement);

void GetStmtAttr(DRVSTMTDATA& statement, SQLINTEGER attribute, SQLPOINTER value);
void SetStmtAttr(DRVSTMTDATA& statement, SQLINTEGER attribute, SQLPOINTER value);

void SetCursorName(DRVSTMTDATA& statement, const SQLCHAR* name, SQLSMALLINT length);
void GetCursorName(DRVSTMTDATA& statement, SQLCHAR* buffer, SQLSMALLINT buffer_length,
                   SQLSMALLINT* length);

void FreeStmt(DRVSTMTDATA& statement, SQLUSMALLINT option);
// SQLCancel: a call running on the statement in another thread is asked to
// stop (it ends with "HY008"); on an idle statement a wait for data at
// execution ends, an ODBC 2 application's cursor closes, and otherwise
// nothing changes.
SQLRETURN Cancel(SQLHANDLE handle);
// Frees the data-access client's statement and puts `replacement` (or
// none) in its place, so that a cancel from another thread sees one or the
// other.
void ReplaceClientStatement(DRVSTMTDATA& statement, DBCHANDLE replacement);
void DriverCloseStatement(DRVSTMTDATA& statement);
void DriverResetParams(DRVSTMTDATA& statement);

// The settings of the statement and its connection that its attribute
// string is made of.
AttributeInputs StatementAttributeInputs(const DRVSTMTDATA& statement);
// The attribute string for the data-access client; false with the reason in
// `queue` when a value cannot be written so that it reads back as one value.
bool BuildStatementAttributes(DBCHANDLE queue, const AttributeInputs& inputs, std::string& out);

void Prepare(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length);
// SQL_NEED_DATA when a parameter waits for its data (the diagnostics are
// then left as they are), else the queue's code.
void Execute(DRVSTMTDATA& statement);
void ExecDirect(DRVSTMTDATA& statement, const SQLCHAR* text, SQLINTEGER length);
// Runs the statement text of a catalog function as SQLExecDirect does; its
// attribute string carries no "MaxRows" until the next execution.
void ExecCatalogQuery(DRVSTMTDATA& statement, std::string_view text);
void NumParams(DRVSTMTDATA& statement, SQLSMALLINT* count);
void MoreResults(DRVSTMTDATA& statement);
void ParamData(DRVSTMTDATA& statement, SQLPOINTER* token);
// Whether a parameter waits for its data (SQLParamData, SQLPutData); ending
// that wait leaves the statement as it was before the execution.
bool AwaitsData(const DRVSTMTDATA& statement);
void EndDataAtExecution(DRVSTMTDATA& statement);
void PutData(DRVSTMTDATA& statement, SQLPOINTER data, SQLLEN length);

// Converts the parameters from the parameter cursor on into the value
// slots; SQL_NEED_DATA when one is bound for data at execution (the cursor
// then stands on it), else hands all values to the client.
DBCRETURN SendParameterValues(DRVSTMTDATA& statement);

}  // namespace ks::driver
