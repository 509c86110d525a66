      * WRITE of n records, p passes of START at the first key and
      * READ NEXT to the end, n random READs by key and n REWRITEs of
      * records read by key, each timed from its OPEN to its CLOSE (what
      * a program waits for); n (at most 1000000) and p (default 1) from
      * the command line; a third word "rewrite" runs the REWRITE step
      * alone on the file an earlier run left. The random keys are drawn
      * before the clock runs, and the counters are binary, so that the
      * times hold the file's work.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. BENCHFH.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT BENCH-FILE ASSIGN TO "BENCHFILE"
               ORGANIZATION INDEXED ACCESS DYNAMIC
               RECORD KEY BENCH-ID FILE STATUS FS.
       DATA DIVISION.
       FILE SECTION.
       FD BENCH-FILE.
       01 BENCH-REC.
          05 BENCH-ID PIC S9(9) COMP-5.
          05 BENCH-NAME PIC X(30).
          05 BENCH-AMOUNT PIC S9(7)V99.
       WORKING-STORAGE SECTION.
       01 FS PIC XX.
       01 N PIC 9(9) COMP-5.
       01 I PIC 9(9) COMP-5.
       01 COUNTED PIC 9(9) COMP-5.
       01 RANDOM-KEYS.
          05 RANDOM-KEY PIC S9(9) COMP-5 OCCURS 1000000.
       01 ARGS PIC X(40).
       01 ARG-N PIC X(20).
       01 ARG-P PIC X(20).
       01 ARG-S PIC X(20).
       01 PASSES PIC 9(4).
       01 PASS PIC 9(4).
       01 T0 PIC 9(9)V99.
       01 T1 PIC 9(9)V99.
       01 SHOWN PIC Z(6)9.99.
       01 NOW.
          05 FILLER PIC X(8).
          05 HH PIC 99.
          05 MI PIC 99.
          05 SS PIC 99.
          05 CC PIC 99.
          05 FILLER PIC X(5).
       PROCEDURE DIVISION.
           ACCEPT ARGS FROM COMMAND-LINE
           UNSTRING ARGS DELIMITED BY ALL SPACE INTO ARG-N ARG-P ARG-S
           MOVE FUNCTION NUMVAL(ARG-N) TO N
           IF N > 1000000
               DISPLAY "at most 1000000 records"
               STOP RUN
           END-IF
           MOVE 1 TO PASSES
           IF ARG-P NOT = SPACES
               MOVE FUNCTION NUMVAL(ARG-P) TO PASSES
           END-IF
           IF ARG-S = "rewrite"
               PERFORM DRAW-KEYS
               PERFORM REWRITE-STEP
               STOP RUN
           END-IF
           PERFORM WRITE-AND-NEXT-STEPS
           PERFORM DRAW-KEYS
           PERFORM KEY-STEP
           PERFORM REWRITE-STEP
           STOP RUN.
       WRITE-AND-NEXT-STEPS.
           PERFORM CLOCK MOVE T1 TO T0
           OPEN OUTPUT BENCH-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               MOVE I TO BENCH-ID
               MOVE "Customer name" TO BENCH-NAME
               COMPUTE BENCH-AMOUNT = I / 100
               WRITE BENCH-REC
               IF FS NOT = "00"
                   DISPLAY "WRITE " FS
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE BENCH-FILE
           PERFORM CLOCK
           COMPUTE SHOWN = T1 - T0
           DISPLAY "write " SHOWN
           PERFORM CLOCK MOVE T1 TO T0
           OPEN INPUT BENCH-FILE
           PERFORM VARYING PASS FROM 1 BY 1 UNTIL PASS > PASSES
               MOVE 0 TO COUNTED
               MOVE 0 TO BENCH-ID
               START BENCH-FILE KEY IS NOT LESS THAN BENCH-ID
               IF FS NOT = "00"
                   DISPLAY "START " FS
                   STOP RUN
               END-IF
               PERFORM UNTIL FS NOT = "00"
                   READ BENCH-FILE NEXT
                   IF FS = "00" ADD 1 TO COUNTED END-IF
               END-PERFORM
               IF COUNTED NOT = N
                   DISPLAY "READ NEXT " COUNTED
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE BENCH-FILE
           PERFORM CLOCK
           COMPUTE SHOWN = T1 - T0
           DISPLAY "next  " SHOWN.
       DRAW-KEYS.
           MOVE FUNCTION RANDOM(7) TO T0
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               COMPUTE RANDOM-KEY(I) = FUNCTION RANDOM * N + 1
           END-PERFORM.
       KEY-STEP.
           PERFORM CLOCK MOVE T1 TO T0
           OPEN INPUT BENCH-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               MOVE RANDOM-KEY(I) TO BENCH-ID
               READ BENCH-FILE KEY IS BENCH-ID
               IF FS NOT = "00"
                   DISPLAY "READ " FS
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE BENCH-FILE
           PERFORM CLOCK
           COMPUTE SHOWN = T1 - T0
           DISPLAY "key   " SHOWN.
       REWRITE-STEP.
           PERFORM CLOCK MOVE T1 TO T0
           OPEN I-O BENCH-FILE
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > N
               MOVE RANDOM-KEY(I) TO BENCH-ID
               READ BENCH-FILE KEY IS BENCH-ID
               ADD 1 TO BENCH-AMOUNT
               REWRITE BENCH-REC
               IF FS NOT = "00"
                   DISPLAY "REWRITE " FS
                   STOP RUN
               END-IF
           END-PERFORM
           CLOSE BENCH-FILE
           PERFORM CLOCK
           COMPUTE SHOWN = T1 - T0
           DISPLAY "rewrite " SHOWN.
       CLOCK.
           MOVE FUNCTION CURRENT-DATE TO NOW
           COMPUTE T1 = HH * 3600 + MI * 60 + SS + CC / 100.
