      * Writes a record into a table whose record layout the file
      * handler makes from the type mapping of its settings (there is
      * no record-definition file), and reads it back.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SETTINGSMAP.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT MAP-FILE ASSIGN TO "MAPFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY MAP-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD MAP-FILE.
       01 MAP-REC.
          05 MAP-ID PIC S9(10).
          05 MAP-TEXT PIC X(10).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN OUTPUT MAP-FILE
           DISPLAY "OPEN OUTPUT " FS
           IF FS NOT = "00"
               STOP RUN
           END-IF
           MOVE -42 TO MAP-ID
           MOVE "mapped" TO MAP-TEXT
           WRITE MAP-REC
           DISPLAY "WRITE " FS
           CLOSE MAP-FILE
           OPEN INPUT MAP-FILE
           MOVE -42 TO MAP-ID
           MOVE SPACES TO MAP-TEXT
           READ MAP-FILE
           DISPLAY "READ " FS " " MAP-TEXT
           CLOSE MAP-FILE
           STOP RUN.
