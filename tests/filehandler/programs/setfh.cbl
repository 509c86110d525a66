      * The directive alone binds the handler.
      $SET CALLFH(SQLRECIO)
       IDENTIFICATION DIVISION.
       PROGRAM-ID. SETFH.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT F ASSIGN TO "TBL=X;DSN=Y"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY K FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD F.
       01 R.
          05 K PIC X(4).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       PROCEDURE DIVISION.
           OPEN INPUT F
           MOVE "OPEN" TO WHAT PERFORM SHOW-STATUS
           STOP RUN.
       COPY "showstatus.cpy".
