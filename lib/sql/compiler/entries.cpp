// The entries query compilation and the planner call: a predicate, an
// expression, and an expression converted to a character or binary type.
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/statement.h"

using namespace ks::sql::compiler;

// Runs the compile functions Predicate and Expression for outside callers, each inside
// ks::GuardEntry with -1 and a reporter for the caller's message queue. The first two entries pass
// the result straight through. The third also emits code that converts the expression's value at
// execution.
DBCLEN DMPreparePredicateS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMPREDICATE_S* Node) {
    return ks::GuardEntry(
        -1, [&] { return Predicate(hMsgQueue, hCatalog, Statement, Plan, Node); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCLEN DMPrepareExpressionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                            DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node) {
    return ks::GuardEntry(
        -1, [&] { return Expression(hMsgQueue, hCatalog, Statement, Plan, Node, nullptr); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCLEN DMPrepareConvertedColumnS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node, int SqlType) {
    return ks::GuardEntry(
        -1,
        [&]() -> DBCLEN {
            DESCRIPTOR d;
            // The conversion code is emitted after the expression's, so the expression's start
            // also serves as the start of the whole sequence.
            DBCLEN start = Expression(hMsgQueue, hCatalog, Statement, Plan, Node, &d);
            // A dynamic parameter (type 0) is converted as it comes.
            if (d.type != 0 && !IsCharacterOrBinary(d.type)) {
                return -1;
            }
            auto* exec = static_cast<PEXECOBJECT>(Statement->hexecobj);
            DBCEXECINTPTR type{};
            type.i = SqlType;
            SQLGeneratePushS(hMsgQueue, exec, &type);
            // The DBCVALUE is reserved in the execution object's data at compile time, one for
            // each conversion compiled. Its address is pushed after the SQL type, and both pushes
            // must precede the call.
            SQLGeneratePushAddressS(
                hMsgQueue, exec,
                DBCExecObjectAddDataS(hMsgQueue, exec, sizeof(DBCVALUE), alignof(DBCVALUE)));
            SQLGenerateCallExternalS(hMsgQueue, exec, DMExecuteConvertValueS);
            return start;
        },
        ks::dbc::ReportTo(hMsgQueue));
}
