// Statements run directly: EXECUTE IMMEDIATE, singleton SELECT ... INTO and every other text.
#include <memory>

#include <utility>
#include "runtime/esql/execute/executors.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"

namespace ks::esql {

namespace {

// A statement handle that is freed unless it is handed on.
class StatementHandle {
  public:
    // Takes over the handle. A null handle is allowed, so callers can wrap the result of
    // NewStatement first and test it afterwards.
    explicit StatementHandle(SQLHSTMT statement) : statement_(statement) {}
    // Frees the handle on each early return of the executors below, so none of them has to do it
    // by hand.
    ~StatementHandle() {
        if (statement_ != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        }
    }
    // Two copies would free the same handle twice.
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return statement_; }
    // Gives up ownership: the destructor then finds a null handle and frees nothing. Used when a
    // Cursor takes the statement over.
    SQLHSTMT release() {
        SQLHSTMT statement = statement_;
        statement_ = SQL_NULL_HSTMT;
        return statement;
    }

  private:
    SQLHSTMT statement_;
};

// A direct execution's result: no data ends with SQLCODE 100 and a row
// count of 0; other results are reported.
bool ReportExecution(Run& run, SQLRETURN rc, SQLHSTMT statement) {
    // ODBC returns SQL_NO_DATA when a searched UPDATE or DELETE changes no row. Returning false
    // makes the callers stop before StoreRowCount, so the count of 0 stays.
    if (rc == SQL_NO_DATA) {
        SetRowCount(run.sqlca(), run.flags(), 0);
        SetNoData(run.sqlca(), run.flags());
        return false;
    }
    return run.ReportStatement(rc, statement);
}

}  // namespace

void ExecuteImmediate(Run& run, const Classification& statement) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    std::optional<std::string> text = statement.first;
    if (!text) {
        text = run.HostText(1);
        if (!text) {
            return;
        }
    }
    // Tested before a statement handle is allocated, and on the text as the program gave it,
    // before its delimiters are converted.
    if (!AllowPositioned(run, *connection, *text)) {
        return;
    }
    StatementHandle handle(run.NewStatement(*connection));
    if (handle.get() == SQL_NULL_HSTMT) {
        return;
    }
    std::string sql = ConvertDelimiters(*text, connection->quote);
    SQLRETURN rc = SQLExecDirect(handle.get(), odbc::SqlText(sql.c_str()), SQL_NTS);
    if (!ReportExecution(run, rc, handle.get())) {
        return;
    }
    run.StoreRowCount(handle.get(), FirstWord(sql));
}

void ExecuteSelectInto(Run& run, const Classification& statement) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    StatementHandle handle(run.NewStatement(*connection));
    if (handle.get() == SQL_NULL_HSTMT) {
        return;
    }
    HostVars& parameters = run.context().parameters;
    // The INTO targets hold the first numbers and the inputs follow: with two targets, count is 2
    // and binding starts at host variable 3.
    if (!run.BindInputs(handle.get(), statement.count + 1, parameters)) {
        return;
    }
    std::string sql = ConvertDelimiters(statement.first.value_or(""), connection->quote);
    std::string cursor_name = run.CursorName();
    // The name has to be set before execution, because ODBC refuses to rename a statement whose
    // cursor is open.
    if (!cursor_name.empty()) {
        SQLSetCursorName(handle.get(), odbc::SqlText(cursor_name.c_str()), SQL_NTS);
    }
    SQLRETURN rc = SQLExecDirect(handle.get(), odbc::SqlText(sql.c_str()), SQL_NTS);
    if (!run.ReportStatement(rc, handle.get())) {
        return;
    }
    // With a cursor name no row is read here. The targets are remembered as the cursor's outputs,
    // and each later fetch fills them.
    if (!cursor_name.empty()) {
        auto cursor = std::make_unique<Cursor>();
        cursor->name = cursor_name;
        for (int number = 1; number <= statement.count; ++number) {
            auto found = parameters.find(number);
            if (found == parameters.end()) {
                run.Raise("07002", "Dynamic parameter missing");
                return;
            }
            cursor->outputs.push_back(found->second);
        }
        // Released only once all targets are found; on the early return above, the handle is still
        // owned here and gets freed.
        cursor->statement = handle.release();
        connection->cursors.push_back(std::move(cursor));
        return;
    }
    // Without a cursor name a single row is fetched. Further rows are not asked for, and the
    // statement is freed on return.
    rc = SQLFetch(handle.get());
    if (rc == SQL_NO_DATA) {
        SetNoData(run.sqlca(), run.flags());
        return;
    }
    if (!run.ReportStatement(rc, handle.get())) {
        return;
    }
    run.MoveTargets(handle.get(), statement.count, parameters);
}

void ExecuteOther(Run& run, const Classification& statement) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    if (statement.first) {
        // A statement whose first part matches a prepared name runs as an EXECUTE of it, and the
        // block's text is not read at all.
        for (const auto& prepared : connection->prepared) {
            if (SameWord(prepared->name, *statement.first)) {
                ExecutePrepared(run, statement);
                return;
            }
        }
    }
    BlockImage& block = run.block();
    std::string text =
        run.TextIn(block.area, static_cast<size_t>(GetBig32(block.statement_length)));
    // Drops the trailing blanks: in "AB  " the last other character is at 1, so the text is cut
    // from 2. In an all-blank text the search gives npos, and npos + 1 wraps to 0, which empties
    // it.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!AllowPositioned(run, *connection, text)) {
        return;
    }
    StatementHandle handle(run.NewStatement(*connection));
    if (handle.get() == SQL_NULL_HSTMT) {
        return;
    }
    HostVars& parameters = run.context().parameters;
    // There are no INTO targets in this path, so the inputs start at host variable 1.
    if (!run.BindInputs(handle.get(), 1, parameters)) {
        return;
    }
    std::string sql = ConvertDelimiters(text, connection->quote);
    std::string cursor_name = run.CursorName();
    if (!cursor_name.empty()) {
        SQLSetCursorName(handle.get(), odbc::SqlText(cursor_name.c_str()), SQL_NTS);
    }
    SQLRETURN rc = SQLExecDirect(handle.get(), odbc::SqlText(sql.c_str()),
                                 static_cast<SQLINTEGER>(sql.size()));
    if (!ReportExecution(run, rc, handle.get())) {
        return;
    }
    // This cursor gets no outputs, so its rows go only where each FETCH directs them.
    if (!cursor_name.empty()) {
        auto cursor = std::make_unique<Cursor>();
        cursor->name = cursor_name;
        // The parameters stay bound while the cursor's rows are read.
        cursor->parameters = std::move(parameters);
        cursor->statement = handle.release();
        connection->cursors.push_back(std::move(cursor));
        return;
    }
    // Reached only without a cursor name; the statement is freed after its row count has been
    // taken.
    run.StoreRowCount(handle.get(), statement.first.value_or(""));
}

}  // namespace ks::esql
