// Scalar functions, the ODBC function escape and set functions.
#include <array>
#include <string_view>

#include "lib/dbc/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Turns scalar function calls, function escapes and set functions into expression nodes.
// FunctionCode maps the current token to a code, with 0 for "not a function"; IsFunctionName and
// ScalarFunction both use it, so they agree on which names count. ScalarFunction reads the
// arguments, with special rules for a few functions whose arguments are not plain expressions.
// FunctionEscape removes the wrapper and calls ScalarFunction for what is inside. SetFunction
// works apart from the tables, with its own switch over the five aggregate keywords.
struct Code {
    int token;
    int function;
};

// Several of these tokens have other uses in the grammar, for example INSERT as a statement and
// CHAR as a column type. The table is therefore meaningful only where an operand or a function is
// expected.
constexpr std::array kFunctionKeywords{
    Code{DBC_KW_CURRENT_DATE, DM_FN_CURRENT_DATE},
    Code{DBC_KW_CURRENT_TIME, DM_FN_CURRENT_TIME},
    Code{DBC_KW_CURRENT_TIMESTAMP, DM_FN_CURRENT_TIMESTAMP},
    Code{DBC_KW_NOW, DM_FN_NOW},
    Code{DBC_KW_CURDATE, DM_FN_CURDATE},
    Code{DBC_KW_DAYNAME, DM_FN_DAYNAME},
    Code{DBC_KW_DAYOFMONTH, DM_FN_DAYOFMONTH},
    Code{DBC_KW_DAYOFWEEK, DM_FN_DAYOFWEEK},
    Code{DBC_KW_DAYOFYEAR, DM_FN_DAYOFYEAR},
    Code{DBC_KW_MONTH, DM_FN_MONTH},
    Code{DBC_KW_MONTHNAME, DM_FN_MONTHNAME},
    Code{DBC_KW_QUARTER, DM_FN_QUARTER},
    Code{DBC_KW_WEEK, DM_FN_WEEK},
    Code{DBC_KW_YEAR, DM_FN_YEAR},
    Code{DBC_KW_CURTIME, DM_FN_CURTIME},
    Code{DBC_KW_HOUR, DM_FN_HOUR},
    Code{DBC_KW_MINUTE, DM_FN_MINUTE},
    Code{DBC_KW_SECOND, DM_FN_SECOND},
    Code{DBC_KW_TIMESTAMPADD, DM_FN_TIMESTAMPADD},
    Code{DBC_KW_TIMESTAMPDIFF, DM_FN_TIMESTAMPDIFF},
    Code{DBC_KW_ASCII, DM_FN_ASCII},
    Code{DBC_KW_BIT_LENGTH, DM_FN_BIT_LENGTH},
    Code{DBC_KW_CHAR, DM_FN_CHAR},
    Code{DBC_KW_CHAR_LENGTH, DM_FN_CHAR_LENGTH},
    Code{DBC_KW_CONCAT, DM_FN_CONCAT},
    Code{DBC_KW_INSERT, DM_FN_INSERT},
    Code{DBC_KW_LCASE, DM_FN_LCASE},
    Code{DBC_KW_LEFT, DM_FN_LEFT},
    Code{DBC_KW_LENGTH, DM_FN_LENGTH},
    Code{DBC_KW_LOCATE, DM_FN_LOCATE},
    Code{DBC_KW_LTRIM, DM_FN_LTRIM},
    Code{DBC_KW_OCTET_LENGTH, DM_FN_OCTET_LENGTH},
    Code{DBC_KW_POSITION, DM_FN_POSITION},
    Code{DBC_KW_REPEAT, DM_FN_REPEAT},
    Code{DBC_KW_REPLACE, DM_FN_REPLACE},
    Code{DBC_KW_RIGHT, DM_FN_RIGHT},
    Code{DBC_KW_RTRIM, DM_FN_RTRIM},
    Code{DBC_KW_SPACE, DM_FN_SPACE},
    Code{DBC_KW_SUBSTRING, DM_FN_SUBSTRING},
    Code{DBC_KW_UCASE, DM_FN_UCASE},
    Code{DBC_KW_BIT_AND, DM_FN_BIT_AND},
    Code{DBC_KW_BIT_OR, DM_FN_BIT_OR},
    Code{DBC_KW_BIT_XOR, DM_FN_BIT_XOR},
    Code{DBC_KW_BIT_NOT, DM_FN_BIT_NOT},
    Code{DBC_KW_ABS, DM_FN_ABS},
    Code{DBC_KW_ACOS, DM_FN_ACOS},
    Code{DBC_KW_ASIN, DM_FN_ASIN},
    Code{DBC_KW_ATAN, DM_FN_ATAN},
    Code{DBC_KW_ATAN2, DM_FN_ATAN2},
    Code{DBC_KW_CEILING, DM_FN_CEILING},
    Code{DBC_KW_COS, DM_FN_COS},
    Code{DBC_KW_COT, DM_FN_COT},
    Code{DBC_KW_DEGREES, DM_FN_DEGREES},
    Code{DBC_KW_EXP, DM_FN_EXP},
    Code{DBC_KW_FLOOR, DM_FN_FLOOR},
    Code{DBC_KW_LOG, DM_FN_LOG},
    Code{DBC_KW_LOG10, DM_FN_LOG10},
    Code{DBC_KW_MOD, DM_FN_MOD},
    Code{DBC_KW_PI, DM_FN_PI},
    Code{DBC_KW_POWER, DM_FN_POWER},
    Code{DBC_KW_RADIANS, DM_FN_RADIANS},
    Code{DBC_KW_RAND, DM_FN_RAND},
    Code{DBC_KW_ROUND, DM_FN_ROUND},
    Code{DBC_KW_SIGN, DM_FN_SIGN},
    Code{DBC_KW_SIN, DM_FN_SIN},
    Code{DBC_KW_SQRT, DM_FN_SQRT},
    Code{DBC_KW_TAN, DM_FN_TAN},
    Code{DBC_KW_TRUNCATE, DM_FN_TRUNCATE},
    Code{DBC_KW_CONVERT, DM_FN_CONVERT},
};

