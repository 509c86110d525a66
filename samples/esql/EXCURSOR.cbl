      * A cursor: rows inserted in a loop, a cursor declared with an
      * input host variable, opened, fetched to its end and closed, and
      * an UPDATE that tells how many rows it changed.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXCURSOR.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY ESQLWORK.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-NAME             PIC X(12).
       01  WS-QTY              PIC S9(4) COMP.
       01  WS-FROM             PIC 9(4).
       01  WS-DIGIT            PIC 9.
       01  WS-SHOW-ID          PIC -(8)9.
       01  WS-SHOW-QTY         PIC -(4)9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           PERFORM CONNECT-DB
      *    EXEC SQL DROP TABLE IF EXISTS EX_CURSOR END-EXEC: an earlier
      *    run's table goes, so the program runs again alike.
           MOVE "DROP TABLE IF EXISTS EX_CURSOR" TO WS-SQL
           PERFORM DROP-TABLE
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "CREATE TABLE EX_CURSOR (ID INTEGER NOT NULL, NAME "
                  "VARCHAR(12), QTY SMALLINT)"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL INSERT INTO EX_CURSOR VALUES (:WS-ID, :WS-NAME,
      *        :WS-QTY) END-EXEC, five times.
           PERFORM VARYING WS-ID FROM 1 BY 1 UNTIL WS-ID > 5
               MOVE WS-ID TO WS-DIGIT
               MOVE SPACES TO WS-NAME
               STRING "ITEM " WS-DIGIT DELIMITED BY SIZE INTO WS-NAME
               COMPUTE WS-QTY = WS-ID * 10
               PERFORM BEGIN-STMT
               PERFORM BIND-ROW
               MOVE "INSERT INTO EX_CURSOR VALUES (?, ?, ?)" TO WS-SQL
               PERFORM EXEC-SQL
           END-PERFORM

      *    EXEC SQL DECLARE C1 CURSOR FOR SELECT ID, NAME, QTY
      *        FROM EX_CURSOR WHERE ID >= :WS-FROM ORDER BY ID END-EXEC
      *    EXEC SQL OPEN C1 END-EXEC: the SELECT of the declaration,
      *    run with the cursor's name in KSSQL-CURSOR.
           MOVE 3 TO WS-FROM
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 2 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-FROM
           MOVE "C1" TO KSSQL-CURSOR
           MOVE SPACES TO WS-SQL
           STRING "SELECT ID, NAME, QTY FROM EX_CURSOR WHERE ID >= ? "
                  "ORDER BY ID"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL FETCH C1 INTO :WS-ID, :WS-NAME, :WS-QTY END-EXEC
      *    until SQLCODE 100: the targets are host variables 1 to 3.
           PERFORM UNTIL SQLCODE NOT = 0
               PERFORM BEGIN-STMT
               PERFORM BIND-ROW
               MOVE "C1" TO KSSQL-CURSOR
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   MOVE WS-ID TO WS-SHOW-ID
                   MOVE WS-QTY TO WS-SHOW-QTY
                   DISPLAY "ROW " WS-SHOW-ID " " WS-NAME WS-SHOW-QTY
               ELSE
                   PERFORM SHOW-CODE
               END-IF
           END-PERFORM

      *    EXEC SQL CLOSE C1 END-EXEC
           PERFORM BEGIN-STMT
           MOVE "CLOSE C1" TO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL UPDATE EX_CURSOR SET QTY = QTY + 1
      *        WHERE ID >= :WS-FROM END-EXEC: ROWS is SQLERRD(3).
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 2 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-FROM
           MOVE "UPDATE EX_CURSOR SET QTY = QTY + 1 WHERE ID >= ?"
             TO WS-SQL
           PERFORM EXEC-SQL

           PERFORM DISCONNECT-DB
           STOP RUN.

      * The three host variables of a row as numbers 1 to 3:
      * PIC S9(9) COMP-5 (INTEGER, format 6), PIC X(12) (VARCHAR) and
      * PIC S9(4) COMP (SMALLINT, format 5: binary with a sign,
      * big-endian).
       BIND-ROW.
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-ID
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 12 TO KSSQL-SQL-TYPE
           MOVE 12 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-NAME
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 5 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-QTY.

       COPY ESQLSTEP.
