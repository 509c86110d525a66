      * The step and its file status, a status 9 as 9/nnn.
       SHOW-STATUS.
           IF FS1 = "9"
               COMPUTE ERROR-NUMBER = FUNCTION ORD(FS2) - 1
               DISPLAY WHAT " 9/" ERROR-NUMBER
           ELSE
               DISPLAY WHAT " " FS
           END-IF.
