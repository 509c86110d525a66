// The engine of the single-statement benchmarks, through the shell's in-process engine.
#include "bench/bench_engine.h"

#include <cstdio>
#include <string>

#include "tools/sqlshell/shellengine.h"

namespace ks::bench {
namespace {

// Runs SQL statements through an in-process engine on temporary files, so that benchmarks can
// build tables and count query results. MakeSeed has to come before Generate, which joins SEED
// with itself to number its rows. A failing statement is printed and reaches the caller as false
// or -1.
constexpr long kSeedRows = 1000;

void PrintFailure(std::string_view sql, const sqlshell::Outcome& outcome) {
    std::printf("failed: %.*s: %s\n", static_cast<int>(sql.size()), sql.data(),
                outcome.messages.empty() ? "" : outcome.messages.front().text.c_str());
}

}  // namespace

BenchEngine::BenchEngine() {
    sqlshell::ShellOptions options;
    options.file_type = "temp";
    engine_ = std::make_unique<sqlshell::LocalEngine>(options);
}

// Defined here because unique_ptr needs the complete LocalEngine to delete it.
BenchEngine::~BenchEngine() = default;

bool BenchEngine::Exec(std::string_view sql) {
    const sqlshell::Outcome outcome = engine_->Run(sql);
    if (outcome.error) {
        PrintFailure(sql, outcome);
    }
    return !outcome.error;
}

bool BenchEngine::MakeSeed() {
    if (!engine_->ok() || !Exec("CREATE TABLE SEED (SK INTEGER PRIMARY KEY)")) {
        return false;
    }
    for (long i = 0; i < kSeedRows; ++i) {
        if (!Exec("INSERT INTO SEED VALUES (" + std::to_string(i) + ")")) {
            return false;
        }
    }
    return true;
}

bool BenchEngine::Generate(std::string_view table, std::string_view columns, long rows) {
    std::string select(columns);
    // Every lowercase n is replaced, even inside a word or literal, so the rest of `columns` must
    // avoid that letter.
    for (std::size_t at = select.find('n'); at != std::string::npos; at = select.find('n', at)) {
        select.replace(at, 1, "(a.SK * 1000 + b.SK)");
        at += 20;
    }
    // For rows = 2500, a.SK runs from 0 to 2: two full thousands, then b.SK 0 to 499. The 1000 by
    // 1000 join limits a call to 1,000,000 rows.
    return Exec("INSERT INTO " + std::string(table) + " SELECT " + select +
                " FROM SEED a, SEED b WHERE a.SK <= " + std::to_string(rows / kSeedRows) +
                " AND a.SK * 1000 + b.SK < " + std::to_string(rows));
}

long BenchEngine::Count(std::string_view sql) {
    long rows = 0;
    const sqlshell::Outcome outcome = engine_->Run(sql, [&rows](sqlshell::Row&) { ++rows; });
    if (outcome.error) {
        PrintFailure(sql, outcome);
        return -1;
    }
    return rows;
}

}  // namespace ks::bench
