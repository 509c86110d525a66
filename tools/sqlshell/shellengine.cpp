// Statements run in process over a catalog of a local data source.
#include "tools/sqlshell/shellengine.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "lib/base/containers/stream.h"
#include "lib/base/memory/heap.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/planner/explain.h"
#include "lib/sql/sqlexecute.h"
#include "lib/sql/sqlservice.h"
#include "tools/sqlshell/catalogcreate.h"
#include "tools/sqlshell/cellvalue.h"

namespace ks::sqlshell {
namespace {

// Runs SQL statements in process over a local catalog. LocalEngine opens a message queue, a
// location, a catalog and a session, in that order, and its destructor gives them back in reverse.
// Each statement becomes a Prepared, whose results are read into an Outcome or handed row by row
// to a sink. The library calls report through the shared queue, which is read into the Outcome
// once the work is done. Open cursors are Prepared objects kept in a map, and they must be gone
// before their session is freed.
constexpr std::array kFileTypes{
    ShellFileType{"temp", "Temp", 11},
    ShellFileType{"isam", "D-ISAM", 8},
    ShellFileType{"mf", "Micro Focus", 1},
};

constexpr std::string_view kEngineName = "kestrum";

// The current row of a result table into `row`.
void FillRow(const SQLRESULTTABLE_S& table, Row& row) {
    // The caller reuses one row and its sink may have moved the cells away, so the row starts
    // afresh each time.
    row.clear();
    row.reserve(static_cast<std::size_t>(std::max(table.columns, 0)));
    // The table's values are counted from 1, while the cells of `row` start at 0.
    for (int i = 1; i <= table.columns; ++i) {
        row.push_back(CellOf(table.valuearray[i]));
    }
}

// The rows of a query result, fetched to their end, each handed to `sink`.
void FetchRows(DBCHANDLE queue, SQLEXECUNIT_S* unit, SQLRESULT_S* result, Outcome& outcome,
               const RowSink& sink) {
    const SQLRESULTTABLE_S* table = result->table;
    // Set before the first fetch, so that a query without rows still counts as a query.
    outcome.has_rows = true;
    outcome.columns = table != nullptr ? table->columns : 0;
    Row row;
    for (;;) {
        const DBCRETURN code = SQLFetchRowS(queue, unit->hrununit, result);
        if (code == DBC_NO_DATA) {
            // The end of the rows is the normal way out, so its code is cleared and does not pass
            // for the statement's result.
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            return;
        }
        // Whatever the failed fetch reported stays in the queue for the caller to collect.
        if (code < 0 || code == DBC_STILL_EXECUTING || table == nullptr) {
            return;
        }
        FillRow(*table, row);
        sink(row);
    }
}

// Every result of the unit: the rows of its first query, the rows all its
// DELETE, INSERT and UPDATE results touched.
void ReadResults(DBCHANDLE queue, SQLEXECUNIT_S* unit, Outcome& outcome, const RowSink& sink) {
    for (SQLRESULT_S* result = unit->current_result; result != nullptr;
         result = SQLGetNextResultS(queue, unit)) {
        // `has_rows` doubles as the mark that the first query was read; the rows of later ones are
        // not fetched.
        if (result->type == SQL_RESULT_ROWS && !outcome.has_rows) {
            FetchRows(queue, unit, result, outcome, sink);
        } else if (result->type == SQL_RESULT_ROWCOUNT) {
            // -1 means no count yet, so the first count starts from 0: counts of 2 and 3 give 5,
            // and a DELETE that finds nothing gives 0 rather than -1.
            outcome.rowcount = (outcome.rowcount < 0 ? 0 : outcome.rowcount) + result->rowcount;
        }
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
}

// Takes the word `word` (any letter case) and the blanks after it from the
// front of `text`.
bool TakeWord(std::string_view& text, std::string_view word) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.size() - start < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Only the text is raised to upper case, so `word` must be given in capitals. The cast is
        // needed because toupper is undefined for negative values.
        if (std::toupper(static_cast<unsigned char>(text[start + i])) != word[i]) {
            return false;
        }
    }
    const std::size_t end = start + word.size();
    // The word must end at a blank or at the end of the text, so "EXPLAINED" is not taken for
    // "EXPLAIN". A failed match leaves `text` unchanged.
    if (end < text.size() &&
        std::string_view(" \t\r\n").find(text[end]) == std::string_view::npos) {
        return false;
    }
    // `text` now starts right behind the word; a further TakeWord skips the blanks there.
    text.remove_prefix(end);
    return true;
}

// One text cell a line.
void LinesAsRows(const std::vector<std::string>& lines, Outcome& outcome, const RowSink& sink) {
    outcome.has_rows = true;
    outcome.columns = 1;
    for (const std::string& line : lines) {
        Cell cell;
        cell.kind = Cell::Kind::kText;
        cell.text = line;
        Row row{cell};
        sink(row);
    }
}

}  // namespace

