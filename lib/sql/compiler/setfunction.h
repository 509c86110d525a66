// Set functions (AVG, COUNT, MAX, MIN, SUM) of a query as the compiler
// records them: what the group stage builds its accumulators from, and what
// the code of the function's value pushes for the set-function operator.
#pragma once

#include "lib/base/containers/table.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/machine/setfunction.h"

struct DMSETFUNCTION_S;

struct SQLRESULTFUNCTION_S {
    int type;                   // DM_SETFN_*: 1 AVG, 2 COUNT, 3 MAX, 4 MIN, 5 SUM
    const DMSETFUNCTION_S* id;  // the parse node, which identifies the function
    int distinct;               // 1 for the DISTINCT form
    const KSTCHAR_T* schema;    // of the argument, when it is a column
    const KSTCHAR_T* table;
    const KSTCHAR_T* name;
    DBCLEN expression;               // code position of the argument block, -1 when none
    int column;                      // the function's result column in the query plan
    int columns;                     // columns of the DISTINCT table
    KSTABLE columntable;             // RESULTCOLUMN* of the DISTINCT table, from 1
    DBCLEN handle;                   // data offset of the group table's handle cell
    DBCLEN distincthandle;           // data offset of the DISTINCT table's handle cell, -1
    const DSTABLE_S* distincttable;  // the DISTINCT table's definition, or null
    DBCLEN result;                   // data offset of the function's DBCVALUE slot
};

// What the compiled code pushes for the set-function operator: the group
// stage sets `evaluator`, which computes the value for the current group.
struct RESULTFUNCTION final : ks::sql::machine::SetFunction {
    SQLRESULTFUNCTION_S base{};
    DESCRIPTOR descriptor;
    ks::sql::machine::SetFunction* evaluator = nullptr;

    DBCRETURN Fill(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCVALUE* result) override;
};
