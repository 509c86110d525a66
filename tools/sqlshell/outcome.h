// What running one statement gives, and the engine that runs statements for
// the shell and the script runner.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::sqlshell {

// One value of a result row.
struct Cell {
    enum class Kind { kNull, kInteger, kReal, kText, kUndefined };
    Kind kind = Kind::kNull;
    long long integer = 0;
    double real = 0;
    std::string text;
};
using Row = std::vector<Cell>;
// Takes each row of a query as it is fetched; it may move the cells away.
using RowSink = std::function<void(Row&)>;

// A message of the engine's queue.
struct Message {
    std::string state;
    std::string text;
    bool error = false;  // an error, not a warning or information
};

struct Outcome {
    bool error = false;  // the engine refused or failed the statement
    std::vector<Message> messages;
    bool has_rows = false;  // a query: `columns` and `rows`
    int columns = 0;
    std::vector<Row> rows;
    long rowcount = -1;  // rows a DELETE, INSERT or UPDATE touched
};

class Engine {
  public:
    virtual ~Engine() = default;
    // Runs one statement (a trailing ";" is allowed).
    virtual Outcome Run(std::string_view sql) = 0;
    // Executes the query `sql` under the cursor name `name` and keeps it
    // open (an open cursor of that name is closed first).
    virtual Outcome OpenCursor(std::string_view name, std::string_view sql) = 0;
    // The next row of an open cursor: one row, or none at the end.
    virtual Outcome FetchCursor(std::string_view name) = 0;
    // Later statements run for `user`.
    virtual void SetUser(std::string_view user) = 0;
    // Whether "skipif" and "onlyif" lines naming `name` mean this engine.
    virtual bool Answers(std::string_view name) const = 0;
};

}  // namespace ks::sqlshell
