// The names of SQL types and of the native field types that have one.
#pragma once

#include "lib/dbc/messages/types.h"

// The native type's name when it has one, else the SQL type's, else "".
const KSTCHAR_T* SQLGetSqlTypeNameS(int SqlType, int NativeType);
