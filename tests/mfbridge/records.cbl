      *> A GnuCOBOL program on the indexed files the Micro Focus back end
      *> writes: W writes COUNT records, D displays every record, S reads
      *> them all, R makes COUNT random keyed reads. Arguments: mode, file
      *> name, count.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSRECORDS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT RECORDS-FILE ASSIGN TO WS-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS REC-KEY
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD RECORDS-FILE.
       01 REC.
          05 REC-KEY PIC 9(8).
          05 REC-DATA PIC X(22).
       WORKING-STORAGE SECTION.
       01 WS-NAME PIC X(256).
       01 WS-MODE PIC X.
       01 WS-STATUS PIC XX.
       01 WS-ARG PIC X(16).
       01 WS-COUNT PIC 9(8) VALUE 0.
       01 WS-N PIC 9(8).
       01 WS-READ PIC 9(8) VALUE 0.
       PROCEDURE DIVISION.
           ACCEPT WS-MODE FROM ARGUMENT-VALUE
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-ARG FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(WS-ARG) TO WS-COUNT
           EVALUATE WS-MODE
           WHEN "W"
               OPEN OUTPUT RECORDS-FILE
               PERFORM VARYING WS-N FROM 1 BY 1 UNTIL WS-N > WS-COUNT
                   MOVE WS-N TO REC-KEY
                   MOVE "WRITTEN BY COBOL" TO REC-DATA
                   WRITE REC
               END-PERFORM
           WHEN "R"
               OPEN INPUT RECORDS-FILE
               PERFORM VARYING WS-N FROM 1 BY 1 UNTIL WS-N > WS-COUNT
                   COMPUTE REC-KEY =
                       FUNCTION MOD(WS-N * 7919, WS-COUNT) + 1
                   READ RECORDS-FILE KEY IS REC-KEY
                   IF WS-STATUS = "00" ADD 1 TO WS-READ END-IF
               END-PERFORM
               DISPLAY WS-READ
           WHEN OTHER
               OPEN INPUT RECORDS-FILE
               PERFORM UNTIL WS-STATUS NOT = "00"
                   READ RECORDS-FILE NEXT
                   IF WS-STATUS = "00"
                       ADD 1 TO WS-READ
                       IF WS-MODE = "D" DISPLAY REC END-IF
                   END-IF
               END-PERFORM
               IF WS-MODE = "S" DISPLAY WS-READ END-IF
           END-EVALUATE
           CLOSE RECORDS-FILE
           IF WS-STATUS NOT = "00" AND WS-STATUS NOT = "10"
               DISPLAY "STATUS " WS-STATUS
           END-IF
           STOP RUN.
