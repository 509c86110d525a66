      * WRITE and REWRITE that repeat the value of an alternate key WITH
      * DUPLICATES: "02" when another record holds the value (REWRITE:
      * only for a value it changes, whether the record was read first
      * or not), "00" otherwise, "22" for a repeated primary key.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: DUPFILE=DUPS
       IDENTIFICATION DIVISION.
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
       COPY "filestatus.cpy".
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
               PERFORM SHOW-STATUS
           END-IF.
       COPY "showstatus.cpy".
