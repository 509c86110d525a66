      * Made from QGESQL.sqb by the tests' EXEC SQL translator;
      * change the source, not this file.
      $SET PREPROCESS(SQLODBC) ENDP

       IDENTIFICATION DIVISION.
       PROGRAM-ID. QGESQL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
      *EXEC SQL INCLUDE SQLCA END-EXEC.
       COPY SQLCA.
       COPY KSSQLBLK.

      *EXEC SQL DECLARE  "public"."qg_cust" TABLE (
      *  "cust_no"           INTEGER NOT NULL,
      *  "name"              VARCHAR(20) NOT NULL,
      *  "region"            CHAR(2) NOT NULL,
      *  "created"           DATE NOT NULL,
      *  "changed"           TIMESTAMP NOT NULL,
      *  "credit"            NUMERIC(9,2) NOT NULL,
      *  "note"              VARCHAR(30)
      *)
      *END-EXEC

      *EXEC SQL DECLARE  "public"."qg_orders" TABLE (
      *  "cust_no"           INTEGER NOT NULL,
      *  "order_no"          INTEGER NOT NULL,
      *  "item"              VARCHAR(10) NOT NULL,
      *  "qty"               SMALLINT
      *)
      *END-EXEC

      *EXEC SQL BEGIN DECLARE SECTION END-EXEC

      *** Table: qg_cust ***
       01 CUST-NO             PIC S9(9) COMP-5.
       01 NAME                PIC X(20).
       01 REGION              PIC X(2).
       01 CREATED             PIC X(10).
       01 CHANGED-FIELD       PIC X(26).
       01 CREDIT              PIC S9(7)V9(2).
       01 NOTE                PIC X(30).
       01 NOTE-IND            PIC S9(4) COMP-5.

      *** Table: qg_orders ***
       01 CUST-NO-2           PIC S9(9) COMP-5.
       01 ORDER-NO            PIC S9(9) COMP-5.
       01 ITEM                PIC X(10).
       01 QTY                 PIC S9(4) COMP-5.
       01 QTY-IND             PIC S9(4) COMP-5.

      *EXEC SQL END DECLARE SECTION END-EXEC

       PROCEDURE DIVISION.
           CALL "ESQLRUN32".
      *    EXEC SQL CONNECT
      *      TO 'DSN=qg''s source'
      *      AS ONE
      *    END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "CONNECT TO 'DSN=qg''s sourc"
             TO KSSQL-STMT(1:27)
           MOVE "e' AS ONE"
             TO KSSQL-STMT(28:9)
           MOVE 36 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK

      *    EXEC SQL DISCONNECT ONE END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "DISCONNECT ONE"
             TO KSSQL-STMT(1:14)
           MOVE 14 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK
           STOP RUN.


      *** SQL Statements for: qg_cust ***
       INSERT-QG-CUST SECTION.
      *    EXEC SQL INSERT
      *      INTO "public"."qg_cust" (
      *        "cust_no",
      *        "name",
      *        "region",
      *        "created",
      *        "changed",
      *        "credit",
      *        "note"
      *      )
      *      VALUES (
      *        :CUST-NO,
      *        :NAME,
      *        :REGION,
      *        :CREATED,
      *        :CHANGED-FIELD,
      *        :CREDIT,
      *        :NOTE :NOTE-IND
      *      )
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 20 TO KSSQL-PRECISION
           MOVE 20 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NAME
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 2 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                REGION
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREATED
           MOVE 5 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 26 TO KSSQL-PRECISION
           MOVE 26 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CHANGED-FIELD
           MOVE 6 TO KSSQL-PARAM-NO
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 9 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 7 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREDIT
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 30 TO KSSQL-PRECISION
           MOVE 30 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NOTE
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                NOTE-IND
           MOVE "INSERT INTO ""public"".""qg_cu"
             TO KSSQL-STMT(1:27)
           MOVE "st"" ( ""cust_no"", ""name"", ""r"
             TO KSSQL-STMT(28:27)
           MOVE "egion"", ""created"", ""changed"
             TO KSSQL-STMT(55:27)
           MOVE """, ""credit"", ""note"" ) VALUE"
             TO KSSQL-STMT(82:27)
           MOVE "S ( ?, ?, ?, ?, ?, ?, ? )"
             TO KSSQL-STMT(109:25)
           MOVE 133 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       UPDATE-QG-CUST SECTION.
      *    EXEC SQL UPDATE "public"."qg_cust"
      *      SET 
      *        "cust_no" = :CUST-NO,
      *        "name" = :NAME,
      *        "region" = :REGION,
      *        "created" = :CREATED,
      *        "changed" = :CHANGED-FIELD,
      *        "credit" = :CREDIT,
      *        "note" = :NOTE
      *            :NOTE-IND
      *      WHERE "cust_no" = :CUST-NO
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 20 TO KSSQL-PRECISION
           MOVE 20 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NAME
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 2 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                REGION
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREATED
           MOVE 5 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 26 TO KSSQL-PRECISION
           MOVE 26 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CHANGED-FIELD
           MOVE 6 TO KSSQL-PARAM-NO
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 9 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 7 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREDIT
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 30 TO KSSQL-PRECISION
           MOVE 30 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NOTE
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                NOTE-IND
           MOVE 8 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO
           MOVE "UPDATE ""public"".""qg_cust"" S"
             TO KSSQL-STMT(1:27)
           MOVE "ET ""cust_no"" = ?, ""name"" = "
             TO KSSQL-STMT(28:27)
           MOVE "?, ""region"" = ?, ""created"" "
             TO KSSQL-STMT(55:27)
           MOVE "= ?, ""changed"" = ?, ""credit"
             TO KSSQL-STMT(82:27)
           MOVE """ = ?, ""note"" = ? WHERE ""cu"
             TO KSSQL-STMT(109:27)
           MOVE "st_no"" = ?"
             TO KSSQL-STMT(136:10)
           MOVE 145 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       DELETE-QG-CUST SECTION.
      *    EXEC SQL DELETE FROM "public"."qg_cust"
      *      WHERE "cust_no" = :CUST-NO
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO
           MOVE "DELETE FROM ""public"".""qg_cu"
             TO KSSQL-STMT(1:27)
           MOVE "st"" WHERE ""cust_no"" = ?"
             TO KSSQL-STMT(28:23)
           MOVE 50 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       SELECT-QG-CUST SECTION.
      *    EXEC SQL SELECT
      *        "cust_no",
      *        "name",
      *        "region",
      *        "created",
      *        "changed",
      *        "credit",
      *        "note"
      *      INTO
      *        :CUST-NO,
      *        :NAME,
      *        :REGION,
      *        :CREATED,
      *        :CHANGED-FIELD,
      *        :CREDIT,
      *        :NOTE :NOTE-IND
      *      FROM "public"."qg_cust"
      *      -- WHERE <Your Conditions>
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 20 TO KSSQL-PRECISION
           MOVE 20 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NAME
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 2 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                REGION
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREATED
           MOVE 5 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 26 TO KSSQL-PRECISION
           MOVE 26 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CHANGED-FIELD
           MOVE 6 TO KSSQL-PARAM-NO
           MOVE 3 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 9 TO KSSQL-LENGTH
           MOVE 2 TO KSSQL-SCALE
           MOVE 7 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CREDIT
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 30 TO KSSQL-PRECISION
           MOVE 30 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                NOTE
           MOVE 7 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                NOTE-IND
           MOVE "SELECT ""cust_no"", ""name"", """
             TO KSSQL-STMT(1:27)
           MOVE "region"", ""created"", ""change"
             TO KSSQL-STMT(28:27)
           MOVE "d"", ""credit"", ""note"" INTO ?"
             TO KSSQL-STMT(55:27)
           MOVE ", ?, ?, ?, ?, ?, ? FROM ""pu"
             TO KSSQL-STMT(82:27)
           MOVE "blic"".""qg_cust"""
             TO KSSQL-STMT(109:15)
           MOVE 123 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       CURSOR-QG-CUST SECTION.
      *    EXEC SQL DECLARE C1 CURSOR FOR
      *      SELECT
      *        "cust_no",
      *        "name",
      *        "region",
      *        "created",
      *        "changed",
      *        "credit",
      *        "note"
      *      FROM "public"."qg_cust"
      *      -- WHERE <Your Conditions>
      *    END-EXEC

      *    EXEC SQL OPEN C1 END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "SELECT ""cust_no"", ""name"", """
             TO KSSQL-STMT(1:27)
           MOVE "region"", ""created"", ""change"
             TO KSSQL-STMT(28:27)
           MOVE "d"", ""credit"", ""note"" FROM """
             TO KSSQL-STMT(55:27)
           MOVE "public"".""qg_cust"""
             TO KSSQL-STMT(82:17)
           MOVE 98 TO KSSQL-STMT-LEN
           MOVE "C1" TO KSSQL-CURSOR
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK

           PERFORM UNTIL SQLCODE NOT = 0
      *      EXEC SQL FETCH C1 INTO
      *        :CUST-NO,
      *        :NAME,
      *        :REGION,
      *        :CREATED,
      *        :CHANGED-FIELD,
      *        :CREDIT,
      *        :NOTE :NOTE-IND
      *      END-EXEC
             CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
             MOVE 1 TO KSSQL-PARAM-NO
             MOVE 4 TO KSSQL-SQL-TYPE
             MOVE 9 TO KSSQL-PRECISION
             MOVE 4 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  CUST-NO
             MOVE 2 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 20 TO KSSQL-PRECISION
             MOVE 20 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  NAME
             MOVE 3 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 2 TO KSSQL-PRECISION
             MOVE 2 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  REGION
             MOVE 4 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 10 TO KSSQL-PRECISION
             MOVE 10 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  CREATED
             MOVE 5 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 26 TO KSSQL-PRECISION
             MOVE 26 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  CHANGED-FIELD
             MOVE 6 TO KSSQL-PARAM-NO
             MOVE 3 TO KSSQL-SQL-TYPE
             MOVE 9 TO KSSQL-PRECISION
             MOVE 9 TO KSSQL-LENGTH
             MOVE 2 TO KSSQL-SCALE
             MOVE 7 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  CREDIT
             MOVE 7 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 30 TO KSSQL-PRECISION
             MOVE 30 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  NOTE
             MOVE 7 TO KSSQL-PARAM-NO
             MOVE 5 TO KSSQL-SQL-TYPE
             MOVE 4 TO KSSQL-PRECISION
             MOVE 2 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                  NOTE-IND
             MOVE "C1" TO KSSQL-CURSOR
             MOVE 1 TO KSSQL-ORIENTATION
             CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
           END-PERFORM

      *    EXEC SQL CLOSE C1 END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "CLOSE C1"
             TO KSSQL-STMT(1:8)
           MOVE 8 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

      *** SQL Statements for: qg_orders ***
       INSERT-QG-ORDERS SECTION.
      *    EXEC SQL INSERT
      *      INTO "public"."qg_orders" (
      *        "cust_no",
      *        "order_no",
      *        "item",
      *        "qty"
      *      )
      *      VALUES (
      *        :CUST-NO-2,
      *        :ORDER-NO,
      *        :ITEM,
      *        :QTY :QTY-IND
      *      )
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO-2
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ORDER-NO
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ITEM
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                QTY
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                QTY-IND
           MOVE "INSERT INTO ""public"".""qg_or"
             TO KSSQL-STMT(1:27)
           MOVE "ders"" ( ""cust_no"", ""order_n"
             TO KSSQL-STMT(28:27)
           MOVE "o"", ""item"", ""qty"" ) VALUES "
             TO KSSQL-STMT(55:27)
           MOVE "( ?, ?, ?, ? )"
             TO KSSQL-STMT(82:14)
           MOVE 95 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       UPDATE-QG-ORDERS SECTION.
      *    EXEC SQL UPDATE "public"."qg_orders"
      *      SET 
      *        "cust_no" = :CUST-NO-2,
      *        "order_no" = :ORDER-NO,
      *        "item" = :ITEM,
      *        "qty" = :QTY
      *            :QTY-IND
      *      WHERE "cust_no" = :CUST-NO-2
      *        AND "order_no" = :ORDER-NO
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO-2
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ORDER-NO
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ITEM
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                QTY
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                QTY-IND
           MOVE 5 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO-2
           MOVE 6 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ORDER-NO
           MOVE "UPDATE ""public"".""qg_orders"""
             TO KSSQL-STMT(1:27)
           MOVE " SET ""cust_no"" = ?, ""order_"
             TO KSSQL-STMT(28:27)
           MOVE "no"" = ?, ""item"" = ?, ""qty"" "
             TO KSSQL-STMT(55:27)
           MOVE "= ? WHERE ""cust_no"" = ? AND"
             TO KSSQL-STMT(82:27)
           MOVE " ""order_no"" = ?"
             TO KSSQL-STMT(109:15)
           MOVE 123 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       DELETE-QG-ORDERS SECTION.
      *    EXEC SQL DELETE FROM "public"."qg_orders"
      *      WHERE "cust_no" = :CUST-NO-2
      *        AND "order_no" = :ORDER-NO
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO-2
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ORDER-NO
           MOVE "DELETE FROM ""public"".""qg_or"
             TO KSSQL-STMT(1:27)
           MOVE "ders"" WHERE ""cust_no"" = ? A"
             TO KSSQL-STMT(28:27)
           MOVE "ND ""order_no"" = ?"
             TO KSSQL-STMT(55:17)
           MOVE 71 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       SELECT-QG-ORDERS SECTION.
      *    EXEC SQL SELECT
      *        "cust_no",
      *        "order_no",
      *        "item",
      *        "qty"
      *      INTO
      *        :CUST-NO-2,
      *        :ORDER-NO,
      *        :ITEM,
      *        :QTY :QTY-IND
      *      FROM "public"."qg_orders"
      *      -- WHERE <Your Conditions>
      *    END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE 1 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                CUST-NO-2
           MOVE 2 TO KSSQL-PARAM-NO
           MOVE 4 TO KSSQL-SQL-TYPE
           MOVE 9 TO KSSQL-PRECISION
           MOVE 4 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ORDER-NO
           MOVE 3 TO KSSQL-PARAM-NO
           MOVE 1 TO KSSQL-SQL-TYPE
           MOVE 10 TO KSSQL-PRECISION
           MOVE 10 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 0 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                ITEM
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                QTY
           MOVE 4 TO KSSQL-PARAM-NO
           MOVE 5 TO KSSQL-SQL-TYPE
           MOVE 4 TO KSSQL-PRECISION
           MOVE 2 TO KSSQL-LENGTH
           MOVE 0 TO KSSQL-SCALE
           MOVE 6 TO KSSQL-FORMAT
           CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                QTY-IND
           MOVE "SELECT ""cust_no"", ""order_no"
             TO KSSQL-STMT(1:27)
           MOVE """, ""item"", ""qty"" INTO ?, ?,"
             TO KSSQL-STMT(28:27)
           MOVE " ?, ? FROM ""public"".""qg_ord"
             TO KSSQL-STMT(55:27)
           MOVE "ers"""
             TO KSSQL-STMT(82:4)
           MOVE 85 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.

       CURSOR-QG-ORDERS SECTION.
      *    EXEC SQL DECLARE C2 CURSOR FOR
      *      SELECT
      *        "cust_no",
      *        "order_no",
      *        "item",
      *        "qty"
      *      FROM "public"."qg_orders"
      *      -- WHERE <Your Conditions>
      *    END-EXEC

      *    EXEC SQL OPEN C2 END-EXEC
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "SELECT ""cust_no"", ""order_no"
             TO KSSQL-STMT(1:27)
           MOVE """, ""item"", ""qty"" FROM ""publ"
             TO KSSQL-STMT(28:27)
           MOVE "ic"".""qg_orders"""
             TO KSSQL-STMT(55:15)
           MOVE 69 TO KSSQL-STMT-LEN
           MOVE "C2" TO KSSQL-CURSOR
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK

           PERFORM UNTIL SQLCODE NOT = 0
      *      EXEC SQL FETCH C2 INTO
      *        :CUST-NO-2,
      *        :ORDER-NO,
      *        :ITEM,
      *        :QTY :QTY-IND
      *      END-EXEC
             CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
             MOVE 1 TO KSSQL-PARAM-NO
             MOVE 4 TO KSSQL-SQL-TYPE
             MOVE 9 TO KSSQL-PRECISION
             MOVE 4 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  CUST-NO-2
             MOVE 2 TO KSSQL-PARAM-NO
             MOVE 4 TO KSSQL-SQL-TYPE
             MOVE 9 TO KSSQL-PRECISION
             MOVE 4 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  ORDER-NO
             MOVE 3 TO KSSQL-PARAM-NO
             MOVE 1 TO KSSQL-SQL-TYPE
             MOVE 10 TO KSSQL-PRECISION
             MOVE 10 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 0 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  ITEM
             MOVE 4 TO KSSQL-PARAM-NO
             MOVE 5 TO KSSQL-SQL-TYPE
             MOVE 4 TO KSSQL-PRECISION
             MOVE 2 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDPARAMETER" USING SQLCA KSSQL-BLOCK
                  QTY
             MOVE 4 TO KSSQL-PARAM-NO
             MOVE 5 TO KSSQL-SQL-TYPE
             MOVE 4 TO KSSQL-PRECISION
             MOVE 2 TO KSSQL-LENGTH
             MOVE 0 TO KSSQL-SCALE
             MOVE 6 TO KSSQL-FORMAT
             CALL "KSSQLBINDINDICATOR" USING SQLCA KSSQL-BLOCK
                  QTY-IND
             MOVE "C2" TO KSSQL-CURSOR
             MOVE 1 TO KSSQL-ORIENTATION
             CALL "KSSQLFETCH" USING SQLCA KSSQL-BLOCK
           END-PERFORM

      *    EXEC SQL CLOSE C2 END-EXEC.
           CALL "KSSQLBEGINSTMT" USING SQLCA KSSQL-BLOCK
           MOVE "CLOSE C2"
             TO KSSQL-STMT(1:8)
           MOVE 8 TO KSSQL-STMT-LEN
           CALL "KSSQLEXECDIRECT" USING SQLCA KSSQL-BLOCK.