// Name and code pair for words that are compared as text. Code 0 must stay unused, because CodeOf
// returns it for an unknown name.
struct Named {
    std::string_view name;
    int code;
};

// Type names accepted as the second argument of CONVERT. The codes are a separate numbering from
// the one DataType stores for columns: VARCHAR is 19 here and 12 there.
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

// Units for the first argument of TIMESTAMPADD and TIMESTAMPDIFF, numbered from the smallest to
// the largest.
constexpr std::array kIntervals{
    Named{"SQL_TSI_FRAC_SECOND", 1}, Named{"SQL_TSI_SECOND", 2},  Named{"SQL_TSI_MINUTE", 3},
    Named{"SQL_TSI_HOUR", 4},        Named{"SQL_TSI_DAY", 5},     Named{"SQL_TSI_WEEK", 6},
    Named{"SQL_TSI_MONTH", 7},       Named{"SQL_TSI_QUARTER", 8}, Named{"SQL_TSI_YEAR", 9},
};

// Linear search with an exact comparison, case included. It returns 0 when the name is not in the
// table, which callers test before they use the code.
template <std::size_t N>
int CodeOf(const std::array<Named, N>& table, std::string_view name) {
    for (const Named& entry : table) {
        if (entry.name == name) {
            return entry.code;
        }
    }
    return 0;
}

int FunctionCode(const Token& token) {
    // AS_CHAR and OCCURRENCES have no keyword token, so they are recognised by their text. Any
    // other identifier gives 0 without a look at the keyword table.
    if (token.type == DBC_TOKEN_IDENTIFIER) {
        return token.Text() == "AS_CHAR"       ? DM_FN_AS_CHAR
               : token.Text() == "OCCURRENCES" ? DM_FN_OCCURRENCES
                                               : 0;
    }
    for (const Code& entry : kFunctionKeywords) {
        if (entry.token == token.type) {
            return entry.function;
        }
    }
    return 0;
}

}  // namespace

bool Parser::IsFunctionName() {
    return FunctionCode(Current()) != 0;
}

