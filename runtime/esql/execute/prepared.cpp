// Prepared statements: PREPARE, DESCRIBE into an SQLDA and EXECUTE of a prepared name.
#include <memory>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/execute/executors.h"
#include "runtime/esql/hostvars/descriptor.h"
#include "runtime/esql/layout/sqlca.h"

namespace ks::esql {

namespace {

// Keeps named statements on the current connection and describes or runs them. PREPARE creates or
// reuses an entry, classifies the text and has the driver prepare it; DESCRIBE and EXECUTE later
// find the entry by name and work on its handle. EXECUTE also relies on the classification and
// positioned target stored with the entry. When PREPARE fails after the entry exists, it drops the
// entry, so the name does not stay behind half prepared. A cursor opened by EXECUTE only borrows
// the entry's handle.
void Drop(Connection& connection, PreparedStatement* statement) {
    std::erase_if(connection.prepared, [&](const auto& each) { return each.get() == statement; });
}

// The prepared statement of the name on the current connection; raises
// "Statement is not prepared" when there is none.
PreparedStatement* FindPrepared(Run& run, Connection& connection, const std::string& name) {
    // The connection's own lookup has precedence; the second pass compares with SameWord, and the
    // first match in list order wins.
    PreparedStatement* statement = connection.FindPrepared(name);
    if (statement == nullptr) {
        for (const auto& each : connection.prepared) {
            if (SameWord(each->name, name)) {
                statement = each.get();
                break;
            }
        }
    }
    if (statement == nullptr) {
        run.Raise("HY000", "Statement is not prepared");
    }
    return statement;
}

}  // namespace

void ExecutePrepare(Run& run, const Classification& prepare) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    std::string name = prepare.first.value_or("");
    PreparedStatement* statement = connection->FindPrepared(name);
    if (statement != nullptr) {
        // Preparing a name again reuses its handle. The old result set must be closed first, as
        // ODBC refuses SQLPrepare while a cursor is open, and the old parameter bindings must not
        // carry over to the new text.
        SQLRETURN rc = SQLFreeStmt(statement->statement, SQL_CLOSE);
        if (SQL_SUCCEEDED(rc)) {
            rc = SQLFreeStmt(statement->statement, SQL_RESET_PARAMS);
        }
        if (!run.ReportStatement(rc, statement->statement)) {
            Drop(*connection, statement);
            return;
        }
    } else {
        SQLHSTMT handle = run.NewStatement(*connection);
        if (handle == SQL_NULL_HSTMT) {
            return;
        }
        auto created = std::make_unique<PreparedStatement>();
        created->name = name;
        created->statement = handle;
        // The plain pointer is taken before the move into the list and stays good, since the move
        // does not relocate the object. From here on the entry is listed, so each failure below
        // has to drop it.
        statement = created.get();
        connection->prepared.push_back(std::move(created));
    }
    std::optional<std::string> text = prepare.second;
    if (!text) {
        text = run.HostText(1, true);
        if (!text) {
            Drop(*connection, statement);
            return;
        }
    }
    // Classify leaves its messages in the run's queue, so a failure is raised from there rather
    // than with a text of its own.
    std::optional<Classification> classified = Classify(run.queue(), *text);
    if (!classified) {
        run.RaiseQueued();
        Drop(*connection, statement);
        return;
    }
    statement->classification = std::move(*classified);
    // Only remembered here. The cursor it names need not be open until EXECUTE, which does the
    // check.
    statement->positioned = FindPositionedTarget(*text);
    SQLRETURN rc = SQL_SUCCESS;
    switch (statement->classification.kind) {
        case StatementKind::kOther: {
            std::string sql = ConvertDelimiters(*text, connection->quote);
            rc = SQLPrepare(statement->statement, odbc::SqlText(sql.c_str()),
                            static_cast<SQLINTEGER>(sql.size()));
            break;
        }
        // The driver gets the classification's first part, not the full text, as in
        // ExecuteSelectInto. The number of INTO targets stays in the classification for EXECUTE.
        case StatementKind::kSelectInto: {
            std::string sql =
                ConvertDelimiters(statement->classification.first.value_or(""), connection->quote);
            rc = SQLPrepare(statement->statement, odbc::SqlText(sql.c_str()), SQL_NTS);
            break;
        }
        case StatementKind::kDescribe:
        case StatementKind::kExecuteImmediate:
        case StatementKind::kOpen:
            return;
        // Other kinds, such as COMMIT or CONNECT, cannot be prepared, and the name is given up
        // with them.
        default:
            run.Raise("HY000", "Statement is not preparable");
            Drop(*connection, statement);
            return;
    }
    if (!run.ReportStatement(rc, statement->statement)) {
        Drop(*connection, statement);
        return;
    }
    // An SQLDA given with PREPARE is filled with the result columns at once; if that fails, the
    // prepared statement is dropped as well.
    if (run.context().sqlda != nullptr) {
        rc = DescribeInto(statement->statement, *run.context().sqlda, DescribeWhat::kOutput,
                          run.flags());
        if (!run.ReportStatement(rc, statement->statement)) {
            Drop(*connection, statement);
        }
    }
}

