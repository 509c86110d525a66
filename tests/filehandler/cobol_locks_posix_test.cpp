// Record locks between two processes: one program reads a record WITH LOCK
// and holds it; a second program's locking read and REWRITE of that record
// wait for the lock time-out and get 9/68, while another record is free; once
// the first program has closed its file the record is free again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/filehandler/odbc_session.h"
#include "tests/support/databases/test_databases.h"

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
)";
}

// Locks record 1, says so, and holds it for three seconds.
const std::string kHolder = R"(           OPEN I-O LOCK-FILE
           MOVE 1 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "LOCKED" TO WHAT PERFORM SHOW-STATUS
           CALL "SYSTEM" USING "touch holder.locked"
           CALL "C$SLEEP" USING 8
)";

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
)";

class CobolLocksTest : public ks::test::CobolProgramTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolLocksTest, ALockedRecordIsRefusedToAnotherProcess) {
    ks::test::TestDatabase database = ks::test::FindTestDatabase(GetParam());
    if (database.connection.empty()) {
        GTEST_SKIP() << database.why;
    }
    ks::test::OdbcSession db;
    ASSERT_TRUE(db.Connect(database.connection));
    if (std::string(GetParam()) == "mariadb") {
        ASSERT_TRUE(db.Exec("SET sql_mode = 'ANSI_QUOTES'"));
    }
    db.Exec("DROP TABLE \"LOCKS\"");
    ASSERT_TRUE(
        db.Exec("CREATE TABLE \"LOCKS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"TEXT\" CHAR(10))"));
    ASSERT_TRUE(db.Exec("INSERT INTO \"LOCKS\" VALUES (1, 'one'), (2, 'two')"));
    Write("locks.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "TEXT=\"Column=TEXT;Offset=4;Length=10;Type=1\"\n");
    Write("sqlrecio.cfg",
          "[Files]\nLOCKFILE='TBL=LOCKS;RDF=locks.rdf;" + database.connection + "'\n");
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    // Locks last until the program releases them, not to the statement's end.
    SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");

    // The holder runs beside; it marks when it holds the lock.
    std::vector<std::string> holder;
    std::thread run([&] { holder = CompileAndRun("holder", Program("HOLDER", kHolder), kCallfh); });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(File("holder.locked")) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> other = CompileAndRun("other", Program("OTHER", kOther), kCallfh);
    run.join();
    EXPECT_EQ(holder, (std::vector<std::string>{"LOCKED         00", "CLOSE          00"}));
    EXPECT_EQ(other, (std::vector<std::string>{"READ LOCK 1    9/068", "REWRITE 1      9/068",
                                               "READ LOCK 2    00", "CLOSE          00"}))
        << ::testing::PrintToString(LogMessages());
    // The refused REWRITE changed nothing.
    EXPECT_EQ(db.Count("LOCKS"), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolLocksTest, ::testing::Values("postgresql", "mariadb"));

}  // namespace
