// Search conditions and predicates.
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Folds terms into a right-nested chain: left = the first, right = the rest.
template <typename Terms>
DMBOOLEXPR_S* RightNested(Terms& terms, int type, TreeArena& arena) {
    // Built from the back: a, b, c starts with c, then makes {b, c}, then {a, {b, c}}. A single
    // term is returned as it is, with no AND or OR node around it. The list must not be empty;
    // SearchCondition appends at least one entry before each call.
    DMBOOLEXPR_S* chain = terms[terms.size() - 1];
    for (int i = terms.size() - 2; i >= 0; --i) {
        auto* node = arena.New<DMBOOLEXPR_S>();
        node->type = type;
        if (type == DM_BOOL_OR) {
            node->data.or_ = {terms[i], chain};
        } else {
            node->data.and_ = {terms[i], chain};
        }
        chain = node;
    }
    return chain;
}

}  // namespace

// boolean-term {OR boolean-term}, each term boolean-factor {AND ...}.
DMBOOLEXPR_S* Parser::SearchCondition() {
    NodeList<DMBOOLEXPR_S*> terms;
    NodeList<DMBOOLEXPR_S*> factors;
    do {
        // On the first pass there is no OR to skip; on later passes the loop condition has just
        // seen one.
        if (!terms.empty()) {
            Advance();  // OR
        }
        // Each term starts with an empty factor list, which makes AND bind tighter than OR: a AND
        // b OR c becomes OR{AND{a, b}, c}.
        factors = {};
        factors.Append(Arena(), BooleanFactor());
        while (Is(DBC_KW_AND)) {
            Advance();
            factors.Append(Arena(), BooleanFactor());
        }
        terms.Append(Arena(), RightNested(factors, DM_BOOL_AND, Arena()));
    } while (Is(DBC_KW_OR));
    return RightNested(terms, DM_BOOL_OR, Arena());
}

// NOT covers just the next primary, so NOT a AND b is (NOT a) AND b. One NOT is taken here;
// BooleanPrimary does not handle another.
DMBOOLEXPR_S* Parser::BooleanFactor() {
    if (Is(DBC_KW_NOT)) {
        Advance();
        auto* node = New<DMBOOLEXPR_S>();
        node->type = DM_BOOL_NOT;
        node->data.not_.operand = BooleanPrimary();
        return node;
    }
    return BooleanPrimary();
}

// "(" search-condition ")" when the parenthesis does not open an
// expression; otherwise a predicate.
DMBOOLEXPR_S* Parser::BooleanPrimary() {
    // A parenthesis may open a condition, as in (a = 1 OR b = 2), or the left side of a predicate,
    // as in (a + b) = 3. The trial for an expression decides, and in the second case Predicate
    // reads the parenthesis itself.
    if (Is(DBC_TOKEN_LEFT_PAREN) && !IsCategory(Trial::kExpression)) {
        NestingGuard nesting(*this);
        Advance();
        DMBOOLEXPR_S* inner = SearchCondition();
        Consume(DBC_TOKEN_RIGHT_PAREN);
        return inner;
    }
    DMPREDICATE_S* predicate = Predicate();
    // Predicate has already reported the error. The null goes up into the chain, which RightNested
    // stores without dereferencing.
    if (predicate == nullptr) {
        return nullptr;
    }
    auto* node = New<DMBOOLEXPR_S>();
    node->type = DM_BOOL_PREDICATE;
    node->data.predicate = predicate;
    return node;
}

// Whether the plainest comparison starts here: a column of one or two
// names, a comparison operator, then a column of one or two names or an
// unsigned integer of at most nine digits. Its trial would parse (no name
// of a function, no schema, no number out of range) and reads no token
// past the ones looked at here, so it is not run.
bool Parser::PlainComparisonAhead() {
    if (trial_failed_) {
        return false;
    }
    // Looks ahead through a local index; position_ does not move, so Predicate still parses from
    // the first token.
    int at = position_;
    auto column = [&] {
        if (!IsNameType(TypeAt(at)) || IsFunctionNameAt(at)) {
            return false;
        }
        ++at;
        if (TypeAt(at) == DBC_TOKEN_PERIOD) {
            if (!IsNameType(TypeAt(at + 1))) {
                return false;
            }
            at += 2;
        }
        // On success the index stands just past the column. A period here means a third name, as
        // in a.b.c, and the answer is no, which sends Predicate to the ordinary trial.
        return TypeAt(at) != DBC_TOKEN_PERIOD;
    };
    if (!column()) {
        return false;
    }
    switch (TypeAt(at)) {
        case DBC_TOKEN_EQUAL:
        case DBC_TOKEN_NOT_EQUAL:
        case DBC_TOKEN_LESS:
        case DBC_TOKEN_LESS_EQUAL:
        case DBC_TOKEN_GREATER:
        case DBC_TOKEN_GREATER_EQUAL:
            ++at;
            break;
        default:
            return false;
    }
    if (TypeAt(at) == DBC_TOKEN_UNSIGNED_INTEGER) {
        // Nine digits reach at most 999999999, which fits a 32-bit integer. A longer number is not
        // rejected, it just goes through the ordinary trial.
        return tokens_.At(queue_, context_, at).Text().size() <= 9;
    }
    return column();
}

