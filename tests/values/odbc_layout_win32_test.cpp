// The records against the Windows SDK's ODBC types (the checks are at
// compile time).
#include <windows.h>

#include <sqltypes.h>

#include "tests/values/odbc_layout_checks.h"
