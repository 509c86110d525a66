      *> A shop's program that makes its invoices file anew with one key
      *> more than it had when the file was described.
      *>   recreate 1   writes the file with its record key alone
      *>   recreate 2   makes it anew (OPEN OUTPUT) with an alternate key
      *>                WITH DUPLICATES and a unique one, and writes
      *>   recreate S   makes it anew with its alternate keys the other
      *>                way round, both WITH DUPLICATES, and writes
      *>   recreate E   makes it anew with both alternate keys, empty
      *>   recreate R   reads by every key: through the file by each, and
      *>                every record by KEY IS each of its keys
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSRECREATE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OLD-INV ASSIGN TO "invoices.dat" ORGANIZATION INDEXED
               ACCESS DYNAMIC RECORD KEY OLD-ID
               FILE STATUS FS.
           SELECT INV ASSIGN TO "invoices.dat" ORGANIZATION INDEXED
               ACCESS DYNAMIC RECORD KEY INV-ID
               ALTERNATE RECORD KEY INV-CUST WITH DUPLICATES
               ALTERNATE RECORD KEY INV-REF
               FILE STATUS FS.
           SELECT SWAP-INV ASSIGN TO "invoices.dat"
               ORGANIZATION INDEXED ACCESS DYNAMIC RECORD KEY SW-ID
               ALTERNATE RECORD KEY SW-REF WITH DUPLICATES
               ALTERNATE RECORD KEY SW-CUST WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD OLD-INV.
       01 OLD-REC.
          05 OLD-ID   PIC 9(6).
          05 FILLER   PIC X(19).
       FD INV.
       01 INV-REC.
          05 INV-ID   PIC 9(6).
          05 INV-CUST PIC X(8).
          05 INV-REF  PIC X(6).
          05 INV-AMT  PIC S9(7)V99 COMP-3.
       FD SWAP-INV.
       01 SW-REC.
          05 SW-ID    PIC 9(6).
          05 SW-CUST  PIC X(8).
          05 SW-REF   PIC X(6).
          05 SW-AMT   PIC S9(7)V99 COMP-3.
       WORKING-STORAGE SECTION.
       01 FS     PIC XX.
       01 MODE-W PIC X.
       01 SHOWN  PIC -9(7).99.
       01 IDS.
          05 ID-LIST PIC 9(6) OCCURS 50.
       01 N      PIC 99 VALUE 0.
       01 I      PIC 99.
       PROCEDURE DIVISION.
           ACCEPT MODE-W FROM ARGUMENT-VALUE
           EVALUATE MODE-W
           WHEN "1"
               OPEN OUTPUT OLD-INV
               MOVE "000001ACME    R00001" TO OLD-REC
               WRITE OLD-REC
               CLOSE OLD-INV
           WHEN "2"
               OPEN OUTPUT INV
               MOVE 1 TO INV-ID MOVE "ACME" TO INV-CUST
               MOVE "R00001" TO INV-REF MOVE 10.50 TO INV-AMT
               WRITE INV-REC
               MOVE 2 TO INV-ID MOVE "BOLT" TO INV-CUST
               MOVE "R00002" TO INV-REF MOVE -2 TO INV-AMT
               WRITE INV-REC
               MOVE 3 TO INV-ID MOVE "ACME" TO INV-CUST
               MOVE "R00003" TO INV-REF MOVE 30 TO INV-AMT
               WRITE INV-REC
               CLOSE INV
           WHEN "S"
               OPEN OUTPUT SWAP-INV
               MOVE 8 TO SW-ID MOVE "ACME" TO SW-CUST
               MOVE "R00008" TO SW-REF MOVE 80 TO SW-AMT
               WRITE SW-REC
               CLOSE SWAP-INV
           WHEN "E"
               OPEN OUTPUT INV
               CLOSE INV
           WHEN "R"
               PERFORM READ-ALL
           END-EVALUATE
           STOP RUN.
       READ-ALL.
           OPEN INPUT INV
           DISPLAY "by id"
           PERFORM UNTIL FS NOT = "00"
               READ INV NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-INVOICE
                   ADD 1 TO N
                   MOVE INV-ID TO ID-LIST (N)
               END-IF
           END-PERFORM
           DISPLAY "end " FS
           DISPLAY "by customer"
           MOVE LOW-VALUES TO INV-CUST
           START INV KEY >= INV-CUST
           PERFORM UNTIL FS NOT = "00"
               READ INV NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-INVOICE
               END-IF
           END-PERFORM
           DISPLAY "end " FS
           DISPLAY "by reference"
           MOVE LOW-VALUES TO INV-REF
           START INV KEY >= INV-REF
           PERFORM UNTIL FS NOT = "00"
               READ INV NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-INVOICE
               END-IF
           END-PERFORM
           DISPLAY "end " FS
           DISPLAY "read by key"
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               MOVE ID-LIST (I) TO INV-ID
               READ INV KEY IS INV-ID
               DISPLAY FS " " WITH NO ADVANCING
               PERFORM SHOW-INVOICE
               READ INV KEY IS INV-REF
               DISPLAY FS " by reference " INV-REF " " INV-ID
               READ INV KEY IS INV-CUST
               DISPLAY FS " first of " INV-CUST
           END-PERFORM
           CLOSE INV.
       SHOW-INVOICE.
           MOVE INV-AMT TO SHOWN
           DISPLAY INV-ID "|" INV-CUST "|" INV-REF "|" SHOWN.
