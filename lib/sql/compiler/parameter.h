// Dynamic parameters of a statement: the type the compiler inferred for
// each "?" and the value statement execution binds to it.
#pragma once

#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/resultcolumn.h"

struct SQLSTATEMENT_S;

struct SQLPARAM {
    SQL_TYPE_DESC type;
    DBCVALUE* value;
};

// The parameter of number `Number` (from 1) of the statement, made zeroed
// in the statement's heap when first met; the statement's `params` becomes
// the highest number met. Null with "HY001" when memory runs out.
SQLPARAM* DMGetParameterS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement, int Number);
