      * Dynamic SQL with a descriptor area: a SELECT built at run time
      * is prepared, described into the SQLDA, each entry pointed at a
      * field of the program with the type and length of that field,
      * and its rows fetched through the SQLDA.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. EXDYNSQL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY SQLDA.
       COPY ESQLWORK.
       01  WS-QUERY            PIC X(200).
       01  WS-I                PIC 99.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-NAME             PIC X(20).
       01  WS-NAME-IND         PIC S9(4) COMP-5.
       01  WS-AMOUNT           PIC S9(7)V99 COMP-3.
       01  WS-RATE             COMP-2.
       01  WS-BORN             PIC X(10).
       01  WS-SHOW-ID          PIC -(8)9.
       01  WS-SHOW-AMOUNT      PIC -(7)9.99.
       01  WS-SHOW-RATE        PIC -9.999.
       01  WS-SHOW-IND         PIC -9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           PERFORM CONNECT-DB
      *    EXEC SQL DROP TABLE IF EXISTS EX_DYNAMIC END-EXEC: an earlier
      *    run's table goes, so the program runs again alike.
           MOVE "DROP TABLE IF EXISTS EX_DYNAMIC" TO WS-SQL
           PERFORM DROP-TABLE
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "CREATE TABLE EX_DYNAMIC (ID INTEGER NOT NULL, NAME "
                  "VARCHAR(20), AMOUNT DECIMAL(9,2), RATE DOUBLE "
                  "PRECISION, BORN DATE)"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "INSERT INTO EX_DYNAMIC VALUES (1, 'ADA', 1234.50, "
                  "0.125, '1815-12-10')"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           STRING "INSERT INTO EX_DYNAMIC VALUES (2, NULL, -0.01, "
                  "-2.5, '1906-12-09')"
                  DELIMITED BY SIZE INTO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL PREPARE Q FROM :WS-QUERY END-EXEC
           MOVE SPACES TO WS-QUERY
           STRING "SELECT ID, NAME, AMOUNT, RATE, BORN FROM EX_DYNAMIC "
                  "ORDER BY ID"
                  DELIMITED BY SIZE INTO WS-QUERY
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 200 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-QUERY
           MOVE "PREPARE Q FROM ?" TO WS-SQL
           PERFORM EXEC-SQL

      *    EXEC SQL DESCRIBE Q INTO :SQLDA END-EXEC: SQLD columns, each
      *    with its name, SQLTYPE and SQLLEN as the driver describes it.
           PERFORM BEGIN-STMT
           CALL "KSSQLBINDDESCRIPTOR" USING SQLCA KSSQL-BLOCK SQLDA
           MOVE "DESCRIBE Q INTO SQLDA" TO WS-SQL
           PERFORM EXEC-SQL
           DISPLAY "COLUMNS " SQLD
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > SQLD
               DISPLAY "COLUMN " WS-I " "
                   FUNCTION UPPER-CASE(SQLNAMEC(WS-I)(1:SQLNAMEL(WS-I)))
           END-PERFORM

      *    Each entry gets the SQLTYPE and SQLLEN of the program's own
      *    field and its address; SQLIND the indicator's or NULL.
           MOVE 496 TO SQLTYPE(1)
           MOVE 4 TO SQLLEN(1)
           SET SQLDATA(1) TO ADDRESS OF WS-ID
           SET SQLIND(1) TO NULL
           MOVE 448 TO SQLTYPE(2)
           MOVE 20 TO SQLLEN(2)
           SET SQLDATA(2) TO ADDRESS OF WS-NAME
           SET SQLIND(2) TO ADDRESS OF WS-NAME-IND
      *    484: packed decimal, SQLLEN = digits * 256 + scale.
           MOVE 484 TO SQLTYPE(3)
           COMPUTE SQLLEN(3) = 9 * 256 + 2
           SET SQLDATA(3) TO ADDRESS OF WS-AMOUNT
           SET SQLIND(3) TO NULL
           MOVE 480 TO SQLTYPE(4)
           MOVE 8 TO SQLLEN(4)
           SET SQLDATA(4) TO ADDRESS OF WS-RATE
           SET SQLIND(4) TO NULL
      *    The date as text: 452 (CHAR) of 10 characters.
           MOVE 452 TO SQLTYPE(5)
           MOVE 10 TO SQLLEN(5)
           SET SQLDATA(5) TO ADDRESS OF WS-BORN
           SET SQLIND(5) TO NULL

      *    EXEC SQL DECLARE CQ CURSOR FOR Q END-EXEC
      *    EXEC SQL OPEN CQ END-EXEC
           PERFORM BEGIN-STMT
           MOVE "CQ" TO KSSQL-CURSOR
           MOVE "OPEN Q" TO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL FETCH CQ USING DESCRIPTOR :SQLDA END-EXEC
           PERFORM UNTIL SQLCODE NOT = 0
               PERFORM BEGIN-STMT
               CALL "KSSQLBINDDESCRIPTOR" USING SQLCA KSSQL-BLOCK SQLDA
               MOVE "CQ" TO KSSQL-CURSOR
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   MOVE WS-ID TO WS-SHOW-ID
                   MOVE WS-AMOUNT TO WS-SHOW-AMOUNT
                   MOVE WS-RATE TO WS-SHOW-RATE
                   MOVE WS-NAME-IND TO WS-SHOW-IND
                   DISPLAY "ROW " WS-SHOW-ID " " WS-NAME WS-SHOW-IND
                           WS-SHOW-AMOUNT " " WS-SHOW-RATE " " WS-BORN
               ELSE
                   PERFORM SHOW-CODE
               END-IF
           END-PERFORM
           PERFORM BEGIN-STMT
           MOVE "CLOSE CQ" TO WS-SQL
           PERFORM EXEC-SQL

           PERFORM DISCONNECT-DB
           STOP RUN.

       COPY ESQLSTEP.
