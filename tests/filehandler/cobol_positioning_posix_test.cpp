// READ and START positioning through sqlrecio32, case by case, compared
// with the same program on GnuCOBOL's own indexed file: every START
// relation, a partial key, an alternate key with duplicates, READ PREVIOUS,
// steps back and forth over rows already read (kept in memory or in a
// temporary file), and the ends of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const char* const kPositioning = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. POSITIONS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT POS-FILE ASSIGN TO "POSFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY POS-KEY
               ALTERNATE RECORD KEY POS-CITY WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD POS-FILE.
       01 POS-REC.
          05 POS-KEY.
             10 POS-REGION PIC X(2).
             10 POS-NUM PIC 9(4).
          05 POS-CITY PIC X(8).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(14).
       01 I PIC 99.
       01 J PIC 99.
       01 N PIC 99.
       01 CITIES PIC X(24) VALUE "Oslo    Lima    Oslo    ".
       PROCEDURE DIVISION.
           OPEN OUTPUT POS-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 3
               PERFORM VARYING J FROM 1 BY 1 UNTIL J > 3
                   EVALUATE I
                       WHEN 1 MOVE "AS" TO POS-REGION
                       WHEN 2 MOVE "EU" TO POS-REGION
                       WHEN 3 MOVE "NA" TO POS-REGION
                   END-EVALUATE
                   COMPUTE POS-NUM = J * 10
                   MOVE CITIES ((J - 1) * 8 + 1 : 8) TO POS-CITY
                   WRITE POS-REC
               END-PERFORM
           END-PERFORM
           CLOSE POS-FILE
           OPEN INPUT POS-FILE
           MOVE "EU0020" TO POS-KEY
           START POS-FILE KEY IS = POS-KEY
           MOVE "START =" TO WHAT MOVE 3 TO N PERFORM NEXTS
           MOVE "EU0020" TO POS-KEY
           START POS-FILE KEY IS > POS-KEY
           MOVE "START >" TO WHAT MOVE 3 TO N PERFORM NEXTS
           MOVE "EU0025" TO POS-KEY
           START POS-FILE KEY IS NOT < POS-KEY
           MOVE "START >=" TO WHAT MOVE 5 TO N PERFORM NEXTS
           MOVE "EU0020" TO POS-KEY
           START POS-FILE KEY IS < POS-KEY
           MOVE "START <" TO WHAT MOVE 3 TO N PERFORM PREVIOUSES
           MOVE "EU0020" TO POS-KEY
           START POS-FILE KEY IS NOT > POS-KEY
           MOVE "START <=" TO WHAT MOVE 5 TO N PERFORM PREVIOUSES
           MOVE "EU0020" TO POS-KEY
           START POS-FILE KEY IS < POS-KEY
           MOVE "START < NEXT" TO WHAT MOVE 3 TO N PERFORM NEXTS
           MOVE "NA" TO POS-REGION
           START POS-FILE KEY IS = POS-REGION
           MOVE "START PART =" TO WHAT MOVE 4 TO N PERFORM NEXTS
           MOVE "EU" TO POS-REGION
           START POS-FILE KEY IS > POS-REGION
           MOVE "START PART >" TO WHAT MOVE 2 TO N PERFORM NEXTS
           MOVE "Oslo" TO POS-CITY
           START POS-FILE KEY IS = POS-CITY
           MOVE "START CITY =" TO WHAT MOVE 7 TO N PERFORM NEXTS
           MOVE "Oslo" TO POS-CITY
           START POS-FILE KEY IS < POS-CITY
           MOVE "START CITY <" TO WHAT MOVE 4 TO N PERFORM PREVIOUSES
           MOVE "ZZ0000" TO POS-KEY
           START POS-FILE KEY IS > POS-KEY
           MOVE "START BEYOND" TO WHAT PERFORM SHOW
           MOVE "AA0000" TO POS-KEY
           START POS-FILE KEY IS < POS-KEY
           MOVE "START BEFORE" TO WHAT PERFORM SHOW
           MOVE "AS0010" TO POS-KEY
           START POS-FILE KEY IS = POS-KEY
           MOVE "BACK, FORTH" TO WHAT
           MOVE 3 TO N PERFORM NEXTS
           MOVE 2 TO N PERFORM PREVIOUSES
           MOVE 2 TO N PERFORM NEXTS
           MOVE "AS0010" TO POS-KEY
           START POS-FILE KEY IS = POS-KEY
           MOVE "PREV AT START" TO WHAT
           MOVE 1 TO N PERFORM NEXTS
           MOVE 1 TO N PERFORM PREVIOUSES
           MOVE "NA0030" TO POS-KEY
           START POS-FILE KEY IS = POS-KEY
           MOVE "NEXT AT END" TO WHAT MOVE 2 TO N PERFORM NEXTS
           MOVE "EU0030" TO POS-KEY
           READ POS-FILE KEY IS POS-KEY
           MOVE "READ KEY" TO WHAT PERFORM SHOW
           MOVE 2 TO N PERFORM NEXTS
           MOVE "Lima" TO POS-CITY
           READ POS-FILE KEY IS POS-CITY
           MOVE "READ CITY" TO WHAT PERFORM SHOW
           MOVE 3 TO N PERFORM NEXTS
           CLOSE POS-FILE
           STOP RUN.
       NEXTS.
           PERFORM N TIMES
               READ POS-FILE NEXT
               PERFORM SHOW
           END-PERFORM.
       PREVIOUSES.
           PERFORM N TIMES
               READ POS-FILE PREVIOUS
               PERFORM SHOW
           END-PERFORM.
       SHOW.
           IF FS = "00" OR FS = "02"
               DISPLAY WHAT " 00 " POS-KEY " " POS-CITY
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
)";

class CobolPositioningTest : public ks::test::CobolProgramTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolPositioningTest, ReadsAndStartsPositionAsGnuCobolsOwnIndexedFile) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"POSITIONS\"");
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"POSITIONS\" (\"REGION\" CHAR(2) NOT NULL, \"NUM\" INTEGER NOT "
                 "NULL, \"CITY\" CHAR(8) NOT NULL, PRIMARY KEY (\"REGION\", \"NUM\"))"));
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"POSITIONS_CITY\" ON \"POSITIONS\" (\"CITY\")"));
    Write("pos.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "REGION=\"Column=REGION;Offset=0;Length=2;Type=1\"\n"
          "NUM=\"Column=NUM;Offset=2;Length=4;Type=12\"\n"
          "CITY=\"Column=CITY;Offset=6;Length=8;Type=1\"\n");
    Write("sqlrecio.cfg", "[Files]\nPOSFILE='TBL=POSITIONS;RDF=pos.rdf;" + connection + "'\n");

    std::vector<std::string> own = CompileAndRun("own", kPositioning, "");
    std::vector<std::string> sql = CompileAndRun("sql", kPositioning, "-fcallfh=SQLRECIO32");
    ASSERT_GT(own.size(), 50u) << ::testing::PrintToString(own);
    EXPECT_EQ(sql.size(), own.size()) << ::testing::PrintToString(LogMessages());
    for (size_t i = 0; i < std::min(sql.size(), own.size()); ++i) {
        EXPECT_EQ(sql[i], own[i]) << "line " << i + 1;
    }
    // The same with the row cache in a temporary file.
    SetEnv("TLM_TEMPORARY_FILES", "FILE");
    EXPECT_EQ(CompileAndRun("file", kPositioning, "-fcallfh=SQLRECIO32"), sql);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolPositioningTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
