// The engine of each file type, the seed and the comparison of two statements.
#include "tests/enginepaths/pathsfixture.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include "tests/datasrc/table_files.h"
#include "tests/difftest/resultcompare.h"
#include "tests/enginepaths/awkwardtexts.h"

namespace ks::enginepaths {
namespace {

// Gives each test its own engine for the file type in its parameter, and runs, explains and
// compares statements on it. The library environment is registered during static initialization,
// so GoogleTest, which then owns it, sets it up before the first test. The seed is settled once
// per process and shared by the tests, while the counters and the first double failure belong to
// one test's fixture.
const ::testing::Environment* const kPathLibraries =
    ::testing::AddGlobalTestEnvironment(new test::DataSourceLibraries);

std::uint32_t SeedOfRun() {
    std::uint32_t seed = 20261217;
    const char* given = std::getenv("KS_ENGINEPATHS_SEED");
    if (given != nullptr) {
        const std::string_view text(given);
        // from_chars takes decimal digits without a sign or leading blank and reports a value
        // beyond 32 bits; the check of `end` also refuses a rest, as in "12x". A bad seed ends the
        // process with status 2 instead of running with another seed.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (error != std::errc() || end != text.data() + text.size()) {
            std::fprintf(stderr, "KS_ENGINEPATHS_SEED is no number: %s\n", given);
            std::exit(2);
        }
    }
    std::printf("seed %u (KS_ENGINEPATHS_SEED=%u repeats this run)\n", static_cast<unsigned>(seed),
                static_cast<unsigned>(seed));
    return seed;
}

}  // namespace

std::uint32_t Seed() {
    // The static makes the environment be read and the seed line be printed only once, however
    // often tests ask.
    static const std::uint32_t seed = SeedOfRun();
    return seed;
}

std::vector<std::string> FileTypes() {
    std::vector<std::string> types = {"temp", "isam"};
    if (test::KindAvailable(test::FileKind{"MicroFocus", 1})) {
        types.emplace_back("mf");
    }
    return types;
}

void EnginePaths::SetUp() {
    sqlshell::ShellOptions options;
    options.file_type = GetParam();
    // The catalog of Micro Focus tables lies on D-ISAM files.
    if (GetParam() == "mf") {
        options.catalog_type = "isam";
    }
    engine_ = std::make_unique<sqlshell::LocalEngine>(options);
    // A fatal assertion leaves only this function, so a derived SetUp has to check HasFatalFailure
    // before it uses the engine.
    ASSERT_TRUE(engine_->ok()) << difftest::Listing(
        sqlshell::Outcome{true, engine_->messages(), false, 0, {}, -1});
}

// The rows printed are those of the first statement of each comparison, not of both.
void EnginePaths::TearDown() {
    std::printf("%s: %d comparisons, %zu rows\n", GetParam().c_str(), compared_, rows_);
}

sqlshell::Outcome EnginePaths::Run(const std::string& sql) {
    return engine_->Run(sql);
}

bool EnginePaths::RunAll(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
        const sqlshell::Outcome outcome = Run(sql);
        if (outcome.error) {
            ADD_FAILURE() << sql << "\n" << difftest::Listing(outcome);
            return false;
        }
    }
    return true;
}

std::string EnginePaths::Plan(const std::string& query) {
    const sqlshell::Outcome outcome = Run("EXPLAIN QUERY PLAN " + query);
    std::string plan;
    for (const sqlshell::Row& row : outcome.rows) {
        for (const sqlshell::Cell& cell : row) {
            plan += (plan.empty() ? "" : "\n") + cell.text;
        }
    }
    // When EXPLAIN fails, its listing takes the place of the plan, so a test that prints the plan
    // shows the error.
    return outcome.error ? difftest::Listing(outcome) : plan;
}

bool EnginePaths::Same(const std::string& first, const std::string& second,
                       const std::vector<int>& sorted) {
    const sqlshell::Outcome a = Run(first);
    const sqlshell::Outcome b = Run(second);
    ++compared_;
    rows_ += a.rows.size();
    // Two failures can count as agreement, so the first such pair is kept here; tests expect
    // failedBoth() to be empty at their end, or a condition the engine refuses on both sides would
    // pass unnoticed.
    if (a.error && b.error && failed_both_.empty()) {
        failed_both_ = first + "\n" + difftest::Listing(a);
    }
    const std::string difference = difftest::Difference(a, b, sorted);
    if (difference.empty()) {
        return true;
    }
    ADD_FAILURE() << difference << " (seed " << Seed() << ", file type " << GetParam()
                  << "; KS_ENGINEPATHS_SEED=" << Seed() << " repeats the run)\n"
                  << first << "\n"
                  << difftest::Listing(a) << "\n"
                  << second << "\n"
                  << difftest::Listing(b);
    // The first four differences still return true and let the test go on; the fifth and later
    // ones return false.
    return ++failures_ < 5;
}

void StoredTextPaths::SetUp() {
    EnginePaths::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // A new generator from the run's seed for each test, so every test and file type in a run
    // stores the same texts in the same order, under the same IDs.
    std::mt19937 random(Seed());
    stored_ = StoredTexts(random);
    ASSERT_TRUE(RunAll(StoredTextTables(stored_)));
}

}  // namespace ks::enginepaths
