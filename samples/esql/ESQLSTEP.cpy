      * The steps every statement of the examples shares (COPY it at the
      * end of the PROCEDURE DIVISION, ESQLWORK.cpy in WORKING-STORAGE).
      * One statement is:
      *   PERFORM BEGIN-STMT
      *   bind each host variable in the order of its "?" marker
      *     (MOVE its description into KSSQL-BIND, then
      *      CALL "KSSQLBINDPARAMETER" ... host-variable)
      *   MOVE the text TO WS-SQL, PERFORM EXEC-SQL
      * The text goes into the block last: KSSQL-BIND and KSSQL-STMT
      * are the same bytes of the block, so a text moved in before a
      * bind would be overwritten by it.

      * EXEC SQL CONNECT TO :WS-CONNECT AS EX END-EXEC. The connection
      * string comes from the environment variable ESQL_CONNECT: this
      * example's own choice, not something the run time reads.
       CONNECT-DB.
           ACCEPT WS-CONNECT FROM ENVIRONMENT "ESQL_CONNECT"
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 200 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-CONNECT
           MOVE "CONNECT TO ? AS EX" TO WS-SQL
           PERFORM EXEC-SQL.

      * EXEC SQL DISCONNECT END-EXEC, then the run time's exit
      * procedure: it ends whatever connection is still open.
       DISCONNECT-DB.
           PERFORM BEGIN-STMT
           MOVE "DISCONNECT" TO WS-SQL
           PERFORM EXEC-SQL
           CALL "KSSQLEXITPROC".

      * The description of a PIC S9(9) COMP-5 host variable: INTEGER
      * (4), nine digits, 4 bytes, no scale, format 6 (binary with a
      * sign, machine order). The caller sets KSSQL-PARAM-NO and then
      * calls KSSQLBINDPARAMETER with the host variable.
       DESCRIBE-INTEGER.
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT.

       BEGIN-STMT.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK.

       EXEC-SQL.
           PERFORM RUN-SQL
           PERFORM SHOW-CODE.

       RUN-SQL.
           MOVE WS-SQL TO KSSQL-STMT
           MOVE FUNCTION LENGTH(FUNCTION TRIM(WS-SQL TRAILING))
             TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

      * The DROP TABLE IF EXISTS in WS-SQL, shown only when it fails:
      * SQLite, PostgreSQL and MariaDB all take IF EXISTS, so a table
      * that is not there is no failure.
       DROP-TABLE.
           PERFORM BEGIN-STMT
           PERFORM RUN-SQL
           IF SQLCODE < 0
               PERFORM SHOW-CODE
           END-IF.

      * SQLCODE, SQLSTATE and SQLERRD(3), the row count; for a failure
      * the message too.
       SHOW-CODE.
           MOVE SQLCODE TO WS-CODE
           MOVE SQLERRD(3) TO WS-ROWS
           DISPLAY "SQLCODE " WS-CODE " " SQLSTATE " ROWS " WS-ROWS
           IF SQLCODE < 0
               DISPLAY "  " SQLERRMC(1:SQLERRML)
           END-IF.
