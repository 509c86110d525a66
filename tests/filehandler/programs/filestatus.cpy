      * The file status of the last operation and the step it ended;
      * SHOW-STATUS (showstatus.cpy) displays them.
       01 FS.
          05 FS1 PIC X.
          05 FS2 PIC X.
       01 WHAT PIC X(24).
       01 ERROR-NUMBER PIC 999.
