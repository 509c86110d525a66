      * Opens a file of 42-byte records, writes one and reads it back:
      * a record-definition file that does not describe this record must
      * make the OPEN fail, before any record is written or read.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. RECCHECK.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT C-FILE ASSIGN TO "CFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY C-ID
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD C-FILE.
       01 C-REC.
          05 C-ID     PIC S9(9) COMP-5.
          05 C-NAME   PIC X(30).
          05 C-AMOUNT PIC S9(6)V99.
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(8).
       PROCEDURE DIVISION.
           OPEN I-O C-FILE
           MOVE "OPEN" TO WHAT PERFORM SHOW-STATUS
           IF FS NOT = "00"
               STOP RUN
           END-IF
           MOVE 7 TO C-ID
           MOVE "the whole name, thirty bytes!!" TO C-NAME
           MOVE -123456.78 TO C-AMOUNT
           WRITE C-REC
           MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           INITIALIZE C-REC
           MOVE 7 TO C-ID
           READ C-FILE KEY IS C-ID
           MOVE "READ" TO WHAT PERFORM SHOW-STATUS
           DISPLAY C-ID " [" C-NAME "] " C-AMOUNT
           CLOSE C-FILE
           STOP RUN.
       SHOW-STATUS.
           DISPLAY WHAT " " FS.
