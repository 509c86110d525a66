// START on a key whose first part is NULL in the record (a field that maps
// spaces to NULL) and READ NEXT and PREVIOUS from there through sqlrecio32,
// every relation: the reads walk the rows in the database's order, where
// NULL sorts first (SQLite, MariaDB) or last (PostgreSQL), past the NULLs to
// the values, return no row twice and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const char* const kNullKeys = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. NULLKEYS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT NK-FILE ASSIGN TO "NKFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY NK-ID
               ALTERNATE RECORD KEY NK-ALT WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD NK-FILE.
       01 NK-REC.
          05 NK-ID PIC 9(4).
          05 NK-ALT.
             10 NK-REGION PIC X(2).
             10 NK-NUM PIC 9(4).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(14).
       01 N PIC 99.
       PROCEDURE DIVISION.
           OPEN INPUT NK-FILE
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START >=" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START >=, BACK" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS > NK-ALT
           MOVE "START >" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT > NK-ALT
           MOVE "START <=" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT > NK-ALT
           MOVE "START <=, FWD" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS < NK-ALT
           MOVE "START <" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0020" TO NK-ALT
           START NK-FILE KEY IS = NK-ALT
           MOVE "START =" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  " TO NK-REGION
           START NK-FILE KEY IS = NK-REGION
           MOVE "START PART" TO WHAT MOVE 8 TO N PERFORM NEXTS
           CLOSE NK-FILE
           STOP RUN.
       NEXTS.
           PERFORM N TIMES
               READ NK-FILE NEXT
               PERFORM SHOW
               IF FS NOT = "00"
                   EXIT PERFORM
               END-IF
           END-PERFORM.
       PREVIOUSES.
           PERFORM N TIMES
               READ NK-FILE PREVIOUS
               PERFORM SHOW
               IF FS NOT = "00"
                   EXIT PERFORM
               END-IF
           END-PERFORM.
       SHOW.
           IF FS = "00" OR FS = "02"
               DISPLAY WHAT " 00 " NK-ID
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
)";

class CobolNullKeysTest : public ks::test::CobolProgramTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolNullKeysTest, StartsOnANullKeyPartWalkTheDatabasesOrderAndEnd) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"NULLKEYS\"");
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"NULLKEYS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"REGION\" "
                 "CHAR(2), \"NUM\" INTEGER NOT NULL)"));
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"NULLKEYS_ALT\" ON \"NULLKEYS\" (\"REGION\", \"NUM\")"));
    ASSERT_TRUE(
        db_.Exec("INSERT INTO \"NULLKEYS\" VALUES (1, NULL, 10), (2, NULL, 20), (3, 'AS', 10), "
                 "(4, 'AS', 20), (5, 'EU', 10)"));
    Write("nk.rdf",
          "[File]\nMaxRecLen=10\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=12\"\n"
          "REGION=\"Column=REGION;Offset=4;Length=2;Type=1;NullMapping=1\"\n"
          "NUM=\"Column=NUM;Offset=6;Length=4;Type=12\"\n");
    Write("sqlrecio.cfg", "[Files]\nNKFILE='TBL=NULLKEYS;RDF=nk.rdf;" + connection + "'\n");

    // The rows in key order (region, num, id) where NULL sorts low:
    // 1 (NULL 10), 2 (NULL 20), 3 (AS 10), 4 (AS 20), 5 (EU 10); where it
    // sorts high: 3, 4, 5, 1, 2.
    const std::vector<std::string> nulls_low = {
        "START >=       00 0002", "START >=       00 0003", "START >=       00 0004",
        "START >=       00 0005", "START >=       10",      "START >=, BACK 00 0002",
        "START >=, BACK 00 0001", "START >=, BACK 10",      "START >        00 0002",
        "START >        00 0003", "START >        00 0004", "START >        00 0005",
        "START >        10",      "START <=       00 0001", "START <=       10",
        "START <=, FWD  00 0001", "START <=, FWD  00 0002", "START <=, FWD  00 0003",
        "START <=, FWD  00 0004", "START <=, FWD  00 0005", "START <=, FWD  10",
        "START <        00 0001", "START <        10",      "START =        00 0002",
        "START =        00 0003", "START =        00 0004", "START =        00 0005",
        "START =        10",      "START PART     00 0001", "START PART     00 0002",
        "START PART     00 0003", "START PART     00 0004", "START PART     00 0005",
        "START PART     10"};
    const std::vector<std::string> nulls_high = {
        "START >=       00 0002", "START >=       10",      "START >=, BACK 00 0002",
        "START >=, BACK 00 0001", "START >=, BACK 00 0005", "START >=, BACK 00 0004",
        "START >=, BACK 00 0003", "START >=, BACK 10",      "START >        00 0002",
        "START >        10",      "START <=       00 0001", "START <=       00 0005",
        "START <=       00 0004", "START <=       00 0003", "START <=       10",
        "START <=, FWD  00 0001", "START <=, FWD  00 0002", "START <=, FWD  10",
        "START <        00 0001", "START <        00 0005", "START <        00 0004",
        "START <        00 0003", "START <        10",      "START =        00 0002",
        "START =        10",      "START PART     00 0001", "START PART     00 0002",
        "START PART     10"};
    std::vector<std::string> sql = CompileAndRun("sql", kNullKeys, "-fcallfh=SQLRECIO32");
    EXPECT_EQ(sql, std::string(GetParam()) == "postgresql" ? nulls_high : nulls_low)
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolNullKeysTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
