      * READ and START positioning: every START relation, a partial key,
      * an alternate key with duplicates, READ PREVIOUS, steps back and
      * forth over rows already read, and the ends of the file.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: POSFILE=POSITIONS
       IDENTIFICATION DIVISION.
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
       COPY "filestatus.cpy".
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
               PERFORM SHOW-STATUS
           END-IF.
       COPY "showstatus.cpy".
