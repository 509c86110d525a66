// Value expressions: arithmetic, primaries and the restricted value forms of
// VALUES, IN lists and LIKE patterns.
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

// Builds expression trees, with one method for each level of precedence: Expression calls Term,
// Term calls Factor and Factor calls Primary. So 2 + 3 * 4 becomes an add node whose right side is
// the multiply node. Primary chooses the kind of operand from the current token and returns to
// Expression for parentheses. InsertValue, InValue and PatternValue accept narrower forms and do
// not go through Expression. SimpleExpression serves operands that are a single token, such as
// USER, and steps past that token.
DMEXPRESSION_S* Parser::SimpleExpression(int type) {
    auto* node = New<DMEXPRESSION_S>();
    node->type = type;
    Advance();
    return node;
}

// operand {operator operand}, grouped from the left: a - b - c is
// (a - b) - c.
DMEXPRESSION_S* Parser::LeftGrouped(Operand operand, int first_token, int first_type,
                                    int second_token, int second_type) {
    DMEXPRESSION_S* left = (this->*operand)();
    while (Is(first_token) || Is(second_token)) {
        auto* node = New<DMEXPRESSION_S>();
        // The operator has to be read before Advance, because the node type depends on the token
        // that is about to be left.
        node->type = Is(first_token) ? first_type : second_type;
        Advance();
        node->data.operation.left = left;
        node->data.operation.right = (this->*operand)();
        left = node;
    }
    return left;
}

// term {("+" | "-") term}.
DMEXPRESSION_S* Parser::Expression() {
    return LeftGrouped(&Parser::Term, DBC_TOKEN_PLUS, DM_EXPR_ADD, DBC_TOKEN_MINUS,
                       DM_EXPR_SUBTRACT);
}

// factor {("*" | "/") factor}.
DMEXPRESSION_S* Parser::Term() {
    return LeftGrouped(&Parser::Factor, DBC_TOKEN_ASTERISK, DM_EXPR_MULTIPLY, DBC_TOKEN_SOLIDUS,
                       DM_EXPR_DIVIDE);
}

// "+" primary | "-" number (a negative literal) | "-" primary (negation) |
// primary.
DMEXPRESSION_S* Parser::Factor() {
    if (Is(DBC_TOKEN_PLUS)) {
        Advance();
        return Primary();
    }
    // Looks one token ahead. For -5 the sign is left to Primary, which makes a literal; for -a a
    // negate node is built that uses only its left side. In a - 5 LeftGrouped has already taken
    // the minus, so just 5 arrives here.
    if (Is(DBC_TOKEN_MINUS) && !trial_failed_ &&
        !IsNumberToken(tokens_.At(queue_, context_, position_ + 1).type)) {
        Advance();
        auto* node = New<DMEXPRESSION_S>();
        node->type = DM_EXPR_NEGATE;
        node->data.operation.left = Primary();
        return node;
    }
    return Primary();
}

DMEXPRESSION_S* Parser::Primary() {
    switch (Type()) {
        case DBC_TOKEN_LEFT_PAREN: {
            NestingGuard nesting(*this);
            Advance();
            DMEXPRESSION_S* inner = Expression();
            Consume(DBC_TOKEN_RIGHT_PAREN);
            // Parentheses get no node of their own; the shape of the tree keeps the grouping.
            return inner;
        }
        case DBC_TOKEN_QUESTION:
            return Marker();
        case DBC_TOKEN_LEFT_BRACE:
        case DBC_TOKEN_ESCAPE_START:
            return FunctionEscape();
        case DBC_TOKEN_IDENTIFIER:
        case DBC_TOKEN_DELIMITED_IDENTIFIER:
            // Some function names arrive as plain identifiers, so this test must come before the
            // column case. A delimited identifier is not matched and stays a column.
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
            if (IsFunctionName()) {
                return ScalarFunction();
            }
            Error("Operand expected before  ");
            return nullptr;
    }
}

DMEXPRESSION_S* Parser::Marker() {
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_MARKER;
    node->data.marker = New<DMMARKER_S>();
    // Markers are numbered in reading order. A trial leaves the counter alone, so a marker met
    // there uses up no number.
    if (trial_depth_ == 0) {
        node->data.marker->number = ++context_.imarker;
    }
    Advance();
    return node;
}

// "?" | NULL | USER | literal.
DMEXPRESSION_S* Parser::InsertValue() {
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
        DMEXPRESSION_S* node = LiteralOf(StringValue(Current()));
        Advance();
        return node;
    }
    Error("Missing pattern value in a LIKE clause before  ");
    return nullptr;
}

}  // namespace ks::sql::parser
