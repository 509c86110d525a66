      * Working fields of the steps in ESQLSTEP.cpy: the statement text
      * of the next EXEC-SQL, the connection string, and the edited
      * SQLCODE and row count that SHOW-CODE displays.
       01  WS-SQL              PIC X(400).
       01  WS-CONNECT          PIC X(200).
       01  WS-CODE             PIC -(8)9.
       01  WS-ROWS             PIC -(8)9.
