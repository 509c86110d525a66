      *> Invoices with an alternate key WITH DUPLICATES and invoice lines
      *> with a key of two fields, in GnuCOBOL's own indexed files.
      *>   invoices W    writes both files anew, then reads them as R does
      *>   invoices R    reads: invoices by the primary key, then by the
      *>                 customer key (START, READ NEXT), each invoice read
      *>                 by KEY IS its id, lines by their key
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSINVOICES.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT INV ASSIGN TO "invoices.dat" ORGANIZATION INDEXED
               ACCESS DYNAMIC RECORD KEY INV-ID
               ALTERNATE RECORD KEY INV-CUST WITH DUPLICATES
               FILE STATUS FS.
           SELECT LIN ASSIGN TO "lines.dat" ORGANIZATION INDEXED
               ACCESS DYNAMIC RECORD KEY LIN-KEY = LIN-INV LIN-NO
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD INV.
       01 INV-REC.
          05 INV-ID   PIC 9(6).
          05 INV-CUST PIC X(8).
          05 INV-AMT  PIC S9(7)V99 COMP-3.
       FD LIN.
       01 LIN-REC.
          05 LIN-INV PIC 9(6).
          05 LIN-NO  PIC 9(3).
          05 LIN-QTY PIC S9(5).
       WORKING-STORAGE SECTION.
       01 FS     PIC XX.
       01 MODE-W PIC X.
       01 SHOWN  PIC -9(7).99.
       01 QTY    PIC -9(5).
       01 IDS.
          05 ID-LIST PIC 9(6) OCCURS 20.
       01 N      PIC 99 VALUE 0.
       01 I      PIC 99.
       PROCEDURE DIVISION.
           ACCEPT MODE-W FROM ARGUMENT-VALUE
           IF MODE-W = "W"
               PERFORM WRITE-FILES
           END-IF
           OPEN INPUT INV LIN
           DISPLAY "by id"
           PERFORM UNTIL FS NOT = "00"
               READ INV NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-INVOICE
                   ADD 1 TO N
                   MOVE INV-ID TO ID-LIST (N)
               END-IF
           END-PERFORM
           DISPLAY "by customer"
           MOVE LOW-VALUES TO INV-CUST
           START INV KEY >= INV-CUST
           PERFORM UNTIL FS NOT = "00"
               READ INV NEXT RECORD
               IF FS = "00"
                   PERFORM SHOW-INVOICE
               END-IF
           END-PERFORM
           DISPLAY "read by key"
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               MOVE ID-LIST (I) TO INV-ID
               READ INV KEY IS INV-ID
               DISPLAY FS " " WITH NO ADVANCING
               PERFORM SHOW-INVOICE
               READ INV KEY IS INV-CUST
               DISPLAY FS " first of " INV-CUST
           END-PERFORM
           DISPLAY "lines"
           MOVE "00" TO FS
           PERFORM UNTIL FS NOT = "00"
               READ LIN NEXT RECORD
               IF FS = "00"
                   MOVE LIN-QTY TO QTY
                   DISPLAY LIN-INV "|" LIN-NO "|" QTY
               END-IF
           END-PERFORM
           CLOSE INV LIN
           STOP RUN.
       SHOW-INVOICE.
           MOVE INV-AMT TO SHOWN
           DISPLAY INV-ID "|" INV-CUST "|" SHOWN.
       WRITE-FILES.
           OPEN OUTPUT INV LIN
           MOVE 1 TO INV-ID MOVE "ACME" TO INV-CUST
           MOVE 1250.50 TO INV-AMT WRITE INV-REC
           MOVE 2 TO INV-ID MOVE "BOLT" TO INV-CUST
           MOVE -3.25 TO INV-AMT WRITE INV-REC
           MOVE 3 TO INV-ID MOVE "ACME" TO INV-CUST
           MOVE 9999999.99 TO INV-AMT WRITE INV-REC
           MOVE 1 TO LIN-INV MOVE 1 TO LIN-NO MOVE 5 TO LIN-QTY
           WRITE LIN-REC
           MOVE 1 TO LIN-INV MOVE 2 TO LIN-NO MOVE -7 TO LIN-QTY
           WRITE LIN-REC
           MOVE 3 TO LIN-INV MOVE 1 TO LIN-NO MOVE 99999 TO LIN-QTY
           WRITE LIN-REC
           CLOSE INV LIN.
