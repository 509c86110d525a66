// Scalar functions: their arguments checked and the result described as
// their rows say, and their code.
#include <algorithm>
#include <array>
#include <string>

#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"
#include "lib/sqloperators/scalarfn_table.h"

namespace ks::sql::compiler {

namespace {

// Size of the argument arrays in Function, and so a ceiling on argument counts whatever maximum a
// function's row allows.
constexpr int kMaxArguments = 20;

// The descriptor code of a result of one type.
int DescriptorOf(FunctionResult result) {
    // The results that depend on the arguments (bitwise, same as first, convert) have no fixed
    // type; Function handles them before it would ask here.
    switch (result) {
        case FunctionResult::kInteger:
            return DM_DESC_INTEGER;
        case FunctionResult::kDouble:
            return DM_DESC_DOUBLE;
        case FunctionResult::kText:
            return DM_DESC_VARCHAR;
        case FunctionResult::kDate:
            return DM_DESC_DATE;
        case FunctionResult::kTime:
            return DM_DESC_TIME;
        case FunctionResult::kTimestamp:
            return DM_DESC_TIMESTAMP;
        default:
            return DM_DESC_UNDEFINED;
    }
}

// The type a parameter argument takes: the first type its mask allows.
DESCRIPTOR TypeForMask(int mask) {
    constexpr std::array<std::pair<int, int>, 7> kOrder{{{0x01, DM_DESC_VARCHAR},
                                                         {0x02, DM_DESC_INTEGER},
                                                         {0x04, DM_DESC_DOUBLE},
                                                         {0x08, DM_DESC_DATE},
                                                         {0x10, DM_DESC_TIME},
                                                         {0x20, DM_DESC_TIMESTAMP},
                                                         {0x40, DM_DESC_VARBINARY}}};
    // The order of the table decides when a mask allows several types: 0x06 allows integer and
    // double, and the parameter becomes an integer. A mask without any of these bits leaves the
    // type undefined.
    for (auto [bit, type] : kOrder) {
        if ((mask & bit) != 0) {
            return MakeDescriptor(type, type == DM_DESC_VARCHAR ? 254 : 255);
        }
    }
    return DESCRIPTOR{};
}

bool IsCharacter(int type) {
    return type == DM_DESC_CHAR || type == DM_DESC_VARCHAR || type == DM_DESC_LONGVARCHAR;
}

bool IsBinary(int type) {
    return type == DM_DESC_BINARY || type == DM_DESC_VARBINARY || type == DM_DESC_LONGVARBINARY;
}

// CONVERT's target, by the data type keyword's number (1 to 21). Character
// and binary targets are long enough for the converted argument, so that
// no value is cut: a character value converted to binary takes half its
// length, a binary one converted to character twice.
DESCRIPTOR ConvertType(int keyword, const DESCRIPTOR& argument) {
    // Indexed by keyword number minus 1, so the order of the entries is part of their meaning;
    // keywords 5, 6 and 9 all map to double. The second number is the least length of the target.
    constexpr std::array<std::pair<int, DBCLEN>, 21> kTargets{{
        {DM_DESC_BINARY, 255},       {DM_DESC_BIT, 0},
        {DM_DESC_CHAR, 254},         {DM_DESC_DATE, 0},
        {DM_DESC_DOUBLE, 0},         {DM_DESC_DOUBLE, 0},
        {DM_DESC_FLOAT, 0},          {DM_DESC_INTEGER, 0},
        {DM_DESC_DOUBLE, 0},         {DM_DESC_REAL, 0},
        {DM_DESC_SMALLINT, 0},       {DM_DESC_TIME, 0},
        {DM_DESC_TIMESTAMP, 0},      {DM_DESC_TINYINT, 0},
        {DM_DESC_TYPE_DATE, 0},      {DM_DESC_TYPE_TIME, 0},
        {DM_DESC_TYPE_TIMESTAMP, 0}, {DM_DESC_VARBINARY, 255},
        {DM_DESC_VARCHAR, 254},      {DM_DESC_LONGVARBINARY, 4096},
        {DM_DESC_LONGVARCHAR, 4096},
    }};
    // Function passes 0 when the second argument is no data type keyword, which ends here with an
    // undefined type.
    if (keyword < 1 || keyword > static_cast<int>(kTargets.size())) {
        return DESCRIPTOR{};
    }
    auto [type, length] = kTargets[static_cast<std::size_t>(keyword - 1)];
    DBCLEN needed = 0;
    // A byte is written as two characters, so a binary argument of 200 needs 400 as character, and
    // max(254, 400) gives 400. In the other direction an odd length is rounded up: 601 characters
    // need 301 bytes. Arguments of other types need 0 here, which leaves the table's length in
    // force.
    if (IsCharacter(type)) {
        needed = IsCharacter(argument.type) ? argument.precision
                 : IsBinary(argument.type)  ? 2 * argument.precision
                                            : 0;
    } else if (IsBinary(type)) {
        needed = IsBinary(argument.type)      ? argument.precision
                 : IsCharacter(argument.type) ? (argument.precision + 1) / 2
                                              : 0;
    }
    DESCRIPTOR d = MakeDescriptor(type, std::max(length, needed));
    d.nullable = argument.nullable;
    return d;
}

// The varchar result of a string function: 254, or longer when its
// arguments are.
DBCLEN TextLengthOf(TextLength text, const std::array<DESCRIPTOR, kMaxArguments>& args,
                    int count) {
    DBCLEN length = 0;
    for (int i = 0; i < count; ++i) {
        const DESCRIPTOR& a = args[static_cast<std::size_t>(i)];
        // With kSum all character arguments count, otherwise just the first. Two arguments of 200
        // and 100 give 300 when summed, but 254 when only the first counts, since 200 lies below
        // the minimum.
        if (IsCharacter(a.type) && (text == TextLength::kSum || i == 0)) {
            length += a.precision;
        }
    }
    return text == TextLength::kFixed ? 254 : std::max<DBCLEN>(254, length);
}

}  // namespace

// Checks the argument count against the function's row, compiles the arguments, emits the call and
// then derives the result type. The count checks come before any code is emitted, so those errors
// return -1 with nothing left behind. Type errors are found later: the code is then complete and
// its position is returned, but the descriptor stays undefined.
DBCLEN Function(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                DMQUERYPLAN_S* Plan, DMFUNCTION_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    *Descriptor = DESCRIPTOR{};
    if (Node == nullptr) {
        return -1;
    }
    std::array<DMEXPRESSION_S*, kMaxArguments> nodes{};
    int count = 0;
    if (Node->argumentlist != nullptr) {
        for (DMEXPRESSION_S* argument : *Node->argumentlist) {
            // Tested before storing, so that a long argument list cannot write past the array.
            if (count == kMaxArguments) {
                c.Error(kTooManyArguments);
                return -1;
            }
            nodes[static_cast<std::size_t>(count++)] = argument;
        }
    }
    const FunctionDef* info = FindFunction(Node->type);
    if (info == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "42000", -1, DBC_ERROR, "Invalid function  ",
                        std::to_string(Node->type).c_str());
        return -1;
    }
    if (count < info->minimum) {
        c.Error(kMissingArgument);
        return -1;
    }
    if (count > info->maximum) {
        c.Error(kTooManyArguments);
        return -1;
    }

