      *> A GnuCOBOL program on an indexed file whose key has two parts,
      *> the code (bytes 5-6) in front of the name (bytes 1-4): W writes
      *> three records, D displays every record in key order, K reads the
      *> record of the key given as NAME and CODE. Arguments: mode, file
      *> name, key.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSSPLITKEY.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SPLIT-FILE ASSIGN TO WS-NAME
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS SPLIT-KEY = REC-CODE REC-NAME
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD SPLIT-FILE.
       01 REC.
          05 REC-NAME PIC X(4).
          05 REC-CODE PIC X(2).
          05 REC-DATA PIC X(4).
       WORKING-STORAGE SECTION.
       01 WS-NAME PIC X(256).
       01 WS-MODE PIC X.
       01 WS-STATUS PIC XX.
       01 WS-KEY PIC X(6).
       PROCEDURE DIVISION.
           ACCEPT WS-MODE FROM ARGUMENT-VALUE
           ACCEPT WS-NAME FROM ARGUMENT-VALUE
           ACCEPT WS-KEY FROM ARGUMENT-VALUE
           EVALUATE WS-MODE
           WHEN "W"
               OPEN OUTPUT SPLIT-FILE
               MOVE "AAAA01COBL" TO REC
               WRITE REC
               MOVE "AAAA02COBL" TO REC
               WRITE REC
               MOVE "BBBB01COBL" TO REC
               WRITE REC
           WHEN "K"
               OPEN INPUT SPLIT-FILE
               MOVE WS-KEY TO REC
               READ SPLIT-FILE KEY IS SPLIT-KEY
               DISPLAY WS-STATUS " " REC
           WHEN OTHER
               OPEN INPUT SPLIT-FILE
               PERFORM UNTIL WS-STATUS NOT = "00"
                   READ SPLIT-FILE NEXT
                   IF WS-STATUS = "00" DISPLAY REC END-IF
               END-PERFORM
           END-EVALUATE
           CLOSE SPLIT-FILE
           IF WS-STATUS NOT = "00" AND WS-STATUS NOT = "10"
               DISPLAY "STATUS " WS-STATUS
           END-IF
           STOP RUN.
