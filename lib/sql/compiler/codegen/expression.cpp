// Value expressions: literals, NULL, USER, dynamic parameters, columns,
// unary minus and arithmetic, and the dispatch to functions, set functions
// and CASE.
#include <cstring>
#include <vector>

#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"

namespace ks::sql::compiler {

namespace {

// Describes a literal by its stored value: 'abc' becomes a varchar of length 3. NULL returns early
// to keep the null descriptor's own nullability and flags; the other types leave through the end,
// marked as not nullable and not taken from a row.
DESCRIPTOR LiteralType(const DBCVALUE& value) {
    DESCRIPTOR d;
    switch (value.type) {
        case DBC_VALUE_NULL:
            return NullDescriptor();
        case DBC_VALUE_INTEGER:
            d = MakeDescriptor(IsSmallint(value.data.i) ? DM_DESC_SMALLINT : DM_DESC_INTEGER);
            break;
        case DBC_VALUE_DOUBLE:
            d = MakeDescriptor(DM_DESC_DOUBLE);
            break;
        case DBC_VALUE_DECIMAL:
            // Typed as the double it was read as before its digits were
            // kept: functions and rules take it alike; its value stays exact.
            d = MakeDescriptor(DM_DESC_DOUBLE);
            break;
        case DBC_VALUE_CHAR: {
            DBCLEN length = value.data.string.length;
            // DBC_NTS stands for a null-terminated string, so the length is counted here; a null
            // data pointer counts as length 0.
            if (length == DBC_NTS) {
                length = value.data.string.data != nullptr
                             ? static_cast<DBCLEN>(std::strlen(
                                   reinterpret_cast<const char*>(value.data.string.data)))
                             : 0;
            }
            d = MakeDescriptor(DM_DESC_VARCHAR, length);
            break;
        }
        case DBC_VALUE_BINARY:
            d = MakeDescriptor(DM_DESC_VARBINARY, value.data.binary.length);
            break;
        case DBC_VALUE_DATE:
            d = MakeDescriptor(DM_DESC_DATE);
            break;
        case DBC_VALUE_TIME:
            d = MakeDescriptor(DM_DESC_TIME);
            break;
        case DBC_VALUE_TIMESTAMP:
            d = MakeDescriptor(DM_DESC_TIMESTAMP);
            break;
        default:
            break;
    }
    d.nullable = 0;
    d.flags = DM_DESC_NOT_FROM_ROW;
    return d;
}

// A keyword argument is a constant, never null.
DESCRIPTOR Keyword(int type) {
    DESCRIPTOR d;
    d.type = type;
    d.nullable = 0;
    d.flags = DM_DESC_NOT_FROM_ROW;
    return d;
}

// Division is the default case. That holds because the nodes passed in come from the chain in
// Arithmetic, which admits the four operators alone.
DBCEXECPROC ArithmeticOperator(int type) {
    switch (type) {
        case DM_EXPR_ADD:
            return DMExecuteAddS;
        case DM_EXPR_SUBTRACT:
            return DMExecuteSubtractS;
        case DM_EXPR_MULTIPLY:
            return DMExecuteMultiplyS;
        default:
            return DMExecuteDivideS;
    }
}

// Relies on the four operator codes lying next to each other, from DM_EXPR_ADD to DM_EXPR_DIVIDE.
// The null test lets the walk in Arithmetic stop at a missing operand.
bool IsArithmetic(const DMEXPRESSION_S* node) {
    return node != nullptr && node->type >= DM_EXPR_ADD && node->type <= DM_EXPR_DIVIDE;
}

// `left` op `right`, both compiled: types the parameters, checks the types
// and emits the operator with its slot.
void ArithmeticTail(Context& c, DMEXPRESSION_S* node, DESCRIPTOR* left, DESCRIPTOR right) {
    DMOPERATION_S& operation = node->data.operation;
    // The order lets a parameter on either side be typed: in ? + 1 the left takes the right's
    // type, in 1 + ? the second call does the work. The results are not tested here; the numeric
    // checks below decide.
    c.TypeFromOther(operation.left, left, right);
    c.TypeFromOther(operation.right, &right, *left);
    bool ok = CheckNumericType(c.queue, left) && CheckNumericType(c.queue, &right) &&
              CheckTypes(c.queue, left, &right);
    // Both operands are already on the stack, so the slot address goes on top of them. The
    // operator is emitted even if a check failed; the failure shows in the descriptor, which
    // becomes undefined.
    c.PushAddress(c.Slot());
    c.Call(ArithmeticOperator(node->type));
    *left = ok ? GetValueType(left, &right) : DESCRIPTOR{};
}

// A chain of arithmetic grows to the left (a - b - c): walked with a loop
// from its innermost operation outwards, so that its length costs no depth.
DBCLEN Arithmetic(Context& c, DMEXPRESSION_S* node, DESCRIPTOR* descriptor) {
    // For a - b - c the chain holds the whole expression first and a - b last. Its last entry
    // supplies a, and the second loop then runs backwards, emitting a, b, subtract, c, subtract.
    // After each step left describes the result so far and serves as left operand of the next
    // operator. Right operands go through Expr, so a nested a - (b - c) does still cost depth.
    DBCLEN start = c.Here();
    std::vector<DMEXPRESSION_S*> chain;
    for (DMEXPRESSION_S* n = node; IsArithmetic(n); n = n->data.operation.left) {
        chain.push_back(n);
    }
    DESCRIPTOR left;
    c.Expr(chain.back()->data.operation.left, &left);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        DESCRIPTOR right;
        c.Expr((*it)->data.operation.right, &right);
        ArithmeticTail(c, *it, &left, right);
    }
    *descriptor = left;
    return c.Since(start);
}

}  // namespace

