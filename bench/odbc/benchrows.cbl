      *> Writes the rows of the ODBC bench's table BENCH as the records of
      *> a GnuCOBOL indexed file, the layout a CREATE TABLE of its columns
      *> describes. Arguments: file name, number of rows.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSBENCHROWS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO WS-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS SEQUENTIAL
               RECORD KEY IS R-ID
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R.
          05 R-ID      PIC S9(9) COMP.
          05 R-NAME    PIC X(30).
          05 R-AMOUNT  PIC S9(7)V99.
          05 R-QTY     PIC S9(9) COMP.
          05 R-CODE    PIC X(8).
       WORKING-STORAGE SECTION.
       01 WS-NAME    PIC X(256).
       01 WS-ARG     PIC X(20).
       01 WS-ROWS    PIC 9(9).
       01 WS-N       PIC 9(9).
       01 WS-DIGITS9 PIC 9(9).
       01 WS-DIGITS7 PIC 9(7).
       01 WS-WHOLE   PIC 9(7).
       01 WS-CENTS   PIC 99.
       01 WS-STATUS  PIC XX.
       PROCEDURE DIVISION.
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-ARG FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-ARG) TO WS-ROWS
           OPEN OUTPUT F
           PERFORM VARYING WS-N FROM 1 BY 1 UNTIL WS-N > WS-ROWS
               MOVE WS-N TO R-ID
               MOVE WS-N TO WS-DIGITS9
               MOVE SPACES TO R-NAME
               STRING "Customer " WS-DIGITS9 DELIMITED BY SIZE
                   INTO R-NAME
               COMPUTE WS-WHOLE =
                   FUNCTION MOD(WS-N * 37, 10000000) / 100
               COMPUTE WS-CENTS = FUNCTION MOD(WS-N, 100)
               COMPUTE R-AMOUNT = WS-WHOLE + WS-CENTS / 100
               COMPUTE R-QTY = FUNCTION MOD(WS-N, 1000)
               COMPUTE WS-DIGITS7 = FUNCTION MOD(WS-N, 10000000)
               MOVE SPACES TO R-CODE
               STRING "C" WS-DIGITS7 DELIMITED BY SIZE INTO R-CODE
               WRITE R
               IF WS-STATUS NOT = "00"
                   DISPLAY "WRITE " WS-N " status " WS-STATUS
                   STOP RUN RETURNING 1
               END-IF
           END-PERFORM
           CLOSE F
           IF WS-STATUS NOT = "00"
               DISPLAY "CLOSE status " WS-STATUS
               STOP RUN RETURNING 1
           END-IF
           STOP RUN.
