// What every test of the engine against itself shares: an engine over a new
// catalog of one file type, one SQL text run for its rows, the plan a query
// is read by, and two statements' rows compared, a failure naming the run's
// seed. A test of other statements (requests of several, say) is a file
// beside the others that uses EnginePaths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/sqlshell/outcome.h"
#include "tools/sqlshell/shellengine.h"

namespace ks::enginepaths {

// The run's seed: KS_ENGINEPATHS_SEED when it is set, else a fixed one.
std::uint32_t Seed();

// The short names of the file types this build reads tables of: "temp",
// "isam" and, with GnuCOBOL, "mf".
std::vector<std::string> FileTypes();

// The parameter is the file type's short name.
class EnginePaths : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one SQL text: its rows, or the error and its messages.
    sqlshell::Outcome Run(const std::string& sql);
    // Runs each statement, recording a failure at the first that fails.
    bool RunAll(const std::vector<std::string>& statements);
    // The lines EXPLAIN QUERY PLAN gives for `query`, joined by "\n".
    std::string Plan(const std::string& query);
    // Whether `first` and `second` give the same rows (a multiset, and in
    // the same order on the result columns `sorted`, counted from 0) or
    // fail both (see failedBoth); else a failure naming both, their rows,
    // the seed and the file type is recorded. After a few failures the
    // answer is false, so that a test stops.
    bool Same(const std::string& first, const std::string& second,
              const std::vector<int>& sorted = {});
    // The first statement Same saw fail on both sides, with its messages;
    // empty when none did.
    const std::string& failedBoth() const { return failed_both_; }

  private:
    std::unique_ptr<sqlshell::LocalEngine> engine_;
    int compared_ = 0;
    std::size_t rows_ = 0;
    int failures_ = 0;
    std::string failed_both_;
};

// EnginePaths over the tables StoredTextTables makes (awkwardtexts.h) of
// the stored texts the run's seed draws.
class StoredTextPaths : public EnginePaths {
  protected:
    void SetUp() override;

    std::vector<std::string> stored_;
};

}  // namespace ks::enginepaths
