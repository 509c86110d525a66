// The fixture tables made in the engine (on one file type) and in SQLite,
// and the reporting of what differs, a few failures at most per check.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/difftest/fixturetables.h"
#include "tests/difftest/querygen.h"
#include "tests/difftest/resultcompare.h"
#include "tests/difftest/runoptions.h"
#include "tests/difftest/sqlitepeer.h"
#include "tools/sqlshell/shellengine.h"

namespace ks::difftest {

class DifferentialTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        sqlshell::ShellOptions options;
        options.file_type = GetParam();
        engine_ = std::make_unique<sqlshell::LocalEngine>(options);
        ASSERT_TRUE(engine_->ok());
        const std::vector<TableRows> rows = DrawRows(Options().seed);
        for (const std::string& sql : EngineSetup(rows)) {
            fprintf(stderr, "%s;\n", sql.c_str());
            ASSERT_FALSE(engine_->Run(sql).error) << sql;
        }
        for (const std::string& sql : SqliteSetup(rows)) {
            ASSERT_FALSE(sqlite_.Run(sql).error) << sql;
        }
    }

    sqlshell::Outcome Engine(const std::string& sql) { return engine_->Run(sql); }
    sqlshell::Outcome Sqlite(const std::string& sql) { return sqlite_.Run(sql); }

    // The result columns an ORDER BY sorts, counted from 0.
    static std::vector<int> SortedColumns(const Query& query) {
        std::vector<int> columns;
        for (const auto& [column, descending] : query.order) {
            columns.push_back(column - 1);
        }
        return columns;
    }

    // Records a failure when `difference` is not empty, with both statements
    // and results; false once enough failures are recorded to stop.
    bool Check(int index, const std::string& difference, const std::string& first,
               const sqlshell::Outcome& a, const std::string& second, const sqlshell::Outcome& b) {
        ++checked_;
        rows_ += a.rows.size();
        empty_ += a.rows.empty() ? 1 : 0;
        if (difference.empty()) {
            return true;
        }
        ADD_FAILURE() << difference << " (seed " << Options().seed << ", query " << index
                      << ", file type " << GetParam() << ")\n"
                      << first << "\n"
                      << Listing(a) << "\n"
                      << second << "\n"
                      << Listing(b);
        return ++failures_ < 5;
    }

    void TearDown() override {
        std::printf("%s: %d comparisons, %zu rows, %d of them without rows\n", GetParam(), checked_,
                    rows_, empty_);
    }

    std::unique_ptr<sqlshell::LocalEngine> engine_;
    SqlitePeer sqlite_;
    int checked_ = 0;
    std::size_t rows_ = 0;
    int empty_ = 0;
    int failures_ = 0;
};

}  // namespace ks::difftest
