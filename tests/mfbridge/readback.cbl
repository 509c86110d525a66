       IDENTIFICATION DIVISION.
       PROGRAM-ID. READBACK.
      * Reads an indexed file of items back with GnuCOBOL's own handler:
      * in the order of the primary key, in the order of the alternate
      * key, then each record at random by either key. Each record read
      * in order is shown, marked BAD when a number is not valid (packed
      * digits and sign, display digits and sign); a random read that
      * misses or finds another record is shown as MISS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT ITEM-FILE ASSIGN TO ITEM-NAME
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY ITEM-ID
               ALTERNATE RECORD KEY ITEM-CODE
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD ITEM-FILE.
       01 ITEM-RECORD.
          05 ITEM-ID PIC S9(6).
          05 ITEM-CODE PIC X(4).
          05 ITEM-AMOUNT PIC S9(7)V99 COMP-3.
          05 ITEM-BAL PIC S9(5)V99.
       WORKING-STORAGE SECTION.
       01 ITEM-NAME PIC X(256).
       01 FS PIC XX.
       01 PASS-NAME PIC X(9).
       01 SHOWN-ID PIC -9(6).
       01 SHOWN-AMOUNT PIC -9(7).99.
       01 SHOWN-BAL PIC -9(5).99.
       01 VERDICT PIC X(3).
       01 SEEN PIC 999 VALUE 0.
       01 MISSED PIC 999 VALUE 0.
       01 I PIC 999.
       01 SEEN-ITEMS.
          05 SEEN-ITEM OCCURS 200.
             10 SEEN-ID PIC S9(6).
             10 SEEN-CODE PIC X(4).
       PROCEDURE DIVISION.
           ACCEPT ITEM-NAME FROM COMMAND-LINE
           OPEN INPUT ITEM-FILE
           IF FS NOT = "00"
              DISPLAY "OPEN " FS
              STOP RUN
           END-IF
           MOVE "PRIMARY" TO PASS-NAME
           MOVE LOW-VALUES TO ITEM-RECORD
           START ITEM-FILE KEY >= ITEM-ID
           PERFORM READ-IN-ORDER
           MOVE "ALTERNATE" TO PASS-NAME
           MOVE LOW-VALUES TO ITEM-RECORD
           START ITEM-FILE KEY >= ITEM-CODE
           PERFORM READ-IN-ORDER
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > SEEN
              MOVE SEEN-ID (I) TO ITEM-ID
              READ ITEM-FILE KEY IS ITEM-ID
              IF FS NOT = "00" OR ITEM-CODE NOT = SEEN-CODE (I)
                 DISPLAY "MISS PRIMARY " SEEN-ID (I)
                 ADD 1 TO MISSED
              END-IF
              MOVE SEEN-CODE (I) TO ITEM-CODE
              READ ITEM-FILE KEY IS ITEM-CODE
              IF FS NOT = "00" OR ITEM-ID NOT = SEEN-ID (I)
                 DISPLAY "MISS ALTERNATE " SEEN-CODE (I)
                 ADD 1 TO MISSED
              END-IF
           END-PERFORM
           DISPLAY "RANDOM READS MISSED " MISSED
           CLOSE ITEM-FILE
           STOP RUN.

       READ-IN-ORDER.
           MOVE 0 TO I
           PERFORM UNTIL FS NOT = "00"
              READ ITEM-FILE NEXT RECORD
              IF FS = "00"
                 ADD 1 TO I
                 PERFORM SHOW-RECORD
              END-IF
           END-PERFORM
           DISPLAY PASS-NAME " " I " RECORDS, STATUS " FS
           MOVE "00" TO FS.

       SHOW-RECORD.
           MOVE "BAD" TO VERDICT
           IF ITEM-ID IS NUMERIC AND ITEM-AMOUNT IS NUMERIC
              AND ITEM-BAL IS NUMERIC
              MOVE "OK" TO VERDICT
           END-IF
           MOVE ITEM-ID TO SHOWN-ID
           MOVE ITEM-AMOUNT TO SHOWN-AMOUNT
           MOVE ITEM-BAL TO SHOWN-BAL
           DISPLAY PASS-NAME " " SHOWN-ID " " ITEM-CODE " "
                   SHOWN-AMOUNT " " SHOWN-BAL " " VERDICT
           IF PASS-NAME = "PRIMARY"
              ADD 1 TO SEEN
              MOVE ITEM-ID TO SEEN-ID (SEEN)
              MOVE ITEM-CODE TO SEEN-CODE (SEEN)
           END-IF.