// Compiles one value expression and returns the position of its first instruction, or -1 if
// nothing was emitted. The descriptor is reset first, so an undefined type on return means a
// dynamic parameter still to be typed or a part that failed. Callers that do not need the type may
// pass a null Descriptor.
DBCLEN Expression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                  DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DESCRIPTOR ignored;
    DESCRIPTOR* d = Descriptor != nullptr ? Descriptor : &ignored;
    *d = DESCRIPTOR{};
    if (Node == nullptr) {
        return -1;
    }
    DBCLEN start = c.Here();
    switch (Node->type) {
        case DM_EXPR_LITERAL:
            // A literal node without a value emits nothing, so Since answers -1 and the type stays
            // undefined.
            if (Node->data.value != nullptr) {
                // The code refers to the value inside the node by address, so the value must
                // outlive the code.
                c.PushPointer(Node->data.value);
                *d = LiteralType(*Node->data.value);
            }
            break;
        case DM_EXPR_NULL:
            c.Call(DMExecuteNullS);
            *d = NullDescriptor();
            break;
        case DM_EXPR_USER:
            // The session is not fixed at compile time; the pushed cell receives its context when
            // a run unit starts. The call expects this reference below the result slot.
            c.PushReference(ks::sql::machine::kSessionContextReference);
            c.PushAddress(c.Slot());
            c.Call(DMExecuteUserS);
            *d = MakeDescriptor(DM_DESC_VARCHAR, 254);
            d->flags = DM_DESC_NOT_FROM_ROW;
            break;
        case DM_EXPR_MARKER:
            return Marker(hMsgQueue, hCatalog, Statement, Plan, Node->data.marker, d);
        case DM_EXPR_COLUMN:
            return ColumnName(hMsgQueue, hCatalog, Statement, Plan, Node->data.columnname, d);
        case DM_EXPR_NEGATE: {
            // The operand's descriptor is written straight into d and serves as the result type.
            // If it is not numeric the code is still completed, but d is cleared so that the
            // enclosing expression does not build on it.
            c.Expr(Node->data.operation.left, d);
            bool ok = CheckNumericType(hMsgQueue, d);
            c.PushAddress(c.Slot());
            c.Call(DMExecuteNegSignS);
            if (!ok) {
                *d = DESCRIPTOR{};
            }
            break;
        }
        case DM_EXPR_ADD:
        case DM_EXPR_SUBTRACT:
        case DM_EXPR_MULTIPLY:
        case DM_EXPR_DIVIDE:
            return Arithmetic(c, Node, d);
        case DM_EXPR_FUNCTION:
            return Function(hMsgQueue, hCatalog, Statement, Plan, Node->data.function, d);
        case DM_EXPR_SET_FUNCTION:
            return SetFunction(hMsgQueue, hCatalog, Statement, Plan, Node->data.setfunction, d);
        case DM_EXPR_DATATYPE:
            // The keyword's number goes into the code, while the descriptor says only that this is
            // a data type. Function therefore reads the number from the node again when it works
            // out the result of CONVERT.
            c.PushInt(Node->data.datatype);
            *d = Keyword(DM_DESC_DATATYPE);
            break;
        case DM_EXPR_INTERVAL:
            c.PushInt(Node->data.interval);
            *d = Keyword(DM_DESC_INTERVAL);
            break;
        case DM_EXPR_CASE:
            return CaseExpression(hMsgQueue, hCatalog, Statement, Plan, Node->data.caseexpr, d);
        default:
            break;
    }
    return c.Since(start);
}

// Emits a push of the parameter's value address and the call that fetches it. The descriptor is
// left undefined even on success: a marker has no type of its own, and the surrounding construct
// supplies one through TypeFromOther.
DBCLEN Marker(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
              DMQUERYPLAN_S* Plan, DMMARKER_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    *Descriptor = DESCRIPTOR{};
    SQLPARAM* parameter =
        Node != nullptr ? DMGetParameterS(hMsgQueue, Statement, Node->number) : nullptr;
    if (parameter == nullptr) {
        return -1;
    }
    DBCLEN start = c.Here();
    // The address is built into the code, so a value stored in the parameter later is the one a
    // run sees. The parameter record must not move once this is emitted.
    c.PushPointer(&parameter->value);
    c.Call(DMExecuteParamS);
    return c.Since(start);
}

DBCLEN ColumnName(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                  DMQUERYPLAN_S* Plan, DMCOLUMNNAME_S* Node, DESCRIPTOR* Descriptor) {
    *Descriptor = DESCRIPTOR{};
    // A missing name is reported as an unknown column; resolving an existing one is left to the
    // statement's query scope.
    if (Node == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "42S22", -1, DBC_ERROR, "Column not found  ", "");
        return -1;
    }
    return ScopeOf(Statement).ColumnName(hMsgQueue, hCatalog, Statement, Plan, Node, Descriptor,
                                         nullptr);
}

}  // namespace ks::sql::compiler
