// The exported entries of esqlrun32. A translated COBOL program calls them
// for every EXEC SQL block, passing its SQLCA and its statement parameter
// block (runtime/esql/layout/areas.h) by reference: KSSQLBEGINSTMT, then the
// bind entries for its host variables, then KSSQLEXECDIRECT or KSSQLFETCH.
// The outcome is in the SQLCA; the results are always 0. Every entry runs
// inside the entry guard: an exception caught there fails the statement.
#pragma once

#include "lib/dbc/messages/types.h"

extern "C" {
// Does nothing: calling it makes sure the library is loaded.
KS_EXPORT int ESQLRUN32();
KS_EXPORT int KSSQLBEGINSTMT(unsigned char* Sqlca, unsigned char* Block);
KS_EXPORT int KSSQLBINDPARAMETER(unsigned char* Sqlca, unsigned char* Block,
                                 unsigned char* HostVariable);
KS_EXPORT int KSSQLBINDINDICATOR(unsigned char* Sqlca, unsigned char* Block,
                                 unsigned char* IndicatorVariable);
KS_EXPORT int KSSQLBINDDESCRIPTOR(unsigned char* Sqlca, unsigned char* Block,
                                  unsigned char* Sqlda);
KS_EXPORT int KSSQLEXECDIRECT(unsigned char* Sqlca, unsigned char* Block);
KS_EXPORT int KSSQLFETCH(unsigned char* Sqlca, unsigned char* Block);
// The ODBC environment and current connection handles into the block.
KS_EXPORT int KSSQLGETENV(unsigned char* Sqlca, unsigned char* Block);
// Ends every connection, cursor and prepared statement of the process.
KS_EXPORT int KSSQLEXITPROC();
// Stores the address of KSSQLEXITPROC into the pointer-sized item.
KS_EXPORT int KSSQLGETEXITPROC(unsigned char* Item);
}
