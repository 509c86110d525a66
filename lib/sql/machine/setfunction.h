// What the set-function operator needs of an aggregate (COUNT, SUM, AVG,
// MAX, MIN) of a grouped query. The group tables of statement execution
// implement it; the compiled code pushes its address.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::machine {

class SetFunction {
  public:
    virtual ~SetFunction() = default;
    // Fills `result` with the aggregate's value for the current group.
    virtual DBCRETURN Fill(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCVALUE* result) = 0;
};

}  // namespace ks::sql::machine

// set function, result value -> result value, filled by the set function.
DBCRETURN DMExecuteSetFunctionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
