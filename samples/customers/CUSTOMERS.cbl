      * A small customer file kept in an SQL table through sqlrecio32:
      * create, write, read by key, read next, START and read backwards,
      * rewrite, delete and a duplicate, each with its file status.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CUSTOMERS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT CUST-FILE ASSIGN TO "CUSTOMER"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY CUST-ID
               ALTERNATE RECORD KEY CUST-CITY WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD CUST-FILE.
       01 CUST-REC.
          05 CUST-ID PIC S9(9) COMP-5.
          05 CUST-NAME PIC X(20).
          05 CUST-CITY PIC X(10).
          05 CUST-BALANCE PIC S9(5)V99.
       WORKING-STORAGE SECTION.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 WHAT PIC X(16).
       01 ERROR-NUMBER PIC 999.
       01 SHOWN-ID PIC 9(4).
       01 SHOWN-BALANCE PIC -9(5).99.
       01 I PIC 99.
       01 SAMPLE-DATA.
          05 FILLER PIC X(30) VALUE "0001Ada Lovelace    London    ".
          05 FILLER PIC X(30) VALUE "0002Blaise Pascal   Paris     ".
          05 FILLER PIC X(30) VALUE "0003Charles Babbage London    ".
          05 FILLER PIC X(30) VALUE "0004Dorothy Vaughan Hampton   ".
          05 FILLER PIC X(30) VALUE "0005Edsger Dijkstra Rotterdam ".
       01 SAMPLE-TABLE REDEFINES SAMPLE-DATA.
          05 SAMPLE OCCURS 5.
             10 SAMPLE-ID PIC 9(4).
             10 SAMPLE-NAME PIC X(16).
             10 SAMPLE-CITY PIC X(10).
       PROCEDURE DIVISION.
           OPEN OUTPUT CUST-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 5
               MOVE SAMPLE-ID (I) TO CUST-ID
               MOVE SAMPLE-NAME (I) TO CUST-NAME
               MOVE SAMPLE-CITY (I) TO CUST-CITY
               COMPUTE CUST-BALANCE = I * 100.25
               WRITE CUST-REC
               MOVE "WRITE" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           CLOSE CUST-FILE
           OPEN I-O CUST-FILE
           MOVE "OPEN I-O" TO WHAT PERFORM SHOW-STATUS
           MOVE 3 TO CUST-ID
           READ CUST-FILE KEY IS CUST-ID
           MOVE "READ KEY 3" TO WHAT PERFORM SHOW-RECORD
           READ CUST-FILE NEXT
           MOVE "READ NEXT" TO WHAT PERFORM SHOW-RECORD
           MOVE 9 TO CUST-ID
           READ CUST-FILE KEY IS CUST-ID
           MOVE "READ KEY 9" TO WHAT PERFORM SHOW-STATUS
           MOVE "London" TO CUST-CITY
           START CUST-FILE KEY IS = CUST-CITY
           MOVE "START CITY" TO WHAT PERFORM SHOW-STATUS
           PERFORM 2 TIMES
               READ CUST-FILE NEXT
               MOVE "READ NEXT" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           MOVE 4 TO CUST-ID
           START CUST-FILE KEY IS < CUST-ID
           MOVE "START < 4" TO WHAT PERFORM SHOW-STATUS
           PERFORM 4 TIMES
               READ CUST-FILE PREVIOUS
               MOVE "READ PREVIOUS" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           MOVE 2 TO CUST-ID
           READ CUST-FILE KEY IS CUST-ID
           ADD 1000 TO CUST-BALANCE
           REWRITE CUST-REC
           MOVE "REWRITE 2" TO WHAT PERFORM SHOW-RECORD
           MOVE 5 TO CUST-ID
           DELETE CUST-FILE
           MOVE "DELETE 5" TO WHAT PERFORM SHOW-STATUS
           DELETE CUST-FILE
           MOVE "DELETE 5 AGAIN" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO CUST-ID
           MOVE "Ada again" TO CUST-NAME
           WRITE CUST-REC
           MOVE "WRITE 1 AGAIN" TO WHAT PERFORM SHOW-STATUS
           CLOSE CUST-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           MOVE 0 TO RETURN-CODE
           STOP RUN.
       SHOW-STATUS.
           IF FS1 = "9"
               COMPUTE ERROR-NUMBER = FUNCTION ORD(FS2) - 1
               DISPLAY WHAT " 9/" ERROR-NUMBER
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
       SHOW-RECORD.
           IF FS = "00" OR FS = "02"
               MOVE CUST-ID TO SHOWN-ID
               MOVE CUST-BALANCE TO SHOWN-BALANCE
               DISPLAY WHAT " " FS " " SHOWN-ID " " CUST-NAME " "
                   CUST-CITY " " SHOWN-BALANCE
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
