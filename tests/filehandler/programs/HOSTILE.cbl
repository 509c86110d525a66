      * Reads, rewrites, writes and deletes records of a file whose
      * table and column names hold quotes: each statement must reach the
      * table the names stand for, and no other.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. HOSTILE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT H-FILE ASSIGN TO "HFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY H-ID
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD H-FILE.
       01 H-REC.
          05 H-ID   PIC S9(9) COMP-5.
          05 H-NAME PIC X(10).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(8).
       PROCEDURE DIVISION.
           OPEN I-O H-FILE
           MOVE "OPEN" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO H-ID
           READ H-FILE KEY IS H-ID
           MOVE "READ" TO WHAT PERFORM SHOW-RECORD
           MOVE "rewritten" TO H-NAME
           REWRITE H-REC
           MOVE "REWRITE" TO WHAT PERFORM SHOW-STATUS
           MOVE 2 TO H-ID
           MOVE "written" TO H-NAME
           WRITE H-REC
           MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           MOVE 3 TO H-ID
           DELETE H-FILE
           MOVE "DELETE" TO WHAT PERFORM SHOW-STATUS
           MOVE 0 TO H-ID
           START H-FILE KEY IS > H-ID
           MOVE "START" TO WHAT PERFORM SHOW-STATUS
           PERFORM 3 TIMES
               READ H-FILE NEXT
               MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           CLOSE H-FILE
           STOP RUN.
       SHOW-STATUS.
           DISPLAY WHAT " " FS.
       SHOW-RECORD.
           IF FS = "00"
               DISPLAY WHAT " " FS " " H-ID " " H-NAME
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
