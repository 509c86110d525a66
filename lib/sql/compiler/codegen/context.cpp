// The compiler's instruction shapes and data-area reservations.
#include "lib/sql/compiler/codegen/context.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/references.h"

namespace ks::sql::compiler {

using ks::sql::machine::IntCell;
using ks::sql::machine::PointerCell;

DBCLEN Context::PushInt(std::intptr_t value) {
    DBCEXECINTPTR cell = IntCell(value);
    return SQLGeneratePushS(queue, exec, &cell);
}

// The instruction holds the address, not the object, so what it points to must live as long as the
// code may run.
DBCLEN Context::PushPointer(const void* pointer) {
    DBCEXECINTPTR cell = PointerCell(pointer);
    return SQLGeneratePushS(queue, exec, &cell);
}

// The 0 is a placeholder in the operand cell, which follows the instruction at position + 1; that
// cell is what gets registered under the name. If the push failed, nothing is registered.
DBCLEN Context::PushReference(const char* name) {
    DBCLEN position = PushInt(0);
    if (position >= 0) {
        DBCExecObjectAddReferenceS(queue, exec, name, position + 1);
    }
    return position;
}

// Overwrites the placeholder target in the cell after the jump instruction. The target is the
// current end of the code, so call this right before emitting the instruction to be reached. A
// negative position, from a jump that was not emitted, is ignored.
void Context::Land(DBCLEN jump) {
    if (jump >= 0) {
        DBCEXECINTPTR target = IntCell(Here());
        DBCExecObjectInsertCodeS(queue, exec, jump + 1, &target);
    }
}

DBCLEN Context::Slot() {
    return DBCExecObjectAddDataS(queue, exec, sizeof(DBCVALUE), alignof(DBCVALUE));
}

DBCLEN Context::Cells(DBCLEN count) {
    return DBCExecObjectAddDataS(queue, exec, count * static_cast<DBCLEN>(sizeof(DBCEXECINTPTR)),
                                 alignof(DBCEXECINTPTR));
}

bool Context::TypeFromOther(DMEXPRESSION_S* node, DESCRIPTOR* to, const DESCRIPTOR& from) {
    if (to->type != DM_DESC_UNDEFINED) {
        return true;
    }
    if (from.type == DM_DESC_UNDEFINED) {
        return false;
    }
    *to = from;
    // In SUM(x) = ? the parameter takes the sum's type but contains no set function itself, and
    // its value does not come from a row.
    to->flags = static_cast<KSBYTE_T>((from.flags & ~DM_DESC_SET_FUNCTION) | DM_DESC_NOT_FROM_ROW);
    SetMarkerType(queue, statement, node, to);
    return true;
}

bool Context::TypeBoth(DMEXPRESSION_S* left, DESCRIPTOR* l, DMEXPRESSION_S* right, DESCRIPTOR* r) {
    // The second call sees the left type as the first call left it. For ? = 1 the left side
    // becomes typed and the right side passes as it is; only two untyped sides fail.
    if (!TypeFromOther(left, l, *r) || !TypeFromOther(right, r, *l)) {
        Error(kUndefinedType);
        return false;
    }
    return CheckTypes(queue, l, r);
}

bool CompileSubquery(Context& c, DMQUERY_S* query, int all, DMSUBQUERY_S* out) {
    *out = DMSUBQUERY_S{};
    if (query == nullptr) {
        DBCRegisterMsgS(c.queue, "HY000", -1, DBC_ERROR, "A subquery cannot be compiled here");
        return false;
    }
    DBCLEN skip = c.Jump();
    ScopeOf(c.statement).Subquery(c.queue, c.catalog, c.statement, c.plan, query, all, out);
    // Landed even when the subquery failed, so the jump does not keep its placeholder target.
    c.Land(skip);
    return out->plan != nullptr;
}

void PushSubquery(Context& c, const DMSUBQUERY_S& sq) {
    c.PushPointer(sq.operand);
    c.PushReference(ks::sql::machine::kTableHandleListReference);
}

}  // namespace ks::sql::compiler
