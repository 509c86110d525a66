// The engine as a program reaches it, for the benchmarks that time one kind
// of statement: a private catalog of temporary files, each statement
// prepared from its text, executed in a session (its tables opened and kept
// as the product opens and keeps them) and its rows fetched.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ks::sqlshell {
class LocalEngine;
}

namespace ks::bench {

class BenchEngine {
  public:
    BenchEngine();
    ~BenchEngine();
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    // Runs a statement that makes or fills a table; false, with the first
    // message printed, on a failure.
    bool Exec(std::string_view sql);
    // Fills SEED (SK INTEGER, 0 to 999), from which Generate draws its rows.
    bool MakeSeed();
    // INSERT INTO `table` SELECT `columns` over n = 0 .. rows - 1, the
    // columns written in terms of n.
    bool Generate(std::string_view table, std::string_view columns, long rows);
    // Runs a query to its last row: its rows, or -1 on a failure.
    long Count(std::string_view sql);

  private:
    std::unique_ptr<sqlshell::LocalEngine> engine_;
};

}  // namespace ks::bench
