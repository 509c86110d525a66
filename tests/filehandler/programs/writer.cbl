      * Writes records 1, 2, ... until it is stopped.
       IDENTIFICATION DIVISION.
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
       COPY "filestatus.cpy".
       01 I PIC 9(9).
       PROCEDURE DIVISION.
           OPEN I-O LOOP-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 999999
               MOVE I TO LOOP-ID LOOP-COPY
               MOVE ALL "x" TO LOOP-TEXT
               WRITE LOOP-REC
               IF FS NOT = "00"
                   MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE LOOP-FILE
           STOP RUN.
       COPY "showstatus.cpy".
