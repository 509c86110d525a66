/* Numbers and texts of the file handler's string resources, read by the
   resource compiler and by C++ alike. */
#pragma once

#define KS_FH_STRING_ODBC_ERROR_CAPTION 2000
#define KS_FH_STRING_ODBC_DIAGNOSTIC 2001
#define KS_FH_STRING_ERROR_CAPTION 2002

#define KS_FH_TEXT_ODBC_ERROR_CAPTION "KESTRUM Tallowmere - ODBC Error"
#define KS_FH_TEXT_ODBC_DIAGNOSTIC "SQLSTATE:\t%s\nNative:\t\t%ld\nText:\t\t%s"
#define KS_FH_TEXT_ERROR_CAPTION "KESTRUM Tallowmere - Error"
