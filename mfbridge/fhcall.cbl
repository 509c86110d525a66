      *> The handler entry's COBOL side: GnuCOBOL's file handler only
      *> works when called from inside an active COBOL module.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. KSFHCALL.
       DATA DIVISION.
       LINKAGE SECTION.
       01 FH-OPCODE PIC X(2).
       01 FH-FCD PIC X(216).
       PROCEDURE DIVISION USING FH-OPCODE FH-FCD.
           CALL "EXTFH" USING FH-OPCODE FH-FCD.
           GOBACK.
