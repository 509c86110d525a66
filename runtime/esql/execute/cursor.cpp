// Cursors: FETCH of a cursor's next row into its host variables, and CLOSE.
#include <cstring>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/execute/executors.h"
#include "runtime/esql/hostvars/binding.h"
#include "runtime/esql/hostvars/descriptor.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"

namespace ks::esql {

namespace {

// Reads rows of an open cursor into the program's storage and closes cursors. A fetch finds the
// cursor by name on the current connection, moves the driver to the wanted row and then delivers
// it, either into the SQLDA or first into the cursor's remembered INTO targets and then into the
// host variables of the FETCH. Offset and targets share one numbering of host variables, so a
// fetch with an offset takes its targets from number 2 on.
constexpr int kAbsolute = 5;
// These equal ODBC's SQL_FETCH_ABSOLUTE and SQL_FETCH_RELATIVE, so the block's orientation can go
// to SQLFetchScroll unchanged.
constexpr int kRelative = 6;

// The row offset of an absolute or relative fetch, from host variable 1.
std::optional<SQLLEN> RowOffset(Run& run) {
    HostVars& parameters = run.context().parameters;
    auto found = parameters.find(1);
    if (found == parameters.end()) {
        run.Raise("07002", "Dynamic parameter missing");
        return std::nullopt;
    }
    const HostVar& var = found->second;
    // Only integer host variables are taken; a decimal one raises 07006 even when its value is
    // whole.
    if (var.sql_type != SQL_INTEGER && var.sql_type != SQL_SMALLINT &&
        var.sql_type != SQL_TINYINT) {
        run.Raise("07006", "Type mismatch in expression");
        return std::nullopt;
    }
    HostNumber number;
    std::int64_t offset = 0;
    // The value must be readable and fit a signed 32-bit number: 3000000000 raises 22003.
    if (ReadHostNumber(var, run.flags(), number) != cobol::ConvertStatus::kOk ||
        cobol::IntegerValue(number.integer, INT32_MIN, INT32_MAX, offset) !=
            cobol::ConvertStatus::kOk) {
        run.Raise("22003", "Numeric value out of range for the row offset");
        return std::nullopt;
    }
    return static_cast<SQLLEN>(offset);
}

// CopyFromOutput moves raw bytes, which is right only when type, length, format, scale and
// precision all agree; otherwise the column must be converted for the new variable.
bool SameForm(const HostVar& a, const HostVar& b) {
    return a.sql_type == b.sql_type && a.length == b.length && a.format == b.format &&
           a.scale == b.scale && a.precision == b.precision;
}

// A column the INTO targets already received goes to a FETCH host variable
// of the same form as a copy: a driver need not let a column be read twice.
bool CopyFromOutput(const Cursor& cursor, int column, HostVar& var) {
    // Columns count from 1 and outputs from 0: with two outputs, column 2 is outputs[1] and column
    // 3 has none to copy from.
    if (column > static_cast<int>(cursor.outputs.size())) {
        return false;
    }
    const HostVar& output = cursor.outputs[static_cast<size_t>(column - 1)];
    // An indicator on one side only, or of another length, rules out the copy, because the null
    // mark could not be carried over byte for byte.
    if (!SameForm(output, var) || output.indicator.has_value() != var.indicator.has_value() ||
        (var.indicator && var.indicator->length != output.indicator->length)) {
        return false;
    }
    // memmove allows both variables to share storage, as when the FETCH names the same item as the
    // INTO.
    std::memmove(var.address, output.address, static_cast<size_t>(var.length));
    if (var.indicator) {
        std::memmove(var.indicator->address, output.indicator->address,
                     static_cast<size_t>(var.indicator->length));
    }
    return true;
}

bool MoveAll(Run& run, Cursor& cursor, int first_bound) {
    SQLHSTMT statement = cursor.statement;
    int column = 1;
    // The INTO targets must be filled first, since CopyFromOutput takes its bytes from their
    // storage.
    for (HostVar& output : cursor.outputs) {
        SQLRETURN rc = MoveColumn(run.queue(), statement, static_cast<SQLUSMALLINT>(column++),
                                  output, run.flags());
        if (!run.ReportStatement(rc, statement)) {
            return false;
        }
    }
    HostVars& bound = run.context().parameters;
    // The variable number and the column run in step but may start apart: with first_bound 2,
    // variable 2 gets column 1 and variable 3 gets column 2. The first number not bound ends the
    // loop.
    for (int number = first_bound, column_of = 1;; ++number, ++column_of) {
        auto found = bound.find(number);
        if (found == bound.end()) {
            return true;
        }
        if (CopyFromOutput(cursor, column_of, found->second)) {
            continue;
        }
        SQLRETURN rc = MoveColumn(run.queue(), statement, static_cast<SQLUSMALLINT>(column_of),
                                  found->second, run.flags());
        if (!run.ReportStatement(rc, statement)) {
            return false;
        }
    }
}

}  // namespace

void ExecuteClose(Run& run, const Classification& close) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    Cursor* cursor = connection->FindCursor(close.first.value_or(""));
    if (cursor == nullptr) {
        run.Raise("HY000", "Invalid cursor name");
        return;
    }
    // A cursor opened by EXECUTE of a prepared name borrows that statement's handle, so only its
    // list entry goes and the prepared statement keeps the handle.
    if (cursor->owns_statement) {
        SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, cursor->statement);
        cursor->statement = SQL_NULL_HSTMT;
        run.ReportStatement(rc, SQL_NULL_HSTMT);
    }
    // The entry goes even when freeing the handle reported an error. The cursor pointer is dead
    // after this.
    std::erase_if(connection->cursors, [&](const auto& each) { return each.get() == cursor; });
}

void FetchCursor(Run& run) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    Cursor* cursor = connection->FindCursor(run.CursorName());
    if (cursor == nullptr) {
        run.Raise("HY000", "Invalid cursor name");
        return;
    }
    int orientation = GetBig32(run.block().orientation);
    SQLLEN offset = 0;
    bool positioned = orientation == kAbsolute || orientation == kRelative;
    if (positioned) {
        std::optional<SQLLEN> given = RowOffset(run);
        if (!given) {
            return;
        }
        offset = *given;
    }
    SQLHSTMT statement = cursor->statement;
    // With fetch_scroll at 0 a plain SQLFetch runs, which moves to the next row; orientation and
    // offset do not reach the driver.
    SQLRETURN rc = run.environment().settings.fetch_scroll != 0
                       ? SQLFetchScroll(statement, static_cast<SQLSMALLINT>(orientation), offset)
                       : SQLFetch(statement);
    // Tested before the general report so that the end of the rows is no data rather than an
    // error; the host variables keep their contents.
    if (rc == SQL_NO_DATA) {
        SetNoData(run.sqlca(), run.flags());
        return;
    }
    if (!run.ReportStatement(rc, statement)) {
        return;
    }
    // An SQLDA takes the whole row itself, so neither the INTO targets nor the bound variables are
    // filled.
    if (run.context().sqlda != nullptr) {
        rc = RowIntoSqlda(run.queue(), statement, *run.context().sqlda, run.flags());
        run.ReportStatement(rc, statement);
        return;
    }
    MoveAll(run, *cursor, positioned ? 2 : 1);
}

}  // namespace ks::esql
