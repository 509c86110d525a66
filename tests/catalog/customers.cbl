      *> Writes a customer file (W) or only reads it (R) and shows every
      *> record. Arguments: mode, file name.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSCUSTOMERS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO WS-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS R-ID
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R.
          05 R-ID      PIC S9(6).
          05 R-NAME    PIC X(20).
          05 R-BALANCE PIC S9(7)V99 COMP-3.
          05 R-VISITS  PIC S9(9) COMP.
       WORKING-STORAGE SECTION.
       01 WS-NAME    PIC X(256).
       01 WS-MODE    PIC X.
       01 WS-STATUS  PIC XX.
       01 WS-ID      PIC -9(6).
       01 WS-BALANCE PIC -9(7).99.
       01 WS-VISITS  PIC -9(9).
       PROCEDURE DIVISION.
           ACCEPT WS-MODE FROM ARGUMENT-VALUE
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           IF WS-MODE = "W"
               OPEN OUTPUT F
               MOVE 1 TO R-ID
               MOVE "ADA LOVELACE" TO R-NAME
               MOVE 1234.56 TO R-BALANCE
               MOVE 7 TO R-VISITS
               WRITE R
               MOVE 999999 TO R-ID
               MOVE "ABCDEFGHIJKLMNOPQRST" TO R-NAME
               MOVE 9999999.99 TO R-BALANCE
               MOVE 999999999 TO R-VISITS
               WRITE R
               MOVE -999999 TO R-ID
               MOVE "   LEADING BLANKS" TO R-NAME
               MOVE -9999999.99 TO R-BALANCE
               MOVE -999999999 TO R-VISITS
               WRITE R
               CLOSE F
           END-IF
           OPEN INPUT F
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN " WS-STATUS
               STOP RUN
           END-IF
           PERFORM UNTIL WS-STATUS NOT = "00"
               READ F NEXT RECORD
               IF WS-STATUS = "00"
                   MOVE R-ID TO WS-ID
                   MOVE R-BALANCE TO WS-BALANCE
                   MOVE R-VISITS TO WS-VISITS
                   DISPLAY WS-ID "|" R-NAME "|" WS-BALANCE "|" WS-VISITS
               END-IF
           END-PERFORM
           CLOSE F
           STOP RUN.
