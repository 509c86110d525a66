// What every compile function works with: the caller's queue, catalog,
// statement and query plan, and the statement's exec object with the few
// instruction shapes the compiler emits.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/compiler/messages.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/statement.h"

namespace ks::sql::compiler {

class Context {
  public:
    Context(DBCHANDLE queue_handle, DBCHANDLE catalog_handle, SQLSTATEMENT_S* compiled,
            DMQUERYPLAN_S* query_plan)
        : queue(queue_handle),
          catalog(catalog_handle),
          statement(compiled),
          plan(query_plan),
          exec(compiled != nullptr ? static_cast<PEXECOBJECT>(compiled->hexecobj) : nullptr) {}

    DBCHANDLE queue;
    DBCHANDLE catalog;
    SQLSTATEMENT_S* statement;
    DMQUERYPLAN_S* plan;
    PEXECOBJECT exec;

    // The position the next instruction gets.
    DBCLEN Here() const { return DBCExecObjectGetCodeSizeS(queue, exec); }
    // The first position of what was emitted since `start`, or -1.
    DBCLEN Since(DBCLEN start) const { return start >= 0 && Here() > start ? start : -1; }

    DBCLEN PushInt(std::intptr_t value);
    DBCLEN PushPointer(const void* pointer);
    // Push 0, its cell receiving the named reference when a run unit starts.
    DBCLEN PushReference(const char* name);
    DBCLEN PushAddress(DBCLEN offset) { return SQLGeneratePushAddressS(queue, exec, offset); }
    DBCLEN PushData(DBCLEN offset) { return SQLGeneratePushDataS(queue, exec, offset); }
    DBCLEN PopData(DBCLEN offset) { return SQLGeneratePopDataS(queue, exec, offset); }
    DBCLEN Call(DBCEXECPROC op) { return SQLGenerateCallExternalS(queue, exec, op); }
    DBCLEN Stop() { return SQLGenerateStopS(queue, exec); }
    // Jumps whose target is filled later with Land.
    DBCLEN Jump() { return SQLGenerateJumpS(queue, exec, -1); }
    DBCLEN JumpNotZero() { return SQLGenerateJumpNotZeroS(queue, exec, -1); }
    DBCLEN JumpNotTrue() { return SQLGenerateJumpNotTrueS(queue, exec, -1); }
    // Points the jump at `jump` to the next instruction.
    void Land(DBCLEN jump);

    // A new result slot (one DBCVALUE) in the data area; its offset.
    DBCLEN Slot();
    // `count` new cells in the data area; the offset of the first.
    DBCLEN Cells(DBCLEN count = 1);

    // Compilation of the parts, with this context's arguments.
    DBCLEN Expr(DMEXPRESSION_S* node, DESCRIPTOR* descriptor) {
        return Expression(queue, catalog, statement, plan, node, descriptor);
    }
    DBCLEN Bool(DMBOOLEXPR_S* node) {
        return BooleanExpression(queue, catalog, statement, plan, node);
    }
    void Error(const char* text) const { CompileError(queue, text); }
    // Gives the parameter `node` the type `from` (flag 0x20) when `to` is
    // undefined; false when both are.
    bool TypeFromOther(DMEXPRESSION_S* node, DESCRIPTOR* to, const DESCRIPTOR& from);
    // Two operands compared or merged: a parameter on either side takes the
    // other's type ("Undefined expression type ..." when both are
    // parameters), then the types are checked. False after a message.
    bool TypeBoth(DMEXPRESSION_S* left, DESCRIPTOR* l, DMEXPRESSION_S* right, DESCRIPTOR* r);
};

// A subquery compiled in place, skipped at run time by a Jump in front of
// it; false when it could not be compiled.
bool CompileSubquery(Context& c, DMQUERY_S* query, int all, DMSUBQUERY_S* out);
// Push plan; Push (table handle list).
void PushSubquery(Context& c, const DMSUBQUERY_S& sq);

}  // namespace ks::sql::compiler
