      * A prepared statement: an INSERT prepared once and executed for
      * each row, and a cursor over a prepared SELECT whose text is in
      * a host variable, opened twice with different values.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXPREPCR.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY ESQLWORK.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-NAME             PIC X(12).
       01  WS-FROM             PIC S9(9) COMP-5.
       01  WS-DIGIT            PIC 9.
       01  WS-QUERY            PIC X(100) VALUE
           "SELECT ID, NAME FROM EX_PREPARED WHERE ID > ? ORDER BY ID".
       01  WS-SHOW-ID          PIC -(8)9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           PERFORM CONNECT-DB
      *    EXEC SQL DROP TABLE IF EXISTS EX_PREPARED END-EXEC: an earlier
      *    run's table goes, so the program runs again alike.
           MOVE "DROP TABLE IF EXISTS EX_PREPARED" TO WS-SQL
           PERFORM DROP-TABLE
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "CREATE TABLE EX_PREPARED (ID INTEGER NOT NULL, NAME "
                  "VARCHAR(12))"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL PREPARE INS FROM
      *        'INSERT INTO EX_PREPARED VALUES (?, ?)' END-EXEC
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "PREPARE INS FROM 'INSERT INTO EX_PREPARED VALUES "
                  "(?, ?)'"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL EXECUTE INS USING :WS-ID, :WS-NAME END-EXEC
           PERFORM VARYING WS-ID FROM 1 BY 1 UNTIL WS-ID > 5
               MOVE WS-ID TO WS-DIGIT
               MOVE SPACES TO WS-NAME
               STRING "NAME " WS-DIGIT DELIMITED BY SIZE INTO WS-NAME
               PERFORM BEGIN-STMT
               PERFORM BIND-ROW
               MOVE "EXECUTE INS USING ?, ?" TO WS-SQL
               PERFORM EXEC-SQL
           END-PERFORM

      *    EXEC SQL PREPARE SEL FROM :WS-QUERY END-EXEC
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 100 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-QUERY
           MOVE "PREPARE SEL FROM ?" TO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL DECLARE C2 CURSOR FOR SEL END-EXEC
      *    EXEC SQL OPEN C2 USING :WS-FROM END-EXEC: the text names the
      *    prepared statement, KSSQL-CURSOR the cursor.
           MOVE 3 TO WS-FROM
           PERFORM OPEN-C2
           PERFORM FETCH-C2
           PERFORM CLOSE-C2
      *    Opened again with another value.
           MOVE 0 TO WS-FROM
           PERFORM OPEN-C2
           PERFORM FETCH-C2
           PERFORM CLOSE-C2

           PERFORM DISCONNECT-DB
           STOP RUN.

       OPEN-C2.
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-FROM
           MOVE "C2" TO KSSQL-CURSOR
           MOVE "OPEN SEL USING ?" TO WS-SQL
           PERFORM EXEC-SQL.

      * EXEC SQL FETCH C2 INTO :WS-ID, :WS-NAME END-EXEC until SQLCODE
      * 100.
       FETCH-C2.
           PERFORM UNTIL SQLCODE NOT = 0
               PERFORM BEGIN-STMT
               PERFORM BIND-ROW
               MOVE "C2" TO KSSQL-CURSOR
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   MOVE WS-ID TO WS-SHOW-ID
                   DISPLAY "ROW " WS-SHOW-ID " " WS-NAME
               ELSE
                   PERFORM SHOW-CODE
               END-IF
           END-PERFORM.

      * EXEC SQL CLOSE C2 END-EXEC
       CLOSE-C2.
           PERFORM BEGIN-STMT
           MOVE "CLOSE C2" TO WS-SQL
           PERFORM EXEC-SQL.

      * PIC S9(9) COMP-5 (INTEGER, format 6) and PIC X(12) (VARCHAR) as
      * host variables 1 and 2.
       BIND-ROW.
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-ID
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 12 TO KSSQL-SQL-TYPE
           MOVE 12 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-NAME.

       COPY ESQLSTEP.
