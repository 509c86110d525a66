      * With SQL_ATTR_AUTOCOMMIT off a change that answered "00" is
      * committed at once all the same: ROLLBACK after a REWRITE of a
      * record read WITH LOCK undoes nothing, and the record reads back
      * as rewritten. ROLLBACK releases the lock.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: LOCKFILE=LOCKS
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ROLLBACKS.
       COPY "lockfile.cpy".
       PROCEDURE DIVISION.
           SET ENVIRONMENT "SQL_ATTR_AUTOCOMMIT" TO "SQL_AUTOCOMMIT_OFF"
           OPEN OUTPUT LOCK-FILE
           MOVE 1 TO LOCK-ID
           MOVE "WRITTEN" TO LOCK-TEXT
           WRITE LOCK-REC
           MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           CLOSE LOCK-FILE
           OPEN I-O LOCK-FILE
           MOVE 1 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "READ WITH LOCK" TO WHAT PERFORM SHOW-STATUS
           MOVE "REWRITTEN" TO LOCK-TEXT
           REWRITE LOCK-REC
           MOVE "REWRITE" TO WHAT PERFORM SHOW-STATUS
           ROLLBACK
           MOVE SPACES TO LOCK-TEXT
           READ LOCK-FILE KEY IS LOCK-ID
           MOVE "READ" TO WHAT PERFORM SHOW-STATUS
           DISPLAY "TEXT [" LOCK-TEXT "]"
           CLOSE LOCK-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       COPY "showstatus.cpy".
