// Value expressions: arithmetic, primaries and the restricted value forms of
// VALUES, IN lists and LIKE patterns.
#include "lib/dbc/keywords.h"
#include "lib/sql/parser/parser.h"

namespace ks::sql::parser {

namespace {

// Parses value expressions by recursive descent, one method for each level of precedence.
// Expression calls Term, Term calls Factor and Factor calls Primary, which returns to Expression
// inside parentheses. Each method starts at the current token and leaves the position behind what
// it took. InsertValue, InValue and PatternValue bypass that chain and accept single values only.
bool IsNumberToken(int type) {
    return type == DBC_TOKEN_UNSIGNED_INTEGER || type == DBC_TOKEN_EXACT_NUMERIC ||
           type == DBC_TOKEN_APPROXIMATE_NUMERIC || type == DBC_TOKEN_BINARY_NUMBER;
}

}  // namespace

// For operands that are one token: the node records just the type, so the caller must have checked
// the token first.
DMEXPRESSION_S* Parser::SimpleExpression(int type) {
    auto* node = New<DMEXPRESSION_S>();
    node->type = type;
    Advance();
    return node;
}

// term {("+" | "-") term}, grouped from the left.
DMEXPRESSION_S* Parser::Expression() {
    DMEXPRESSION_S* left = Term();
    while (Is(DBC_TOKEN_PLUS) || Is(DBC_TOKEN_MINUS)) {
        auto* node = New<DMEXPRESSION_S>();
        // The operator is read before Advance, because Is looks at the current token.
        node->type = Is(DBC_TOKEN_PLUS) ? DM_EXPR_ADD : DM_EXPR_SUBTRACT;
        Advance();
        node->data.operation.left = left;
        node->data.operation.right = Term();
        // The node built so far becomes the left operand of the next one: 9 - 3 - 2 gives (9 - 3)
        // - 2 = 4, not 9 - (3 - 2) = 8.
        left = node;
    }
    return left;
}

// factor {("*" | "/") factor}, grouped from the left.
DMEXPRESSION_S* Parser::Term() {
    DMEXPRESSION_S* left = Factor();
    while (Is(DBC_TOKEN_ASTERISK) || Is(DBC_TOKEN_SOLIDUS)) {
        auto* node = New<DMEXPRESSION_S>();
        node->type = Is(DBC_TOKEN_ASTERISK) ? DM_EXPR_MULTIPLY : DM_EXPR_DIVIDE;
        Advance();
        node->data.operation.left = left;
        node->data.operation.right = Factor();
        left = node;
    }
    return left;
}

// "+" primary | "-" number (a negative literal) | "-" primary (negation) |
// primary.
DMEXPRESSION_S* Parser::Factor() {
    if (Is(DBC_TOKEN_PLUS)) {
        Advance();
        // A leading plus leaves no node behind.
        return Primary();
    }
    // Before a number the minus stays current and Primary reads it as part of the literal, so -5
    // gives no DM_EXPR_NEGATE node but -price does. After a failed trial the next token is not
    // looked at.
    if (Is(DBC_TOKEN_MINUS) && !trial_failed_ &&
        !IsNumberToken(tokens_.At(queue_, context_, position_ + 1).type)) {
        Advance();
        auto* node = New<DMEXPRESSION_S>();
        node->type = DM_EXPR_NEGATE;
        // Takes a primary only, so -a * b is grouped as (-a) * b.
        node->data.operation.left = Primary();
        return node;
    }
    return Primary();
}

DMEXPRESSION_S* Parser::Primary() {
    switch (Type()) {
        case DBC_TOKEN_LEFT_PAREN: {
            // Lives until the closing parenthesis is consumed, covering the recursion through
            // Expression.
            NestingGuard nesting(*this);
            Advance();
            DMEXPRESSION_S* inner = Expression();
            Consume(DBC_TOKEN_RIGHT_PAREN);
            // Parentheses get no node; the shape of the tree keeps the grouping.
            return inner;
        }
        case DBC_TOKEN_QUESTION:
            return Marker();
        case DBC_TOKEN_LEFT_BRACE:
        case DBC_TOKEN_ESCAPE_START:
            return FunctionEscape();
        case DBC_TOKEN_IDENTIFIER:
        case DBC_TOKEN_DELIMITED_IDENTIFIER:
            // Asked first, since a function name may also arrive as an identifier and would
            // otherwise be taken for a column.
            if (IsFunctionName()) {
                return ScalarFunction();
            }
            {
                auto* node = New<DMEXPRESSION_S>();
                node->type = DM_EXPR_COLUMN;
                node->data.columnname = ColumnReference();
                return node;
            }
        case DBC_KW_AVG:
        case DBC_KW_COUNT:
        case DBC_KW_MAX:
        case DBC_KW_MIN:
        case DBC_KW_SUM:
            return SetFunction();
        case DBC_KW_CASE:
        case DBC_KW_COALESCE:
        case DBC_KW_NULLIF:
            return CaseExpression();
        case DBC_KW_USER:
            return SimpleExpression(DM_EXPR_USER);
        default:
            if (IsLiteralStart()) {
                return Literal();
            }
            // A token that is neither an identifier nor a literal can still name a function.
            if (IsFunctionName()) {
                return ScalarFunction();
            }
            Error("Operand expected before  ");
            // Term and Expression store this null as an operand without testing it, so a tree may
            // hold null operands once an error was raised.
            return nullptr;
    }
}

DMEXPRESSION_S* Parser::Marker() {
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_MARKER;
    node->data.marker = New<DMMARKER_S>();
    // Only a real parse counts markers. Text read on trial may be parsed again, and counting both
    // times would give a single marker two numbers.
    if (trial_depth_ == 0) {
        node->data.marker->number = ++context_.imarker;
    }
    Advance();
    return node;
}

// "?" | NULL | USER | literal.
DMEXPRESSION_S* Parser::InsertValue() {
    // NULL is accepted here and not in InValue, which takes over for the other forms.
    if (Is(DBC_KW_NULL)) {
        return SimpleExpression(DM_EXPR_NULL);
    }
    return InValue();
}

// "?" | USER | literal.
DMEXPRESSION_S* Parser::InValue() {
    if (Is(DBC_TOKEN_QUESTION)) {
        return Marker();
    }
    if (Is(DBC_KW_USER)) {
        return SimpleExpression(DM_EXPR_USER);
    }
    return Literal();
}

// "?" | character string | USER.
DMEXPRESSION_S* Parser::PatternValue() {
    if (Is(DBC_TOKEN_QUESTION)) {
        return Marker();
    }
    if (Is(DBC_KW_USER)) {
        return SimpleExpression(DM_EXPR_USER);
    }
    if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
        // The text is taken from the current token, so the node must be built before Advance.
        DMEXPRESSION_S* node = LiteralOf(StringValue(Current()));
        Advance();
        return node;
    }
    Error("Missing pattern value in a LIKE clause before  ");
    return nullptr;
}

}  // namespace ks::sql::parser
