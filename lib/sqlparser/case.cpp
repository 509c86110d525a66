// CASE expressions and their abbreviations NULLIF and COALESCE.
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

// Parses CASE, NULLIF and COALESCE into one DM_EXPR_CASE node. The two abbreviations are known by
// their keyword, while CASE is recognized by a trial of CaseSpecification, which then runs again
// from the same token to build the tree. That second run uses another trial, SearchedCase, to
// choose between the two forms of CASE. Results after THEN and ELSE go through CaseResult, the
// other operands through Expression or SearchCondition.
DMEXPRESSION_S* Parser::CaseExpression() {
    NestingGuard nesting(*this);
    auto* caseexpr = New<DMCASEEXPR_S>();
    if (Is(DBC_KW_NULLIF) || Is(DBC_KW_COALESCE)) {
        // The type tells which member of data is set: 1 the abbreviation, 2 the full
        // specification.
        caseexpr->type = 1;
        caseexpr->data.abbrevation = CaseAbbreviation();
    } else if (IsCategory(Trial::kCaseSpecification)) {
        caseexpr->type = 2;
        caseexpr->data.specification = CaseSpecification();
    } else {
        Error("Missing NULLIF, COALESCE or CASE expression before  ");
        return nullptr;
    }
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_CASE;
    node->data.caseexpr = caseexpr;
    return node;
}

// NULLIF "(" expression "," expression ")" | COALESCE "(" expression
// {"," expression} ")".
DMCASEABBR_S* Parser::CaseAbbreviation() {
    auto* abbreviation = New<DMCASEABBR_S>();
    if (Is(DBC_KW_NULLIF)) {
        abbreviation->type = 1;
    } else if (Is(DBC_KW_COALESCE)) {
        abbreviation->type = 2;
    } else {
        Error("Missing NULLIF or COALESCE expression before  ");
        return abbreviation;
    }
    Advance();
    Consume(DBC_TOKEN_LEFT_PAREN);
    abbreviation->argumentlist = NewList<DMEXPRESSION_S*>();
    Append(abbreviation->argumentlist, Expression());
    // NULLIF takes exactly two arguments. COALESCE takes one or more, so COALESCE(a, b, c) gives a
    // list of three.
    if (abbreviation->type == 1) {
        Consume(DBC_TOKEN_COMMA);
        Append(abbreviation->argumentlist, Expression());
    } else {
        while (Is(DBC_TOKEN_COMMA)) {
            Advance();
            Append(abbreviation->argumentlist, Expression());
        }
    }
    Consume(DBC_TOKEN_RIGHT_PAREN);
    return abbreviation;
}

// CASE WHEN condition THEN result ... (searched, chosen by a trial) or
// CASE expression WHEN expression THEN result ... (simple), then
// [ELSE result] END. As a trial: CASE followed by a complete first WHEN of
// the searched form, or by an expression.
DMCASESPEC_S* Parser::CaseSpecification(bool category) {
    auto* spec = New<DMCASESPEC_S>();
    // The trial only has to recognize the construct, so it stores nothing in spec and stops before
    // any further WHEN, ELSE or END.
    if (category) {
        Consume(DBC_KW_CASE);
        if (Is(DBC_KW_WHEN)) {
            Advance();
            SearchCondition();
            Consume(DBC_KW_THEN);
            CaseResult();
        } else {
            Expression();
        }
        return spec;
    }
    // Must run before CASE is consumed, because SearchedCase expects to read that keyword itself.
    const bool searched = IsCategory(Trial::kSearchedCase);
    Consume(DBC_KW_CASE);
    spec->type = searched ? 2 : 1;
    if (!searched) {
        spec->operand = Expression();
    }
    // The entries are DMSEARCHEDWHEN_S for type 2 and DMSIMPLEWHEN_S for type 1, so a reader must
    // look at spec->type before casting them.
    spec->whenlist = NewList<void*>();
    // The body runs before the test, so at least one WHEN is required.
    do {
        Consume(DBC_KW_WHEN);
        if (searched) {
            auto* when = New<DMSEARCHEDWHEN_S>();
            when->when = SearchCondition();
            Consume(DBC_KW_THEN);
            when->result = CaseResult();
            Append<void*>(spec->whenlist, when);
        } else {
            auto* when = New<DMSIMPLEWHEN_S>();
            when->when = Expression();
            Consume(DBC_KW_THEN);
            when->result = CaseResult();
            Append<void*>(spec->whenlist, when);
        }
    } while (Is(DBC_KW_WHEN));
    if (Is(DBC_KW_ELSE)) {
        Advance();
        spec->elsecase = CaseResult();
    }
    Consume(DBC_KW_END);
    return spec;
}

// Reads the first WHEN with its result to test for the searched form. The node returned is empty;
// what counts is whether the tokens parse.
DMCASESPEC_S* Parser::SearchedCase(bool /*category*/) {
    Consume(DBC_KW_CASE);
    Consume(DBC_KW_WHEN);
    SearchCondition();
    Consume(DBC_KW_THEN);
    CaseResult();
    return New<DMCASESPEC_S>();
}

// Takes a bare NULL as a result of its own, before Expression is tried. WHEN operands do not pass
// through here.
DMEXPRESSION_S* Parser::CaseResult() {
    if (Is(DBC_KW_NULL)) {
        return SimpleExpression(DM_EXPR_NULL);
    }
    return Expression();
}

}  // namespace ks::sql::parser
