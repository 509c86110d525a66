      * The file of the lock programs (lockholder, lockother, lockreader),
      * from ENVIRONMENT DIVISION to their WORKING-STORAGE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT LOCK-FILE ASSIGN TO "LOCKFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY LOCK-ID
               LOCK MODE IS MANUAL
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD LOCK-FILE.
       01 LOCK-REC.
          05 LOCK-ID PIC S9(9) COMP-5.
          05 LOCK-TEXT PIC X(10).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
