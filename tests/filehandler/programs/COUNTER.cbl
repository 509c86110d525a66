      * Adds 1 to the counter of record 1, 300 times: READ, ADD, REWRITE,
      * with no LOCK MODE clause. A READ or REWRITE that finds the record
      * locked by another program is tried again. Two of these running
      * together must leave the counter 600 higher.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. COUNTER.
       COPY "counterfile.cpy".
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 ADDED PIC 9(4) VALUE 0.
       01 TRIES PIC 9(6) VALUE 0.
       01 UNEXPECTED PIC 9(4) VALUE 0.
       PROCEDURE DIVISION.
           OPEN I-O C-FILE
           DISPLAY "OPEN " FS
           PERFORM UNTIL ADDED = 300 OR UNEXPECTED > 0
               ADD 1 TO TRIES
               MOVE 1 TO C-ID
               READ C-FILE KEY IS C-ID
               EVALUATE TRUE
                   WHEN FS = "00" OR FS = "02"
                       ADD 1 TO C-COUNT
                       REWRITE C-REC
                       EVALUATE TRUE
                           WHEN FS = "00"
                               ADD 1 TO ADDED
                           WHEN FS = "51" OR FS1 = "9"
                               CONTINUE
                           WHEN OTHER
                               DISPLAY "REWRITE " FS
                               ADD 1 TO UNEXPECTED
                       END-EVALUATE
                   WHEN FS = "51" OR FS1 = "9"
                       CONTINUE
                   WHEN OTHER
                       DISPLAY "READ " FS
                       ADD 1 TO UNEXPECTED
               END-EVALUATE
           END-PERFORM
           CLOSE C-FILE
           DISPLAY "CLOSE " FS
           DISPLAY "ADDED " ADDED
           STOP RUN.
