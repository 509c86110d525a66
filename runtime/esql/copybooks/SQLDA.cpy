      * Descriptor area of esqlrun32, 64-bit layout: SQLDATA and SQLIND
      * are 8-byte addresses (USAGE POINTER), so an SQLVAR entry is 52
      * bytes. The binary fields are COMP-5 (machine order, block flag
      * bit 0 clear). Twenty entries; COPY SQLDA REPLACING ==20== BY
      * another count gives more.
       01  SQLDA.
           05  SQLDAID             PIC X(8)  VALUE "SQLDA   ".
           05  SQLDABC             PIC S9(9) COMP-5 VALUE 0.
           05  SQLN                PIC S9(4) COMP-5 VALUE 20.
           05  SQLD                PIC S9(4) COMP-5 VALUE 0.
           05  SQLVAR OCCURS 20 TIMES.
               10  SQLTYPE         PIC S9(4) COMP-5.
               10  SQLLEN          PIC S9(4) COMP-5.
               10  SQLDATA         USAGE POINTER.
               10  SQLIND          USAGE POINTER.
               10  SQLNAME.
                   15  SQLNAMEL    PIC S9(4) COMP-5.
                   15  SQLNAMEC    PIC X(30).
