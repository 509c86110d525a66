      * START and READ by key with LOW-VALUES and HIGH-VALUES in key
      * fields (moved as bytes: a MOVE to a PIC 9 field gives zero): a bound before the first or after the last record, for
      * every relation, on a numeric record key, a group key of a text
      * and a numeric part (all of it, or its second part only) and a
      * split key of a text and a packed part.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: BNDFILE=BOUNDS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. BOUNDS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT B-FILE ASSIGN TO "BNDFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY B-ID
               ALTERNATE RECORD KEY B-GRP
               ALTERNATE RECORD KEY B-SPLIT = B-CITY B-QTY
                   WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD B-FILE.
       01 B-REC.
          05 B-ID PIC 9(6).
          05 B-GRP.
             10 B-REGION PIC X(2).
             10 B-NUM PIC 9(4).
          05 B-CITY PIC X(8).
          05 B-QTY PIC S9(5) COMP-3.
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       01 I PIC 99.
       01 R PIC 9.
       01 BOUND PIC X.
       01 ROWS-DATA.
          05 FILLER PIC X(20) VALUE "000010EU0020Oslo    ".
          05 FILLER PIC X(20) VALUE "000020AS0010Lima    ".
          05 FILLER PIC X(20) VALUE "000030NA0030Oslo    ".
          05 FILLER PIC X(20) VALUE "000040EU0010Bern    ".
          05 FILLER PIC X(20) VALUE "000050AS0030Zug     ".
       01 ROWS-TABLE REDEFINES ROWS-DATA.
          05 ROW-TEXT PIC X(20) OCCURS 5.
       PROCEDURE DIVISION.
           OPEN OUTPUT B-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 5
               MOVE ROW-TEXT (I) TO B-REC (1:20)
               COMPUTE B-QTY = I * 2
               WRITE B-REC
               IF FS NOT = "00"
                   MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
               END-IF
           END-PERFORM
           CLOSE B-FILE
           OPEN INPUT B-FILE
           PERFORM VARYING R FROM 1 BY 1 UNTIL R > 5
               MOVE "L" TO BOUND PERFORM ID-START
               MOVE "H" TO BOUND PERFORM ID-START
               MOVE "L" TO BOUND PERFORM GRP-START
               MOVE "H" TO BOUND PERFORM GRP-START
               MOVE "L" TO BOUND PERFORM NUM-START
               MOVE "H" TO BOUND PERFORM NUM-START
               MOVE "L" TO BOUND PERFORM SPLIT-START
               MOVE "H" TO BOUND PERFORM SPLIT-START
               MOVE "L" TO BOUND PERFORM QTY-START
               MOVE "H" TO BOUND PERFORM QTY-START
           END-PERFORM
           MOVE LOW-VALUES TO B-REC (1:6)
           READ B-FILE KEY IS B-ID
           MOVE "READ ID LOW" TO WHAT PERFORM SHOW-STATUS
           MOVE HIGH-VALUES TO B-REC (1:6)
           READ B-FILE KEY IS B-ID
           MOVE "READ ID HIGH" TO WHAT PERFORM SHOW-STATUS
           MOVE "EU" TO B-REGION MOVE LOW-VALUES TO B-REC (9:4)
           READ B-FILE KEY IS B-GRP
           MOVE "READ GRP LOW" TO WHAT PERFORM SHOW-STATUS
           MOVE "Oslo" TO B-CITY MOVE HIGH-VALUES TO B-REC (21:3)
           READ B-FILE KEY IS B-SPLIT
           MOVE "READ SPLIT HIGH" TO WHAT PERFORM SHOW-STATUS
           CLOSE B-FILE
           STOP RUN.
      * The record key B-ID all low or all high.
       ID-START.
           PERFORM FILL-ID
           EVALUATE R
               WHEN 1 START B-FILE KEY IS = B-ID
               WHEN 2 START B-FILE KEY IS > B-ID
               WHEN 3 START B-FILE KEY IS NOT < B-ID
               WHEN 4 START B-FILE KEY IS < B-ID
               WHEN 5 START B-FILE KEY IS NOT > B-ID
           END-EVALUATE
           MOVE "ID" TO WHAT PERFORM AFTER-START.
      * The group key B-GRP all low or all high.
       GRP-START.
           PERFORM FILL-GRP
           EVALUATE R
               WHEN 1 START B-FILE KEY IS = B-GRP
               WHEN 2 START B-FILE KEY IS > B-GRP
               WHEN 3 START B-FILE KEY IS NOT < B-GRP
               WHEN 4 START B-FILE KEY IS < B-GRP
               WHEN 5 START B-FILE KEY IS NOT > B-GRP
           END-EVALUATE
           MOVE "GRP" TO WHAT PERFORM AFTER-START.
      * The group key with region EU and the number low or high.
       NUM-START.
           PERFORM FILL-GRP
           MOVE "EU" TO B-REGION
           EVALUATE R
               WHEN 1 START B-FILE KEY IS = B-GRP
               WHEN 2 START B-FILE KEY IS > B-GRP
               WHEN 3 START B-FILE KEY IS NOT < B-GRP
               WHEN 4 START B-FILE KEY IS < B-GRP
               WHEN 5 START B-FILE KEY IS NOT > B-GRP
           END-EVALUATE
           MOVE "EU NUM" TO WHAT PERFORM AFTER-START.
      * The split key all low or all high.
       SPLIT-START.
           PERFORM FILL-SPLIT
           EVALUATE R
               WHEN 1 START B-FILE KEY IS = B-SPLIT
               WHEN 2 START B-FILE KEY IS > B-SPLIT
               WHEN 3 START B-FILE KEY IS NOT < B-SPLIT
               WHEN 4 START B-FILE KEY IS < B-SPLIT
               WHEN 5 START B-FILE KEY IS NOT > B-SPLIT
           END-EVALUATE
           MOVE "SPLIT" TO WHAT PERFORM AFTER-START.
      * The split key with city Oslo and the packed part low or high.
       QTY-START.
           PERFORM FILL-SPLIT
           MOVE "Oslo" TO B-CITY
           EVALUATE R
               WHEN 1 START B-FILE KEY IS = B-SPLIT
               WHEN 2 START B-FILE KEY IS > B-SPLIT
               WHEN 3 START B-FILE KEY IS NOT < B-SPLIT
               WHEN 4 START B-FILE KEY IS < B-SPLIT
               WHEN 5 START B-FILE KEY IS NOT > B-SPLIT
           END-EVALUATE
           MOVE "OSLO QTY" TO WHAT PERFORM AFTER-START.
       FILL-ID.
           IF BOUND = "L"
               MOVE LOW-VALUES TO B-REC (1:6)
           ELSE
               MOVE HIGH-VALUES TO B-REC (1:6)
           END-IF.
       FILL-GRP.
           IF BOUND = "L"
               MOVE LOW-VALUES TO B-GRP
           ELSE
               MOVE HIGH-VALUES TO B-GRP
           END-IF.
       FILL-SPLIT.
           IF BOUND = "L"
               MOVE LOW-VALUES TO B-REC (13:11)
           ELSE
               MOVE HIGH-VALUES TO B-REC (13:11)
           END-IF.
      * The START's status, then two records on in its direction.
       AFTER-START.
           EVALUATE R
               WHEN 1 MOVE " =" TO WHAT (10:)
               WHEN 2 MOVE " >" TO WHAT (10:)
               WHEN 3 MOVE " >=" TO WHAT (10:)
               WHEN 4 MOVE " <" TO WHAT (10:)
               WHEN 5 MOVE " <=" TO WHAT (10:)
           END-EVALUATE
           MOVE BOUND TO WHAT (14:)
           PERFORM SHOW-STATUS
           IF FS = "00"
               PERFORM 2 TIMES
                   IF R < 4
                       READ B-FILE NEXT
                   ELSE
                       READ B-FILE PREVIOUS
                   END-IF
                   PERFORM SHOW
               END-PERFORM
           END-IF.
       SHOW.
           IF FS = "00" OR FS = "02"
               DISPLAY WHAT " 00 " B-REC (1:20) " " B-QTY
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
       COPY "showstatus.cpy".
