// Record locks between two processes: one program reads a record WITH LOCK
// and holds it; a second program's locking read and REWRITE of that record
// wait for the lock time-out and get 9/68, while another record is free. A
// program reading the file opened INPUT gets 9/68 for the locked record,
// in both directions, until the holder has closed its file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolLocksTest : public ks::test::CobolProgramTest,
                       public ::testing::WithParamInterface<const char*> {
  protected:
    // The table LOCKS with `rows` records 1, 2, ... and the file LOCKFILE on
    // it; false when the database is missing (the test is skipped then).
    bool MakeTable(int rows) {
        if (!UseWay(GetParam(), {{"LOCKFILE", "LOCKS"}})) {
            return false;
        }
        for (int id = 1; id <= rows; ++id) {
            EXPECT_TRUE(
                db_.Exec("INSERT INTO \"LOCKS\" VALUES (" + std::to_string(id) + ", 'row')"));
        }
        // Locks last until the program releases them, not to the statement's end.
        SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");
        return true;
    }

    // Runs the holder of record `id` and, once it holds the lock, the
    // program `other`; the output of both.
    std::pair<std::vector<std::string>, std::vector<std::string>> RunBeside(
        int id, const std::string& other) {
        SetEnv("LOCK_HOLD_ID", std::to_string(id));
        std::vector<std::string> holder;
        std::thread run([&] { holder = RunProgram("lockholder", GetParam()); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(File("holder.locked")) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<std::string> lines = RunProgram(other, GetParam());
        run.join();
        return {holder, lines};
    }
};

TEST_P(CobolLocksTest, ALockedRecordIsRefusedToAnotherProcess) {
    if (!MakeTable(2)) {
        GTEST_SKIP() << skipped_;
    }
    auto [holder, other] = RunBeside(1, "lockother");
    EXPECT_EQ(holder, Expected("lockholder"));
    EXPECT_EQ(other, Expected("lockother")) << ::testing::PrintToString(LogMessages());
    // The refused REWRITE changed nothing.
    EXPECT_EQ(db_.Count("LOCKS"), 2);
}

TEST_P(CobolLocksTest, ReadingAFileOpenedInputFindsTheLockedRecordInKeyOrder) {
    if (!MakeTable(40)) {
        GTEST_SKIP() << skipped_;
    }
    auto [holder, reader] = RunBeside(2, "lockreader");
    EXPECT_EQ(holder, Expected("lockholder"));
    EXPECT_EQ(reader, Expected("lockreader")) << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolLocksTest, ::testing::Values("postgresql", "mariadb"));

}  // namespace
