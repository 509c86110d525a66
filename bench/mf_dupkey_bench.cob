      * GnuCOBOL's own indexed file written as mf_dupkey_bench writes
      * it through the back end: arguments file name, record count and
      * how many values the alternate key (with duplicates) takes.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. DUPKEYBENCH.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT BENCH-FILE ASSIGN TO WS-FILE-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS BENCH-KEY
               ALTERNATE RECORD KEY IS BENCH-ALT WITH DUPLICATES
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD  BENCH-FILE.
       01  BENCH-RECORD.
           05  BENCH-KEY       PIC 9(9).
           05  BENCH-ALT       PIC 9(9).
           05  BENCH-DATA      PIC X(40).
       WORKING-STORAGE SECTION.
       01  WS-FILE-NAME        PIC X(256).
       01  WS-ARGUMENT         PIC X(20).
       01  WS-RECORDS          PIC 9(9) COMP.
       01  WS-VALUES           PIC 9(9) COMP.
       01  WS-I                PIC 9(9) COMP.
       01  WS-STATUS           PIC XX.
       PROCEDURE DIVISION.
           ACCEPT WS-FILE-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-ARGUMENT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-ARGUMENT) TO WS-RECORDS
           ACCEPT WS-ARGUMENT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-ARGUMENT) TO WS-VALUES
           OPEN OUTPUT BENCH-FILE
           MOVE ALL "." TO BENCH-DATA
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > WS-RECORDS
             MOVE WS-I TO BENCH-KEY
             COMPUTE BENCH-ALT = FUNCTION MOD(WS-I * 7919, WS-VALUES)
             WRITE BENCH-RECORD
             IF WS-STATUS NOT = "00" AND WS-STATUS NOT = "02"
               DISPLAY "write " WS-STATUS
               STOP RUN RETURNING 1
             END-IF
           END-PERFORM
           CLOSE BENCH-FILE
           STOP RUN.
