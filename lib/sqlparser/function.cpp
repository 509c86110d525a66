// Scalar functions, the ODBC function escape and set functions.
#include <array>
#include <string_view>

#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqloperators/scalarfn_table.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Parses calls of scalar functions, the escape that wraps them, and the aggregates AVG, COUNT,
// MAX, MIN and SUM into expression nodes. ScalarFunction looks the name up as a FunctionDef, whose
// syntax decides how the first arguments are read; a common loop then reads the rest of the list.
// Interval and data type names become numeric codes through the two tables of Named entries.
// FunctionEscape opens and closes the escape around ScalarFunction, or hands over to the date/time
// escape. The methods share the parser's current position, and each starts with it on the first
// token of its construct.
struct Named {
    std::string_view name;
    int code;
};

// Codes start at 1 because CodeOf returns 0 for a name that is not in the table; no entry may use
// 0.
constexpr std::array kDataTypes{
    Named{"SQL_BINARY", 1},
    Named{"SQL_BIT", 2},
    Named{"SQL_CHAR", 3},
    Named{"SQL_DATE", 4},
    Named{"SQL_DECIMAL", 5},
    Named{"SQL_DOUBLE", 6},
    Named{"SQL_FLOAT", 7},
    Named{"SQL_INTEGER", 8},
    Named{"SQL_NUMERIC", 9},
    Named{"SQL_REAL", 10},
    Named{"SQL_SMALLINT", 11},
    Named{"SQL_TIME", 12},
    Named{"SQL_TIMESTAMP", 13},
    Named{"SQL_TINYINT", 14},
    Named{"SQL_TYPE_DATE", 15},
    Named{"SQL_TYPE_TIME", 16},
    Named{"SQL_TYPE_TIMESTAMP", 17},
    Named{"SQL_VARBINARY", 18},
    Named{"SQL_VARCHAR", 19},
    Named{"SQL_LONGVARBINARY", 20},
    Named{"SQL_LONGVARCHAR", 21},
};

constexpr std::array kIntervals{
    Named{"SQL_TSI_FRAC_SECOND", 1}, Named{"SQL_TSI_SECOND", 2},  Named{"SQL_TSI_MINUTE", 3},
    Named{"SQL_TSI_HOUR", 4},        Named{"SQL_TSI_DAY", 5},     Named{"SQL_TSI_WEEK", 6},
    Named{"SQL_TSI_MONTH", 7},       Named{"SQL_TSI_QUARTER", 8}, Named{"SQL_TSI_YEAR", 9},
};

// The comparison is exact, including case, so a name matches only if the token text is spelled as
// in the table.
template <std::size_t N>
int CodeOf(const std::array<Named, N>& table, std::string_view name) {
    for (const Named& entry : table) {
        if (entry.name == name) {
            return entry.code;
        }
    }
    return 0;
}

const FunctionDef* FunctionOf(const Token& token) {
    return FindFunctionByToken(token.type, token.Text());
}

}  // namespace

bool Parser::IsFunctionName() {
    return FunctionOf(Current()) != nullptr;
}

// `position` is an index into the token list, not a distance from the current token; callers add
// position_ themselves.
bool Parser::IsFunctionNameAt(int position) {
    return FunctionOf(tokens_.At(queue_, context_, position)) != nullptr;
}

// name "(" [arguments] ")"; CURRENT_TIME and CURRENT_TIMESTAMP may stand
// without parentheses.
DMEXPRESSION_S* Parser::ScalarFunction() {
    NestingGuard nesting(*this);
    auto* function = New<DMFUNCTION_S>();
    const FunctionDef* def = FunctionOf(Current());
    // After the error, parsing goes on with code 0 and the plain list syntax, so the arguments of
    // an unknown function are still read.
    if (def == nullptr) {
        Error("Invalid function  ");
    }
    function->type = def != nullptr ? def->code : 0;
    const FunctionSyntax syntax = def != nullptr ? def->syntax : FunctionSyntax::kList;
    Advance();
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_FUNCTION;
    node->data.function = function;
    if (syntax == FunctionSyntax::kOptionalParentheses && !Is(DBC_TOKEN_LEFT_PAREN)) {
        return node;
    }
    Consume(DBC_TOKEN_LEFT_PAREN);
    // Empty parentheses end the call here for every syntax, before an argument list is created.
    if (Is(DBC_TOKEN_RIGHT_PAREN)) {
        Advance();
        return node;
    }
    auto* arguments = NewList<DMEXPRESSION_S*>();
    // `type` also picks the member of `data` that takes the code, so it must be DM_EXPR_INTERVAL
    // or DM_EXPR_DATATYPE.
    auto append_code = [&](int type, int code) {
        auto* argument = New<DMEXPRESSION_S>();
        argument->type = type;
        if (type == DM_EXPR_INTERVAL) {
            argument->data.interval = code;
        } else {
            argument->data.datatype = code;
        }
        Append(arguments, argument);
    };
    switch (syntax) {
        // An interval name becomes a code, not a column: (SQL_TSI_DAY, a, b) appends an interval
        // argument with code 5, and the loop after the switch adds a and b, which makes three
        // arguments.
        case FunctionSyntax::kIntervalFirst:
            if (IsName()) {
                if (const int code = CodeOf(kIntervals, Current().Text()); code != 0) {
                    append_code(DM_EXPR_INTERVAL, code);
                }
                Advance();
            } else {
                Append(arguments, Expression());
            }
            break;
        // IN takes the place of the first comma: (a IN b) gives the same two-element list as (a,
        // b) would.
        case FunctionSyntax::kInForm:
            Append(arguments, Expression());
            Consume(DBC_KW_IN);
            Append(arguments, Expression());
            break;
        case FunctionSyntax::kDataTypeSecond:
            Append(arguments, Expression());
            if (Is(DBC_TOKEN_COMMA) && !trial_failed_) {
                // Looks past the comma without moving. Only a known type name is taken, with one
                // Advance for the comma and one for the name; otherwise the comma stays and the
                // loop below reads an ordinary expression.
                const Token& next = tokens_.At(queue_, context_, position_ + 1);
                if (next.type == DBC_TOKEN_IDENTIFIER) {
                    if (const int code = CodeOf(kDataTypes, next.Text()); code != 0) {
                        Advance();
                        Advance();
                        append_code(DM_EXPR_DATATYPE, code);
                    }
                }
            }
            break;
        default:
            Append(arguments, Expression());
            break;
    }
    while (Is(DBC_TOKEN_COMMA)) {
        Advance();
        Append(arguments, Expression());
    }
    Consume(DBC_TOKEN_RIGHT_PAREN);
    function->argumentlist = arguments;
    function->arguments = arguments->size();
    return node;
}

