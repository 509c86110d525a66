      * GnuCOBOL's own indexed file doing the ISAM bench's work, one
      * phase per run: "write" 100,000 records in a scattered key order,
      * "read" them all in key order, "random" 100,000 keyed reads.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ISAMBENCH.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT BENCH-FILE ASSIGN TO WS-FILE-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS BENCH-KEY
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD  BENCH-FILE.
       01  BENCH-RECORD.
           05  BENCH-KEY       PIC 9(8).
           05  BENCH-DATA      PIC X(92).
       WORKING-STORAGE SECTION.
       01  WS-FILE-NAME        PIC X(256).
       01  WS-PHASE            PIC X(8).
       01  WS-STATUS           PIC XX.
       01  WS-I                PIC 9(8) COMP.
       01  WS-COUNT            PIC 9(8) COMP VALUE 0.
       01  WS-COUNT-OUT        PIC 9(8).
       PROCEDURE DIVISION.
           ACCEPT WS-PHASE FROM ARGUMENT-VALUE
           ACCEPT WS-FILE-NAME FROM ARGUMENT-VALUE
           EVALUATE WS-PHASE
             WHEN "write"
               OPEN OUTPUT BENCH-FILE
               MOVE ALL "." TO BENCH-DATA
               PERFORM VARYING WS-I FROM 0 BY 1 UNTIL WS-I = 100000
                 COMPUTE BENCH-KEY = FUNCTION MOD(WS-I * 7919, 100000)
                 WRITE BENCH-RECORD
                 IF WS-STATUS NOT = "00"
                   DISPLAY "write " WS-STATUS
                   STOP RUN
                 END-IF
                 ADD 1 TO WS-COUNT
               END-PERFORM
             WHEN "read"
               OPEN INPUT BENCH-FILE
               MOVE 0 TO BENCH-KEY
               START BENCH-FILE KEY IS NOT LESS THAN BENCH-KEY
               PERFORM UNTIL WS-STATUS NOT = "00"
                 READ BENCH-FILE NEXT RECORD
                 IF WS-STATUS = "00"
                   ADD 1 TO WS-COUNT
                 END-IF
               END-PERFORM
             WHEN "random"
               OPEN INPUT BENCH-FILE
               PERFORM VARYING WS-I FROM 0 BY 1 UNTIL WS-I = 100000
                 COMPUTE BENCH-KEY = FUNCTION MOD(WS-I * 3331, 100000)
                 READ BENCH-FILE KEY IS BENCH-KEY
                 IF WS-STATUS = "00"
                   ADD 1 TO WS-COUNT
                 END-IF
               END-PERFORM
           END-EVALUATE
           CLOSE BENCH-FILE
           MOVE WS-COUNT TO WS-COUNT-OUT
           DISPLAY WS-COUNT-OUT
           STOP RUN.
