// LIKE on character and binary values.
#include <optional>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/strings/likematch.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// Evaluates LIKE for text and for binary values with one routine, steered by a small record that
// holds the differences between the two. Operands are checked in a fixed order: NULL expression,
// no-data, other NULLs, types, then the escape. Only operands that pass are viewed as bytes and
// handed to the matcher. Type and escape errors are registered on the queue and answer UNKNOWN.
struct LikeKind {
    int type;                 // the type every operand must have
    bool fold_case;           // letters match regardless of case
    DBCBOOL null_expression;  // result for a NULL expression
    std::string_view (*view)(const DBCVALUE&);
};

constexpr LikeKind kCharLike{DBC_VALUE_CHAR, true, DBC_BOOL_FALSE, ks::dbc::CharsOf};
constexpr LikeKind kBinaryLike{DBC_VALUE_BINARY, false, DBC_BOOL_UNKNOWN, ks::dbc::BytesOf};

DBCBOOL Like(DBCHANDLE hMsgQueue, const LikeKind& kind, const DBCVALUE* Expression,
             const DBCVALUE* Pattern, const DBCVALUE* Escape) {
    static const DBCVALUE kNull{};
    const DBCVALUE& expression = Expression != nullptr ? *Expression : kNull;
    const DBCVALUE& pattern = Pattern != nullptr ? *Pattern : kNull;
    // Comes first, so a NULL expression decides even when the pattern is NULL or no-data: FALSE
    // for text, UNKNOWN for binary.
    if (expression.type == DBC_VALUE_NULL) {
        return kind.null_expression;
    }
    // A null Escape pointer means that there is no escape character, whereas a null Pattern
    // pointer counts as a NULL value.
    for (const DBCVALUE* v : {&expression, &pattern, Escape}) {
        if (v != nullptr && v->type == DBC_VALUE_NO_DATA) {
            return DBC_BOOL_UNKNOWN;
        }
    }
    if (pattern.type == DBC_VALUE_NULL || (Escape != nullptr && Escape->type == DBC_VALUE_NULL)) {
        return DBC_BOOL_UNKNOWN;
    }
    // The views below read the operand as kind.type, so they may run only after this test.
    if (expression.type != kind.type || pattern.type != kind.type ||
        (Escape != nullptr && Escape->type != kind.type)) {
        ks::dbc::RegisterTypeMismatch(hMsgQueue);
        return DBC_BOOL_UNKNOWN;
    }
    std::optional<char> escape;
    if (Escape != nullptr) {
        std::string_view text = kind.view(*Escape);
        // The size is in bytes, so an empty escape and a character encoded in several bytes are
        // both refused.
        if (text.size() != 1) {
            ks::dbc::RegisterValueError(hMsgQueue, "HY000", DBCMSG_INVALID_ESCAPE_CHARACTER_S);
            return DBC_BOOL_UNKNOWN;
        }
        escape = text.front();
    }
    bool matches =
        ks::dbc::LikeMatches(kind.view(expression), kind.view(pattern), escape, kind.fold_case);
    return matches ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

}  // namespace

DBCBOOL DBCLikeS(DBCHANDLE hMsgQueue, const DBCVALUE* Expression, const DBCVALUE* Pattern,
                 const DBCVALUE* Escape) {
    return ks::GuardEntry(
        DBC_BOOL_UNKNOWN, [&] { return Like(hMsgQueue, kCharLike, Expression, Pattern, Escape); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCBOOL DBCBinaryLikeS(DBCHANDLE hMsgQueue, const DBCVALUE* Expression, const DBCVALUE* Pattern,
                       const DBCVALUE* Escape) {
    return ks::GuardEntry(
        DBC_BOOL_UNKNOWN, [&] { return Like(hMsgQueue, kBinaryLike, Expression, Pattern, Escape); },
        ks::dbc::ReportTo(hMsgQueue));
}
