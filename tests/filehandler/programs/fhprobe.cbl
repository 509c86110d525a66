      * Opens an inline specification, a name of "sqlrecio.cfg" and a
      * name of nothing (GnuCOBOL's own file then); reads the file whose
      * OPEN failed; calls the entry itself for COMMIT and DELETE FILE,
      * which GnuCOBOL never sends.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. FHPROBE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT INLINE-FILE
               ASSIGN TO "TBL=dbo.CUST;DSN=Sales;PWD=secret"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY INLINE-KEY FILE STATUS FS.
           SELECT MAPPED-FILE ASSIGN TO "CUSTFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY MAPPED-KEY FILE STATUS FS.
           SELECT PLAIN-FILE ASSIGN TO "NOFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY PLAIN-KEY FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD INLINE-FILE.
       01 INLINE-REC.
          05 INLINE-KEY PIC X(4).
          05 INLINE-DATA PIC X(6).
       FD MAPPED-FILE.
       01 MAPPED-REC.
          05 MAPPED-KEY PIC X(4).
       FD PLAIN-FILE.
       01 PLAIN-REC.
          05 PLAIN-KEY PIC X(4).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       01 OP-CODE PIC X(2).
       01 DUMMY-FCD.
          05 DUMMY-STATUS.
             10 DUMMY-FS1 PIC X.
             10 DUMMY-FS2 PIC X.
          05 FILLER PIC X(214) VALUE LOW-VALUES.
       PROCEDURE DIVISION.
           OPEN I-O INLINE-FILE
           MOVE "OPEN INLINE" TO WHAT PERFORM SHOW-STATUS
           READ INLINE-FILE NEXT
           MOVE "READ INLINE" TO WHAT PERFORM SHOW-STATUS
           OPEN INPUT MAPPED-FILE
           MOVE "OPEN MAPPED" TO WHAT PERFORM SHOW-STATUS
           OPEN OUTPUT PLAIN-FILE
           MOVE "OPEN PLAIN" TO WHAT PERFORM SHOW-STATUS
           CLOSE PLAIN-FILE
           MOVE X"FADC" TO OP-CODE
           MOVE "77" TO DUMMY-STATUS
           CALL "SQLRECIO32" USING OP-CODE DUMMY-FCD
           MOVE DUMMY-STATUS TO FS
           MOVE "COMMIT" TO WHAT PERFORM SHOW-STATUS
           MOVE X"FAF8" TO OP-CODE
           MOVE "00" TO DUMMY-STATUS
           CALL "SQLRECIO32" USING OP-CODE DUMMY-FCD
           MOVE DUMMY-STATUS TO FS
           MOVE "DELETE FILE" TO WHAT PERFORM SHOW-STATUS
           CALL "SQLRECIO32EXIT"
      * The exit entry has no result: RETURN-CODE holds nothing of it.
           MOVE 0 TO RETURN-CODE
           STOP RUN.
       COPY "showstatus.cpy".