// name "(" [arguments] ")"; CURRENT_TIME and CURRENT_TIMESTAMP may stand
// without parentheses.
DMEXPRESSION_S* Parser::ScalarFunction() {
    NestingGuard nesting(*this);
    auto* function = New<DMFUNCTION_S>();
    function->type = FunctionCode(Current());
    // Primary calls this method only for known functions, so the error concerns FunctionEscape,
    // which lets any name through.
    if (function->type == 0) {
        Error("Invalid function  ");
    }
    Advance();
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_FUNCTION;
    node->data.function = function;
    if ((function->type == DM_FN_CURRENT_TIME || function->type == DM_FN_CURRENT_TIMESTAMP) &&
        !Is(DBC_TOKEN_LEFT_PAREN)) {
        return node;
    }
    Consume(DBC_TOKEN_LEFT_PAREN);
    // An empty pair of parentheses returns before a list is attached, so argumentlist keeps the
    // value of the fresh node.
    if (Is(DBC_TOKEN_RIGHT_PAREN)) {
        Advance();
        return node;
    }
    auto* arguments = NewList<DMEXPRESSION_S*>();
    // Adds an argument that is a code and not an expression, choosing the union member that goes
    // with the type. Callers pass either the interval or the data type kind.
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
    switch (function->type) {
        case DM_FN_TIMESTAMPADD:
        case DM_FN_TIMESTAMPDIFF:
            // The unit is a bare word that Expression would take for a column. SQL_TSI_DAY becomes
            // an interval argument with code 5, and the remaining arguments are read by the comma
            // loop below.
            if (IsName()) {
                if (const int code = CodeOf(kIntervals, Current().Text()); code != 0) {
                    append_code(DM_EXPR_INTERVAL, code);
                }
                Advance();
            } else {
                Append(arguments, Expression());
            }
            break;
        // These two separate their operands with IN, as in POSITION(a IN b). Expression stops at
        // that word, and both sides are stored as ordinary arguments in the order written.
        case DM_FN_POSITION:
        case DM_FN_OCCURRENCES:
            Append(arguments, Expression());
            Consume(DBC_KW_IN);
            Append(arguments, Expression());
            break;
        case DM_FN_CONVERT:
            Append(arguments, Expression());
            // The comma is taken here only if a known type name follows. CONVERT(x, SQL_CHAR) then
            // skips both tokens and adds a data type argument with code 3. Otherwise the position
            // is unchanged and the comma loop reads the second argument as an expression.
            if (Is(DBC_TOKEN_COMMA) && !trial_failed_) {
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
    // Interval and data type codes count as arguments too, so TIMESTAMPADD(SQL_TSI_DAY, 1, d)
    // gives 3.
    function->arguments = arguments->size();
    return node;
}

// "{" FN function "}" or "--(*" vendor-clause FN function "*)--"; without FN
// a date/time escape.
DMEXPRESSION_S* Parser::FunctionEscape() {
    // The opening form must be remembered before Advance, since it decides whether a vendor clause
    // follows and which closing token is required.
    const bool vendor = Is(DBC_TOKEN_ESCAPE_START);
    Advance();
    if (vendor) {
        VendorClause();
    }
    if (!IsWord("FN")) {
        return DateTimeEscapeBody(vendor);
    }
    Advance();
    DMEXPRESSION_S* node = nullptr;
    // Any name is accepted, not just known functions, so a misspelt function is reported as
    // invalid by ScalarFunction, while a token that is no name at all is reported as missing.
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
    // Strict form that accepts nothing but DISTINCT and a column. The column is read only to move
    // past it, so the node returned here carries the function type and no operand.
    if (category) {
        Advance();
        Consume(DBC_TOKEN_LEFT_PAREN);
        Consume(DBC_KW_DISTINCT);
        ColumnReference();
        Consume(DBC_TOKEN_RIGHT_PAREN);
        return node;
    }
    // This has to be asked while the function name is still the current token. A positive answer
    // means DISTINCT follows the parenthesis, so it can be skipped below without a check.
    const bool distinct = IsCategory(Trial::kDistinctSetFunction);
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
