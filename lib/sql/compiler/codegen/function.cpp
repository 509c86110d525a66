// Scalar functions: the argument counts, argument types and result types of
// every function the parser knows, and their code.
#include <algorithm>
#include <array>
#include <string>

#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"

namespace ks::sql::compiler {

namespace {

// Argument masks.
constexpr int C = 0x01;    // character
constexpr int N = 0x06;    // integer or approximate numeric
constexpr int I = 0x02;    // integer
constexpr int IB = 0x42;   // integer or binary
constexpr int DT = 0x29;   // character, date or timestamp
constexpr int TT = 0x31;   // character, time or timestamp
constexpr int DTT = 0x39;  // character, date, time or timestamp
constexpr int IV = 0x100;  // interval keyword
constexpr int K = 0x80;    // data type keyword
constexpr int A = 0x7f;    // any ordinary type

// Result kinds besides descriptor codes.
constexpr int kBitwise = -1;      // the wider of two bit-compatible arguments
constexpr int kSameAsFirst = -2;  // the argument's type
constexpr int kConvert = -3;      // the data type keyword's type

// How a varchar result is sized.
enum class Text { kNone, kFixed, kFirst, kSum };

struct FunctionInfo {
    int number;
    int minimum;
    int maximum;
    int result;  // descriptor code or a kind above
    std::array<int, 4> masks;
    Text text = Text::kNone;
};

constexpr int kDate = DM_DESC_DATE;
constexpr int kTime = DM_DESC_TIME;
constexpr int kStamp = DM_DESC_TIMESTAMP;
constexpr int kDouble = DM_DESC_DOUBLE;
constexpr int kInt = DM_DESC_INTEGER;
constexpr int kText = DM_DESC_VARCHAR;

constexpr FunctionInfo kFunctions[] = {
    {DM_FN_CURRENT_DATE, 0, 0, kDate, {}},
    {DM_FN_CURRENT_TIME, 0, 1, kTime, {N}},
    {DM_FN_CURRENT_TIMESTAMP, 0, 1, kStamp, {N}},
    {DM_FN_NOW, 0, 0, kStamp, {}},
    {DM_FN_CURDATE, 0, 0, kDate, {}},
    {DM_FN_DAYNAME, 1, 1, kText, {DT}, Text::kFixed},
    {DM_FN_DAYOFMONTH, 1, 1, kInt, {DT}},
    {DM_FN_DAYOFWEEK, 1, 1, kInt, {DT}},
    {DM_FN_DAYOFYEAR, 1, 1, kInt, {DT}},
    {DM_FN_MONTH, 1, 1, kInt, {DT}},
    {DM_FN_MONTHNAME, 1, 1, kText, {DT}, Text::kFixed},
    {DM_FN_QUARTER, 1, 1, kInt, {DT}},
    {DM_FN_WEEK, 1, 1, kInt, {DT}},
    {DM_FN_YEAR, 1, 1, kInt, {DT}},
    {DM_FN_CURTIME, 0, 0, kTime, {}},
    {DM_FN_HOUR, 1, 1, kInt, {TT}},
    {DM_FN_MINUTE, 1, 1, kInt, {TT}},
    {DM_FN_SECOND, 1, 1, kInt, {TT}},
    {DM_FN_TIMESTAMPADD, 3, 3, kStamp, {IV, N, DTT}},
    {DM_FN_TIMESTAMPDIFF, 3, 3, kInt, {IV, DTT, DTT}},
    {DM_FN_ASCII, 1, 1, kInt, {C}},
    {DM_FN_BIT_LENGTH, 1, 1, kInt, {C}},
    {DM_FN_CHAR, 1, 1, kText, {N}, Text::kFixed},
    {DM_FN_CHAR_LENGTH, 1, 1, kInt, {C}},
    {DM_FN_CONCAT, 2, 2, kText, {C, C}, Text::kSum},
    {DM_FN_INSERT, 4, 4, kText, {C, N, N, C}, Text::kSum},
    {DM_FN_LCASE, 1, 1, kText, {C}, Text::kFirst},
    {DM_FN_LEFT, 2, 2, kText, {C, N}, Text::kFirst},
    {DM_FN_LENGTH, 1, 1, kInt, {C}},
    {DM_FN_LOCATE, 2, 3, kInt, {C, C, N}},
    {DM_FN_LTRIM, 1, 1, kText, {C}, Text::kFirst},
    {DM_FN_OCTET_LENGTH, 1, 1, kInt, {C}},
    {DM_FN_POSITION, 2, 2, kInt, {C, C}},
    {DM_FN_REPEAT, 2, 2, kText, {C, N}, Text::kFixed},
    {DM_FN_REPLACE, 3, 3, kText, {C, C, C}, Text::kFixed},
    {DM_FN_RIGHT, 2, 2, kText, {C, N}, Text::kFirst},
    {DM_FN_RTRIM, 1, 1, kText, {C}, Text::kFirst},
    {DM_FN_SPACE, 1, 1, kText, {N}, Text::kFixed},
    {DM_FN_SUBSTRING, 3, 3, kText, {C, N, N}, Text::kFirst},
    {DM_FN_UCASE, 1, 1, kText, {C}, Text::kFirst},
    {DM_FN_BIT_AND, 2, 2, kBitwise, {IB, IB}},
    {DM_FN_BIT_OR, 2, 2, kBitwise, {IB, IB}},
    {DM_FN_BIT_XOR, 2, 2, kBitwise, {IB, IB}},
    {DM_FN_BIT_NOT, 1, 1, kSameAsFirst, {IB}},
    {DM_FN_ABS, 1, 1, kDouble, {N}},
    {DM_FN_ACOS, 1, 1, kDouble, {N}},
    {DM_FN_ASIN, 1, 1, kDouble, {N}},
    {DM_FN_ATAN, 1, 1, kDouble, {N}},
    {DM_FN_ATAN2, 2, 2, kDouble, {N, N}},
    {DM_FN_CEILING, 1, 1, kDouble, {N}},
    {DM_FN_COS, 1, 1, kDouble, {N}},
    {DM_FN_COT, 1, 1, kDouble, {N}},
    {DM_FN_DEGREES, 1, 1, kDouble, {N}},
    {DM_FN_EXP, 1, 1, kDouble, {N}},
    {DM_FN_FLOOR, 1, 1, kDouble, {N}},
    {DM_FN_LOG, 1, 1, kDouble, {N}},
    {DM_FN_LOG10, 1, 1, kDouble, {N}},
    {DM_FN_MOD, 2, 2, kInt, {I, I}},
    {DM_FN_PI, 0, 0, kDouble, {}},
    {DM_FN_POWER, 2, 2, kDouble, {N, I}},
    {DM_FN_RADIANS, 1, 1, kDouble, {N}},
    {DM_FN_RAND, 0, 1, kDouble, {I}},
    {DM_FN_ROUND, 2, 2, kDouble, {N, I}},
    {DM_FN_SIGN, 1, 1, kInt, {N}},
    {DM_FN_SIN, 1, 1, kDouble, {N}},
    {DM_FN_SQRT, 1, 1, kDouble, {N}},
    {DM_FN_TAN, 1, 1, kDouble, {N}},
    {DM_FN_TRUNCATE, 2, 2, kDouble, {N, I}},
    {DM_FN_CONVERT, 2, 2, kConvert, {A, K}},
    {DM_FN_AS_CHAR, 1, 1, kText, {0x40}, Text::kFixed},
    {DM_FN_OCCURRENCES, 2, 2, kInt, {C, C}},
};

constexpr int kMaxArguments = 20;

const FunctionInfo* FindFunction(int number) {
    for (const FunctionInfo& info : kFunctions) {
        if (info.number == number) {
            return &info;
        }
    }
    return nullptr;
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
    if (keyword < 1 || keyword > static_cast<int>(kTargets.size())) {
        return DESCRIPTOR{};
    }
    auto [type, length] = kTargets[static_cast<std::size_t>(keyword - 1)];
    DBCLEN needed = 0;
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
DBCLEN TextLength(Text text, const std::array<DESCRIPTOR, kMaxArguments>& args, int count) {
    DBCLEN length = 0;
    for (int i = 0; i < count; ++i) {
        const DESCRIPTOR& a = args[static_cast<std::size_t>(i)];
        if (IsCharacter(a.type) && (text == Text::kSum || i == 0)) {
            length += a.precision;
        }
    }
    return text == Text::kFixed ? 254 : std::max<DBCLEN>(254, length);
}

}  // namespace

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
            if (count == kMaxArguments) {
                c.Error(kTooManyArguments);
                return -1;
            }
            nodes[static_cast<std::size_t>(count++)] = argument;
        }
    }
    const FunctionInfo* info = FindFunction(Node->type);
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
    for (int i = count - 1; i >= 0; --i) {
        auto at = static_cast<std::size_t>(i);
        int mask = at < info->masks.size() ? info->masks[at] : 0;
        c.Expr(nodes[at], &args[at]);
        c.TypeFromOther(nodes[at], &args[at], TypeForMask(mask));
        if ((GetDescriptorArgumentType(&args[at]) & mask) == 0) {
            ok = false;
        }
    }
    if (!ok) {
        c.Error(kTypeMismatch);
    }
    c.PushInt(count);
    c.PushAddress(c.Slot());
    c.PushReference(ks::sql::machine::kExecutionTimeReference);
    c.PushInt(Node->type);
    c.Call(DMExecuteFunctionS);

    DESCRIPTOR d;
    int nullable = 0;
    KSBYTE_T set_function = 0;
    KSBYTE_T not_from_row = DM_DESC_NOT_FROM_ROW;
    for (int i = 0; i < count; ++i) {
        const DESCRIPTOR& a = args[static_cast<std::size_t>(i)];
        nullable = GetNullable(nullable, a.nullable);
        set_function |= a.flags & DM_DESC_SET_FUNCTION;
        not_from_row &= a.flags;
    }
    switch (info->result) {
        case kBitwise: {
            int type = BitCompatibleType(args[0].type, args[1].type);
            if (type == 0 && ok) {
                c.Error(kTypeMismatch);
                ok = false;
            }
            d = MakeDescriptor(type);
            break;
        }
        case kSameAsFirst:
            d = args[0];
            break;
        case kConvert:
            d = ConvertType(nodes[1] != nullptr && nodes[1]->type == DM_EXPR_DATATYPE
                                ? nodes[1]->data.datatype
                                : 0,
                            args[0]);
            nullable = d.nullable;
            break;
        default:
            d = MakeDescriptor(info->result,
                               info->text != Text::kNone ? TextLength(info->text, args, count) : 0);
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