    DBCLEN start = c.Here();
    std::array<DESCRIPTOR, kMaxArguments> args{};
    bool ok = true;
    // Compiled last to first, so that the first argument ends up nearest the top of the stack,
    // just below the count.
    for (int i = count - 1; i >= 0; --i) {
        auto at = static_cast<std::size_t>(i);
        // An argument beyond the masks in the row gets mask 0, which no type can match, so it
        // counts as a mismatch.
        int mask = at < info->arguments.size() ? info->arguments[at] : 0;
        c.Expr(nodes[at], &args[at]);
        c.TypeFromOther(nodes[at], &args[at], TypeForMask(mask));
        // The loop goes on after a mismatch, so the remaining arguments are compiled too and a
        // single message follows for all of them.
        if ((GetDescriptorArgumentType(&args[at]) & mask) == 0) {
            ok = false;
        }
    }
    if (!ok) {
        c.Error(kTypeMismatch);
    }
    // The order of these four pushes is the call's stack layout, with the function number on top;
    // it must agree with what DMExecuteFunctionS expects.
    c.PushInt(count);
    c.PushAddress(c.Slot());
    c.PushReference(ks::sql::machine::kExecutionTimeReference);
    c.PushInt(Node->type);
    c.Call(DMExecuteFunctionS);

    DESCRIPTOR d;
    int nullable = 0;
    KSBYTE_T set_function = 0;
    // Starts set and is narrowed by each argument: the result counts as not from a row only if
    // that holds for all arguments. The set function flag works the other way, one argument being
    // enough. Without arguments the result is not nullable and not from a row.
    KSBYTE_T not_from_row = DM_DESC_NOT_FROM_ROW;
    for (int i = 0; i < count; ++i) {
        const DESCRIPTOR& a = args[static_cast<std::size_t>(i)];
        nullable = GetNullable(nullable, a.nullable);
        set_function |= a.flags & DM_DESC_SET_FUNCTION;
        not_from_row &= a.flags;
    }
    switch (info->result) {
        case FunctionResult::kBitwise: {
            int type = BitCompatibleType(args[0].type, args[1].type);
            // Type 0 means the two operands have no common type for bit operations. Testing ok
            // avoids a second message after an argument mismatch.
            if (type == 0 && ok) {
                c.Error(kTypeMismatch);
                ok = false;
            }
            d = MakeDescriptor(type);
            break;
        }
        case FunctionResult::kSameAsFirst:
            // Takes over the first argument's type and length; its nullability and flags are
            // replaced below by those gathered from all arguments.
            d = args[0];
            break;
        case FunctionResult::kConvert:
            d = ConvertType(nodes[1] != nullptr && nodes[1]->type == DM_EXPR_DATATYPE
                                ? nodes[1]->data.datatype
                                : 0,
                            args[0]);
            // The converted value alone decides nullability here, in place of the value gathered
            // over the arguments.
            nullable = d.nullable;
            break;
        default:
            d = MakeDescriptor(DescriptorOf(info->result), info->text != TextLength::kNone
                                                               ? TextLengthOf(info->text, args, count)
                                                               : 0);
            break;
    }
    if (ok) {
        d.nullable = nullable;
        d.flags = static_cast<KSBYTE_T>(set_function | not_from_row);
        *Descriptor = d;
    }
    return c.Since(start);
}

}  // namespace ks::sql::compiler
