// A WRITE into a table whose key the database generates (a field marked
// AutoUnique in the record-definition file) brings the generated number
// back into the record, all 64 bits of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const char* const kNumbering = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. NUMBERING.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT NUM-FILE ASSIGN TO "NUMFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY NUM-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD NUM-FILE.
       01 NUM-REC.
          05 NUM-ID PIC 9(12).
          05 NUM-TEXT PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       PROCEDURE DIVISION.
           OPEN I-O NUM-FILE
           PERFORM 2 TIMES
               MOVE 0 TO NUM-ID
               MOVE "new" TO NUM-TEXT
               WRITE NUM-REC
               DISPLAY "WRITE " FS " " NUM-ID
           END-PERFORM
           CLOSE NUM-FILE
           STOP RUN.
)";

class CobolAutoUniqueTest : public ks::test::CobolProgramTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolAutoUniqueTest, WriteReturnsTheGeneratedKey) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    bool sqlite = std::string(GetParam()) == "sqlite";
    db_.Exec("DROP TABLE NUMBERS");
    // Numbers beyond 32 bits start at 5000000000.
    if (sqlite) {
        ASSERT_TRUE(
            db_.Exec("CREATE TABLE NUMBERS (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "TEXT CHAR(10))"));
        ASSERT_TRUE(db_.Exec("INSERT INTO NUMBERS VALUES (4999999999, 'old')"));
    } else {
        ASSERT_TRUE(
            db_.Exec("CREATE TABLE NUMBERS (ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY "
                     "KEY, TEXT CHAR(10)) AUTO_INCREMENT = 5000000000"));
        ASSERT_TRUE(db_.Exec("INSERT INTO NUMBERS VALUES (4999999999, 'old')"));
    }
    Write("numbers.rdf",
          "[File]\nMaxRecLen=22\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=12;Type=12;AutoUnique=1\"\n"
          "TEXT=\"Column=TEXT;Offset=12;Length=10;Type=1\"\n");
    Write("sqlrecio.cfg", "[Files]\nNUMFILE='TBL=NUMBERS;RDF=numbers.rdf;" + connection + "'\n");
    EXPECT_EQ(CompileAndRun("numbering", kNumbering, "-fcallfh=SQLRECIO32"),
              (std::vector<std::string>{"WRITE 00 005000000000", "WRITE 00 005000000001"}))
        << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("NUMBERS"), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolAutoUniqueTest, ::testing::Values("sqlite", "mariadb"));

}  // namespace