// Tries the predicate forms in turn, each trial starting at the same token, and parses the first
// that fits for real. Most trials stop at the operator or keyword that marks their form, so a
// mistake after it is met by the real parse of that form instead of ending in the general message
// below. Comparison comes before Quantified because both begin with an expression and an operator.
DMPREDICATE_S* Parser::Predicate() {
    // Taken before parsing moves on, so the predicate's position is that of its first token.
    const int pos = Current().pos;
    DMPREDICATE_S* predicate = nullptr;
    if (PlainComparisonAhead() || IsCategory(Trial::kComparison)) {
        predicate = Comparison();
    } else if (IsCategory(Trial::kBetween)) {
        predicate = Between();
    } else if (IsCategory(Trial::kIn)) {
        predicate = In();
    } else if (IsCategory(Trial::kNull)) {
        predicate = NullTest();
    } else if (IsCategory(Trial::kLike)) {
        predicate = Like();
    } else if (IsCategory(Trial::kQuantified)) {
        predicate = Quantified();
    } else if (IsCategory(Trial::kExists)) {
        predicate = Exists();
    } else {
        Error("Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  ");
        return nullptr;
    }
    predicate->pos = pos;
    return predicate;
}

// Returns the tree's operator code and steps past the token. Where no operator stands it reports
// an error, returns 0 and leaves the token unread.
int Parser::ComparisonOperator() {
    int code = 0;
    switch (Type()) {
        case DBC_TOKEN_EQUAL:
            code = DM_OP_EQUAL;
            break;
        case DBC_TOKEN_NOT_EQUAL:
            code = DM_OP_NOT_EQUAL;
            break;
        case DBC_TOKEN_LESS:
            code = DM_OP_LESS;
            break;
        case DBC_TOKEN_LESS_EQUAL:
            code = DM_OP_LESS_EQUAL;
            break;
        case DBC_TOKEN_GREATER:
            code = DM_OP_GREATER;
            break;
        case DBC_TOKEN_GREATER_EQUAL:
            code = DM_OP_GREATER_EQUAL;
            break;
        default:
            Error("Comparison operator missing before  ");
            return 0;
    }
    Advance();
    return code;
}

// expression operator (expression | "(" query ")"). As a trial: up to the
// first factor of the right side, or its opening parenthesis of a subquery.
DMPREDICATE_S* Parser::Comparison(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_COMPARISON;
    DMCOMPARISON_S& comparison = predicate->data.comparison;
    comparison.left = Expression();
    comparison.operator_ = ComparisonOperator();
    // Tells a = (b + 1), whose parenthesis opens an expression, from a = (SELECT ...). It is asked
    // after the operator is consumed, when the parenthesis is the current token.
    const bool subquery = Is(DBC_TOKEN_LEFT_PAREN) && !IsCategory(Trial::kExpression);
    if (category) {
        if (!subquery) {
            // The operator alone would not be enough: x = ALL (SELECT ...) would pass as a
            // comparison too, and Predicate would not get as far as Quantified.
            Factor();
        }
        return predicate;
    }
    if (subquery) {
        comparison.subquery = ParenthesizedSubquery();
    } else {
        comparison.right = Expression();
    }
    return predicate;
}

// [NOT] keyword: 1 with NOT, else 0.
int Parser::NotThen(int keyword) {
    int negated = 0;
    if (Is(DBC_KW_NOT)) {
        Advance();
        negated = 1;
    }
    // In a trial this is the deciding step: another keyword here means that the predicate is of a
    // different form.
    Consume(keyword);
    return negated;
}

DMPREDICATE_S* Parser::Between(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_BETWEEN;
    DMBETWEEN_S& between = predicate->data.between;
    between.expression1 = Expression();
    between.not_ = NotThen(DBC_KW_BETWEEN);
    if (category) {
        return predicate;
    }
    between.expression2 = Expression();
    // This AND belongs to BETWEEN and is consumed here. In x BETWEEN 1 AND 5 AND y = 2 just the
    // second AND is left for the loop in SearchCondition.
    Consume(DBC_KW_AND);
    between.expression3 = Expression();
    return predicate;
}