// One statement prepared from its text, destroyed with the object.
class LocalEngine::Prepared {
  public:
    // `text_` and `heap_` are ready before the body runs, as members are set up in the order they
    // are declared. A step that fails leaves its own pointer and the later ones null, which
    // Execute and the destructor rely on.
    Prepared(DBCHANDLE queue, DBCHANDLE catalog, std::string_view sql,
             const std::string& attributes)
        : queue_(queue), text_(sql), heap_(ks_hpcreate(4096)) {
        stream_ = heap_ != nullptr ? ks_ststring_s(heap_, text_.data(), text_.size()) : nullptr;
        if (stream_ != nullptr) {
            statement_ = SQLCreateStatementS(queue, catalog, stream_, attributes.c_str(), DBC_NTS);
        }
    }
    // Undoes the construction backwards: the unit before the statement it came from, the stream
    // before the heap it was made on.
    ~Prepared() {
        if (unit_ != nullptr) {
            SQLDestroyExecUnitS(queue_, unit_);
        }
        SQLDestroyStatementS(queue_, statement_);
        if (stream_ != nullptr) {
            ks_stclose_s(stream_);
        }
        if (heap_ != nullptr) {
            ks_hpdestroy(heap_);
        }
    }
    // A copy would destroy the same handles a second time.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Executes the statement in the session; false when it gave no unit.
    bool Execute(SQL_SESSION_CONTEXT_S* session) {
        if (statement_ == nullptr) {
            return false;
        }
        unit_ = SQLExecuteStatementS(queue_, nullptr, session, statement_);
        // A missing unit without an error in the queue would look like a success with no result,
        // so an error is registered here. Negative codes are errors.
        if (unit_ == nullptr && DBCGetMsgCodeS(queue_) >= 0) {
            DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "The statement was not executed");
        }
        return unit_ != nullptr;
    }
    SQLEXECUNIT_S* unit() const { return unit_; }
    SQLSTATEMENT_S* statement() const { return statement_; }

  private:
    DBCHANDLE queue_;
    std::string text_;
    KSHEAP heap_;
    KSHANDLE stream_ = nullptr;
    SQLSTATEMENT_S* statement_ = nullptr;
    SQLEXECUNIT_S* unit_ = nullptr;
};

// Matches the short name exactly, letter case included. The pointer leads into a constant table
// and stays valid.
const ShellFileType* FileTypeOf(std::string_view word) {
    for (const ShellFileType& type : kFileTypes) {
        if (word == type.word) {
            return &type;
        }
    }
    return nullptr;
}

LocalEngine::LocalEngine(ShellOptions options) : options_(std::move(options)) {
    queue_ = DBCCreateMsgQueueS(nullptr);
    // A failed Open leaves `session_` null, which is what ok() tests. Its queue messages are added
    // behind those Open stored directly in `messages_`.
    if (queue_ != nullptr && !Open()) {
        bool error = false;
        std::vector<Message> messages = TakeMessages(queue_, error);
        messages_.insert(messages_.end(), messages.begin(), messages.end());
    }
}

