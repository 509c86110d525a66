      * Reads over ranges longer than one query brings: the whole file,
      * then START, READ NEXT and READ PREVIOUS across the places where
      * one query's rows end and the next one's begin, both ways, on the
      * whole key and on part of it. Record i (1 to 2600) has the key
      * AS0001 to AS1300, then EU0001 to EU1300, and the name "name"
      * followed by i; every record read is checked against the one its
      * place calls for, and each step shows its first and last key and
      * how many records were right and wrong.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: LONGFILE=LONGRANGES
       IDENTIFICATION DIVISION.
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
       COPY "filestatus.cpy".
       01 I PIC 9(4).
       01 N PIC 9(4).
      * The place of the current record, and the record a place holds.
       01 CUR PIC S9(5).
       01 WANT.
          05 WANT-KEY.
             10 WANT-REGION PIC X(2).
             10 WANT-NUM PIC 9(4).
          05 WANT-NAME.
             10 FILLER PIC X(4) VALUE "name".
             10 WANT-PLACE PIC 9(4).
       01 GOOD PIC 9(4).
       01 BAD PIC 9(4).
       01 FIRST-KEY PIC X(6).
       01 LAST-KEY PIC X(6).
       PROCEDURE DIVISION.
           OPEN OUTPUT LONG-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 2600
               MOVE I TO CUR
               PERFORM RECORD-AT
               MOVE WANT TO LONG-REC
               WRITE LONG-REC
           END-PERFORM
           CLOSE LONG-FILE
           OPEN INPUT LONG-FILE
           MOVE "ALL" TO WHAT
           MOVE 0 TO CUR MOVE 2602 TO N PERFORM NEXTS
           MOVE "AS1000" TO LONG-KEY
           START LONG-FILE KEY IS > LONG-KEY
           MOVE "START >" TO WHAT
           MOVE 1000 TO CUR MOVE 400 TO N PERFORM NEXTS
           MOVE 500 TO N PERFORM PREVIOUSES
           MOVE 50 TO N PERFORM NEXTS
           MOVE "EU0050" TO LONG-KEY
           START LONG-FILE KEY IS NOT > LONG-KEY
           MOVE "START <=" TO WHAT
           MOVE 1351 TO CUR MOVE 1200 TO N PERFORM PREVIOUSES
           MOVE 30 TO N PERFORM NEXTS
           MOVE "AS" TO LONG-REGION
           START LONG-FILE KEY IS > LONG-REGION
           MOVE "START PART >" TO WHAT
           MOVE 1300 TO CUR MOVE 1302 TO N PERFORM NEXTS
           MOVE "EU" TO LONG-REGION
           START LONG-FILE KEY IS < LONG-REGION
           MOVE "START PART <" TO WHAT
           MOVE 1301 TO CUR MOVE 1302 TO N PERFORM PREVIOUSES
           MOVE "AS1024" TO LONG-KEY
           READ LONG-FILE KEY IS LONG-KEY
           MOVE "READ KEY" TO WHAT
           MOVE 1024 TO CUR
           MOVE 0 TO GOOD BAD MOVE SPACES TO FIRST-KEY
           PERFORM CHECK-READ PERFORM SHOW-STEP
           MOVE 1100 TO N PERFORM NEXTS
           MOVE 1100 TO N PERFORM PREVIOUSES
           CLOSE LONG-FILE
           STOP RUN.
       NEXTS.
           MOVE 0 TO GOOD BAD MOVE SPACES TO FIRST-KEY
           PERFORM N TIMES
               READ LONG-FILE NEXT
               ADD 1 TO CUR
               PERFORM CHECK-READ
           END-PERFORM
           PERFORM SHOW-STEP.
       PREVIOUSES.
           MOVE 0 TO GOOD BAD MOVE SPACES TO FIRST-KEY
           PERFORM N TIMES
               READ LONG-FILE PREVIOUS
               SUBTRACT 1 FROM CUR
               PERFORM CHECK-READ
           END-PERFORM
           PERFORM SHOW-STEP.
      * A record read is checked against the one of its place; another
      * status is shown as it comes.
       CHECK-READ.
           IF FS = "00"
               PERFORM RECORD-AT
               IF LONG-REC = WANT
                   ADD 1 TO GOOD
               ELSE
                   ADD 1 TO BAD
               END-IF
               IF FIRST-KEY = SPACES
                   MOVE LONG-KEY TO FIRST-KEY
               END-IF
               MOVE LONG-KEY TO LAST-KEY
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
       RECORD-AT.
           MOVE CUR TO WANT-PLACE
           IF CUR > 1300
               MOVE "EU" TO WANT-REGION
               COMPUTE WANT-NUM = CUR - 1300
           ELSE
               MOVE "AS" TO WANT-REGION
               MOVE CUR TO WANT-NUM
           END-IF.
       SHOW-STEP.
           DISPLAY WHAT " " FIRST-KEY " to " LAST-KEY
               " right " GOOD " wrong " BAD.
       COPY "showstatus.cpy".
