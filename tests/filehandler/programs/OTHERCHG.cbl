      * Reads record 1 by key a few times and counts the records in key
      * order, then lets another program change the file (the command in
      * KS_TEST_CHANGE adds 1 to the counter of record 1 and adds a
      * record), three rounds. Every round must see the changes of the
      * one before.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. OTHERCHG.
       COPY "counterfile.cpy".
       01 FS PIC XX.
       01 CHANGE PIC X(1000).
       01 ROUND PIC 9.
       01 ROWS-READ PIC 9(4).
       01 SEEN PIC 9(4).
       PROCEDURE DIVISION.
           ACCEPT CHANGE FROM ENVIRONMENT "KS_TEST_CHANGE"
           OPEN INPUT C-FILE
           DISPLAY "OPEN " FS
           PERFORM VARYING ROUND FROM 1 BY 1 UNTIL ROUND > 3
               PERFORM 3 TIMES
                   MOVE 1 TO C-ID
                   READ C-FILE KEY IS C-ID
               END-PERFORM
               MOVE C-COUNT TO SEEN
               DISPLAY "READ " FS " COUNT " SEEN
               MOVE 0 TO ROWS-READ
               MOVE 0 TO C-ID
               START C-FILE KEY IS NOT LESS THAN C-ID
               PERFORM UNTIL FS NOT = "00"
                   READ C-FILE NEXT
                   IF FS = "00" ADD 1 TO ROWS-READ END-IF
               END-PERFORM
               DISPLAY "RECORDS " ROWS-READ
               CALL "SYSTEM" USING CHANGE
           END-PERFORM
           CLOSE C-FILE
           DISPLAY "CLOSE " FS
           STOP RUN.