// Returns at the first failure without undoing earlier steps; the handles are already in members,
// and the destructor releases them.
bool LocalEngine::Open() {
    const ShellFileType* tables = FileTypeOf(options_.file_type);
    const ShellFileType* system =
        FileTypeOf(options_.catalog_type.empty() ? options_.file_type : options_.catalog_type);
    if (tables == nullptr || system == nullptr) {
        messages_.push_back(
            {"HY000", "Unknown file type; the shell knows temp, isam and mf", true});
        return false;
    }
    // A new private directory holds no catalog yet, so `create` is forced on.
    if (options_.directory.empty()) {
        scratch_ = std::make_unique<os::ScopedTempDirectory>("kssqlshell");
        options_.directory = scratch_->path();
        options_.create = true;
    }
    // The catalog string carries the file type of the system tables, the statement string that of
    // the user's tables; the two may differ. The defaults give "FileType=Temp" in both.
    catalog_attributes_ = "Qualifier=" + options_.directory + ";FileType=" + system->name +
                          ";Layout=" + options_.layout;
    statement_attributes_ = std::string("FileType=") + tables->name;

    SQLInitializeEngineS();
    location_ = DSConnectS(queue_, "", DBC_NTS, "", DBC_NTS);
    if (location_ == nullptr) {
        return false;
    }
    if (options_.create && !CreateCatalog(queue_, catalog_attributes_, options_.protect,
                                          options_.user, options_.password, messages_)) {
        return false;
    }
    catalog_ = DSOpenCatalogS(queue_, location_, catalog_attributes_.c_str(), DBC_NTS);
    if (catalog_ == nullptr) {
        return false;
    }
    // Kept in a member because BeginSession needs it now and again for every NewSession.
    table_file_type_ = tables->code;
    return BeginSession();
}

bool LocalEngine::BeginSession() {
    SQL_SESSION_CONTEXT_S* session = SQLGetSessionContextS(queue_);
    if (session == nullptr) {
        return false;
    }
    session->default_catalog = catalog_;
    session->default_file_type = table_file_type_;
    // `session_` is still null here, so a session that cannot be used is freed and never becomes
    // visible to the other methods.
    if (DBCGetMsgCodeS(queue_) < 0) {
        SQLFreeSessionContextS(queue_, session);
        return false;
    }
    // Must come before SetUser, which writes the user into the session only when `session_` is
    // set.
    session_ = session;
    SetUser(options_.user);
    // Drops what opening left in the queue, so the first statement does not report it.
    DBCFreeMsgsS(queue_);
    return true;
}

void LocalEngine::SetAutocommit(bool on) {
    static constexpr std::string_view kOff = ";Autocommit=Off";
    // Acting only on a change keeps the suffix from being added twice, and makes sure it is there
    // when it is cut off. "FileType=Temp" becomes "FileType=Temp;Autocommit=Off" and back; nothing
    // else may be appended to this string in between.
    if (on != autocommit_) {
        autocommit_ = on;
        if (on) {
            statement_attributes_.erase(statement_attributes_.size() - kOff.size());
        } else {
            statement_attributes_ += kOff;
        }
    }
}

bool LocalEngine::EndTransaction() {
    return session_ != nullptr && SQLEndTransactionS(queue_, session_) >= 0;
}

bool LocalEngine::NewSession() {
    if (session_ == nullptr) {
        return false;
    }
    // The cursors' units were executed in this session, so they are destroyed before it.
    cursors_.clear();
    SQLFreeSessionContextS(queue_, session_);
    // If BeginSession fails, the engine then counts as closed and the destructor does not free the
    // old session again.
    session_ = nullptr;
    // The new session starts with the user from the options, not the one last given to SetUser;
    // the autocommit setting carries over.
    return BeginSession();
}

LocalEngine::~LocalEngine() {
    cursors_.clear();
    if (session_ != nullptr) {
        SQLFreeSessionContextS(queue_, session_);
    }
    if (catalog_ != nullptr) {
        DSCloseCatalogS(queue_, catalog_);
    }
    // Only a catalog in the private directory is dropped, after it is closed and while the
    // location is still connected. One in a directory the caller named stays, even if this engine
    // created it.
    if (scratch_ != nullptr && location_ != nullptr) {
        DSDropCatalogS(queue_, location_, catalog_attributes_.c_str(), DBC_NTS);
    }
    if (location_ != nullptr) {
        DSDisconnectS(queue_, location_);
    }
    DBCDestroyMsgQueueS(queue_);
}

void LocalEngine::SetUser(std::string_view user) {
    // The session holds bare pointers to the user name, so the text lives in a member. Assigning
    // may move its buffer, hence both pointers are set again on each change.
    user_ = user;
    if (session_ != nullptr) {
        session_->user = user_.data();
        session_->system_user = user_.data();
    }
}

