// Record locks between two processes: one program reads a record WITH LOCK
// and holds it; a second program's locking read and REWRITE of that record
// wait for the lock time-out and get 9/68, while another record is free. A
// program reading the file opened INPUT gets 9/68 for the locked record,
// in both directions, until the holder has closed its file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const std::string kCallfh = "-fcallfh=SQLRECIO32";

// The shared part of both programs; PROCEDURE DIVISION follows.
std::string Program(const std::string& id, const std::string& procedure) {
    return R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. )" +
           id + R"(.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT LOCK-FILE ASSIGN TO "LOCKFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY LOCK-ID
               LOCK MODE IS MANUAL
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD LOCK-FILE.
       01 LOCK-REC.
          05 LOCK-ID PIC S9(9) COMP-5.
          05 LOCK-TEXT PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 WHAT PIC X(14).
       01 ERROR-NUMBER PIC 999.
       01 COUNTED PIC 99.
       01 DETAILS PIC X(16).
       PROCEDURE DIVISION.
)" + procedure +
           R"(           CLOSE LOCK-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       SHOW-STATUS.
           IF FS1 = "9"
               COMPUTE ERROR-NUMBER = FUNCTION ORD(FS2) - 1
               DISPLAY WHAT " 9/" ERROR-NUMBER
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
       SHOW-RECORD.
           IF FS = "00"
               DISPLAY WHAT " 00 " LOCK-ID
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
)";
}

// Locks record `id`, says so, and holds it until the other program is done
// (at most a minute).
std::string Holder(int id) {
    return R"(           OPEN I-O LOCK-FILE
           MOVE )" +
           std::to_string(id) +
           R"( TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "LOCKED" TO WHAT PERFORM SHOW-STATUS
           CALL "SYSTEM" USING "touch holder.locked"
           PERFORM 600 TIMES
               CALL "CBL_CHECK_FILE_EXIST" USING "other.done" DETAILS
               IF RETURN-CODE = 0
                   EXIT PERFORM
               END-IF
               CALL "C$SLEEP" USING "0.1"
           END-PERFORM
           MOVE 0 TO RETURN-CODE
)";
}

const std::string kOther = R"(           OPEN I-O LOCK-FILE
           MOVE 1 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "READ LOCK 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO LOCK-ID
           MOVE "changed" TO LOCK-TEXT
           REWRITE LOCK-REC
           MOVE "REWRITE 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 2 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "READ LOCK 2" TO WHAT PERFORM SHOW-STATUS
           CALL "SYSTEM" USING "touch other.done"
)";

// Reads a file opened INPUT in key order while record 2 of 40 is locked:
// READ NEXT from the start, READ PREVIOUS from the end; then, once the
// holder is gone, the locked record is read after all.
const std::string kReader = R"(           OPEN INPUT LOCK-FILE
           READ LOCK-FILE NEXT
           MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE NEXT
           MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE NEXT
           MOVE "NEXT AGAIN" TO WHAT PERFORM SHOW-RECORD
           MOVE 40 TO LOCK-ID
           START LOCK-FILE KEY IS NOT > LOCK-ID
           MOVE 0 TO COUNTED
           PERFORM UNTIL FS NOT = "00"
               READ LOCK-FILE PREVIOUS
               IF FS = "00"
                   ADD 1 TO COUNTED
               END-IF
           END-PERFORM
           DISPLAY "PREVIOUS READ " COUNTED
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           CALL "SYSTEM" USING "touch other.done"
           PERFORM 60 TIMES
               READ LOCK-FILE PREVIOUS
               IF FS1 NOT = "9"
                   EXIT PERFORM
               END-IF
               CALL "C$SLEEP" USING "0.5"
           END-PERFORM
           MOVE "FREED" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE PREVIOUS
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE PREVIOUS
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-STATUS
)";

class CobolLocksTest : public ks::test::CobolProgramTest,
                       public ::testing::WithParamInterface<const char*> {
  protected:
    // The table LOCKS with `rows` records 1, 2, ... and the file LOCKFILE on
    // it; false when the database is missing (the test is skipped then).
    bool MakeTable(int rows) {
        connection_ = UseDatabase(GetParam());
        if (connection_.empty()) {
            return false;
        }
        db_.Exec("DROP TABLE \"LOCKS\"");
        EXPECT_TRUE(db_.Exec(
            "CREATE TABLE \"LOCKS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"TEXT\" CHAR(10))"));
        for (int id = 1; id <= rows; ++id) {
            EXPECT_TRUE(
                db_.Exec("INSERT INTO \"LOCKS\" VALUES (" + std::to_string(id) + ", 'row')"));
        }
        Write("locks.rdf",
              "[File]\nMaxRecLen=14\n[Fields]\n"
              "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
              "TEXT=\"Column=TEXT;Offset=4;Length=10;Type=1\"\n");
        Write("sqlrecio.cfg", "[Files]\nLOCKFILE='TBL=LOCKS;RDF=locks.rdf;" + connection_ + "'\n");
        // Locks last until the program releases them, not to the statement's end.
        SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");
        return true;
    }

    // Runs the holder of record `id` and, once it holds the lock, `other`;
    // the output of both.
    std::pair<std::vector<std::string>, std::vector<std::string>> RunBeside(
        int id, const std::string& other) {
        std::vector<std::string> holder;
        std::thread run(
            [&] { holder = CompileAndRun("holder", Program("HOLDER", Holder(id)), kCallfh); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(File("holder.locked")) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<std::string> lines = CompileAndRun("other", Program("OTHER", other), kCallfh);
        run.join();
        return {holder, lines};
    }

    std::string connection_;
};

TEST_P(CobolLocksTest, ALockedRecordIsRefusedToAnotherProcess) {
    if (!MakeTable(2)) {
        GTEST_SKIP() << skipped_;
    }
    auto [holder, other] = RunBeside(1, kOther);
    EXPECT_EQ(holder, (std::vector<std::string>{"LOCKED         00", "CLOSE          00"}));
    EXPECT_EQ(other, (std::vector<std::string>{"READ LOCK 1    9/068", "REWRITE 1      9/068",
                                               "READ LOCK 2    00", "CLOSE          00"}))
        << ::testing::PrintToString(LogMessages());
    // The refused REWRITE changed nothing.
    EXPECT_EQ(db_.Count("LOCKS"), 2);
}

TEST_P(CobolLocksTest, ReadingAFileOpenedInputFindsTheLockedRecordInKeyOrder) {
    if (!MakeTable(40)) {
        GTEST_SKIP() << skipped_;
    }
    auto [holder, reader] = RunBeside(2, kReader);
    EXPECT_EQ(holder, (std::vector<std::string>{"LOCKED         00", "CLOSE          00"}));
    EXPECT_EQ(reader,
              (std::vector<std::string>{
                  "NEXT           00 +0000000001", "NEXT           9/068", "NEXT AGAIN     9/068",
                  "PREVIOUS READ 38", "PREVIOUS       9/068", "FREED          00 +0000000002",
                  "PREVIOUS       00 +0000000001", "PREVIOUS       10", "CLOSE          00"}))
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolLocksTest, ::testing::Values("postgresql", "mariadb"));

}  // namespace
