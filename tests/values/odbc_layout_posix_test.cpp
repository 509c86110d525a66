// The records against unixODBC's types (the checks are at compile time).
#include <sqltypes.h>

#include "tests/values/odbc_layout_checks.h"