bool LocalEngine::Answers(std::string_view name) const {
    return name == kEngineName || name == options_.file_type;
}

// Gives the reasons the catalog did not open as the failure of whatever statement was tried.
Outcome LocalEngine::Closed() const {
    Outcome outcome;
    outcome.error = true;
    outcome.messages = messages_;
    return outcome;
}

Outcome LocalEngine::Run(std::string_view sql) {
    Outcome outcome;
    // The sink needs a place for the rows before the other Run returns its own outcome, so they
    // gather in a second one and are moved over afterwards.
    Outcome run = Run(sql, [&outcome](Row& row) { outcome.rows.push_back(std::move(row)); });
    run.rows = std::move(outcome.rows);
    return run;
}

Outcome LocalEngine::Run(std::string_view sql, const RowSink& sink) {
    if (session_ == nullptr) {
        return Closed();
    }
    Outcome outcome;
    if (TakeWord(sql, "EXPLAIN")) {
        // EXPLAIN QUERY PLAN: the plan; EXPLAIN: the plan and the code.
        std::string_view rest = sql;
        // The words are taken from a copy, so when "QUERY" is not followed by "PLAN" the statement
        // text keeps it.
        const bool code = !(TakeWord(rest, "QUERY") && TakeWord(rest, "PLAN"));
        if (!code) {
            sql = rest;
        }
        Prepared prepared(queue_, catalog_, sql, statement_attributes_);
        // The statement is prepared but not executed, so explaining a DELETE removes nothing.
        if (prepared.statement() != nullptr && DBCGetMsgCodeS(queue_) >= 0) {
            std::vector<std::string> lines =
                ks::sql::planner::ExplainPlans(queue_, prepared.statement());
            if (code) {
                lines.push_back("CODE");
                for (std::string& line : ks::sql::planner::ExplainCode(prepared.statement())) {
                    lines.push_back(std::move(line));
                }
            }
            LinesAsRows(lines, outcome, sink);
        }
    } else {
        Prepared prepared(queue_, catalog_, sql, statement_attributes_);
        if (prepared.Execute(session_)) {
            ReadResults(queue_, prepared.unit(), outcome, sink);
        }
    }
    bool error = false;
    // `prepared` has gone out of scope in either branch by now, so messages from its destruction
    // are included.
    outcome.messages = TakeMessages(queue_, error);
    outcome.error = error;
    return outcome;
}

Outcome LocalEngine::OpenCursor(std::string_view name, std::string_view sql) {
    if (session_ == nullptr) {
        return Closed();
    }
    // The old cursor goes before the new query is prepared, so it is lost even if the new one
    // fails.
    cursors_.erase(std::string(name));
    // The cursor name is added to a temporary copy of the attributes and does not reach later
    // statements.
    auto prepared = std::make_unique<Prepared>(
        queue_, catalog_, sql, statement_attributes_ + ";CursorName=" + std::string(name));
    Outcome outcome;
    if (prepared->Execute(session_)) {
        // Only executed queries are stored, so FetchCursor can count on a unit being there.
        cursors_[std::string(name)] = std::move(prepared);
    }
    outcome.messages = TakeMessages(queue_, outcome.error);
    return outcome;
}

Outcome LocalEngine::FetchCursor(std::string_view name) {
    Outcome outcome;
    const auto found = cursors_.find(std::string(name));
    if (found == cursors_.end()) {
        outcome.error = true;
        outcome.messages.push_back({"34000", "No such cursor  " + std::string(name), true});
        return outcome;
    }
    SQLEXECUNIT_S* unit = found->second->unit();
    SQLRESULT_S* result = unit->current_result;
    // Set even when no row follows: a query outcome with empty `rows` and no error is how the end
    // shows.
    outcome.has_rows = true;
    const DBCRETURN code = SQLFetchRowS(queue_, unit->hrununit, result);
    if ((code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) && result->table != nullptr) {
        outcome.columns = result->table->columns;
        outcome.rows.emplace_back();
        FillRow(*result->table, outcome.rows.back());
    }
    // Reaching the end is not an error, so its code is cleared before the messages are read.
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    outcome.messages = TakeMessages(queue_, outcome.error);
    return outcome;
}

}  // namespace ks::sqlshell
