// Dynamic parameters: one record per "?" number in the statement's
// parameter table, and the type a parameter takes from its context.
#include <new>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/machine/statement.h"

// Finds or creates the record of a parameter number, and lets SetMarkerType fill in its type from
// the expression around it. Both work on the statement's parameter table, so repeated calls for
// one number reach the same record. The highest number met is kept in params: meeting 3 and then 1
// leaves it at 3.
SQLPARAM* DMGetParameterS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement, int Number) {
    if (Statement == nullptr || Number < 1) {
        return nullptr;
    }
    auto* parameter = static_cast<SQLPARAM*>(ks_tbget(Statement->paramtable, Number));
    if (parameter == nullptr) {
        void* memory = DBCAllocS(hMsgQueue, Statement->heap, sizeof(SQLPARAM));
        if (memory == nullptr) {
            return nullptr;
        }
        parameter = new (memory) SQLPARAM{};
        if (DBCPutTableS(hMsgQueue, Statement->paramtable, Number, parameter) < 0) {
            return nullptr;
        }
    }
    if (Statement->params < Number) {
        Statement->params = Number;
    }
    return parameter;
}

void SetMarkerType(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement, const DMEXPRESSION_S* Expression,
                   const DESCRIPTOR* Descriptor) {
    // Callers may pass whatever operand they have, since only a marker gets past this test.
    if (Expression == nullptr || Expression->type != DM_EXPR_MARKER ||
        Expression->data.marker == nullptr) {
        return;
    }
    SQLPARAM* parameter = DMGetParameterS(hMsgQueue, Statement, Expression->data.marker->number);
    if (parameter == nullptr) {
        return;
    }
    // A later call for the same number overwrites these fields; the bound value is not touched.
    parameter->type.sqltype = GetDescriptorSqlType(Descriptor);
    // The length follows from the type: 4 for an integer, the precision for a varchar.
    parameter->type.length = GetColumnValueLength(Descriptor);
    parameter->type.precision = Descriptor->precision;
    parameter->type.scale = Descriptor->scale;
    parameter->type.nullable = Descriptor->nullable;
}
