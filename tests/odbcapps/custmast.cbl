      *> Writes the shop's customer master with values at the edges of
      *> every field form of its copybook, and shows every record.
      *>   custmast W   writes the file anew, then shows it
      *>   custmast R   shows it: one line a record, the fields in
      *>                order, numbers with their sign
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSCUSTMAST.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT CUST ASSIGN TO "custmast.dat" ORGANIZATION INDEXED
               ACCESS DYNAMIC RECORD KEY CUST-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD CUST.
       COPY "custmast.cpy".
       WORKING-STORAGE SECTION.
       01 FS      PIC XX.
       01 MODE-W  PIC X.
       01 E-BAL   PIC -9(9).
       01 E-VIS   PIC 9(5).
       01 E-LIM   PIC -9(9).
       01 E-OWED  PIC -9(7).99.
       01 E-ADJ   PIC -9(5).99.
       01 E-PTS   PIC -9(5).
       01 E-RATE  PIC -9(3).9.
       01 E-QTY   PIC -9(5).
       01 I       PIC 9.
       PROCEDURE DIVISION.
           ACCEPT MODE-W FROM ARGUMENT-VALUE
           IF MODE-W = "W"
               PERFORM WRITE-FILE
           END-IF
           OPEN INPUT CUST
           PERFORM UNTIL FS NOT = "00"
               READ CUST NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-RECORD
               END-IF
           END-PERFORM
           CLOSE CUST
           STOP RUN.
       SHOW-RECORD.
           MOVE CUST-BALANCE TO E-BAL
           MOVE CUST-VISITS TO E-VIS
           MOVE CUST-LIMIT TO E-LIM
           MOVE CUST-OWED TO E-OWED
           MOVE CUST-ADJUST TO E-ADJ
           MOVE CUST-POINTS TO E-PTS
           MOVE CUST-RATE TO E-RATE
           DISPLAY CUST-ID "|" FUNCTION TRIM(CUST-NAME) "|" E-BAL "|"
               E-VIS "|" E-LIM "|" E-OWED "|" E-ADJ "|" E-PTS "|"
               E-RATE "|" CUST-OPENED WITH NO ADVANCING
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 3
               MOVE CUST-MONTH-QTY (I) TO E-QTY
               DISPLAY "|" E-QTY WITH NO ADVANCING
           END-PERFORM
           DISPLAY "|" CUST-CODE "|" CUST-CODE-NUM.
       WRITE-FILE.
           OPEN OUTPUT CUST
           MOVE LOW-VALUES TO CUST-REC
           MOVE 1 TO CUST-ID
           MOVE "ALPHA" TO CUST-NAME
           MOVE -179 TO CUST-BALANCE
           MOVE 12 TO CUST-VISITS
           MOVE -179 TO CUST-LIMIT
           MOVE -1.05 TO CUST-OWED
           MOVE -0.01 TO CUST-ADJUST
           MOVE -5 TO CUST-POINTS
           MOVE -1.5 TO CUST-RATE
           MOVE 20240131 TO CUST-OPENED
           MOVE 1 TO CUST-MONTH-QTY (1)
           MOVE -2 TO CUST-MONTH-QTY (2)
           MOVE 3 TO CUST-MONTH-QTY (3)
           MOVE "ABC123" TO CUST-CODE
           MOVE "NOTE" TO CUST-NOTE
           WRITE CUST-REC
           MOVE SPACES TO CUST-REC
           MOVE 2 TO CUST-ID
           MOVE "MAXIMA" TO CUST-NAME
           MOVE 999999999 TO CUST-BALANCE
           MOVE 9999 TO CUST-VISITS
           MOVE 999999999 TO CUST-LIMIT
           MOVE 9999999.99 TO CUST-OWED
           MOVE 99999.99 TO CUST-ADJUST
           MOVE 99999 TO CUST-POINTS
           MOVE 999.9 TO CUST-RATE
           MOVE 99991231 TO CUST-OPENED
           MOVE 99999 TO CUST-MONTH-QTY (1)
           MOVE -99999 TO CUST-MONTH-QTY (2)
           MOVE 0 TO CUST-MONTH-QTY (3)
           MOVE 999999 TO CUST-CODE-NUM
           MOVE LOW-VALUES TO CUST-NOTE
           MOVE "NOTE" TO CUST-NOTE (1:4)
           WRITE CUST-REC
           MOVE SPACES TO CUST-REC
           MOVE 3 TO CUST-ID
           MOVE "MINIMA" TO CUST-NAME
           MOVE -999999999 TO CUST-BALANCE
           MOVE 0 TO CUST-VISITS
           MOVE -999999999 TO CUST-LIMIT
           MOVE -9999999.99 TO CUST-OWED
           MOVE -99999.99 TO CUST-ADJUST
           MOVE -99999 TO CUST-POINTS
           MOVE -999.9 TO CUST-RATE
           MOVE 19000101 TO CUST-OPENED
           MOVE -1 TO CUST-MONTH-QTY (1)
           MOVE 0 TO CUST-MONTH-QTY (2)
           MOVE -0 TO CUST-MONTH-QTY (3)
           MOVE 42 TO CUST-CODE-NUM
           WRITE CUST-REC
      *>   Negative zeros, as other programs may leave them.
           MOVE 4 TO CUST-ID
           MOVE "NEGATIVE ZERO" TO CUST-NAME
           MOVE 0 TO CUST-BALANCE CUST-VISITS CUST-LIMIT CUST-OWED
           MOVE "000000p" TO CUST-REC (42:7)
           MOVE "-00000" TO CUST-REC (49:6)
           MOVE "0000-" TO CUST-REC (55:5)
           MOVE X"00000D" TO CUST-REC (68:3)
           MOVE 0 TO CUST-MONTH-QTY (2) CUST-MONTH-QTY (3)
           MOVE 1 TO CUST-OPENED
           WRITE CUST-REC
           CLOSE CUST.
