      * Reads the file opened INPUT in key order while record 2 of 40 is
      * locked by another program: READ NEXT from the start, READ PREVIOUS
      * from the end; then touches "other.done" and, once the holder is
      * gone, reads the locked record after all.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. READER.
       COPY "lockfile.cpy".
       01 COUNTED PIC 99.
       PROCEDURE DIVISION.
           OPEN INPUT LOCK-FILE
           READ LOCK-FILE NEXT
           MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE NEXT
           MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE NEXT
           MOVE "NEXT AGAIN" TO WHAT PERFORM SHOW-RECORD
           MOVE 40 TO LOCK-ID
           START LOCK-FILE KEY IS NOT > LOCK-ID
           MOVE 0 TO COUNTED
           PERFORM UNTIL FS NOT = "00"
               READ LOCK-FILE PREVIOUS
               IF FS = "00"
                   ADD 1 TO COUNTED
               END-IF
           END-PERFORM
           DISPLAY "PREVIOUS READ " COUNTED
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           CALL "SYSTEM" USING "touch other.done"
           PERFORM 60 TIMES
               READ LOCK-FILE PREVIOUS
               IF FS1 NOT = "9"
                   EXIT PERFORM
               END-IF
               CALL "C$SLEEP" USING "0.5"
           END-PERFORM
           MOVE "FREED" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE PREVIOUS
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           READ LOCK-FILE PREVIOUS
           MOVE "PREVIOUS" TO WHAT PERFORM SHOW-STATUS
           CLOSE LOCK-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       SHOW-RECORD.
           IF FS = "00"
               DISPLAY WHAT " 00 " LOCK-ID
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
       COPY "showstatus.cpy".
