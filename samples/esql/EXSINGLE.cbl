      * Singleton SELECT: host variables of several forms (a COMP-5
      * integer, a text, a packed decimal, a date), an indicator for a
      * NULL, trailing blanks that never reach the database, a SELECT
      * that finds two rows and one that finds none.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXSINGLE.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY ESQLWORK.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-NAME             PIC X(20).
       01  WS-NAME-IND         PIC S9(4) COMP-5.
       01  WS-AMOUNT           PIC S9(9)V99 COMP-3.
      * A date as the ODBC date structure: year, month, day.
       01  WS-BORN.
           05  WS-BORN-YEAR    PIC S9(4) COMP-5.
           05  WS-BORN-MONTH   PIC 9(4) COMP-5.
           05  WS-BORN-DAY     PIC 9(4) COMP-5.
      * A date as text.
       01  WS-BORN-TEXT        PIC X(10).
       01  WS-LENGTH           PIC S9(9) COMP-5.
       01  WS-SHOW-AMOUNT      PIC -(9)9.99.
       01  WS-SHOW-NUMBER      PIC -(8)9.
       01  WS-SHOW-DATE.
           05  WS-SHOW-YEAR    PIC 9(4).
           05  FILLER          PIC X VALUE "-".
           05  WS-SHOW-MONTH   PIC 99.
           05  FILLER          PIC X VALUE "-".
           05  WS-SHOW-DAY     PIC 99.
       PROCEDURE DIVISION.
       MAIN-PARA.
           PERFORM CONNECT-DB
      *    EXEC SQL DROP TABLE IF EXISTS EX_SINGLE END-EXEC: an earlier
      *    run's table goes, so the program runs again alike.
           MOVE "DROP TABLE IF EXISTS EX_SINGLE" TO WS-SQL
           PERFORM DROP-TABLE
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "CREATE TABLE EX_SINGLE (ID INTEGER NOT NULL, NAME "
                  "VARCHAR(20), AMOUNT DECIMAL(11,2), BORN DATE)"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL

           MOVE 1 TO WS-ID
           MOVE "ADA" TO WS-NAME
           MOVE 0 TO WS-NAME-IND
           MOVE 1234.5 TO WS-AMOUNT
           MOVE 1815 TO WS-BORN-YEAR
           MOVE 12 TO WS-BORN-MONTH
           MOVE 10 TO WS-BORN-DAY
           PERFORM INSERT-ROW
           MOVE 2 TO WS-ID
           MOVE "GRACE" TO WS-NAME
           MOVE -99.99 TO WS-AMOUNT
           MOVE 1906 TO WS-BORN-YEAR
           MOVE 12 TO WS-BORN-MONTH
           MOVE 9 TO WS-BORN-DAY
           PERFORM INSERT-ROW
           MOVE 3 TO WS-ID
           MOVE -1 TO WS-NAME-IND
           MOVE 0 TO WS-AMOUNT
           PERFORM INSERT-ROW

      *    EXEC SQL SELECT NAME, AMOUNT, BORN INTO :WS-NAME,
      *        :WS-AMOUNT, :WS-BORN-TEXT FROM EX_SINGLE
      *        WHERE ID = :WS-ID END-EXEC: the INTO targets are host
      *    variables 1 to 3, the WHERE value is number 4.
           MOVE 2 TO WS-ID
           PERFORM BEGIN-STMT
           PERFORM BIND-NAME-1
           PERFORM BIND-AMOUNT-2
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-BORN-TEXT
           MOVE 4 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE SPACES TO WS-SQL
           STRING "SELECT NAME, AMOUNT, BORN INTO ?, ?, ? FROM "
                  "EX_SINGLE WHERE ID = ?"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL
           MOVE WS-AMOUNT TO WS-SHOW-AMOUNT
           DISPLAY "ROW " WS-NAME WS-SHOW-AMOUNT " " WS-BORN-TEXT

      *    The same date into the date structure.
           MOVE 0 TO WS-BORN-YEAR WS-BORN-MONTH WS-BORN-DAY
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE -2 TO KSSQL-SQL-TYPE
           MOVE 6 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 8 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-BORN
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE "SELECT BORN INTO ? FROM EX_SINGLE WHERE ID = ?"
             TO WS-SQL
           PERFORM EXEC-SQL
           MOVE WS-BORN-YEAR TO WS-SHOW-YEAR
           MOVE WS-BORN-MONTH TO WS-SHOW-MONTH
           MOVE WS-BORN-DAY TO WS-SHOW-DAY
           DISPLAY "BORN " WS-SHOW-DATE

      *    The blanks after ADA in WS-NAME were not sent.
           MOVE 1 TO WS-ID
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-LENGTH
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE "SELECT LENGTH(NAME) INTO ? FROM EX_SINGLE WHERE ID = ?"
             TO WS-SQL
           PERFORM EXEC-SQL
           MOVE WS-LENGTH TO WS-SHOW-NUMBER
           DISPLAY "LENGTH " WS-SHOW-NUMBER

      *    A NULL: the indicator is -1, the text is blank.
           MOVE 3 TO WS-ID
           MOVE "OLD" TO WS-NAME
           PERFORM SELECT-NAME
           MOVE WS-NAME-IND TO WS-SHOW-NUMBER
           DISPLAY "NULL [" WS-NAME "] " WS-SHOW-NUMBER

      *    Two rows found: the first, with SQLCODE 0.
           MOVE 0 TO WS-ID
           PERFORM BEGIN-STMT
           PERFORM BIND-NAME-1
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE SPACES TO WS-SQL
           STRING "SELECT NAME INTO ? FROM EX_SINGLE WHERE ID > ? "
                  "ORDER BY ID"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL
           DISPLAY "FIRST " WS-NAME

      *    No row: SQLCODE 100, the host variable as it was.
           MOVE 99 TO WS-ID
           PERFORM SELECT-NAME
           DISPLAY "NONE " WS-NAME

           PERFORM DISCONNECT-DB
           STOP RUN.

      * EXEC SQL INSERT INTO EX_SINGLE (ID, NAME, AMOUNT, BORN)
      *     VALUES (:WS-ID, :WS-NAME:WS-NAME-IND, :WS-AMOUNT, :WS-BORN)
      * END-EXEC
       INSERT-ROW.
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           PERFORM BIND-NAME-2
           MOVE 3 TO KSSQL-PARAM-NO
           PERFORM BIND-AMOUNT
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 91 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 6 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 8 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-BORN
           MOVE SPACES TO WS-SQL
           STRING "INSERT INTO EX_SINGLE (ID, NAME, AMOUNT, BORN) "
                  "VALUES (?, ?, ?, ?)"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL.

      * EXEC SQL SELECT NAME INTO :WS-NAME:WS-NAME-IND FROM EX_SINGLE
      *     WHERE ID = :WS-ID END-EXEC
       SELECT-NAME.
           PERFORM BEGIN-STMT
           PERFORM BIND-NAME-1
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE "SELECT NAME INTO ? FROM EX_SINGLE WHERE ID = ?"
             TO WS-SQL
           PERFORM EXEC-SQL.

      * WS-ID, PIC S9(9) COMP-5; KSSQL-PARAM-NO is set by the caller.
       BIND-ID.
           PERFORM DESCRIBE-INTEGER
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-ID.

      * PIC X(20): VARCHAR (12), 20 characters, format 0 (not read for
      * a text), with its indicator PIC S9(4) COMP-5 (format 6).
       BIND-NAME-1.
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM BIND-NAME.
       BIND-NAME-2.
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-NAME.
       BIND-NAME.
           MOVE 12 TO KSSQL-SQL-TYPE
           MOVE 20 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-NAME
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                WS-NAME-IND.

      * PIC S9(9)V99 COMP-3: DECIMAL (3), eleven digits, two after the
      * point, 6 bytes, format 4 (packed with a sign).
       BIND-AMOUNT-2.
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-AMOUNT.
       BIND-AMOUNT.
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 11 TO KSSQL-PRECISION
           MOVE 6 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 4 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-AMOUNT.

       COPY ESQLSTEP.
