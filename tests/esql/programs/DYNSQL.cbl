      * Dynamic SQL through the descriptor area, translated by hand: the
      * program prepares a SELECT given in a host variable, describes it
      * into its SQLDA, points the entries at its own fields, opens the
      * statement as a cursor and fetches through the SQLDA. It also shows
      * the sizes of the copybooks' areas. ESQL_CONNECT names the
      * database, ESQL_TABLE the table, which it leaves for the test to
      * check.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. DYNSQL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY SQLCA.
       COPY KSSQLBLK.
       COPY SQLDA.
       01  WS-CONNECT          PIC X(200).
       01  WS-TABLE            PIC X(40).
       01  WS-SQL              PIC X(400).
       01  WS-QUERY            PIC X(200).
       01  WS-PTR              PIC 9(4) COMP.
       01  WS-CODE             PIC -(8)9.
       01  WS-NUM              PIC -(4)9.
       01  WS-ID               PIC S9(9) COMP-5.
       01  WS-NAME             PIC X(12).
       01  WS-NAME-IND         PIC S9(4) COMP-5.
       01  WS-I                PIC 9.
       PROCEDURE DIVISION.
       MAIN-PARA.
           MOVE FUNCTION LENGTH(SQLCA) TO WS-NUM
           DISPLAY "SQLCA " WS-NUM
           MOVE FUNCTION LENGTH(SQLVAR(1)) TO WS-NUM
           DISPLAY "SQLVAR " WS-NUM
           ACCEPT WS-CONNECT FROM ENVIRONMENT "ESQL_CONNECT"
           ACCEPT WS-TABLE FROM ENVIRONMENT "ESQL_TABLE"
      *    EXEC SQL CONNECT TO :WS-CONNECT AS DYN END-EXEC
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 200 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-CONNECT
           MOVE "CONNECT TO ? AS DYN" TO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL EXECUTE IMMEDIATE 'CREATE TABLE ...' END-EXEC
           PERFORM BEGIN-STMT
           MOVE SPACES TO WS-SQL
           MOVE 1 TO WS-PTR
           STRING "EXECUTE IMMEDIATE 'CREATE TABLE " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " (ID INTEGER, NAME VARCHAR(12))'" DELIMITED BY SIZE
                  INTO WS-SQL WITH POINTER WS-PTR
           PERFORM EXEC-SQL
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > 3
               PERFORM BEGIN-STMT
               MOVE SPACES TO WS-SQL
               MOVE 1 TO WS-PTR
               STRING "INSERT INTO " DELIMITED BY SIZE
                      WS-TABLE DELIMITED BY SPACE
                      " VALUES (" DELIMITED BY SIZE
                      WS-I DELIMITED BY SIZE
                      ", 'NAME " DELIMITED BY SIZE
                      WS-I DELIMITED BY SIZE
                      "')" DELIMITED BY SIZE
                      INTO WS-SQL WITH POINTER WS-PTR
               PERFORM EXEC-SQL
           END-PERFORM
      *    EXEC SQL PREPARE Q1 FROM :WS-QUERY END-EXEC
           MOVE SPACES TO WS-QUERY
           MOVE 1 TO WS-PTR
           STRING "SELECT ID, NAME FROM " DELIMITED BY SIZE
                  WS-TABLE DELIMITED BY SPACE
                  " ORDER BY ID" DELIMITED BY SIZE
                  INTO WS-QUERY WITH POINTER WS-PTR
           PERFORM BEGIN-STMT
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 200 TO KSSQL-PRECISION KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK WS-QUERY
           MOVE "PREPARE Q1 FROM ?" TO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL DESCRIBE Q1 INTO :SQLDA END-EXEC
           PERFORM BEGIN-STMT
           CALL "KSSQLBINDDESCRIPTOR" USING SQLCA KSSQL-BLOCK SQLDA
           MOVE "DESCRIBE Q1 INTO SQLDA" TO WS-SQL
           PERFORM EXEC-SQL
           MOVE SQLD TO WS-NUM
           DISPLAY "SQLD " WS-NUM
           MOVE SQLTYPE(1) TO WS-NUM
           DISPLAY "TYPE1 " WS-NUM " "
                   FUNCTION UPPER-CASE(SQLNAMEC(1)(1:SQLNAMEL(1)))
      *    The program takes ID as PIC S9(9) COMP-5 and NAME as
      *    PIC X(12) with an indicator.
           MOVE 496 TO SQLTYPE(1)
           MOVE 4 TO SQLLEN(1)
           SET SQLDATA(1) TO ADDRESS OF WS-ID
           SET SQLIND(1) TO NULL
           MOVE 453 TO SQLTYPE(2)
           MOVE 12 TO SQLLEN(2)
           SET SQLDATA(2) TO ADDRESS OF WS-NAME
           SET SQLIND(2) TO ADDRESS OF WS-NAME-IND
      *    EXEC SQL DECLARE Q1 CURSOR FOR Q1 END-EXEC, EXEC SQL OPEN Q1
           PERFORM BEGIN-STMT
           MOVE "Q1" TO KSSQL-CURSOR
           MOVE "OPEN Q1" TO WS-SQL
           PERFORM EXEC-SQL
      *    EXEC SQL FETCH Q1 USING DESCRIPTOR :SQLDA END-EXEC
           PERFORM UNTIL SQLCODE NOT = 0
               PERFORM BEGIN-STMT
               CALL "KSSQLBINDDESCRIPTOR" USING SQLCA KSSQL-BLOCK SQLDA
               MOVE "Q1" TO KSSQL-CURSOR
               CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
               IF SQLCODE = 0
                   MOVE WS-ID TO WS-NUM
                   DISPLAY "ROW " WS-NUM " " WS-NAME " " WS-NAME-IND
               END-IF
           END-PERFORM
           PERFORM SHOW-CODE
           PERFORM BEGIN-STMT
           MOVE "CLOSE Q1" TO WS-SQL
           PERFORM EXEC-SQL
           PERFORM BEGIN-STMT
           MOVE "DISCONNECT" TO WS-SQL
           PERFORM EXEC-SQL
           CALL "KSSQLEXITPROC"
           STOP RUN.

       BEGIN-STMT.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK.

       EXEC-SQL.
           MOVE SPACES TO KSSQL-STMT
           MOVE WS-SQL TO KSSQL-STMT
           MOVE FUNCTION LENGTH(FUNCTION TRIM(WS-SQL TRAILING))
             TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           PERFORM SHOW-CODE.

       SHOW-CODE.
           MOVE SQLCODE TO WS-CODE
           DISPLAY "SQLCODE " WS-CODE " " SQLSTATE.
