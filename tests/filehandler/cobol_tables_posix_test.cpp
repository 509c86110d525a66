// A GnuCOBOL program opens a table of an SQLite database through sqlrecio32
// (cobc -fcallfh=SQLRECIO32): OPEN OUTPUT empties it, OPEN INPUT and I-O
// open it again, CLOSE closes it, and a record that does not fit the table
// is refused with "39", also when the OPEN is tried again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/filehandler/odbc_session.h"
#include "tests/support/databases/test_databases.h"

namespace {

const char* const kProgram = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. FHTABLES.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT CUST-FILE ASSIGN TO "CUSTFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY CUST-N
               ALTERNATE RECORD KEY CUST-NAME WITH DUPLICATES
               FILE STATUS FS.
           SELECT SHORT-FILE ASSIGN TO "CUSTFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY SHORT-N FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD CUST-FILE.
       01 CUST-REC.
          05 CUST-N PIC S9(9) COMP-5.
          05 CUST-NAME PIC X(10).
          05 CUST-AMOUNT PIC S9(5)V99.
       FD SHORT-FILE.
       01 SHORT-REC.
          05 SHORT-N PIC S9(9) COMP-5.
          05 SHORT-NAME PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 WHAT PIC X(12).
       01 ERROR-NUMBER PIC 999.
       PROCEDURE DIVISION.
           OPEN OUTPUT CUST-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           CLOSE CUST-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT CUST-FILE
           MOVE "OPEN INPUT" TO WHAT PERFORM SHOW-STATUS
           CLOSE CUST-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           OPEN I-O CUST-FILE
           MOVE "OPEN I-O" TO WHAT PERFORM SHOW-STATUS
           CLOSE CUST-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT SHORT-FILE
           MOVE "OPEN SHORT" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT SHORT-FILE
           MOVE "OPEN SHORT" TO WHAT PERFORM SHOW-STATUS
           CALL "SQLRECIO32EXIT"
           MOVE 0 TO RETURN-CODE
           STOP RUN.
       SHOW-STATUS.
           IF FS1 = "9"
               COMPUTE ERROR-NUMBER = FUNCTION ORD(FS2) - 1
               DISPLAY WHAT " 9/" ERROR-NUMBER
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
)";

using CobolTablesTest = ks::test::CobolProgramTest;

TEST_F(CobolTablesTest, ProgramOpensAndClosesATable) {
    ks::test::TestDatabase sqlite = ks::test::FindTestDatabase("sqlite");
    std::string connection = sqlite.connection + ";Database=" + File("cobol.db");
    ks::test::OdbcSession db;
    ASSERT_TRUE(db.Connect(connection));
    ASSERT_TRUE(
        db.Exec("CREATE TABLE CUST (N INTEGER NOT NULL PRIMARY KEY, "
                "NAME CHAR(10) NOT NULL, AMOUNT DECIMAL(7,2))"));
    ASSERT_TRUE(db.Exec("CREATE INDEX CUST_NAME ON CUST (NAME)"));
    ASSERT_TRUE(db.Exec("INSERT INTO CUST VALUES (1, 'one', 1.5)"));
    Write("cust.rdf",
          "[File]\nMaxRecLen=21\n[Fields]\n"
          "N=\"Column=N;Offset=0;Length=4;Type=9\"\n"
          "NAME=\"Column=NAME;Offset=4;Length=10;Type=1\"\n"
          "AMOUNT=\"Column=AMOUNT;Offset=14;Length=7;Type=12;Scale=2\"\n");
    Write("sqlrecio.cfg", "[Files]\nCUSTFILE='TBL=CUST;RDF=cust.rdf;" + connection + "'\n");
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    EXPECT_EQ(CompileAndRun("tables", kProgram, "-fcallfh=SQLRECIO32"),
              (std::vector<std::string>{"OPEN OUTPUT  00", "CLOSE        00", "OPEN INPUT   00",
                                        "CLOSE        00", "OPEN I-O     00", "CLOSE        00",
                                        "OPEN SHORT   39", "OPEN SHORT   39"}));
    EXPECT_EQ(db.Count("CUST"), 0);
    std::vector<std::string> log = LogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(),
              "File record length 14 and table row size 21 are different: \"CUSTFILE\"");
}

}  // namespace