// "{" FN function "}" or "--(*" vendor-clause FN function "*)--"; without FN
// a date/time escape.
DMEXPRESSION_S* Parser::FunctionEscape() {
    // Must be read before Advance, since the opening token decides which closing token is expected
    // at the end.
    const bool vendor = Is(DBC_TOKEN_ESCAPE_START);
    Advance();
    if (vendor) {
        VendorClause();
    }
    // DateTimeEscapeBody consumes the closing token itself, so nothing may be consumed after it
    // here.
    if (!IsWord("FN")) {
        return DateTimeEscapeBody(vendor);
    }
    Advance();
    DMEXPRESSION_S* node = nullptr;
    // A name that is no known function is let through too, so that ScalarFunction reports it as
    // invalid instead of missing.
    if (IsFunctionName() || IsName()) {
        node = ScalarFunction();
    } else {
        Error("Missing function before  ");
    }
    Consume(vendor ? DBC_TOKEN_ESCAPE_END : DBC_TOKEN_RIGHT_BRACE);
    return node;
}

// AVG, MAX, MIN, SUM: name "(" (DISTINCT column | expression) ")";
// COUNT "(" (DISTINCT column | "*") ")".
DMEXPRESSION_S* Parser::SetFunction(bool category) {
    NestingGuard nesting(*this);
    int type = 0;
    switch (Type()) {
        case DBC_KW_AVG:
            type = DM_SETFN_AVG;
            break;
        case DBC_KW_COUNT:
            type = DM_SETFN_COUNT;
            break;
        case DBC_KW_MAX:
            type = DM_SETFN_MAX;
            break;
        case DBC_KW_MIN:
            type = DM_SETFN_MIN;
            break;
        case DBC_KW_SUM:
            type = DM_SETFN_SUM;
            break;
        default:
            Error("Invalid aggregate function  ");
            return nullptr;
    }
    auto* set = New<DMSETFUNCTION_S>();
    set->type = type;
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_SET_FUNCTION;
    node->data.setfunction = set;
    // This mode only checks for the DISTINCT form: the column is parsed but not stored in the
    // node, and a plain expression or "*" is not accepted.
    if (category) {
        Advance();
        Consume(DBC_TOKEN_LEFT_PAREN);
        Consume(DBC_KW_DISTINCT);
        ColumnReference();
        Consume(DBC_TOKEN_RIGHT_PAREN);
        return node;
    }
    // Without "(" DISTINCT behind the name the trial could only fail.
    const bool distinct = TypeAt(position_ + 1) == DBC_TOKEN_LEFT_PAREN &&
                          TypeAt(position_ + 2) == DBC_KW_DISTINCT &&
                          IsCategory(Trial::kDistinctSetFunction);
    // `distinct` had to be worked out before this step, because its offsets count from the
    // function name: in MAX(DISTINCT a), "(" is at +1 and DISTINCT at +2.
    Advance();
    Consume(DBC_TOKEN_LEFT_PAREN);
    if (distinct) {
        Advance();
        set->columnname = ColumnReference();
    } else if (type == DM_SETFN_COUNT) {
        Consume(DBC_TOKEN_ASTERISK);
    } else {
        set->expression = Expression();
    }
    Consume(DBC_TOKEN_RIGHT_PAREN);
    return node;
}

}  // namespace ks::sql::parser
