      *> CUSTMAST: the customer master record of a shop, as its
      *> programs COPY it.
       01 CUST-REC.
          05 CUST-ID              PIC 9(6).
          05 CUST-NAME            PIC X(20).
          05 CUST-BALANCE         PIC S9(9) COMP-5.
          05 CUST-VISITS          PIC 9(4) COMP-5.
          05 CUST-LIMIT           PIC S9(9) COMP.
          05 CUST-OWED            PIC S9(7)V99 COMP-3.
          05 CUST-ADJUST          PIC S9(5)V99.
          05 CUST-POINTS          PIC S9(5) SIGN LEADING SEPARATE.
          05 CUST-RATE            PIC S9(3)V9
                                  SIGN TRAILING SEPARATE.
          05 CUST-OPENED          PIC 9(8).
          05 CUST-MONTHS.
             10 CUST-MONTH-QTY    PIC S9(5) COMP-3 OCCURS 3.
          05 FILLER               PIC X(4).
          05 CUST-CODE            PIC X(6).
          05 CUST-CODE-NUM REDEFINES CUST-CODE
                                  PIC 9(6).
          05 CUST-NOTE            PIC X(10).
