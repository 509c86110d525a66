      * Whole-file statements: DELETE FILE never reaches the file
      * handler (GnuCOBOL answers "41" on a mapped file, open or
      * closed, and the table stays; its own file is deleted), and
      * CLOSE WITH LOCK closes a mapped file as CLOSE does (GnuCOBOL's
      * own file refuses a later OPEN of the run with "38").
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: FLFILE=FILELEVEL
       IDENTIFICATION DIVISION.
       PROGRAM-ID. FILELEVEL.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT FL-FILE ASSIGN TO "FLFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY FL-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD FL-FILE.
       01 FL-REC.
          05 FL-ID PIC 9(4).
          05 FL-TEXT PIC X(8).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN OUTPUT FL-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO FL-ID
           MOVE "ONE" TO FL-TEXT
           WRITE FL-REC
           MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           CLOSE FL-FILE
           MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           DELETE FILE FL-FILE
           MOVE "DELETE FILE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT FL-FILE
           MOVE "OPEN INPUT" TO WHAT PERFORM SHOW-STATUS
           IF FS = "00"
               CLOSE FL-FILE
           END-IF
           OPEN OUTPUT FL-FILE
           MOVE "OPEN OUTPUT" TO WHAT PERFORM SHOW-STATUS
           CLOSE FL-FILE WITH LOCK
           MOVE "CLOSE WITH LOCK" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT FL-FILE
           MOVE "OPEN AFTER THE LOCK" TO WHAT PERFORM SHOW-STATUS
           IF FS = "00"
               CLOSE FL-FILE
               MOVE "CLOSE" TO WHAT PERFORM SHOW-STATUS
           END-IF
           STOP RUN.
       COPY "showstatus.cpy".
