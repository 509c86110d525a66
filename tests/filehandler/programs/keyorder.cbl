      * WRITE in sequential access (OPEN OUTPUT and EXTEND) takes records
      * in ascending order of the prime key, compared byte for byte with
      * the last one written since the OPEN: a key not above it answers
      * "21" and writes nothing. In dynamic access any order is taken.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: SEQFILE=ORDERED BINFILE=BINKEYS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KEYORDER.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SEQ-FILE ASSIGN TO "SEQFILE"
               ORGANIZATION INDEXED ACCESS SEQUENTIAL
               RECORD KEY SEQ-ID FILE STATUS FS.
           SELECT DYN-FILE ASSIGN TO "SEQFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY DYN-ID FILE STATUS FS.
           SELECT BIN-FILE ASSIGN TO "BINFILE"
               ORGANIZATION INDEXED ACCESS SEQUENTIAL
               RECORD KEY BIN-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD SEQ-FILE.
       01 SEQ-REC.
          05 SEQ-ID PIC 9(4).
          05 SEQ-TEXT PIC X(8).
       FD DYN-FILE.
       01 DYN-REC.
          05 DYN-ID PIC 9(4).
          05 DYN-TEXT PIC X(8).
       FD BIN-FILE.
       01 BIN-REC.
          05 BIN-ID PIC S9(9) COMP-5.
          05 BIN-TEXT PIC X(8).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN OUTPUT SEQ-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           MOVE "0020first" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 20" TO WHAT PERFORM SHOW-STATUS
           MOVE "0030second" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 30" TO WHAT PERFORM SHOW-STATUS
           MOVE "0030again" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 30 AGAIN" TO WHAT PERFORM SHOW-STATUS
           MOVE "0025lower" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 25" TO WHAT PERFORM SHOW-STATUS
           MOVE "0040higher" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 40" TO WHAT PERFORM SHOW-STATUS
           MOVE "0035between" TO SEQ-REC WRITE SEQ-REC
           MOVE "WRITE 35" TO WHAT PERFORM SHOW-STATUS
           CLOSE SEQ-FILE
           OPEN EXTEND SEQ-FILE
           MOVE "OPEN EXTEND" TO WHAT PERFORM SHOW-STATUS
           MOVE "0010lowest" TO SEQ-REC WRITE SEQ-REC
           MOVE "EXTEND 10" TO WHAT PERFORM SHOW-STATUS
           MOVE "0050next" TO SEQ-REC WRITE SEQ-REC
           MOVE "EXTEND 50" TO WHAT PERFORM SHOW-STATUS
           MOVE "0045lower" TO SEQ-REC WRITE SEQ-REC
           MOVE "EXTEND 45" TO WHAT PERFORM SHOW-STATUS
           CLOSE SEQ-FILE
           OPEN I-O DYN-FILE
           MOVE "0015dynamic" TO DYN-REC WRITE DYN-REC
           MOVE "DYNAMIC 15" TO WHAT PERFORM SHOW-STATUS
           MOVE "0005dynamic" TO DYN-REC WRITE DYN-REC
           MOVE "DYNAMIC 5" TO WHAT PERFORM SHOW-STATUS
           CLOSE DYN-FILE
           OPEN INPUT SEQ-FILE
           PERFORM UNTIL FS NOT = "00"
               READ SEQ-FILE NEXT
               IF FS = "00"
                   DISPLAY "READ " SEQ-REC
               END-IF
           END-PERFORM
           MOVE "READ NEXT" TO WHAT PERFORM SHOW-STATUS
           CLOSE SEQ-FILE
           OPEN OUTPUT BIN-FILE
           MOVE "binary" TO BIN-TEXT
           MOVE 1 TO BIN-ID WRITE BIN-REC
           MOVE "BINARY 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 256 TO BIN-ID WRITE BIN-REC
           MOVE "BINARY 256" TO WHAT PERFORM SHOW-STATUS
           MOVE -1 TO BIN-ID WRITE BIN-REC
           MOVE "BINARY -1" TO WHAT PERFORM SHOW-STATUS
           CLOSE BIN-FILE
           STOP RUN.
       COPY "showstatus.cpy".
