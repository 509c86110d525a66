// Reads over long ranges through sqlrecio32, compared with the same program
// on GnuCOBOL's own indexed file: a file of more rows than one query brings
// at once, read whole, and START, READ NEXT and READ PREVIOUS crossing the
// places where one query's rows end and the next query's begin, both ways,
// on the whole key and on part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/filehandler/read/readengine.h"
#include "tests/filehandler/cobol_program_posix.h"

namespace {

// Each region of the program holds 1300 rows: more than one query brings.
static_assert(ks::fh::kQueryRowLimit < 1300 && ks::fh::kQueryRowLimit > 400);

// The raw string opens with the first COBOL line so that its columns stay aligned with the lines
// below. The loop writes AS0001 to AS1300, then EU0001 to EU1300. LONG-NAME carries the running
// number, so EU0001 holds name1301 and a row taken from the wrong region shows in the output. The
// 2602 reads of "ALL" go two past the last row, so the end of the file is reported twice. SHOW
// runs only after a READ, which has by then replaced the status of the START before it, so a
// failed START shows only through the reads that follow.
const char* const kLongRanges = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. LONGRANGES.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT LONG-FILE ASSIGN TO "LONGFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY LONG-KEY
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD LONG-FILE.
       01 LONG-REC.
          05 LONG-KEY.
             10 LONG-REGION PIC X(2).
             10 LONG-NUM PIC 9(4).
          05 LONG-NAME PIC X(8).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(14).
       01 I PIC 9(4).
       01 N PIC 9(4).
       PROCEDURE DIVISION.
           OPEN OUTPUT LONG-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 2600
               IF I > 1300
                   MOVE "EU" TO LONG-REGION
                   COMPUTE LONG-NUM = I - 1300
               ELSE
                   MOVE "AS" TO LONG-REGION
                   MOVE I TO LONG-NUM
               END-IF
               MOVE "name" TO LONG-NAME
               MOVE I TO LONG-NAME (5:4)
               WRITE LONG-REC
           END-PERFORM
           CLOSE LONG-FILE
           OPEN INPUT LONG-FILE
           MOVE "ALL" TO WHAT MOVE 2602 TO N PERFORM NEXTS
           MOVE "AS1000" TO LONG-KEY
           START LONG-FILE KEY IS > LONG-KEY
           MOVE "START >" TO WHAT
           MOVE 400 TO N PERFORM NEXTS
           MOVE 500 TO N PERFORM PREVIOUSES
           MOVE 50 TO N PERFORM NEXTS
           MOVE "EU0050" TO LONG-KEY
           START LONG-FILE KEY IS NOT > LONG-KEY
           MOVE "START <=" TO WHAT
           MOVE 1200 TO N PERFORM PREVIOUSES
           MOVE 30 TO N PERFORM NEXTS
           MOVE "AS" TO LONG-REGION
           START LONG-FILE KEY IS > LONG-REGION
           MOVE "START PART >" TO WHAT MOVE 1302 TO N PERFORM NEXTS
           MOVE "EU" TO LONG-REGION
           START LONG-FILE KEY IS < LONG-REGION
           MOVE "START PART <" TO WHAT MOVE 1302 TO N PERFORM PREVIOUSES
           MOVE "AS1024" TO LONG-KEY
           READ LONG-FILE KEY IS LONG-KEY
           MOVE "READ KEY" TO WHAT PERFORM SHOW
           MOVE 1100 TO N PERFORM NEXTS
           MOVE 1100 TO N PERFORM PREVIOUSES
           CLOSE LONG-FILE
           STOP RUN.
       NEXTS.
           PERFORM N TIMES
               READ LONG-FILE NEXT
               PERFORM SHOW
           END-PERFORM.
       PREVIOUSES.
           PERFORM N TIMES
               READ LONG-FILE PREVIOUS
               PERFORM SHOW
           END-PERFORM.
       SHOW.
           IF FS = "00"
               DISPLAY WHAT " 00 " LONG-KEY " " LONG-NAME
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
)";

class CobolLongRangesTest : public ks::test::CobolProgramTest,
                            public ::testing::WithParamInterface<const char*> {};

// Each walk crosses from one region into the other or runs off its end. After START > AS1000, 400
// reads forward give AS1001 to AS1300 and EU0001 to EU0100; 500 back then end at AS0900, and 50
// forward end at AS0950. Changing a count in the program moves these turning points.
TEST_P(CobolLongRangesTest, ReadsOverLongRangesPositionAsGnuCobolsOwnIndexedFile) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    // The result is ignored because the table may not exist yet.
    db_.Exec("DROP TABLE \"LONGRANGES\"");
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"LONGRANGES\" (\"REGION\" CHAR(2) NOT NULL, \"NUM\" INTEGER NOT "
                 "NULL, \"NAME\" CHAR(8) NOT NULL, PRIMARY KEY (\"REGION\", \"NUM\"))"));
    // The key is one group in the program but two columns here: REGION takes bytes 0 to 1, NUM
    // bytes 2 to 5 and NAME bytes 6 to 13, which adds up to the 14 of MaxRecLen. A change to
    // LONG-REC must be repeated here and in the CREATE TABLE.
    Write("long.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "REGION=\"Column=REGION;Offset=0;Length=2;Type=1\"\n"
          "NUM=\"Column=NUM;Offset=2;Length=4;Type=12\"\n"
          "NAME=\"Column=NAME;Offset=6;Length=8;Type=1\"\n");
    Write("sqlrecio.cfg", "[Files]\nLONGFILE='TBL=LONGRANGES;RDF=long.rdf;" + connection + "'\n");

    // Both runs use the same source and differ only in the cobc option, so any difference in
    // output comes from the file handling.
    std::vector<std::string> own = CompileAndRun("own", kLongRanges, "");
    std::vector<std::string> sql = CompileAndRun("sql", kLongRanges, "-fcallfh=SQLRECIO32");
    // The walks display 9587 lines in all. Without this check, two runs that both failed early
    // could agree with each other and pass.
    ASSERT_GT(own.size(), 9000u);
    EXPECT_EQ(sql.size(), own.size()) << ::testing::PrintToString(LogMessages());
    size_t differing = 0;
    // The loop stops at the shorter output, since a size mismatch above does not end the test, and
    // after 20 differences, since one wrong position can shift thousands of lines.
    for (size_t i = 0; i < std::min(sql.size(), own.size()) && differing < 20; ++i) {
        if (sql[i] != own[i]) {
            ++differing;
            ADD_FAILURE() << "line " << i + 1 << ": " << sql[i] << " instead of " << own[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolLongRangesTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