void ExecuteDescribe(Run& run, const Classification& describe) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    PreparedStatement* statement = FindPrepared(run, *connection, describe.first.value_or(""));
    if (statement == nullptr || run.context().sqlda == nullptr) {
        return;
    }
    // Without a choice of kAll or kInput, the result columns are described.
    DescribeWhat what = describe.choice == DescribeChoice::kAll     ? DescribeWhat::kAll
                        : describe.choice == DescribeChoice::kInput ? DescribeWhat::kInput
                                                                    : DescribeWhat::kOutput;
    SQLRETURN rc = DescribeInto(statement->statement, *run.context().sqlda, what, run.flags());
    run.ReportStatement(rc, statement->statement);
}

void ExecutePrepared(Run& run, const Classification& execute) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    PreparedStatement* statement = FindPrepared(run, *connection, execute.first.value_or(""));
    if (statement == nullptr) {
        return;
    }
    // Checked at each EXECUTE, because the cursor may have been opened, closed or replaced since
    // PREPARE or the last run.
    if (statement->positioned && !AllowPositioned(run, *connection, *statement->positioned)) {
        return;
    }
    SQLHSTMT handle = statement->statement;
    // The handle may still hold a result set and bindings from an earlier EXECUTE. Both go before
    // the new host variables are bound.
    SQLRETURN rc = SQLFreeStmt(handle, SQL_CLOSE);
    if (SQL_SUCCEEDED(rc)) {
        rc = SQLFreeStmt(handle, SQL_RESET_PARAMS);
    }
    if (!run.ReportStatement(rc, handle)) {
        return;
    }
    CallContext& context = run.context();
    // Values from an SQLDA go into the same parameter map as bound host variables, so the binding
    // below need not tell them apart.
    if (context.sqlda != nullptr) {
        ParametersFromSqlda(*context.sqlda, run.flags(), context.parameters);
    }
    const Classification& prepared = statement->classification;
    // Targets come before inputs in the numbering: a prepared SELECT INTO with two targets binds
    // its inputs from host variable 3, any other kind from 1.
    int targets = prepared.kind == StatementKind::kSelectInto ? prepared.count : 0;
    std::string cursor_name = run.CursorName();
    std::unique_ptr<Cursor> cursor;
    HostVars* parameters = &context.parameters;
    if (!cursor_name.empty()) {
        cursor = std::make_unique<Cursor>();
        cursor->name = cursor_name;
        // The prepared entry keeps the handle, so ExecuteClose must not free it.
        cursor->owns_statement = false;
        cursor->statement = handle;
        // The parameters move into the cursor before they are bound, so that they live as long as
        // the cursor whose rows depend on them. After this the context's map must not be used,
        // which is why the parameters pointer is switched.
        cursor->parameters = std::move(context.parameters);
        parameters = &cursor->parameters;
        SQLSetCursorName(handle, odbc::SqlText(cursor_name.c_str()), SQL_NTS);
    }
    if (!run.BindInputs(handle, targets + 1, *parameters)) {
        return;
    }
    rc = SQLExecute(handle);
    // No row was changed: the count is set to 0 along with no data, and a cursor made above is
    // discarded without being listed.
    if (rc == SQL_NO_DATA) {
        SetRowCount(run.sqlca(), run.flags(), 0);
        SetNoData(run.sqlca(), run.flags());
        return;
    }
    if (!run.ReportStatement(rc, handle)) {
        return;
    }
    if (cursor != nullptr) {
        // Variables 1 to targets become the outputs that each fetch fills. If one is missing, the
        // cursor is discarded, while the prepared statement stays available.
        for (int number = 1; number <= targets; ++number) {
            auto found = cursor->parameters.find(number);
            if (found == cursor->parameters.end()) {
                run.Raise("07002", "Dynamic parameter missing");
                return;
            }
            cursor->outputs.push_back(found->second);
        }
        connection->cursors.push_back(std::move(cursor));
        return;
    }
    // Anything but a SELECT INTO is finished once its row count is stored; the rest is for a
    // single row.
    if (prepared.kind != StatementKind::kSelectInto) {
        run.StoreRowCount(handle, prepared.first.value_or(""));
        return;
    }
    // The count is set before the fetch, so it is 0 whether or not a row is found.
    SetRowCount(run.sqlca(), run.flags(), 0);
    rc = SQLFetch(handle);
    if (rc == SQL_NO_DATA) {
        SetNoData(run.sqlca(), run.flags());
        return;
    }
    if (run.ReportStatement(rc, handle)) {
        // The targets are host variables 1 to targets, taken from the map that also held the
        // inputs.
        run.MoveTargets(handle, targets, *parameters);
    }
}

}  // namespace ks::esql
