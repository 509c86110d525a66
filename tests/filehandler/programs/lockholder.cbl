      * Locks the record that LOCK_HOLD_ID names, says so (and touches
      * "holder.locked") and holds it until the other program has touched
      * "other.done" (at most a minute).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. HOLDER.
       COPY "lockfile.cpy".
       01 HOLD-ID PIC 9(4).
       01 DETAILS PIC X(16).
       PROCEDURE DIVISION.
           ACCEPT HOLD-ID FROM ENVIRONMENT "LOCK_HOLD_ID"
           OPEN I-O LOCK-FILE
           MOVE HOLD-ID TO LOCK-ID
           READ LOCK-FILE WITH LOCK KEY IS LOCK-ID
           MOVE "LOCKED" TO WHAT PERFORM SHOW-STATUS
           CALL "SYSTEM" USING "touch holder.locked"
           PERFORM 600 TIMES
               CALL "CBL_CHECK_FILE_EXIST" USING "other.done" DETAILS
               IF RETURN-CODE = 0
                   EXIT PERFORM
               END-IF
               CALL "C$SLEEP" USING "0.1"
           END-PERFORM
           MOVE 0 TO RETURN-CODE
           CLOSE LOCK-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       COPY "showstatus.cpy".
