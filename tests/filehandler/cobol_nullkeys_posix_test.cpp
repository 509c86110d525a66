// START on a key with a NULL part in the record (fields that map spaces or
// zero to NULL) and READ NEXT and PREVIOUS from there through sqlrecio32,
// every relation: the reads walk the rows in the database's order, where
// NULL sorts first (SQLite, MariaDB) or last (PostgreSQL), past the NULLs to
// the values and past the values to the NULLs, return no row twice and end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

// The program opens the file INPUT only, so its rows must be in the table beforehand. Two spaces
// in NK-REGION or 0000 in NK-NUM stand for a NULL part. The key "  0015" falls between the rows
// (NULL, 10) and (NULL, 20) and equals neither, so >= and > must land on the same row, as must <=
// and <. N is 8, while six rows and the end line make at most 7 lines: a walk that fails to end or
// repeats a row has room to show it. Each START sets its key again because the reads before it
// have overwritten the record.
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
           MOVE "AS0000" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START 2ND >=" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "AS0000" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START 2ND BACK" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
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

// The expected lines are worked out by hand from the six rows, not taken from a run on GnuCOBOL's
// own indexed file.
TEST_P(CobolNullKeysTest, StartsOnANullKeyPartWalkTheDatabasesOrderAndEnd) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"NULLKEYS\"");
    // REGION and NUM are left nullable, unlike ID, because the test depends on storing NULL in
    // either part of the key.
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"NULLKEYS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"REGION\" "
                 "CHAR(2), \"NUM\" INTEGER)"));
    // The index is not UNIQUE, in keeping with the alternate key, which is declared WITH
    // DUPLICATES.
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"NULLKEYS_ALT\" ON \"NULLKEYS\" (\"REGION\", \"NUM\")"));
    // Row 6 has its NULL in the second part of the key and is inserted last, so key order differs
    // from ID order wherever NULL sorts, and a walk in ID order would be noticed.
    ASSERT_TRUE(
        db_.Exec("INSERT INTO \"NULLKEYS\" VALUES (1, NULL, 10), (2, NULL, 20), (3, 'AS', 10), "
                 "(4, 'AS', 20), (5, 'EU', 10), (6, 'AS', NULL)"));
    // Only REGION and NUM have a NullMapping, so spaces or zeros in the key become NULL for them,
    // while ID is always a value. The lengths 4, 2 and 4 make up the record length of 10.
    Write("nk.rdf",
          "[File]\nMaxRecLen=10\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=12\"\n"
          "REGION=\"Column=REGION;Offset=4;Length=2;Type=1;NullMapping=1\"\n"
          "NUM=\"Column=NUM;Offset=6;Length=4;Type=12;NullMapping=3\"\n");
    Write("sqlrecio.cfg", "[Files]\nNKFILE='TBL=NULLKEYS;RDF=nk.rdf;" + connection + "'\n");

    // The rows in key order (region, num, id) where NULL sorts low:
    // 1 (NULL 10), 2 (NULL 20), 6 (AS NULL), 3 (AS 10), 4 (AS 20), 5 (EU 10);
    // where it sorts high: 3, 4, 6, 5, 1, 2.
    auto lines = [](const char* what, std::vector<int> ids) {
        std::vector<std::string> shown;
        for (int id : ids) {
            // WHAT is PIC X(14) and a space follows it in the DISPLAY, so labels are padded to 15.
            // The longest labels, such as "START 2ND BACK", have exactly 14 characters; one of
            // more than 15 would wrap the unsigned subtraction around.
            std::string label = std::string(what) + std::string(15 - std::strlen(what), ' ');
            // An id of 0 becomes status 10, the end of the file. Other ids must be a single digit,
            // because "000" is put in front to match PIC 9(4): id 6 gives "00 0006".
            shown.push_back(label + (id == 0 ? "10" : "00 000" + std::to_string(id)));
        }
        return shown;
    };
    // One entry for each START in the program. Both lists of an entry end in 0, since every walk
    // must reach the end of the file.
    struct Walk {
        const char* what;
        std::vector<int> low, high;  // 0: no more rows
    };
    // The entries must stand in the order of the STARTs in the program, because the output is
    // compared as one list. For "START >=, BACK" the START lands on row 2: where NULL sorts low
    // only row 1 lies before it, giving 2, 1, end; where it sorts high the rows with values lie
    // before it too, giving 2, 1, 5, 6, 4, 3, end.
    const Walk walks[] = {
        {"START >=", {2, 6, 3, 4, 5, 0}, {2, 0}},
        {"START >=, BACK", {2, 1, 0}, {2, 1, 5, 6, 4, 3, 0}},
        {"START >", {2, 6, 3, 4, 5, 0}, {2, 0}},
        {"START <=", {1, 0}, {1, 5, 6, 4, 3, 0}},
        {"START <=, FWD", {1, 2, 6, 3, 4, 5, 0}, {1, 2, 0}},
        {"START <", {1, 0}, {1, 5, 6, 4, 3, 0}},
        {"START =", {2, 6, 3, 4, 5, 0}, {2, 0}},
        {"START PART", {1, 2, 6, 3, 4, 5, 0}, {1, 2, 0}},
        {"START 2ND >=", {6, 3, 4, 5, 0}, {6, 5, 1, 2, 0}},
        {"START 2ND BACK", {6, 2, 1, 0}, {6, 4, 3, 0}},
    };
    // Only the expected order depends on the database; the program, the rows and the keys are the
    // same on all three.
    bool high = std::string(GetParam()) == "postgresql";
    std::vector<std::string> expected;
    for (const Walk& walk : walks) {
        for (std::string& line : lines(walk.what, high ? walk.high : walk.low)) {
            expected.push_back(line);
        }
    }
    std::vector<std::string> sql = CompileAndRun("sql", kNullKeys, "-fcallfh=SQLRECIO32");
    EXPECT_EQ(sql, expected) << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolNullKeysTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
