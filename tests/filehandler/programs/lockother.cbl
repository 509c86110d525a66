      * While record 1 is locked by another program: reads it WITH LOCK,
      * rewrites it, and reads record 2 WITH LOCK; then touches
      * "other.done".
       IDENTIFICATION DIVISION.
       PROGRAM-ID. OTHER.
       COPY "lockfile.cpy".
       PROCEDURE DIVISION.
           OPEN I-O LOCK-FILE
           MOVE 1 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "READ LOCK 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO LOCK-ID
           MOVE "changed" TO LOCK-TEXT
           REWRITE LOCK-REC
           MOVE "REWRITE 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 2 TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "READ LOCK 2" TO WHAT PERFORM SHOW-STATUS
           CALL "SYSTEM" USING "touch other.done"
           CLOSE LOCK-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       COPY "showstatus.cpy".
