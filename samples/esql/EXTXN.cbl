      * Transactions: rows inserted and rolled back, rows inserted and
      * committed, each followed by a count. With autocommit on (the
      * run time's default) every statement is committed at once, so
      * ROLLBACK undoes nothing and still answers SQLCODE 0; with
      * SQL_ATTR_AUTOCOMMIT 0 in the run time's settings ROLLBACK takes
      * the rows back.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXTXN.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY ESQLWORK.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-COUNT            PIC S9(9) COMP-5.
       01  WS-SHOW-COUNT       PIC -(8)9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           PERFORM CONNECT-DB
      *    EXEC SQL DROP TABLE IF EXISTS EX_TXN END-EXEC: an earlier
      *    run's table goes, so the program runs again alike.
           MOVE "DROP TABLE IF EXISTS EX_TXN" TO WS-SQL
           PERFORM DROP-TABLE
           PERFORM BEGIN-STMT
           MOVE "CREATE TABLE EX_TXN (ID INTEGER NOT NULL)" TO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL COMMIT END-EXEC (a CREATE TABLE is part of the
      *    transaction on some databases).
           PERFORM COMMIT-WORK

           PERFORM VARYING WS-ID FROM 1 BY 1 UNTIL WS-ID > 3
               PERFORM INSERT-ROW
           END-PERFORM
      *    EXEC SQL ROLLBACK END-EXEC
           PERFORM BEGIN-STMT
           MOVE "ROLLBACK" TO WS-SQL
           PERFORM EXEC-SQL
           PERFORM COUNT-ROWS

           PERFORM VARYING WS-ID FROM 4 BY 1 UNTIL WS-ID > 5
               PERFORM INSERT-ROW
           END-PERFORM
           PERFORM COMMIT-WORK
           PERFORM COUNT-ROWS

      *    A program ends its transaction before it disconnects.
           PERFORM COMMIT-WORK
           PERFORM DISCONNECT-DB
           STOP RUN.

       COMMIT-WORK.
           PERFORM BEGIN-STMT
           MOVE "COMMIT" TO WS-SQL
           PERFORM EXEC-SQL.

      * EXEC SQL INSERT INTO EX_TXN VALUES (:WS-ID) END-EXEC
       INSERT-ROW.
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-ID
           MOVE "INSERT INTO EX_TXN VALUES (?)" TO WS-SQL
           PERFORM EXEC-SQL.

      * EXEC SQL SELECT COUNT(*) INTO :WS-COUNT FROM EX_TXN END-EXEC
       COUNT-ROWS.
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-COUNT
           MOVE "SELECT COUNT(*) INTO ? FROM EX_TXN" TO WS-SQL
           PERFORM EXEC-SQL
           MOVE WS-COUNT TO WS-SHOW-COUNT
           DISPLAY "COUNT " WS-SHOW-COUNT.

       COPY ESQLSTEP.
