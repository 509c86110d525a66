// A program killed (SIGKILL) in the middle of a write loop loses no record
// it wrote and leaves no half-written one: the table then holds records 1
// to n, each whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const char* const kWriter = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. WRITER.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT LOOP-FILE ASSIGN TO "LOOPFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY LOOP-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD LOOP-FILE.
       01 LOOP-REC.
          05 LOOP-ID PIC S9(9) COMP-5.
          05 LOOP-COPY PIC S9(9) COMP-5.
          05 LOOP-TEXT PIC X(200).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 I PIC 9(9).
       PROCEDURE DIVISION.
           OPEN I-O LOOP-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 999999
               MOVE I TO LOOP-ID LOOP-COPY
               MOVE ALL "x" TO LOOP-TEXT
               WRITE LOOP-REC
               IF FS NOT = "00"
                   DISPLAY "WRITE " FS
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE LOOP-FILE
           STOP RUN.
)";

class CobolKillTest : public ks::test::CobolProgramTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolKillTest, AKilledWriterLeavesOnlyWholeRecords) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP VIEW \"LOOP_BEYOND\"");
    db_.Exec("DROP VIEW \"LOOP_BROKEN\"");
    db_.Exec("DROP TABLE \"LOOP\"");
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"LOOP\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, "
                 "\"COPY\" INTEGER NOT NULL, \"TEXT\" CHAR(200) NOT NULL)"));
    ASSERT_TRUE(
        db_.Exec("CREATE VIEW \"LOOP_BROKEN\" AS SELECT * FROM \"LOOP\" WHERE "
                 "\"COPY\" <> \"ID\" OR \"TEXT\" <> '" +
                 std::string(200, 'x') + "'"));
    Write("loop.rdf",
          "[File]\nMaxRecLen=208\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "COPY=\"Column=COPY;Offset=4;Length=4;Type=9\"\n"
          "TEXT=\"Column=TEXT;Offset=8;Length=200;Type=1\"\n");

    // Built by a run that stops at once (its file names no table), then
    // started for real in the background.
    Write("sqlrecio.cfg", "[Files]\n");
    CompileAndRun("writer", kWriter, "-fcallfh=SQLRECIO32");
    Write("sqlrecio.cfg", "[Files]\nLOOPFILE='TBL=LOOP;RDF=loop.rdf;" + connection + "'\n");
    std::string start = ks::test::kRunPrefix + "'" + File("writer") + "' > '" + File("writer.bg") +
                        "' 2>&1 & echo $! > '" + File("writer.pid") + "'";
    ASSERT_EQ(std::system(start.c_str()), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db_.Count("LOOP") < 300 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int pid = std::stoi(ks::test::ReadFileBytes(File("writer.pid")));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    int rows = db_.Count("LOOP");
    EXPECT_GE(rows, 300) << ks::test::ReadFileBytes(File("writer.bg"));
    // Every record whole, and records 1 to n without a gap.
    EXPECT_EQ(db_.Count("LOOP_BROKEN"), 0);
    ASSERT_TRUE(
        db_.Exec("CREATE VIEW \"LOOP_BEYOND\" AS SELECT * FROM \"LOOP\" WHERE \"ID\" < 1 "
                 "OR \"ID\" > " +
                 std::to_string(rows)));
    EXPECT_EQ(db_.Count("LOOP_BEYOND"), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolKillTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
