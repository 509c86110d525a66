      * A batch that makes its file anew on every run: OPEN OUTPUT,
      * three WRITEs, CLOSE, then the records read back in key order.
      * Run twice, the second run prints what the first did.
      * Runs: gnucobol
      * Files: RERUNFILE=RERUN
       IDENTIFICATION DIVISION.
       PROGRAM-ID. RERUN.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT RERUN-FILE ASSIGN TO "RERUNFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY RERUN-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD RERUN-FILE.
       01 RERUN-REC.
          05 RERUN-ID PIC 9(4).
          05 RERUN-TEXT PIC X(8).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN OUTPUT RERUN-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           PERFORM VARYING RERUN-ID FROM 1 BY 1 UNTIL RERUN-ID > 3
               MOVE "WRITTEN." TO RERUN-TEXT
               WRITE RERUN-REC
               MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           END-PERFORM
           CLOSE RERUN-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT RERUN-FILE
           MOVE "OPEN INPUT" TO WHAT PERFORM SHOW-STATUS
           PERFORM UNTIL FS NOT = "00"
               READ RERUN-FILE NEXT
               IF FS = "00"
                   DISPLAY "READ " RERUN-ID " " RERUN-TEXT
               END-IF
           END-PERFORM
           MOVE "READ NEXT" TO WHAT PERFORM SHOW-STATUS
           CLOSE RERUN-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       COPY "showstatus.cpy".
