000100 IDENTIFICATION DIVISION.                                         LAYOUT01
000200 PROGRAM-ID. LAYOUT.                                              LAYOUT01
000300*Layouts that a COBOL compiler must agree with: OCCURS DEPENDING  LAYOUT01
000400*ON, nested REDEFINES, packed and native binary, separate signs.  LAYOUT01
000500 ENVIRONMENT DIVISION.                                            LAYOUT01
000600 INPUT-OUTPUT SECTION.                                            LAYOUT01
000700 FILE-CONTROL.                                                    LAYOUT01
000800     SELECT CUST-FILE ASSIGN TO 'CUST.DAT'                        LAYOUT01
000900         ORGANIZATION IS INDEXED ACCESS MODE IS DYNAMIC           LAYOUT01
001000         RECORD KEY IS CUST-ID                                    LAYOUT01
001100         ALTERNATE RECORD KEY IS CUST-NAME WITH DUPLICATES        LAYOUT01
001200         FILE STATUS IS WS-STATUS.                                LAYOUT01
001300     SELECT HIST-FILE ASSIGN TO 'HIST.DAT'                        LAYOUT01
001400         ORGANIZATION IS SEQUENTIAL.                              LAYOUT01
001500 DATA DIVISION.                                                   LAYOUT01
001600 FILE SECTION.                                                    LAYOUT01
001700 FD  CUST-FILE.                                                   LAYOUT01
001800 01  CUST-REC.                                                    LAYOUT01
001900     05  CUST-ID               PIC 9(6).                          LAYOUT01
002000     05  CUST-NAME             PIC X(30).                         LAYOUT01
002100     05  CUST-BALANCE          PIC S9(7)V99 COMP-3.               LAYOUT01
002200     05  CUST-LIMIT            PIC S9(9) COMP-5.                  LAYOUT01
002300     05  CUST-RATING           PIC 9(3) COMP-5.                   LAYOUT01
002400     05  CUST-DELTA            PIC S9(5) SIGN LEADING SEPARATE.   LAYOUT01
002500     05  CUST-TREND            PIC S9(3)V9 SIGN TRAILING SEPARATE.LAYOUT01
002600/                                                                 LAYOUT01
002700     05  CUST-ADDRESS.                                            LAYOUT01
002800         10  ADDR-LINE         PIC X(40).                         LAYOUT01
002900         10  ADDR-PARTS REDEFINES ADDR-LINE.                      LAYOUT01
003000             15  ADDR-STREET   PIC X(25).                         LAYOUT01
003100             15  ADDR-CITY     PIC X(15).                         LAYOUT01
003200             15  ADDR-CITY-CODE REDEFINES ADDR-CITY.              LAYOUT01
003300                 20  CITY-ZIP  PIC 9(5).                          LAYOUT01
003400                 20  CITY-REST PIC X(10).                         LAYOUT01
003500     05  CUST-PHONE-COUNT      PIC 99 COMP.                       LAYOUT01
003600     05  CUST-PHONES OCCURS 1 TO 5 TIMES                          LAYOUT01
003700             DEPENDING ON CUST-PHONE-COUNT.                       LAYOUT01
003800         10  PHONE-KIND        PIC X.                             LAYOUT01
003900         10  PHONE-NUMBER      PIC 9(12) COMP-3.                  LAYOUT01
004000D    05  DEBUG-ONLY            PIC X(99).                         LAYOUT01
004100 01  CUST-DELETED.                                                LAYOUT01
004200     05  DEL-ID                PIC 9(6).                          LAYOUT01
004300     05  DEL-STAMP             PIC 9(14).                         LAYOUT01
004400 FD  HIST-FILE.                                                   LAYOUT01
004500 01  HIST-REC.                                                    LAYOUT01
004600     05  HIST-CUST-ID          PIC 9(6).                          LAYOUT01
004700     05  HIST-ENTRIES          PIC 9(4) COMP-5.                   LAYOUT01
004800     05  HIST-ENTRY OCCURS 1 TO 100 DEPENDING ON HIST-ENTRIES.    LAYOUT01
004900         10  HIST-DATE         PIC 9(8) COMP.                     LAYOUT01
005000         10  HIST-AMOUNT       PIC S9(11)V99 PACKED-DECIMAL.      LAYOUT01
005100         10  HIST-CODE         PIC XX.                            LAYOUT01
005200 WORKING-STORAGE SECTION.                                         LAYOUT01
005300 78  NAME-LENGTH               VALUE 20.                          LAYOUT01
005400 78  TABLE-SIZE                VALUE 3 * 4.                       LAYOUT01
005500 01  WS-STATUS                 PIC XX.                            LAYOUT01
005600 01  WS-WORK.                                                     LAYOUT01
005700     05  WS-NAME               PIC X(NAME-LENGTH).                LAYOUT01
005800     05  WS-TABLE OCCURS TABLE-SIZE.                              LAYOUT01
005900         10  WS-KEY            PIC X(2) COMP-X.                   LAYOUT01
006000         10  WS-FLAGS          PIC X COMP-X.                      LAYOUT01
006100         10  WS-COUNT          PIC 9(5) COMP-X.                   LAYOUT01
006200     05  WS-PACKED-GROUP USAGE COMP-3.                            LAYOUT01
006300         10  WS-P1             PIC 9(5).                          LAYOUT01
006400         10  WS-P2             PIC S9(3)V99.                      LAYOUT01
006500     05  WS-SCALED             PIC 99PPP.                         LAYOUT01
006600     05  WS-FRACTION           PIC SVPP9(3).                      LAYOUT01
006700     05  WS-INDEX              USAGE INDEX.                       LAYOUT01
006800     05  WS-POINTER            USAGE POINTER.                     LAYOUT01
006900     05  WS-LONG               USAGE BINARY-LONG.                 LAYOUT01
007000     05  WS-FLOATS.                                               LAYOUT01
007100         10  WS-SHORT-FLOAT    COMP-1.                            LAYOUT01
007200         10  WS-LONG-FLOAT     COMP-2.                            LAYOUT01
007300     05  WS-SIGNS SIGN IS LEADING SEPARATE CHARACTER.             LAYOUT01
007400         10  WS-S1             PIC S9(4).                         LAYOUT01
007500         10  WS-S2             PIC S9(2)V9.                       LAYOUT01
007600     05  WS-CONTINUED-NA                                          LAYOUT01
007700-    ME                         PIC X(7).                         LAYOUT01
007800     05  WS-MESSAGE PIC X(80) VALUE 'A LITERAL THAT GOES ON       LAYOUT01
007900-    'TO THE NEXT LINE'.                                          LAYOUT01
008000     05  WS-EDITED             PIC ZZ,ZZ9.99-.                    LAYOUT01
008100     05  WS-FLAG               PIC X.             *> on or off    LAYOUT01
008200         88  WS-ON             VALUE 'Y'.                         LAYOUT01
008300         88  WS-OFF            VALUE 'N'.                         LAYOUT01
008400     05  FILLER                PIC X(3).                          LAYOUT01
008500     05                        PIC X(2).                          LAYOUT01
008600     05  WS-LAST               PIC S9(18) COMP.                   LAYOUT01
008700     66  WS-RENAMED RENAMES WS-NAME THRU WS-SCALED.               LAYOUT01
008800     COPY ADDRREC REPLACING ==:PFX:== BY ==HOME==.                LAYOUT01
008900     COPY ADDRREC REPLACING ==:PFX:== BY ==WORK==.                LAYOUT01
009000     COPY 'amounts.cpy'.                                          LAYOUT01
009100 77  WS-COUNTER                PIC S9(4) COMP VALUE ZERO.         LAYOUT01
009200 PROCEDURE DIVISION.                                              LAYOUT01
009300     MOVE 1 TO WS-COUNTER                                         LAYOUT01
009400     STOP RUN.                                                    LAYOUT01
