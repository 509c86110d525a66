      * Positions with START FIRST and START LAST on the primary and on
      * an alternate key with duplicates, and reads from there.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. STARTEND.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT S-FILE ASSIGN TO "SFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY S-ID
               ALTERNATE RECORD KEY S-CITY WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD S-FILE.
       01 S-REC.
          05 S-ID   PIC S9(9) COMP-5.
          05 S-CITY PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(12).
       PROCEDURE DIVISION.
           OPEN OUTPUT S-FILE
           MOVE 20 TO S-ID MOVE "Bern" TO S-CITY WRITE S-REC
           MOVE 10 TO S-ID MOVE "Zug" TO S-CITY WRITE S-REC
           MOVE 30 TO S-ID MOVE "Aarau" TO S-CITY WRITE S-REC
           CLOSE S-FILE
           OPEN INPUT S-FILE
           PERFORM FROM-BOTH-ENDS
           MOVE "Zug" TO S-CITY
           START S-FILE KEY IS = S-CITY
           PERFORM FROM-BOTH-ENDS
           CLOSE S-FILE
           STOP RUN.
       FROM-BOTH-ENDS.
           START S-FILE FIRST
           MOVE "START FIRST" TO WHAT PERFORM SHOW-STATUS
           PERFORM 2 TIMES
               READ S-FILE NEXT
               MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           START S-FILE LAST
           MOVE "START LAST" TO WHAT PERFORM SHOW-STATUS
           PERFORM 2 TIMES
               READ S-FILE PREVIOUS
               MOVE "PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM.
       SHOW-STATUS.
           DISPLAY WHAT " " FS.
       SHOW-RECORD.
           IF FS = "00"
               DISPLAY WHAT " " FS " " S-ID " " S-CITY
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
