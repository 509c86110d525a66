      * One program with a mapped indexed file beside files the file
      * specification does not map: a line-sequential report, a relative
      * file and a variable-length sequential file. Only the indexed file
      * goes to the database; the others stay GnuCOBOL's own files.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. MIXED.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT M-FILE ASSIGN TO "MFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY M-ID FILE STATUS FS.
           SELECT REPORT-FILE ASSIGN TO "mixed.txt"
               ORGANIZATION LINE SEQUENTIAL FILE STATUS FS.
           SELECT REL-FILE ASSIGN TO "mixed.rel"
               ORGANIZATION RELATIVE ACCESS DYNAMIC
               RELATIVE KEY REL-N FILE STATUS FS.
           SELECT VAR-FILE ASSIGN TO "mixed.var"
               ORGANIZATION SEQUENTIAL FILE STATUS FS.
           SELECT MISSING-FILE ASSIGN TO "missing.idx"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY MISSING-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD M-FILE.
       01 M-REC.
          05 M-ID   PIC S9(9) COMP-5.
          05 M-NAME PIC X(10).
       FD REPORT-FILE.
       01 REPORT-LINE PIC X(40).
       FD REL-FILE.
       01 REL-REC PIC X(10).
       FD VAR-FILE RECORD VARYING 5 TO 30 DEPENDING ON VAR-LEN.
       01 VAR-REC PIC X(30).
       FD MISSING-FILE.
       01 MISSING-REC.
          05 MISSING-ID PIC 9(4).
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 REL-N PIC 9(4).
       01 VAR-LEN PIC 99.
       PROCEDURE DIVISION.
           OPEN OUTPUT M-FILE
           DISPLAY "INDEXED OPEN " FS
           OPEN OUTPUT REPORT-FILE
           DISPLAY "REPORT OPEN " FS
           MOVE 1 TO M-ID
           MOVE "first" TO M-NAME
           WRITE M-REC
           DISPLAY "INDEXED WRITE " FS
           MOVE "written: first" TO REPORT-LINE
           WRITE REPORT-LINE
           DISPLAY "REPORT WRITE " FS
           CLOSE REPORT-FILE
           CLOSE M-FILE
           OPEN OUTPUT REL-FILE
           DISPLAY "RELATIVE OPEN " FS
           MOVE 3 TO REL-N
           MOVE "third" TO REL-REC
           WRITE REL-REC
           DISPLAY "RELATIVE WRITE " FS
           CLOSE REL-FILE
           OPEN INPUT REL-FILE
           MOVE 3 TO REL-N
           READ REL-FILE END-READ
           DISPLAY "RELATIVE READ " FS " " REL-REC
           CLOSE REL-FILE
           OPEN OUTPUT VAR-FILE
           DISPLAY "VARIABLE OPEN " FS
           MOVE 7 TO VAR-LEN
           MOVE "seven!!" TO VAR-REC
           WRITE VAR-REC
           DISPLAY "VARIABLE WRITE " FS
           CLOSE VAR-FILE
           OPEN INPUT VAR-FILE
           MOVE SPACES TO VAR-REC
           READ VAR-FILE END-READ
           DISPLAY "VARIABLE READ " FS " " VAR-LEN " " VAR-REC
           CLOSE VAR-FILE
           OPEN INPUT REPORT-FILE
           READ REPORT-FILE END-READ
           DISPLAY "REPORT READ " FS " " REPORT-LINE
           CLOSE REPORT-FILE
           OPEN INPUT M-FILE
           READ M-FILE NEXT END-READ
           DISPLAY "INDEXED READ " FS " " M-ID " " M-NAME
           CLOSE M-FILE
           OPEN I-O MISSING-FILE
           DISPLAY "MISSING OPEN " FS
           MOVE 1 TO MISSING-ID
           WRITE MISSING-REC
           DISPLAY "MISSING WRITE " FS
           READ MISSING-FILE NEXT END-READ
           DISPLAY "MISSING READ " FS
           CLOSE MISSING-FILE
           DISPLAY "MISSING CLOSE " FS
           STOP RUN.
