      * A field whose column keeps bytes (BLOB, BYTEA, VARBINARY): every
      * byte from X"00" to X"FF", all LOW-VALUES, all HIGH-VALUES, text
      * with trailing LOW-VALUES (a record initialised with LOW-VALUES)
      * and trailing blanks come back as written, also after a REWRITE.
      * A text column refuses LOW-VALUES with 30 and keeps nothing.
      * Runs: gnucobol sqlite postgresql mariadb
      * Files: BYTESFILE=BYTESFILE
       IDENTIFICATION DIVISION.
       PROGRAM-ID. BYTESFIELD.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT BY-FILE ASSIGN TO "BYTESFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY BY-ID
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD BY-FILE.
       01 BY-REC.
          05 BY-ID PIC 9(4).
          05 BY-DATA PIC X(256).
          05 BY-NOTE PIC X(8).
       WORKING-STORAGE SECTION.
       COPY "filestatus.cpy".
       01 I PIC 9(4).
       01 K PIC 9(4).
       01 WANTED PIC X(256).
       PROCEDURE DIVISION.
           OPEN OUTPUT BY-FILE
           PERFORM VARYING K FROM 1 BY 1 UNTIL K > 5
               MOVE K TO BY-ID
               PERFORM FILL-WANTED
               MOVE WANTED TO BY-DATA
               MOVE "note" TO BY-NOTE
               WRITE BY-REC
               MOVE "WRITE" TO WHAT PERFORM SHOW-STATUS
           END-PERFORM
           MOVE 9 TO BY-ID
           MOVE SPACES TO BY-DATA
           MOVE LOW-VALUES TO BY-NOTE
           MOVE "ab" TO BY-NOTE (1:2)
           WRITE BY-REC
           MOVE "WRITE TEXT LOW" TO WHAT PERFORM SHOW-STATUS
           CLOSE BY-FILE
           OPEN I-O BY-FILE
           PERFORM VARYING K FROM 1 BY 1 UNTIL K > 5
               PERFORM CHECK-RECORD
           END-PERFORM
           MOVE 9 TO BY-ID
           READ BY-FILE
           MOVE "READ TEXT LOW" TO WHAT PERFORM SHOW-STATUS
      * Rewritten: each record gets the bytes of the next.
           PERFORM VARYING K FROM 1 BY 1 UNTIL K > 4
               MOVE K TO BY-ID
               READ BY-FILE
               ADD 1 TO K
               PERFORM FILL-WANTED
               SUBTRACT 1 FROM K
               MOVE WANTED TO BY-DATA
               REWRITE BY-REC
               MOVE "REWRITE" TO WHAT PERFORM SHOW-STATUS
           END-PERFORM
           CLOSE BY-FILE
           OPEN INPUT BY-FILE
           MOVE "NEXT" TO WHAT
           PERFORM VARYING K FROM 2 BY 1 UNTIL K > 6
               READ BY-FILE NEXT
               IF FS NOT = "00"
                   PERFORM SHOW-STATUS
               ELSE
                   PERFORM FILL-WANTED
                   PERFORM COMPARE-DATA
               END-IF
           END-PERFORM
           CLOSE BY-FILE
           STOP RUN.
      * The bytes of record K: 1 every byte, 2 LOW-VALUES, 3 HIGH-VALUES,
      * 4 text and LOW-VALUES, 5 text and blanks; 6 (after record 5's
      * rewrite, unchanged) as 5.
       FILL-WANTED.
           EVALUATE K
               WHEN 1
                   PERFORM VARYING I FROM 1 BY 1 UNTIL I > 256
                       MOVE FUNCTION CHAR (I) TO WANTED (I:1)
                   END-PERFORM
               WHEN 2 MOVE LOW-VALUES TO WANTED
               WHEN 3 MOVE HIGH-VALUES TO WANTED
               WHEN 4 MOVE LOW-VALUES TO WANTED
                      MOVE "text" TO WANTED (1:4)
               WHEN OTHER MOVE "text" TO WANTED
           END-EVALUATE.
       CHECK-RECORD.
           MOVE K TO BY-ID
           READ BY-FILE
           MOVE "READ" TO WHAT
           IF FS NOT = "00"
               PERFORM SHOW-STATUS
           ELSE
               PERFORM FILL-WANTED
               PERFORM COMPARE-DATA
           END-IF.
       COMPARE-DATA.
           IF BY-DATA = WANTED AND BY-NOTE = "note"
               DISPLAY WHAT " " BY-ID " same bytes"
           ELSE
               DISPLAY WHAT " " BY-ID " differs"
           END-IF.
       COPY "showstatus.cpy".
