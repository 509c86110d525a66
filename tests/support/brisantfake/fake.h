// A scripted stand-in for the data source behind the data-access client, so
// that the ODBC driver can be tested without the SQL engine or a server.
//
// A Script lists the calls a test expects, with canned replies: connects,
// catalog creations (each in order) and prepares (each matched by its SQL
// text to the first unused prepare of that text), each prepare with its
// executions in order. An execution answers with diagnostics, results
// (columns, rows, row counts) and table events. Fetching, scrolling,
// describing, next result and closing are answered from the current
// result, as the engine would. A call that the script does not expect is
// answered with "HY000" in the queue and listed in Mismatches().
//
// While a Fake lives it serves the locations of kinds 0 (empty location
// name) and 1 (named location). Create it before connecting and destroy it
// after the last disconnect. It is safe to use from several threads; calls
// that overlap on one location are reported as mismatches (the client must
// serialise them).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/brisant/records.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::brisant::fake {

// A message the fake registers: code -1 (error) or 1 (warning), or another
// code (99, 100) registered without a message when `state` is empty.
struct Diagnostic {
    std::string state{};
    std::string text{};
    std::int32_t native = 0;
    DBCRETURN code = DBC_ERROR;
};

// One value of a canned row or of a parameter, owning its bytes.
class Cell {
  public:
    Cell();                 // NoValue
    static Cell NoValue();  // the row has no value for the column (null pointer)
    static Cell Null();
    static Cell Integer(std::int32_t value);
    static Cell Double(double value);
    static Cell Decimal(std::int64_t unscaled, std::int32_t scale);
    static Cell Char(std::string_view text);
    static Cell Binary(std::string_view bytes);
    static Cell Date(std::int16_t year, std::uint16_t month, std::uint16_t day);
    static Cell Time(std::uint16_t hour, std::uint16_t minute, std::uint16_t second);
    static Cell Timestamp(const DBCTIMESTAMP& value);
    static Cell Interval(const DBCINTERVAL& value);
    // A copy of any value (character and binary bytes included); null gives
    // NoValue.
    static Cell Of(const DBCVALUE* value);

    bool present() const { return present_; }
    // The value, pointing at this cell's bytes (valid while the cell lives
    // unmoved).
    DBCVALUE value() const;
    // Same type and same data (character values compared without trailing
    // blanks).
    bool operator==(const Cell& other) const;
    // For messages: "NULL", "INTEGER 5", "CHAR 'abc'" and so on.
    std::string Describe() const;

  private:
    bool present_ = false;
    DBCVALUE value_{};
    std::string bytes_;
};

// One result column as the statement describes it.
struct Column {
    std::string name{};
    std::int32_t sqltype = DBC_SQL_VARCHAR;
    DBCLEN length = 0;
    DBCLEN precision = 0;
    std::int32_t scale = 0;
    std::int32_t nullable = 1;
    std::string label{};  // empty: the name
    std::string table{};
    std::string schema{};
    std::string catalog{};
};

// One row: its values by column (element 0 is column 1) and what fetching it
// registers; an error among the diagnostics makes the fetch return null.
struct Row {
    std::vector<Cell> cells{};
    std::vector<Diagnostic> diagnostics{};
};

// One result of an execution: a result table (columns given) or a count of
// rows changed (no columns).
struct ResultSet {
    std::vector<Column> columns{};
    std::vector<Row> rows{};
    std::int32_t row_count = -1;  // -1: the number of rows
    bool updatable = false;
    bool scrollable = true;  // false: positioning gives "HY106"
};

// A table event delivered during an execution to the handlers registered for
// its table and one of its events.
struct Event {
    std::string schema{};
    std::string table{};
    BNEVENTMASK mask = BN_EVENT_INSERT;
    std::vector<Cell> row{};  // what BNGetDataS reads, column 1 first
};

struct ExecuteStep {
    std::optional<std::vector<Cell>> params{};  // checked when given
    std::vector<Diagnostic> diagnostics{};      // an error fails the execution
    std::vector<ResultSet> results{};           // the first is current after it
    std::vector<Event> events{};                // delivered before it returns
};

struct PrepareStep {
    std::string sql{};                        // compared exactly
    std::optional<std::string> attributes{};  // checked when given
    std::vector<Diagnostic> diagnostics{};    // an error fails the prepare
    std::vector<BNPARAM_S> params{};
    std::vector<Column> columns{};  // described before the first execution
    std::vector<ExecuteStep> executions{};
};

struct ConnectStep {
    std::optional<std::string> location{};            // checked when given
    std::optional<std::string> catalog_attributes{};  // checked when given
    std::vector<Diagnostic> diagnostics{};            // an error (or code 99) refuses it
};

struct CatalogStep {
    std::optional<std::string> location{};
    std::optional<std::string> catalog_attributes{};
    std::vector<Diagnostic> diagnostics{};
};

struct Script {
    std::vector<ConnectStep> connects{};
    std::vector<CatalogStep> catalogs{};
    std::vector<PrepareStep> prepares{};
};

// One call that reached the fake. `statement` numbers the prepared
// statements from 1 in the order they were prepared; 0 for location calls.
struct Call {
    std::string operation{};  // "Connect", "Prepare", "SetStatementAttrs", ...
    std::string argument{};   // the text passed, where the call has one
    int statement = 0;
};

class FakeImplementation;

class Fake {
  public:
    explicit Fake(Script script);
    ~Fake();
    Fake(const Fake&) = delete;
    Fake& operator=(const Fake&) = delete;

    // Every call in arrival order.
    std::vector<Call> Calls() const;
    // The parameter values of each execution that ran, in order.
    std::vector<std::vector<Cell>> ExecutedParams() const;
    // Calls that did not match the script, and calls that overlapped.
    std::vector<std::string> Mismatches() const;
    // Steps of the script that were never used.
    std::vector<std::string> Unused() const;
    // No mismatch and no unused step.
    bool Finished() const { return Mismatches().empty() && Unused().empty(); }

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::unique_ptr<FakeImplementation> implementation_;
};

// The attribute string a data source receives when a logon is given
// `attributes`: the data-access client's completed form of them.
std::string CompletedLogon(const std::string& attributes);

}  // namespace ks::brisant::fake
