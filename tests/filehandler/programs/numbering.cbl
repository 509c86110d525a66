      * Writes two records whose key the database generates.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. NUMBERING.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT NUM-FILE ASSIGN TO "NUMFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY NUM-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD NUM-FILE.
       01 NUM-REC.
          05 NUM-ID PIC 9(12).
          05 NUM-TEXT PIC X(10).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN I-O NUM-FILE
           PERFORM 2 TIMES
               MOVE 0 TO NUM-ID
               MOVE "new" TO NUM-TEXT
               WRITE NUM-REC
               DISPLAY "WRITE " FS " " NUM-ID
           END-PERFORM
           CLOSE NUM-FILE
           STOP RUN.
