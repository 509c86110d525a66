      *> Records with a field of every usage the data sources read, written
      *> with edge values (W) or only read (R); every record is shown with
      *> its numbers edited alike. Arguments: mode, file name.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSFIELDS.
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
          05 R-TEXT    PIC X(10).
          05 R-DISP-U  PIC 9(5).
          05 R-DISP-T  PIC S9(5).
          05 R-DISP-L  PIC S9(5) SIGN LEADING.
          05 R-DISP-TS PIC S9(5) SIGN TRAILING SEPARATE.
          05 R-DISP-LS PIC S9(5) SIGN LEADING SEPARATE.
          05 R-BIN     PIC S9(9) COMP.
          05 R-BIN-U   PIC 9(4) COMP.
          05 R-COMP5   PIC S9(9) COMP-5.
          05 R-PACK    PIC S9(7)V99 COMP-3.
          05 R-PACK-U  PIC 9(5) COMP-3.
          05 R-COMP6   PIC 9(6) COMP-6.
          05 R-FLOAT   COMP-1.
          05 R-DOUBLE  COMP-2.
          05 R-DATE    PIC 9(8).
          05 R-PDATE   PIC S9(7) COMP-3.
       WORKING-STORAGE SECTION.
       01 WS-NAME   PIC X(256).
       01 WS-MODE   PIC X.
       01 WS-STATUS PIC XX.
       01 WS-E      PIC -9(10).9(4).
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
           MOVE "ZERO" TO R-TEXT
           MOVE 0 TO R-DISP-U R-DISP-T R-DISP-L R-DISP-TS R-DISP-LS
           MOVE 0 TO R-BIN R-BIN-U R-COMP5 R-PACK R-PACK-U R-COMP6
           MOVE 0 TO R-FLOAT R-DOUBLE
           MOVE 19000101 TO R-DATE
           MOVE 0000101 TO R-PDATE
           WRITE R
           MOVE "0002" TO R-KEY
           MOVE "MINIMUM" TO R-TEXT
           MOVE 0 TO R-DISP-U R-BIN-U R-PACK-U R-COMP6
           MOVE -99999 TO R-DISP-T R-DISP-L R-DISP-TS R-DISP-LS
           MOVE -999999999 TO R-BIN R-COMP5
           MOVE -9999999.99 TO R-PACK
           MOVE -1.5 TO R-FLOAT
           MOVE -12345.6789 TO R-DOUBLE
           MOVE 99991231 TO R-DATE
           MOVE 1991231 TO R-PDATE
           WRITE R
           MOVE "0003" TO R-KEY
           MOVE "MAXIMUM 10" TO R-TEXT
           MOVE 99999 TO R-DISP-U R-DISP-T R-DISP-L R-DISP-TS R-DISP-LS
           MOVE 999999999 TO R-BIN R-COMP5
           MOVE 9999 TO R-BIN-U
           MOVE 9999999.99 TO R-PACK
           MOVE 99999 TO R-PACK-U
           MOVE 999999 TO R-COMP6
           MOVE 3.25 TO R-FLOAT
           MOVE 98765.4321 TO R-DOUBLE
           MOVE 20240229 TO R-DATE
           MOVE 1240229 TO R-PDATE
           WRITE R
           MOVE "0004" TO R-KEY
           MOVE "small" TO R-TEXT
           MOVE 1 TO R-DISP-U R-BIN-U R-PACK-U R-COMP6
           MOVE -1 TO R-DISP-T R-DISP-L R-DISP-TS R-DISP-LS R-BIN R-COMP5
           MOVE -0.01 TO R-PACK
           MOVE 0.5 TO R-FLOAT
           MOVE -0.0001 TO R-DOUBLE
           MOVE 19991231 TO R-DATE
           MOVE 0991231 TO R-PDATE
           WRITE R
      *>   Contents no COBOL statement makes: an invalid sign nibble, a
      *>   letter among digits, negative zeros.
           MOVE "0005" TO R-KEY
           MOVE "INVALID" TO R-TEXT
           MOVE X"000000012A" TO R(52:5)
           MOVE "12A45" TO R(15:5)
           MOVE X"00000D" TO R(57:3)
           MOVE "0000p" TO R(20:5)
           WRITE R
           CLOSE F.

       SHOW-ROW.
           IF R-KEY = "0005"
               DISPLAY R-KEY "|" R-TEXT
               EXIT PARAGRAPH
           END-IF
           DISPLAY R-KEY "|" R-TEXT WITH NO ADVANCING
           MOVE R-DISP-U TO WS-E  DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DISP-T TO WS-E  DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DISP-L TO WS-E  DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DISP-TS TO WS-E DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DISP-LS TO WS-E DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-BIN TO WS-E     DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-BIN-U TO WS-E   DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-COMP5 TO WS-E   DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-PACK TO WS-E    DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-PACK-U TO WS-E  DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-COMP6 TO WS-E   DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-FLOAT TO WS-E   DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DOUBLE TO WS-E  DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-DATE TO WS-E    DISPLAY "|" WS-E WITH NO ADVANCING
           MOVE R-PDATE TO WS-E   DISPLAY "|" WS-E.
