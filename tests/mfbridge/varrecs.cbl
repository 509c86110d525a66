       IDENTIFICATION DIVISION.
       PROGRAM-ID. VARRECS.
      * Variable records of an indexed file with GnuCOBOL's own handler.
      * SHOW lists each record in the order of the record key: its key,
      * its length and its text. REWRITE first gives every record the
      * length of 40 less its own, filled with "r" after its key and
      * code, then lists them.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT VAR-FILE ASSIGN TO VAR-NAME
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY VAR-KEY
               ALTERNATE RECORD KEY VAR-CODE WITH DUPLICATES
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD VAR-FILE RECORD VARYING 10 TO 30 DEPENDING ON VAR-LENGTH.
       01 VAR-RECORD.
          05 VAR-KEY PIC X(8).
          05 VAR-CODE PIC X(2).
          05 VAR-TEXT PIC X(20).
       WORKING-STORAGE SECTION.
       01 ARGS PIC X(300).
       01 VAR-NAME PIC X(256).
       01 ACTION PIC X(8).
       01 FS PIC XX.
       01 VAR-LENGTH PIC 99.
       01 REWRITTEN PIC 99.
       PROCEDURE DIVISION.
           ACCEPT ARGS FROM COMMAND-LINE
           UNSTRING ARGS DELIMITED BY ALL SPACES INTO ACTION VAR-NAME
           IF ACTION = "REWRITE"
              OPEN I-O VAR-FILE
              PERFORM UNTIL FS NOT = "00"
                 READ VAR-FILE NEXT RECORD
                 IF FS = "00"
                    COMPUTE REWRITTEN = 40 - VAR-LENGTH
                    MOVE ALL "r" TO VAR-TEXT
                    MOVE REWRITTEN TO VAR-LENGTH
                    REWRITE VAR-RECORD
                    IF FS NOT = "00"
                       DISPLAY "REWRITE " VAR-KEY " " FS
                    END-IF
                 END-IF
              END-PERFORM
              CLOSE VAR-FILE
           END-IF
           OPEN INPUT VAR-FILE
           IF FS NOT = "00"
              DISPLAY "OPEN " FS
              STOP RUN
           END-IF
           PERFORM UNTIL FS NOT = "00"
              READ VAR-FILE NEXT RECORD
              IF FS = "00"
                 DISPLAY VAR-KEY " " VAR-LENGTH " "
                         VAR-RECORD (1:VAR-LENGTH)
              END-IF
           END-PERFORM
           IF FS NOT = "10"
              DISPLAY "READ " FS
           END-IF
           CLOSE VAR-FILE
           STOP RUN.
