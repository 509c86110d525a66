      * A translated embedded-SQL program written out by hand: each EXEC
      * SQL block is the run time's call sequence. It connects through a
      * host variable, inserts customers (a NULL bonus through its
      * indicator), sums their amounts through a cursor, updates nothing,
      * fetches a value too large for its host variable, and disconnects,
      * leaving its table for the test to check.
      * ESQL_CONNECT names the database, ESQL_TABLE the table and
      * ESQL_DECIMAL the column type of the amounts.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CUSTSUM.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       01  WS-CONNECT          PIC X(200).
       01  WS-CONN-NAME        PIC X(8) VALUE "MAIN".
       01  WS-TABLE            PIC X(40).
       01  WS-DECIMAL          PIC X(20).
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-AMOUNT           PIC S9(16)V99 COMP-3.
       01  WS-NOTE             PIC X(30).
       01  WS-BONUS            PIC S9(4) COMP-5.
       01  WS-BONUS-IND        PIC S9(4) COMP-5.
       01  WS-SMALL            PIC S9(3)V99 COMP-3 VALUE 1.23.
       01  WS-SUM              PIC S9(18)V99 COMP-3 VALUE 0.
       01  WS-SQL              PIC X(400).
       01  WS-PTR              PIC 9(4) COMP.
       01  WS-CODE             PIC -(8)9.
       01  WS-ROWS             PIC -(8)9.
       01  WS-AMOUNT-ED        PIC -(16)9.99.
       01  WS-SUM-ED           PIC -(18)9.99.
       01  WS-SMALL-ED         PIC -(3)9.99.
       01  WS-BONUS-ED         PIC -(5)9.
       01  WS-I                PIC 9(4) COMP.
       PROCEDURE DIVISION.
       MAIN-PARA.
           CALL "ESQLRUN32"
           ACCEPT WS-CONNECT FROM ENVIRONMENT "ESQL_CONNECT"
           ACCEPT WS-TABLE FROM ENVIRONMENT "ESQL_TABLE"
           ACCEPT WS-DECIMAL FROM ENVIRONMENT "ESQL_DECIMAL"
      *    EXEC SQL CONNECT TO :WS-CONNECT AS :WS-CONN-NAME END-EXEC
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM BIND-CONNECT
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-CONN-NAME
           MOVE "CONNECT TO ? AS ?" TO WS-SQL
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
      *    EXEC SQL EXECUTE IMMEDIATE 'CREATE TABLE ...' END-EXEC
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "EXECUTE IMMEDIATE 'CREATE TABLE " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " (ID INTEGER, AMOUNT " DELIMITED BY SIZE
                  WS-DECIMAL DELIMITED BY SPACE
                  ", NOTE VARCHAR(30), BONUS SMALLINT)'"
                  DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
      *    EXEC SQL INSERT INTO ... VALUES (:WS-ID, :WS-AMOUNT,
      *        :WS-NOTE, :WS-BONUS :WS-BONUS-IND) END-EXEC
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > 5
               MOVE WS-I TO WS-ID
               COMPUTE WS-AMOUNT = 1234567890123456.78 - WS-I
               MOVE "CUSTOMER" TO WS-NOTE
               MOVE WS-I TO WS-BONUS
               IF FUNCTION MOD(WS-I, 2) = 0
                   MOVE -1 TO WS-BONUS-IND
               ELSE
                   MOVE 0 TO WS-BONUS-IND
               END-IF
               PERFORM INSERT-ROW
           END-PERFORM
      *    A row at the edges of its host variables: the lowest key,
      *    amount and bonus, a note filling its field.
           MOVE -2147483648 TO WS-ID
           MOVE -9999999999999999.99 TO WS-AMOUNT
           MOVE ALL "Z" TO WS-NOTE
           MOVE -32768 TO WS-BONUS
           MOVE 0 TO WS-BONUS-IND
           PERFORM INSERT-ROW
      *    EXEC SQL DECLARE C1 CURSOR FOR SELECT ID, AMOUNT, BONUS
      *        FROM ... ORDER BY ID END-EXEC, EXEC SQL OPEN C1 END-EXEC
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "SELECT ID, AMOUNT, BONUS FROM " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " ORDER BY ID" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           MOVE "C1" TO KSSQL-CURSOR
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
      *    EXEC SQL FETCH C1 INTO :WS-ID, :WS-AMOUNT,
      *        :WS-BONUS :WS-BONUS-IND END-EXEC, to SQLCODE 100
           PERFORM UNTIL SQLCODE NOT = 0
               PERFORM BEGIN-STMT
               MOVE 1 TO KSSQL-PARAM-NO
               PERFORM BIND-ID
               MOVE 2 TO KSSQL-PARAM-NO
               PERFORM BIND-AMOUNT
               MOVE 3 TO KSSQL-PARAM-NO
               PERFORM BIND-BONUS
               MOVE "C1" TO KSSQL-CURSOR
               MOVE 1 TO KSSQL-ORIENTATION
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   ADD WS-AMOUNT TO WS-SUM
                   MOVE WS-AMOUNT TO WS-AMOUNT-ED
                   IF WS-BONUS-IND < 0
                       DISPLAY "ROW " WS-ID " " WS-AMOUNT-ED " NULL"
                   ELSE
                       MOVE WS-BONUS TO WS-BONUS-ED
                       DISPLAY "ROW " WS-ID " " WS-AMOUNT-ED " "
                               WS-BONUS-ED
                   END-IF
               END-IF
           END-PERFORM
           PERFORM SHOW-CODE
           MOVE WS-SUM TO WS-SUM-ED
           DISPLAY "SUM " WS-SUM-ED
      *    EXEC SQL CLOSE C1 END-EXEC
           PERFORM BEGIN-STMT
           MOVE "CLOSE C1" TO WS-SQL
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
      *    EXEC SQL UPDATE ... SET NOTE = 'NOBODY' WHERE ID = 99 END-EXEC
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "UPDATE " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " SET NOTE = 'NOBODY' WHERE ID = 99" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
      *    EXEC SQL SELECT AMOUNT INTO :WS-SMALL FROM ... WHERE ID = 1
      *    END-EXEC: the value does not fit, WS-SMALL keeps 1.23
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM BIND-SMALL
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "SELECT AMOUNT INTO ? FROM " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " WHERE ID = 1" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
           MOVE WS-SMALL TO WS-SMALL-ED
           DISPLAY "SMALL " WS-SMALL-ED
      *    EXEC SQL DISCONNECT MAIN END-EXEC
           PERFORM BEGIN-STMT
           MOVE "DISCONNECT MAIN" TO WS-SQL
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE
           CALL "KSSQLEXITPROC"
           STOP RUN.

       INSERT-ROW.
           PERFORM BEGIN-STMT
           PERFORM BIND-ROW
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "INSERT INTO " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " VALUES (?, ?, ?, ?)" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           PERFORM EXEC-SQL
           PERFORM SHOW-CODE.

       BEGIN-STMT.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK.

       EXEC-SQL.
           MOVE SPACES TO KSSQL-STMT
           MOVE WS-SQL TO KSSQL-STMT
           MOVE FUNCTION LENGTH(FUNCTION TRIM(WS-SQL TRAILING))
             TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       SHOW-CODE.
           MOVE SQLCODE TO WS-CODE
           MOVE SQLERRD(3) TO WS-ROWS
           DISPLAY "SQLCODE " WS-CODE " " SQLSTATE " ROWS " WS-ROWS.

       BIND-TEXT.
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT.

       BIND-CONNECT.
           PERFORM BIND-TEXT
           MOVE 200 TO KSSQL-PRECISION KSSQL-LENGTH
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-CONNECT.

       BIND-CONN-NAME.
           PERFORM BIND-TEXT
           MOVE 8 TO KSSQL-PRECISION KSSQL-LENGTH
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-CONN-NAME.

       BIND-ROW.
           MOVE 1 TO KSSQL-PARAM-NO
           PERFORM BIND-ID
           MOVE 2 TO KSSQL-PARAM-NO
           PERFORM BIND-AMOUNT
           MOVE 3 TO KSSQL-PARAM-NO
           PERFORM BIND-TEXT
           MOVE 30 TO KSSQL-PRECISION KSSQL-LENGTH
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-NOTE
           MOVE 4 TO KSSQL-PARAM-NO
           PERFORM BIND-BONUS.

      * PIC S9(9) COMP-5: INTEGER, signed binary in machine order (6).
       BIND-ID.
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-ID.

      * PIC S9(16)V99 COMP-3: DECIMAL(18,2), signed packed (4).
       BIND-AMOUNT.
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 18 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 4 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-AMOUNT.

      * PIC S9(4) COMP-5 with its indicator PIC S9(4) COMP-5.
       BIND-BONUS.
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-BONUS
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                WS-BONUS-IND.

      * PIC S9(3)V99 COMP-3: DECIMAL(5,2).
       BIND-SMALL.
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 5 TO KSSQL-PRECISION
           MOVE 3 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 4 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-SMALL.
