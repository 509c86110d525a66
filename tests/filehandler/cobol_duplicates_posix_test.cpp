// WRITE and REWRITE that repeat the value of an alternate key WITH
// DUPLICATES through sqlrecio32 answer as on GnuCOBOL's own indexed file:
// "02" when another record holds the value (REWRITE: only for a value it
// changes, whether the record was read first or not), "00" otherwise, "22"
// for a repeated primary key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

// The same source runs with both file handlers, so any difference in the output comes from the
// handler. A MOVE to DUP-REC fills the three fields by position: "0004Rome    0003" is ID 4, city
// Rome and ZIP 0003, which repeats a ZIP but no city. SHOW prints the record only after status 00
// or 02, so what a failed call leaves in the record area is not compared. Four records are stored,
// so the last of the five READ NEXT runs past the end.
const char* const kDuplicates = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. DUPLICATES.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT DUP-FILE ASSIGN TO "DUPFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY DUP-ID
               ALTERNATE RECORD KEY DUP-CITY WITH DUPLICATES
               ALTERNATE RECORD KEY DUP-ZIP WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD DUP-FILE.
       01 DUP-REC.
          05 DUP-ID PIC 9(4).
          05 DUP-CITY PIC X(8).
          05 DUP-ZIP PIC X(4).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(24).
       PROCEDURE DIVISION.
           OPEN OUTPUT DUP-FILE
           MOVE "0001Oslo    0001" TO DUP-REC
           WRITE DUP-REC
           MOVE "WRITE NEW" TO WHAT PERFORM SHOW
           MOVE "0002Lima    0002" TO DUP-REC
           WRITE DUP-REC
           MOVE "WRITE NEW" TO WHAT PERFORM SHOW
           MOVE "0003Oslo    0003" TO DUP-REC
           WRITE DUP-REC
           MOVE "WRITE CITY AGAIN" TO WHAT PERFORM SHOW
           MOVE "0004Rome    0003" TO DUP-REC
           WRITE DUP-REC
           MOVE "WRITE ZIP AGAIN" TO WHAT PERFORM SHOW
           MOVE "0003Oslo    0003" TO DUP-REC
           WRITE DUP-REC
           MOVE "WRITE PRIMARY AGAIN" TO WHAT PERFORM SHOW
           CLOSE DUP-FILE
           OPEN I-O DUP-FILE
           MOVE 2 TO DUP-ID READ DUP-FILE
           MOVE "0009" TO DUP-ZIP
           REWRITE DUP-REC
           MOVE "REWRITE NEW ZIP" TO WHAT PERFORM SHOW
           MOVE 2 TO DUP-ID READ DUP-FILE
           MOVE "Oslo" TO DUP-CITY
           REWRITE DUP-REC
           MOVE "REWRITE TO CITY" TO WHAT PERFORM SHOW
           MOVE 1 TO DUP-ID READ DUP-FILE
           REWRITE DUP-REC
           MOVE "REWRITE KEEPS CITY" TO WHAT PERFORM SHOW
           MOVE "0004Kiev    0004" TO DUP-REC
           REWRITE DUP-REC
           MOVE "REWRITE UNREAD, NEW" TO WHAT PERFORM SHOW
           MOVE "0003Oslo    0003" TO DUP-REC
           REWRITE DUP-REC
           MOVE "REWRITE UNREAD, KEEPS" TO WHAT PERFORM SHOW
           MOVE "0004Oslo    0004" TO DUP-REC
           REWRITE DUP-REC
           MOVE "REWRITE UNREAD, TO CITY" TO WHAT PERFORM SHOW
           MOVE 5 TO DUP-ID MOVE "Oslo" TO DUP-CITY
           REWRITE DUP-REC
           MOVE "REWRITE MISSING" TO WHAT PERFORM SHOW
           MOVE 0 TO DUP-ID
           START DUP-FILE KEY IS > DUP-ID
           PERFORM 5 TIMES
               READ DUP-FILE NEXT
               MOVE "READ NEXT" TO WHAT PERFORM SHOW
           END-PERFORM
           CLOSE DUP-FILE
           STOP RUN.
       SHOW.
           IF FS = "00" OR FS = "02"
               DISPLAY WHAT " " FS " " DUP-REC
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
)";

class CobolDuplicatesTest : public ks::test::CobolProgramTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolDuplicatesTest, WriteAndRewriteTellARepeatedAlternateKeyAsGnuCobolsOwnFile) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    // The result is not checked, because the table need not exist yet; the CREATE that follows is.
    db_.Exec("DROP TABLE \"DUPS\"");
    ASSERT_TRUE(db_.Exec(
        "CREATE TABLE \"DUPS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"CITY\" CHAR(8) NOT NULL, "
        "\"ZIP\" CHAR(4) NOT NULL)"));
    // Neither index is unique, in line with WITH DUPLICATES: a unique one would make the database
    // refuse the second Oslo instead of storing it.
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"DUPS_CITY\" ON \"DUPS\" (\"CITY\")"));
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"DUPS_ZIP\" ON \"DUPS\" (\"ZIP\")"));
    // The fields lie end to end as in DUP-REC: 4 bytes at 0, 8 at 4 and 4 at 12, which makes the
    // 16 of MaxRecLen. Type 12 keeps the INTEGER column as digits, as PIC 9(4) has it. A change to
    // the record in the program has to be made here too.
    Write("dups.rdf",
          "[File]\nMaxRecLen=16\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=12\"\n"
          "CITY=\"Column=CITY;Offset=4;Length=8;Type=1\"\n"
          "ZIP=\"Column=ZIP;Offset=12;Length=4;Type=1\"\n");
    // The entry's name must be the one in the program's ASSIGN clause, since it leads from the
    // COBOL file to the table.
    Write("sqlrecio.cfg", "[Files]\nDUPFILE='TBL=DUPS;RDF=dups.rdf;" + connection + "'\n");

    // Without the option the program uses GnuCOBOL's own indexed file, and its output is the
    // expected result; no list of statuses is kept here.
    std::vector<std::string> own = CompileAndRun("own", kDuplicates, "");
    std::vector<std::string> sql = CompileAndRun("sql", kDuplicates, "-fcallfh=SQLRECIO32");
    // Two runs that both failed to compile or stopped early could agree with each other, so the
    // length is checked first: 5 lines from WRITE, 7 from REWRITE and 5 from READ NEXT make 17. A
    // new SHOW in the program changes this number.
    ASSERT_EQ(own.size(), 17u) << ::testing::PrintToString(own);
    EXPECT_EQ(sql, own) << ::testing::PrintToString(LogMessages());
}

// Each name reaches UseDatabase through GetParam, and a database that is not available skips only
// its own run.
INSTANTIATE_TEST_SUITE_P(Databases, CobolDuplicatesTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
