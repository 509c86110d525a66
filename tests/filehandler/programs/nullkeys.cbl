      * START on a key with a NULL part in the record (fields that map
      * spaces or zero to NULL) and READ NEXT and PREVIOUS from there,
      * every relation: the reads walk the rows in the database's order,
      * where NULL sorts first (SQLite, MariaDB) or last (PostgreSQL),
      * return no row twice and end. In key order (region, num, id) the
      * rows are 1, 2, 6, 3, 4, 5 where NULL sorts first, 3, 4, 6, 5, 1, 2
      * where it sorts last.
      * Runs: sqlite postgresql mariadb
      * Files: NKFILE=NULLKEYS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. NULLKEYS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT NK-FILE ASSIGN TO "NKFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY NK-ID
               ALTERNATE RECORD KEY NK-ALT WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD NK-FILE.
       01 NK-REC.
          05 NK-ID PIC 9(4).
          05 NK-ALT.
             10 NK-REGION PIC X(2).
             10 NK-NUM PIC 9(4).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       01 N PIC 99.
       PROCEDURE DIVISION.
           OPEN INPUT NK-FILE
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START >=" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START >=, BACK" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS > NK-ALT
           MOVE "START >" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT > NK-ALT
           MOVE "START <=" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS NOT > NK-ALT
           MOVE "START <=, FWD" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  0015" TO NK-ALT
           START NK-FILE KEY IS < NK-ALT
           MOVE "START <" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           MOVE "  0020" TO NK-ALT
           START NK-FILE KEY IS = NK-ALT
           MOVE "START =" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "  " TO NK-REGION
           START NK-FILE KEY IS = NK-REGION
           MOVE "START PART" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "AS0000" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START 2ND >=" TO WHAT MOVE 8 TO N PERFORM NEXTS
           MOVE "AS0000" TO NK-ALT
           START NK-FILE KEY IS NOT < NK-ALT
           MOVE "START 2ND BACK" TO WHAT MOVE 8 TO N PERFORM PREVIOUSES
           CLOSE NK-FILE
           STOP RUN.
       NEXTS.
           PERFORM N TIMES
               READ NK-FILE NEXT
               PERFORM SHOW
               IF FS NOT = "00"
                   EXIT PERFORM
               END-IF
           END-PERFORM.
       PREVIOUSES.
           PERFORM N TIMES
               READ NK-FILE PREVIOUS
               PERFORM SHOW
               IF FS NOT = "00"
                   EXIT PERFORM
               END-IF
           END-PERFORM.
       SHOW.
           IF FS = "00" OR FS = "02"
               DISPLAY WHAT " 00 " NK-ID
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
       COPY "showstatus.cpy".
