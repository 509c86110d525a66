      * A small shop's indexed files, with GnuCOBOL's own file handler.
      * The arguments: WRITE or READ, the customer file, the order file.
      * WRITE makes both files: five customers and eight orders (the
      * tables below). READ shows each customer, read in the order of
      * the customer number, with its orders, read by the order file's
      * alternate key (the customer number, with duplicates).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SHOP.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT CUSTOMER-FILE ASSIGN TO CUSTOMER-NAME
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY CUST-ID
               FILE STATUS FS.
           SELECT ORDER-FILE ASSIGN TO ORDER-NAME
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY ORD-ID
               ALTERNATE RECORD KEY ORD-CUSTOMER WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD CUSTOMER-FILE.
       01 CUSTOMER-REC.
          05 CUST-ID PIC S9(6).
          05 CUST-NAME PIC X(20).
          05 CUST-CITY PIC X(12).
          05 CUST-LIMIT PIC S9(7)V99 COMP-3.
       FD ORDER-FILE.
       01 ORDER-REC.
          05 ORD-ID PIC S9(6).
          05 ORD-CUSTOMER PIC S9(6).
          05 ORD-ITEM PIC X(16).
          05 ORD-QUANTITY PIC S9(9) COMP.
          05 ORD-AMOUNT PIC S9(7)V99 COMP-3.
       WORKING-STORAGE SECTION.
       01 MODE-NAME PIC X(8).
       01 CUSTOMER-NAME PIC X(256).
       01 ORDER-NAME PIC X(256).
       01 FS PIC XX.
       01 I PIC 99.
       01 SHOWN-ID PIC Z(5)9.
       01 SHOWN-LIMIT PIC -(7)9.99.
       01 SHOWN-QUANTITY PIC -(9)9.
       01 SHOWN-AMOUNT PIC -(7)9.99.
      * Number, name, city, credit limit.
       01 CUSTOMER-DATA.
          05 FILLER PIC X(48) VALUE
             "000001ADA LOVELACE        LONDON      +000500000".
          05 FILLER PIC X(48) VALUE
             "000002GRACE HOPPER        NEW YORK    +001250050".
          05 FILLER PIC X(48) VALUE
             "000003ALAN TURING         LONDON      +000075025".
          05 FILLER PIC X(48) VALUE
             "000004KATHERINE JOHNSON   HAMPTON     +999999999".
          05 FILLER PIC X(48) VALUE
             "000005JOHN BACKUS         NEW YORK    -000001000".
       01 CUSTOMER-TABLE REDEFINES CUSTOMER-DATA.
          05 CUSTOMER-ROW OCCURS 5.
             10 T-CUST-ID PIC 9(6).
             10 T-CUST-NAME PIC X(20).
             10 T-CUST-CITY PIC X(12).
             10 T-CUST-LIMIT PIC S9(7)V99 SIGN LEADING SEPARATE.
      * Number, customer, item, quantity, amount.
       01 ORDER-DATA.
          05 FILLER PIC X(48) VALUE
             "000101000001ENGINE          +000000001+000120000".
          05 FILLER PIC X(48) VALUE
             "000102000002COMPILER        +000000003+000450075".
          05 FILLER PIC X(48) VALUE
             "000103000001PUNCHED CARDS   +000000500+000002500".
          05 FILLER PIC X(48) VALUE
             "000104000003BOMBE           +000000002+000070000".
          05 FILLER PIC X(48) VALUE
             "000105000002NANOSECOND WIRE +000000100+000003030".
          05 FILLER PIC X(48) VALUE
             "000106000004SLIDE RULE      +999999999+999999999".
          05 FILLER PIC X(48) VALUE
             "000107000002MANUAL          +000000001+000001995".
          05 FILLER PIC X(48) VALUE
             "000108000004RETURNED TAPE   -000000001-000000001".
       01 ORDER-TABLE REDEFINES ORDER-DATA.
          05 ORDER-ROW OCCURS 8.
             10 T-ORD-ID PIC 9(6).
             10 T-ORD-CUSTOMER PIC 9(6).
             10 T-ORD-ITEM PIC X(16).
             10 T-ORD-QUANTITY PIC S9(9) SIGN LEADING SEPARATE.
             10 T-ORD-AMOUNT PIC S9(7)V99 SIGN LEADING SEPARATE.
       PROCEDURE DIVISION.
           ACCEPT MODE-NAME FROM ARGUMENT-VALUE
           ACCEPT CUSTOMER-NAME FROM ARGUMENT-VALUE
           ACCEPT ORDER-NAME FROM ARGUMENT-VALUE
           IF MODE-NAME = "READ"
               PERFORM READ-BACK
           ELSE
               PERFORM WRITE-FILES
           END-IF
           STOP RUN.
       WRITE-FILES.
           OPEN OUTPUT CUSTOMER-FILE
           PERFORM CHECK-STATUS
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 5
               MOVE T-CUST-ID (I) TO CUST-ID
               MOVE T-CUST-NAME (I) TO CUST-NAME
               MOVE T-CUST-CITY (I) TO CUST-CITY
               MOVE T-CUST-LIMIT (I) TO CUST-LIMIT
               WRITE CUSTOMER-REC
               PERFORM CHECK-STATUS
           END-PERFORM
           CLOSE CUSTOMER-FILE
           OPEN OUTPUT ORDER-FILE
           PERFORM CHECK-STATUS
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 8
               MOVE T-ORD-ID (I) TO ORD-ID
               MOVE T-ORD-CUSTOMER (I) TO ORD-CUSTOMER
               MOVE T-ORD-ITEM (I) TO ORD-ITEM
               MOVE T-ORD-QUANTITY (I) TO ORD-QUANTITY
               MOVE T-ORD-AMOUNT (I) TO ORD-AMOUNT
               WRITE ORDER-REC
               PERFORM CHECK-STATUS
           END-PERFORM
           CLOSE ORDER-FILE
           DISPLAY "5 customers and 8 orders written".
       READ-BACK.
           OPEN INPUT CUSTOMER-FILE
           PERFORM CHECK-STATUS
           OPEN INPUT ORDER-FILE
           PERFORM CHECK-STATUS
           PERFORM UNTIL FS NOT = "00"
               READ CUSTOMER-FILE NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-CUSTOMER
               END-IF
           END-PERFORM
           CLOSE CUSTOMER-FILE
           CLOSE ORDER-FILE.
      * The customer, then its orders by the alternate key.
       SHOW-CUSTOMER.
           MOVE CUST-ID TO SHOWN-ID
           MOVE CUST-LIMIT TO SHOWN-LIMIT
           DISPLAY SHOWN-ID " " CUST-NAME " " CUST-CITY " " SHOWN-LIMIT
           MOVE CUST-ID TO ORD-CUSTOMER
           START ORDER-FILE KEY = ORD-CUSTOMER
           PERFORM UNTIL FS NOT = "00"
               READ ORDER-FILE NEXT RECORD
               IF FS = "00" OR FS = "02"
                   IF ORD-CUSTOMER NOT = CUST-ID
                       MOVE "10" TO FS
                   ELSE
                       MOVE "00" TO FS
                       MOVE ORD-ID TO SHOWN-ID
                       MOVE ORD-QUANTITY TO SHOWN-QUANTITY
                       MOVE ORD-AMOUNT TO SHOWN-AMOUNT
                       DISPLAY "    order " SHOWN-ID " " ORD-ITEM
                           SHOWN-QUANTITY " " SHOWN-AMOUNT
                   END-IF
               END-IF
           END-PERFORM
           MOVE "00" TO FS.
      * 02: a record written beside others of the same customer.
       CHECK-STATUS.
           IF FS NOT = "00" AND FS NOT = "02"
               DISPLAY "file status " FS
               MOVE 1 TO RETURN-CODE
               STOP RUN
           END-IF.
