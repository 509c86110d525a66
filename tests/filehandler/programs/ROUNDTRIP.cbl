      * Writes three records whose numbers lie at the edges of their
      * fields, reads each back by key and rewrites it unchanged, then
      * reads the file in key order: every value must come back as it
      * was written, also after the REWRITE.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ROUNDTRIP.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT RT-FILE ASSIGN TO "RTFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY RT-ID
               FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD RT-FILE.
       01 RT-REC.
          05 RT-ID      PIC S9(9) COMP-5.
          05 RT-PACKED  PIC S9(7)V99 COMP-3.
          05 RT-WIDE    PIC S9(7)V99 COMP-3.
          05 RT-ZONED   PIC S9(7)V99.
          05 RT-BIG     PIC S9(18) COMP-5.
          05 RT-LONG    PIC S9(17) COMP-3.
          05 RT-TEXT    PIC X(20).
          05 RT-SMALL   PIC S9(4) COMP-5.
          05 RT-UNSIGNED PIC 9(5)V99 COMP-3.
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 WHAT PIC X(8).
       01 N PIC 9.
       PROCEDURE DIVISION.
           OPEN OUTPUT RT-FILE
           MOVE "OPEN" TO WHAT PERFORM SHOW-STATUS
           MOVE 1 TO RT-ID
           MOVE 12345.67 TO RT-PACKED
           MOVE -24691.34 TO RT-WIDE
           MOVE -1234567.89 TO RT-ZONED
           MOVE 123456789012345678 TO RT-BIG
           MOVE -12345678901234567 TO RT-LONG
           MOVE "twenty characters!!!" TO RT-TEXT
           MOVE -1234 TO RT-SMALL
           MOVE 12345.67 TO RT-UNSIGNED
           WRITE RT-REC
           MOVE "WRITE 1" TO WHAT PERFORM SHOW-STATUS
           MOVE 2 TO RT-ID
           MOVE 9999999.99 TO RT-PACKED
           MOVE -9999999.99 TO RT-WIDE
           MOVE -9999999.99 TO RT-ZONED
           MOVE 999999999999999999 TO RT-BIG
           MOVE 99999999999999999 TO RT-LONG
           MOVE "ZZZZZZZZZZZZZZZZZZZZ" TO RT-TEXT
           MOVE 9999 TO RT-SMALL
           MOVE 99999.99 TO RT-UNSIGNED
           WRITE RT-REC
           MOVE "WRITE 2" TO WHAT PERFORM SHOW-STATUS
           MOVE 3 TO RT-ID
           MOVE -0.01 TO RT-PACKED
           MOVE 0.01 TO RT-WIDE
           MOVE 0 TO RT-ZONED
           MOVE -999999999999999999 TO RT-BIG
           MOVE -99999999999999999 TO RT-LONG
           MOVE "a" TO RT-TEXT
           MOVE -9999 TO RT-SMALL
           MOVE 0.01 TO RT-UNSIGNED
           WRITE RT-REC
           MOVE "WRITE 3" TO WHAT PERFORM SHOW-STATUS
           CLOSE RT-FILE
           OPEN I-O RT-FILE
           MOVE "OPEN I-O" TO WHAT PERFORM SHOW-STATUS
           PERFORM VARYING N FROM 1 BY 1 UNTIL N > 3
               MOVE N TO RT-ID
               READ RT-FILE KEY IS RT-ID
               MOVE "READ" TO WHAT PERFORM SHOW-RECORD
               REWRITE RT-REC
               MOVE "REWRITE" TO WHAT PERFORM SHOW-STATUS
           END-PERFORM
           CLOSE RT-FILE
           OPEN INPUT RT-FILE
           PERFORM 4 TIMES
               READ RT-FILE NEXT
               MOVE "NEXT" TO WHAT PERFORM SHOW-RECORD
           END-PERFORM
           CLOSE RT-FILE
           STOP RUN.
       SHOW-STATUS.
           DISPLAY WHAT " " FS.
       SHOW-RECORD.
           IF FS = "00"
               DISPLAY WHAT " " FS " " RT-ID " " RT-PACKED " " RT-WIDE
                   " " RT-ZONED
               DISPLAY "  " RT-BIG " " RT-LONG " [" RT-TEXT "] "
                   RT-SMALL " " RT-UNSIGNED
           ELSE
               PERFORM SHOW-STATUS
           END-IF.
