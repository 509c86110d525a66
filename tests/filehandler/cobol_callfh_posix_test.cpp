// GnuCOBOL programs reach sqlrecio32 as their external file handler
// (cobc -fcallfh=SQLRECIO32, and $SET CALLFH(SQLRECIO)) and get the statuses
// of the dispatch in their FILE STATUS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

// Opens an inline specification, a name of "sqlrecio.cfg" and a name of
// nothing (GnuCOBOL's own file then); reads the file whose OPEN failed; calls the entry itself for
// COMMIT and DELETE FILE, which GnuCOBOL never sends.
const char* const kProbe = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. FHPROBE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT INLINE-FILE
               ASSIGN TO "TBL=dbo.CUST;DSN=Sales;PWD=secret"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY INLINE-KEY FILE STATUS FS.
           SELECT MAPPED-FILE ASSIGN TO "CUSTFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY MAPPED-KEY FILE STATUS FS.
           SELECT PLAIN-FILE ASSIGN TO "NOFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY PLAIN-KEY FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD INLINE-FILE.
       01 INLINE-REC.
          05 INLINE-KEY PIC X(4).
          05 INLINE-DATA PIC X(6).
       FD MAPPED-FILE.
       01 MAPPED-REC.
          05 MAPPED-KEY PIC X(4).
       FD PLAIN-FILE.
       01 PLAIN-REC.
          05 PLAIN-KEY PIC X(4).
       WORKING-STORAGE SECTION.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 WHAT PIC X(12).
       01 ERROR-NUMBER PIC 999.
       01 OP-CODE PIC X(2).
       01 DUMMY-FCD.
          05 DUMMY-STATUS.
             10 DUMMY-FS1 PIC X.
             10 DUMMY-FS2 PIC X.
          05 FILLER PIC X(214) VALUE LOW-VALUES.
       PROCEDURE DIVISION.
           OPEN I-O INLINE-FILE
           MOVE "OPEN INLINE" TO WHAT PERFORM SHOW-STATUS
           READ INLINE-FILE NEXT
           MOVE "READ INLINE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT MAPPED-FILE
           MOVE "OPEN MAPPED" TO WHAT PERFORM SHOW-STATUS
           OPEN OUTPUT PLAIN-FILE
           MOVE "OPEN PLAIN" TO WHAT PERFORM SHOW-STATUS
           CLOSE PLAIN-FILE
           MOVE X"FADC" TO OP-CODE
           MOVE "77" TO DUMMY-STATUS
           CALL "SQLRECIO32" USING OP-CODE DUMMY-FCD
           MOVE DUMMY-STATUS TO FS
           MOVE "COMMIT" TO WHAT PERFORM SHOW-STATUS
           MOVE X"FAF8" TO OP-CODE
           MOVE "00" TO DUMMY-STATUS
           CALL "SQLRECIO32" USING OP-CODE DUMMY-FCD
           MOVE DUMMY-STATUS TO FS
           MOVE "DELETE FILE" TO WHAT PERFORM SHOW-STATUS
           CALL "SQLRECIO32EXIT"
      * The exit entry has no result: RETURN-CODE holds nothing of it.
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

// The directive alone binds the handler.
const char* const kDirective = R"(      $SET CALLFH(SQLRECIO)
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SETFH.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO "TBL=X;DSN=Y"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY K FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R.
          05 K PIC X(4).
       WORKING-STORAGE SECTION.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 ERROR-NUMBER PIC 999.
       PROCEDURE DIVISION.
           OPEN INPUT F
           COMPUTE ERROR-NUMBER = FUNCTION ORD(FS2) - 1
           DISPLAY "OPEN " FS1 "/" ERROR-NUMBER
           STOP RUN.
)";

using CobolCallfhTest = ks::test::CobolProgramTest;

TEST_F(CobolCallfhTest, ProgramSeesTheStatusesOfTheDispatch) {
    Write("sqlrecio.cfg", "[Files]\nCUSTFILE=TBL=public.cust;DSN=pg\n");
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    EXPECT_EQ(
        CompileAndRun("probe", kProbe, "-fcallfh=SQLRECIO32"),
        (std::vector<std::string>{"OPEN INLINE  9/013", "READ INLINE  9/002", "OPEN MAPPED  9/013",
                                  "OPEN PLAIN   00", "COMMIT       00", "DELETE FILE  9/100"}));
    const std::string prefix = "[KESTRUM][SQLRECIO]";
    // The driver manager's diagnostics come first; the reasons name the files.
    std::vector<std::string> reasons;
    for (const std::string& message : LogMessages()) {
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        if (message.starts_with(prefix)) {
            reasons.push_back(message);
        }
    }
    const std::string unconnected = "The data source cannot be connected: ";
    EXPECT_EQ(reasons,
              (std::vector<std::string>{prefix + unconnected + "TBL=dbo.CUST;DSN=Sales;PWD=*****",
                                        prefix + unconnected + "CUSTFILE"}));
    EXPECT_EQ(LogMessages().back(),
              "The file name stands for no file specification (no entry in section [Files] of " +
                  File("sqlrecio.cfg") +
                  "); the COBOL run time's own file handler takes the file: \"NOFILE\"");
}

TEST_F(CobolCallfhTest, DirectiveBindsTheShortName) {
    EXPECT_EQ(CompileAndRun("setfh", kDirective, ""), (std::vector<std::string>{"OPEN 9/013"}));
}

}  // namespace