DMPREDICATE_S* Parser::In(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_IN;
    DMIN_S& in = predicate->data.in;
    in.expression = Expression();
    in.not_ = NotThen(DBC_KW_IN);
    if (category) {
        return predicate;
    }
    NestingGuard nesting(*this);
    Consume(DBC_TOKEN_LEFT_PAREN);
    // The parenthesis holds either a query or a list of values. A second opening parenthesis is
    // taken as the start of a query, not of a value.
    if (Is(DBC_KW_SELECT) || Is(DBC_TOKEN_LEFT_PAREN)) {
        in.subquery = QuerySpecification();
    } else {
        in.valuelist = NewList<DMEXPRESSION_S*>();
        Append(in.valuelist, InValue());
        while (Is(DBC_TOKEN_COMMA)) {
            Advance();
            Append(in.valuelist, InValue());
        }
    }
    Consume(DBC_TOKEN_RIGHT_PAREN);
    return predicate;
}

// The form is short enough that the trial reads it whole, so the parameter makes no difference.
DMPREDICATE_S* Parser::NullTest(bool /*category*/) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_NULL;
    DMNULL_S& null = predicate->data.null;
    null.expression = Expression();
    Consume(DBC_KW_IS);
    if (Is(DBC_KW_NOT)) {
        Advance();
        null.not_ = 1;
    }
    Consume(DBC_KW_NULL);
    return predicate;
}

DMPREDICATE_S* Parser::Like(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_LIKE;
    DMLIKE_S& like = predicate->data.like;
    like.expression = Expression();
    like.not_ = NotThen(DBC_KW_LIKE);
    if (category) {
        return predicate;
    }
    // The pattern comes first, then the optional escape; EscapeClause gives a backslash when the
    // statement names none.
    like.pattern = PatternValue();
    like.escape = EscapeClause();
    return predicate;
}

// ESCAPE 'c', "{" ESCAPE 'c' "}" or "--(*" vendor-clause ESCAPE 'c' "*)--";
// without one the backslash.
char Parser::EscapeClause() {
    // The opening form is remembered because each needs its own closing token after the literal.
    const bool braces = Is(DBC_TOKEN_LEFT_BRACE);
    const bool vendor = Is(DBC_TOKEN_ESCAPE_START);
    if (!braces && !vendor && !Is(DBC_KW_ESCAPE)) {
        return '\\';
    }
    if (braces || vendor) {
        Advance();
    }
    if (vendor) {
        VendorClause();
    }
    Consume(DBC_KW_ESCAPE);
    char escape = 0;
    if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
        if (Current().length == 1) {
            escape = Current().text[0];
        } else {
            Error("The escape character in the LIKE clause must be a single character  ");
        }
        // The literal is consumed even when it has the wrong length, so that the closing token is
        // the next one read.
        Advance();
    }
    if (braces) {
        Consume(DBC_TOKEN_RIGHT_BRACE);
    } else if (vendor) {
        Consume(DBC_TOKEN_ESCAPE_END);
    }
    return escape;
}

// expression operator (ALL | ANY) "(" query ")". As a trial: up to the
// operator.
DMPREDICATE_S* Parser::Quantified(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_QUANTIFIED;
    DMQUANTIFIED_S& quantified = predicate->data.quantified;
    quantified.expression = Expression();
    quantified.operator_ = ComparisonOperator();
    // Stopping at the operator is enough, since Predicate asks for this form after Comparison was
    // refused. If neither ALL nor ANY follows, the real parse meets that at Consume.
    if (category) {
        return predicate;
    }
    if (Is(DBC_KW_ALL)) {
        Advance();
        quantified.all = 1;
    } else {
        Consume(DBC_KW_ANY);
    }
    quantified.subquery = ParenthesizedSubquery();
    return predicate;
}

// The keyword alone identifies this form, so the trial does not read the subquery.
DMPREDICATE_S* Parser::Exists(bool category) {
    auto* predicate = New<DMPREDICATE_S>();
    predicate->type = DM_PRED_EXISTS;
    Consume(DBC_KW_EXISTS);
    if (category) {
        return predicate;
    }
    predicate->data.exists.subquery = ParenthesizedSubquery();
    return predicate;
}

// Shared by Comparison, Quantified and Exists. In reads its own parentheses, because they may hold
// a value list instead.
DMQUERY_S* Parser::ParenthesizedSubquery() {
    NestingGuard nesting(*this);
    Consume(DBC_TOKEN_LEFT_PAREN);
    DMQUERY_S* query = QuerySpecification();
    Consume(DBC_TOKEN_RIGHT_PAREN);
    return query;
}

}  // namespace ks::sql::parser
