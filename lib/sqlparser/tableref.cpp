// FROM entries: tables with correlation names, joined tables and the ODBC
// outer-join escape.
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

// Whether a table of one name, with or without a correlation name, stands
// here and no join follows it: the trial of a joined table would fail
// after the very tokens looked at here, so it is not run.
bool Parser::PlainTableAhead() {
    if (trial_failed_) {
        return false;
    }
    if (!IsNameType(TypeAt(position_)) || TypeAt(position_ + 1) == DBC_TOKEN_PERIOD) {
        return false;
    }
    const int next =
        IsNameType(TypeAt(position_ + 1)) ? TypeAt(position_ + 2) : TypeAt(position_ + 1);
    return next != DBC_KW_LEFT && next != DBC_KW_RIGHT && next != DBC_KW_FULL &&
           next != DBC_KW_INNER;
}

DMTABLEREF_S* Parser::TableReference() {
    auto* reference = New<DMTABLEREF_S>();
    if (Is(DBC_TOKEN_LEFT_BRACE) || Is(DBC_TOKEN_ESCAPE_START)) {
        reference->type = 2;
        reference->data.outerjoin = OuterJoinEscape();
    } else if (Is(DBC_TOKEN_LEFT_PAREN) ||
               (!PlainTableAhead() && IsCategory(Trial::kJoinedTable))) {
        reference->type = 2;
        reference->data.outerjoin = JoinedTable();
    } else {
        reference->type = 1;
        reference->data.tablecorr = TableCorrelation();
    }
    return reference;
}

// "{" OJ joined-table "}" or "--(*" vendor-clause OJ joined-table "*)--".
DMOUTERJOIN_S* Parser::OuterJoinEscape() {
    const bool vendor = Is(DBC_TOKEN_ESCAPE_START);
    Advance();
    if (vendor) {
        VendorClause();
    }
    if (IsWord("OJ")) {
        Advance();
    } else {
        Error("OUTER JOIN definition expected before  ");
    }
    DMOUTERJOIN_S* join = JoinedTable();
    Consume(vendor ? DBC_TOKEN_ESCAPE_END : DBC_TOKEN_RIGHT_BRACE);
    return join;
}

// VENDOR "(" MICROSOFT ")" "," PRODUCT "(" ODBC ")".
bool Parser::VendorClause() {
    auto word = [&](std::string_view upper, std::string_view shown) {
        if (IsWord(upper)) {
            Advance();
            return true;
        }
        ErrorExpected(shown);
        return false;
    };
    bool ok = word("VENDOR", "'VENDOR'");
    ok = Consume(DBC_TOKEN_LEFT_PAREN) && ok;
    ok = word("MICROSOFT", "'Microsoft'") && ok;
    ok = Consume(DBC_TOKEN_RIGHT_PAREN) && ok;
    ok = Consume(DBC_TOKEN_COMMA) && ok;
    ok = word("PRODUCT", "'PRODUCT'") && ok;
    ok = Consume(DBC_TOKEN_LEFT_PAREN) && ok;
    ok = word("ODBC", "'ODBC'") && ok;
    ok = Consume(DBC_TOKEN_RIGHT_PAREN) && ok;
    return ok;
}

// LEFT OUTER JOIN 1 | RIGHT OUTER JOIN 2 | FULL OUTER JOIN 3 | INNER JOIN 4;
// 0 when none starts here.
int Parser::JoinType() {
    int type = 0;
    switch (Type()) {
        case DBC_KW_LEFT:
            type = DM_JOIN_LEFT;
            break;
        case DBC_KW_RIGHT:
            type = DM_JOIN_RIGHT;
            break;
        case DBC_KW_FULL:
            type = DM_JOIN_FULL;
            break;
        case DBC_KW_INNER:
            Advance();
            Consume(DBC_KW_JOIN);
            return DM_JOIN_INNER;
        default:
            return 0;
    }
    Advance();
    Consume(DBC_KW_OUTER);
    Consume(DBC_KW_JOIN);
    return type;
}

// left join-type right ON condition; left is "(" joined-table ")" or a table,
// right a joined table (when a trial says so) or a table. As a trial: a
// table followed by a join type, or a parenthesised joined table.
DMOUTERJOIN_S* Parser::JoinedTable(bool category) {
    NestingGuard nesting(*this);
    DMOUTERJOIN_S* left = nullptr;
    DMTABLECORR_S* table = nullptr;
    if (Is(DBC_TOKEN_LEFT_PAREN)) {
        Advance();
        left = JoinedTable();
        Consume(DBC_TOKEN_RIGHT_PAREN);
        if (category) {
            return left;
        }
    } else {
        table = TableCorrelation();
        if (category) {
            const int next = Type();
            if (next != DBC_KW_LEFT && next != DBC_KW_RIGHT && next != DBC_KW_FULL &&
                next != DBC_KW_INNER) {
                Error("OUTER JOIN definition expected before  ");
                return nullptr;
            }
            return New<DMOUTERJOIN_S>();
        }
    }
    const int type = JoinType();
    if (type == 0) {
        if (left != nullptr) {
            return left;
        }
        Error("OUTER JOIN definition expected before  ");
    }
    DMOUTERJOIN_S* right = nullptr;
    const bool nested = IsCategory(Trial::kJoinedTable);
    if (nested) {
        right = JoinedTable();
    } else {
        right = New<DMOUTERJOIN_S>();
        right->type = DM_JOIN_SINGLE;
        right->table = TableCorrelation();
    }
    Consume(DBC_KW_ON);
    DMBOOLEXPR_S* on = SearchCondition();
    if (left == nullptr) {
        auto* node = New<DMOUTERJOIN_S>();
        node->type = type;
        node->table = table;
        node->join = right;
        node->on = on;
        node->nested = nested ? 1 : 0;
        return node;
    }
    // The new join hangs on the last node of the parenthesised chain. A
    // chain that ends in a nested joined table has no node of its own
    // there: the whole chain becomes the left side of a node of its own.
    DMOUTERJOIN_S* last = left;
    while (last->join != nullptr && last->nested == 0) {
        last = last->join;
    }
    if (last->join != nullptr) {
        auto* node = New<DMOUTERJOIN_S>();
        node->left = left;
        left = node;
        last = node;
    }
    last->type = type;
    last->join = right;
    last->on = on;
    last->nested = nested ? 1 : 0;
    return left;
}

}  // namespace ks::sql::parser
