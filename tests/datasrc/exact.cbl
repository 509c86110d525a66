      *> Records with numbers of 17 and 18 digits in every usage, written
      *> at the edges of their pictures (W) or only read (R); every record
      *> is shown with its numbers edited digit for digit.
      *> Arguments: mode, file name.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSEXACT.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO WS-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS R-KEY
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R.
          05 R-KEY     PIC X(4).
          05 R-U18     PIC 9(18).
          05 R-S18     PIC S9(18).
          05 R-S16V2   PIC S9(16)V99.
          05 R-V18     PIC V9(18).
          05 R-P17     PIC S9(17) COMP-3.
          05 R-P18     PIC S9(18) COMP-3.
          05 R-B18     PIC S9(18) COMP.
          05 R-N18     PIC S9(18) COMP-5.
       WORKING-STORAGE SECTION.
       01 WS-NAME   PIC X(256).
       01 WS-MODE   PIC X.
       01 WS-STATUS PIC XX.
       01 WS-I      PIC -9(18).
       01 WS-F      PIC -9(16).99.
       01 WS-V      PIC .9(18).
       PROCEDURE DIVISION.
           ACCEPT WS-MODE FROM ARGUMENT-VALUE
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           IF WS-MODE = "W"
               PERFORM WRITE-ROWS
           END-IF
           OPEN INPUT F
           IF WS-STATUS NOT = "00"
               DISPLAY "OPEN " WS-STATUS
               STOP RUN
           END-IF
           PERFORM UNTIL WS-STATUS NOT = "00"
               READ F NEXT RECORD
                   AT END CONTINUE
                   NOT AT END PERFORM SHOW-ROW
               END-READ
           END-PERFORM
           CLOSE F
           STOP RUN.

       WRITE-ROWS.
           OPEN OUTPUT F
           MOVE "0001" TO R-KEY
           MOVE 999999999999999999 TO R-U18 R-S18 R-P18 R-B18 R-N18
           MOVE 9999999999999999.99 TO R-S16V2
           MOVE .999999999999999999 TO R-V18
           MOVE 99999999999999999 TO R-P17
           WRITE R
           MOVE "0002" TO R-KEY
           MOVE 0 TO R-U18
           MOVE -999999999999999999 TO R-S18 R-P18 R-B18 R-N18
           MOVE -9999999999999999.99 TO R-S16V2
           MOVE .000000000000000001 TO R-V18
           MOVE -99999999999999999 TO R-P17
           WRITE R
           MOVE "0003" TO R-KEY
           MOVE 123456789012345678 TO R-U18 R-P18
           MOVE -123456789012345677 TO R-S18 R-B18
           MOVE 100000000000000001 TO R-N18
           MOVE -1234567890123456.79 TO R-S16V2
           MOVE .123456789012345678 TO R-V18
           MOVE 10000000000000001 TO R-P17
           WRITE R
           CLOSE F.

       SHOW-ROW.
           DISPLAY R-KEY WITH NO ADVANCING
           MOVE R-U18 TO WS-I    DISPLAY "|" WS-I WITH NO ADVANCING
           MOVE R-S18 TO WS-I    DISPLAY "|" WS-I WITH NO ADVANCING
           MOVE R-S16V2 TO WS-F  DISPLAY "|" WS-F WITH NO ADVANCING
           MOVE R-V18 TO WS-V    DISPLAY "|" WS-V WITH NO ADVANCING
           MOVE R-P17 TO WS-I    DISPLAY "|" WS-I WITH NO ADVANCING
           MOVE R-P18 TO WS-I    DISPLAY "|" WS-I WITH NO ADVANCING
           MOVE R-B18 TO WS-I    DISPLAY "|" WS-I WITH NO ADVANCING
           MOVE R-N18 TO WS-I    DISPLAY "|" WS-I.
