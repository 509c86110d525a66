      * Made from CUSTESQL.sqb by the tests' EXEC SQL translator;
      * change the source, not this file.
      * An embedded-SQL program translated by the tests' translator: it
      * connects through host variables, makes a customer table (left
      * for the test to check), inserts rows (a NULL bonus through its indicator), reads
      * them back through a cursor with an input host variable, summing
      * the amounts exactly, counts the NULLs with SELECT INTO, updates
      * nothing, deletes one row and disconnects. ESQL_CONNECT names the
      * database, ESQL_DECIMAL the column type of the amounts.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CUSTESQL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
      *    EXEC SQL INCLUDE SQLCA END-EXEC.
           COPY SQLCA.
           COPY KSSQLBLK.
      *    EXEC SQL BEGIN DECLARE SECTION END-EXEC.
       01  WS-CONNECT          PIC X(200).
       01  WS-CONN-NAME        PIC X(8) VALUE "MAIN".
       01  WS-SQL              PIC X(400).
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-AMOUNT           PIC S9(16)V99 COMP-3.
       01  WS-NOTE             PIC X(30).
       01  WS-BONUS            PIC S9(4) COMP-5.
       01  WS-BONUS-IND        PIC S9(4) COMP-5.
       01  WS-RATE             PIC S9(3)V9(4).
       01  WS-LOW              PIC S9(9) COMP VALUE 2.
       01  WS-COUNT            PIC 9(4) COMP.
      *    EXEC SQL END DECLARE SECTION END-EXEC.
       01  WS-DECIMAL          PIC X(20).
       01  WS-PTR              PIC 9(4) COMP.
       01  WS-I                PIC 9(4) COMP.
       01  WS-SUM              PIC S9(18)V99 COMP-3 VALUE 0.
       01  WS-CODE             PIC -(8)9.
       01  WS-ROWS             PIC -(8)9.
       01  WS-AMOUNT-ED        PIC -(16)9.99.
       01  WS-SUM-ED           PIC -(18)9.99.
       01  WS-RATE-ED          PIC -(3)9.9999.
       01  WS-BONUS-ED         PIC -(4)9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           ACCEPT WS-CONNECT FROM ENVIRONMENT "ESQL_CONNECT"
           ACCEPT WS-DECIMAL FROM ENVIRONMENT "ESQL_DECIMAL"
      *    EXEC SQL CONNECT TO :WS-CONNECT AS :WS-CONN-NAME END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 200 TO KSSQL-PRECISION
           MOVE 200 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-CONNECT
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 8 TO KSSQL-PRECISION
           MOVE 8 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-CONN-NAME
           MOVE "CONNECT TO ? AS ?"
             TO KSSQL-STMT(1:17)
           MOVE 17 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "CREATE TABLE CUSTESQL (ID INTEGER, "
                  DELIMITED BY SIZE
                  "AMOUNT " DELIMITED BY SIZE
                  WS-DECIMAL DELIMITED BY SPACE
                  ", NOTE VARCHAR(30), BONUS SMALLINT, "
                  DELIMITED BY SIZE
                  "RATE DECIMAL(7,4))" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
      *    EXEC SQL EXECUTE IMMEDIATE :WS-SQL END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 400 TO KSSQL-PRECISION
           MOVE 400 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-SQL
           MOVE "EXECUTE IMMEDIATE ?"
             TO KSSQL-STMT(1:19)
           MOVE 19 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > 5
               MOVE WS-I TO WS-ID
               COMPUTE WS-AMOUNT = 1234567890123456.78 - WS-I
               MOVE "CUSTOMER 'O""NEIL'" TO WS-NOTE
               MOVE WS-I TO WS-BONUS
               COMPUTE WS-RATE = WS-I * -123.4567
               IF FUNCTION MOD(WS-I, 2) = 0
                   MOVE -1 TO WS-BONUS-IND
               ELSE
                   MOVE 0 TO WS-BONUS-IND
               END-IF
      *        EXEC SQL
      *            INSERT INTO CUSTESQL (ID, AMOUNT, NOTE, BONUS, RATE)
      *            VALUES (:WS-ID, :WS-AMOUNT, :WS-NOTE,
      *                    :WS-BONUS :WS-BONUS-IND, :WS-RATE)
      *        END-EXEC
               CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
               MOVE 1 TO KSSQL-PARAM-NO
               MOVE 4 TO KSSQL-SQL-TYPE
               MOVE 9 TO KSSQL-PRECISION
               MOVE 4 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-ID
               MOVE 2 TO KSSQL-PARAM-NO
               MOVE 3 TO KSSQL-SQL-TYPE
               MOVE 18 TO KSSQL-PRECISION
               MOVE 10 TO KSSQL-LENGTH
               MOVE 2 TO KSSQL-SCALE
               MOVE 4 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-AMOUNT
               MOVE 3 TO KSSQL-PARAM-NO
               MOVE 1 TO KSSQL-SQL-TYPE
               MOVE 30 TO KSSQL-PRECISION
               MOVE 30 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 0 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-NOTE
               MOVE 4 TO KSSQL-PARAM-NO
               MOVE 5 TO KSSQL-SQL-TYPE
               MOVE 4 TO KSSQL-PRECISION
               MOVE 2 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-BONUS
               MOVE 4 TO KSSQL-PARAM-NO
               MOVE 5 TO KSSQL-SQL-TYPE
               MOVE 4 TO KSSQL-PRECISION
               MOVE 2 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                    WS-BONUS-IND
               MOVE 5 TO KSSQL-PARAM-NO
               MOVE 3 TO KSSQL-SQL-TYPE
               MOVE 7 TO KSSQL-PRECISION
               MOVE 7 TO KSSQL-LENGTH
               MOVE 4 TO KSSQL-SCALE
               MOVE 7 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-RATE
               MOVE "INSERT INTO CUSTESQL (ID,"
                 TO KSSQL-STMT(1:25)
               MOVE " AMOUNT, NOTE, BONUS, RAT"
                 TO KSSQL-STMT(26:25)
               MOVE "E) VALUES (?, ?, ?, ?, ?)"
                 TO KSSQL-STMT(51:25)
               MOVE 75 TO KSSQL-STMT-LEN
               CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
               PERFORM SHOW-CODE
           END-PERFORM
      *    EXEC SQL DECLARE C1 CURSOR FOR
      *        SELECT ID, AMOUNT, NOTE, BONUS, RATE FROM CUSTESQL
      * rows from WS-LOW on
      *        WHERE ID >= :WS-LOW -- an input host variable
      *        ORDER BY ID
      *    END-EXEC
      *    EXEC SQL OPEN C1 END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 5 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-LOW
           MOVE "SELECT ID, AMOUNT, NOTE, BO"
             TO KSSQL-STMT(1:27)
           MOVE "NUS, RATE FROM CUSTESQL WHE"
             TO KSSQL-STMT(28:27)
           MOVE "RE ID >= ? ORDER BY ID"
             TO KSSQL-STMT(55:22)
           MOVE 76 TO KSSQL-STMT-LEN
           MOVE "C1" TO KSSQL-CURSOR
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
           PERFORM UNTIL SQLCODE NOT = 0
      *        EXEC SQL FETCH C1 INTO :WS-ID, :WS-AMOUNT, :WS-NOTE,
      *            :WS-BONUS INDICATOR :WS-BONUS-IND, :WS-RATE
      *        END-EXEC
               CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
               MOVE 1 TO KSSQL-PARAM-NO
               MOVE 4 TO KSSQL-SQL-TYPE
               MOVE 9 TO KSSQL-PRECISION
               MOVE 4 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-ID
               MOVE 2 TO KSSQL-PARAM-NO
               MOVE 3 TO KSSQL-SQL-TYPE
               MOVE 18 TO KSSQL-PRECISION
               MOVE 10 TO KSSQL-LENGTH
               MOVE 2 TO KSSQL-SCALE
               MOVE 4 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-AMOUNT
               MOVE 3 TO KSSQL-PARAM-NO
               MOVE 1 TO KSSQL-SQL-TYPE
               MOVE 30 TO KSSQL-PRECISION
               MOVE 30 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 0 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-NOTE
               MOVE 4 TO KSSQL-PARAM-NO
               MOVE 5 TO KSSQL-SQL-TYPE
               MOVE 4 TO KSSQL-PRECISION
               MOVE 2 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-BONUS
               MOVE 4 TO KSSQL-PARAM-NO
               MOVE 5 TO KSSQL-SQL-TYPE
               MOVE 4 TO KSSQL-PRECISION
               MOVE 2 TO KSSQL-LENGTH
               MOVE 0 TO KSSQL-SCALE
               MOVE 6 TO KSSQL-FORMAT
               CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                    WS-BONUS-IND
               MOVE 5 TO KSSQL-PARAM-NO
               MOVE 3 TO KSSQL-SQL-TYPE
               MOVE 7 TO KSSQL-PRECISION
               MOVE 7 TO KSSQL-LENGTH
               MOVE 4 TO KSSQL-SCALE
               MOVE 7 TO KSSQL-FORMAT
               CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                    WS-RATE
               MOVE "C1" TO KSSQL-CURSOR
               MOVE 1 TO KSSQL-ORIENTATION
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   PERFORM SHOW-ROW
               END-IF
           END-PERFORM
           PERFORM SHOW-CODE
           MOVE WS-SUM TO WS-SUM-ED
           DISPLAY "SUM " WS-SUM-ED
      *    EXEC SQL CLOSE C1 END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "CLOSE C1"
             TO KSSQL-STMT(1:8)
           MOVE 8 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
      *    EXEC SQL SELECT COUNT(*) INTO :WS-COUNT FROM CUSTESQL
      *        WHERE BONUS IS NULL END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 1 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-COUNT
           MOVE "SELECT COUNT(*) INTO ? FROM"
             TO KSSQL-STMT(1:27)
           MOVE " CUSTESQL WHERE BONUS IS NU"
             TO KSSQL-STMT(28:27)
           MOVE "LL"
             TO KSSQL-STMT(55:2)
           MOVE 56 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
           DISPLAY "NULLS " WS-COUNT
      *    EXEC SQL UPDATE CUSTESQL SET NOTE = 'NOBODY' WHERE ID = 99
      *    END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "UPDATE CUSTESQL SET NOTE = "
             TO KSSQL-STMT(1:27)
           MOVE "'NOBODY' WHERE ID = 99"
             TO KSSQL-STMT(28:22)
           MOVE 49 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
      *    EXEC SQL DELETE FROM CUSTESQL WHERE ID = :WS-LOW END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 5 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                WS-LOW
           MOVE "DELETE FROM CUSTESQL WHERE "
             TO KSSQL-STMT(1:27)
           MOVE "ID = ?"
             TO KSSQL-STMT(28:6)
           MOVE 33 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE
      *    EXEC SQL DISCONNECT MAIN END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "DISCONNECT MAIN"
             TO KSSQL-STMT(1:15)
           MOVE 15 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.
           PERFORM SHOW-CODE
           STOP RUN.

       SHOW-CODE.
           MOVE SQLCODE TO WS-CODE
           MOVE SQLERRD(3) TO WS-ROWS
           DISPLAY "SQLCODE " WS-CODE " " SQLSTATE " ROWS " WS-ROWS.

       SHOW-ROW.
           ADD WS-AMOUNT TO WS-SUM
           MOVE WS-AMOUNT TO WS-AMOUNT-ED
           MOVE WS-RATE TO WS-RATE-ED
           IF WS-BONUS-IND < 0
               DISPLAY "ROW " WS-ID " " WS-AMOUNT-ED " NULL "
                       WS-RATE-ED " " WS-NOTE
           ELSE
               MOVE WS-BONUS TO WS-BONUS-ED
               DISPLAY "ROW " WS-ID " " WS-AMOUNT-ED " " WS-BONUS-ED
                       " " WS-RATE-ED " " WS-NOTE
           END-IF.
