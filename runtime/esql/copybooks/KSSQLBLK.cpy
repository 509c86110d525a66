      * Statement parameter block of esqlrun32, 64-bit layout: the two
      * ODBC handle slots are 8 bytes (USAGE POINTER) and every field
      * after them lies 8 bytes further than in the 32-bit layout. The
      * binary fields are COMP (big-endian). KSSQL-OWN-HENV 1 tells the
      * run time that KSSQL-HENV holds an environment handle the program
      * obtained itself; with 0 the slot is only written by the run time.
      * KSSQL-STMT holds the statement text (KSSQL-STMT-LEN characters),
      * KSSQL-BIND the description of one host variable.
       01  KSSQL-BLOCK.
           05  KSSQL-FLAGS         PIC 9(9)  COMP VALUE 0.
           05  KSSQL-ORIENTATION   PIC 9(9)  COMP VALUE 1.
           05  KSSQL-OWN-HENV      PIC 9(9)  COMP VALUE 0.
           05  KSSQL-HENV          USAGE POINTER VALUE NULL.
           05  KSSQL-HDBC          USAGE POINTER VALUE NULL.
           05  KSSQL-CURSOR        PIC X(32) VALUE SPACES.
           05  KSSQL-STMT-LEN      PIC 9(9)  COMP VALUE 0.
           05  KSSQL-STMT          PIC X(4000).
           05  KSSQL-BIND REDEFINES KSSQL-STMT.
               10  KSSQL-PRECISION PIC 9(9)  COMP.
               10  KSSQL-LENGTH    PIC 9(9)  COMP.
               10  KSSQL-PARAM-NO  PIC 9(4)  COMP.
               10  KSSQL-SQL-TYPE  PIC S9(4) COMP.
               10  KSSQL-SCALE     PIC S9(4) COMP.
               10  KSSQL-FORMAT    PIC 9(4)  COMP.
               10  FILLER          PIC X(3984).
