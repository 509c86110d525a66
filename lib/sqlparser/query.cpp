// Query specifications, select items, UNION members and ORDER BY.
#include <charconv>

#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

// "("^k SELECT [ALL | DISTINCT] select-list FROM table-reference {","
// table-reference} [WHERE ...] [GROUP BY ...] [HAVING ...] [ORDER BY ...,
// only when k > 0] ")"^k.
DMQUERY_S* Parser::QuerySpecification() {
    NestingGuard nesting(*this);
    // The opening parentheses are counted rather than handled by recursion, and the loop at the
    // end consumes the same number: "((SELECT A FROM T))" gives opened 2 and two closing ones.
    int opened = 0;
    while (Is(DBC_TOKEN_LEFT_PAREN)) {
        Advance();
        ++opened;
    }
    auto* query = New<DMQUERY_S>();
    // ALL is the default, so a plain SELECT and SELECT ALL build the same record; DISTINCT alone
    // clears the flag.
    query->all = 1;
    Consume(DBC_KW_SELECT);
    if (Is(DBC_KW_ALL)) {
        Advance();
    } else if (Is(DBC_KW_DISTINCT)) {
        Advance();
        query->all = 0;
    }
    // A bare "*" allocates no list, and a null selectlist is how the tree says all columns: the
    // dump writes it as "*".
    if (Is(DBC_TOKEN_ASTERISK)) {
        Advance();
    } else {
        query->selectlist = NewList<DMSUBLIST_S*>();
        Append(query->selectlist, SelectItem());
        while (Is(DBC_TOKEN_COMMA)) {
            Advance();
            Append(query->selectlist, SelectItem());
        }
    }
    Consume(DBC_KW_FROM);
    query->from = NewList<DMTABLEREF_S*>();
    Append(query->from, TableReference());
    while (Is(DBC_TOKEN_COMMA)) {
        Advance();
        Append(query->from, TableReference());
    }
    if (Is(DBC_KW_WHERE)) {
        Advance();
        query->where = SearchCondition();
    }
    if (Is(DBC_KW_GROUP)) {
        Advance();
        Consume(DBC_KW_BY);
        query->group = NewList<DMGROUPCOLUMN_S*>();
        do {
            // The list is empty on the first pass, so nothing is skipped; on a later pass the loop
            // test has just seen the comma.
            if (!query->group->empty()) {
                Advance();  // ","
            }
            auto* column = New<DMGROUPCOLUMN_S>();
            column->columnname = ColumnReference();
            Append(query->group, column);
        } while (Is(DBC_TOKEN_COMMA));
    }
    if (Is(DBC_KW_HAVING)) {
        Advance();
        query->having = SearchCondition();
    }
    // Without parentheses an ORDER BY is left unread for the caller, since it then belongs to the
    // whole statement and not to this query.
    if (opened > 0 && Is(DBC_KW_ORDER)) {
        query->orderlist = OrderBy();
    }
    for (int i = 0; i < opened; ++i) {
        Consume(DBC_TOKEN_RIGHT_PAREN);
    }
    return query;
}

// table-name "." "*" (tried first, where a name and a dot begin the item),
// else expression [AS] [alias].
DMSUBLIST_S* Parser::SelectItem() {
    auto* item = New<DMSUBLIST_S>();
    // The cheap look at the next token avoids a trial for a plain name. A name and a dot may still
    // begin a column such as T.A, so the trial decides between that and T.*.
    if (IsName() && !trial_failed_ &&
        tokens_.At(queue_, context_, position_ + 1).type == DBC_TOKEN_PERIOD &&
        IsCategory(Trial::kTableStar)) {
        item->qualifiedname = TableName();
        Consume(DBC_TOKEN_PERIOD);
        Consume(DBC_TOKEN_ASTERISK);
        return item;
    }
    item->expression = Expression();
    if (Is(DBC_KW_AS)) {
        Advance();
    }
    // AS is optional: both "A AS B" and "A B" give the alias B.
    if (IsName()) {
        item->columnalias = Name();
    }
    return item;
}

// Follows the same tokens as the first branch of SelectItem but drops the name, because SelectItem
// parses it again after the trial; the two must stay in step.
bool Parser::TableStar() {
    if (!IsName()) {
        return false;
    }
    TableName();
    Consume(DBC_TOKEN_PERIOD);
    Consume(DBC_TOKEN_ASTERISK);
    return true;
}

// ORDER BY (unsigned-integer | column-reference) [ASC | DESC] {"," ...}.
NodeList<DMSORTSPEC_S*>* Parser::OrderBy() {
    Consume(DBC_KW_ORDER);
    Consume(DBC_KW_BY);
    auto* list = NewList<DMSORTSPEC_S*>();
    do {
        if (!list->empty()) {
            Advance();  // ","
        }
        auto* key = New<DMSORTSPEC_S>();
        // A key without a direction sorts ascending, so ASC changes nothing.
        key->asc = 1;
        if (Is(DBC_TOKEN_UNSIGNED_INTEGER)) {
            const std::string_view text = Current().Text();
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), key->columnno);
            // The number must fit columnno and use up the whole token. On overflow from_chars
            // leaves columnno unchanged, and the key is still appended after the message.
            if (error != std::errc() || end != text.data() + text.size()) {
                Error("Expression outside valid range", false);
            }
            Advance();
        } else {
            key->columnname = ColumnReference();
        }
        if (Is(DBC_KW_ASC)) {
            Advance();
        } else if (Is(DBC_KW_DESC)) {
            Advance();
            key->asc = 0;
        }
        Append(list, key);
    } while (Is(DBC_TOKEN_COMMA));
    return list;
}

// Takes one member, so "q1 UNION q2 UNION ALL q3" needs two calls, and ALL is kept on the member
// that follows it. A parenthesised member may hold its own ORDER BY.
DMUNION_S* Parser::Union() {
    Consume(DBC_KW_UNION);
    auto* member = New<DMUNION_S>();
    if (Is(DBC_KW_ALL)) {
        Advance();
        member->all = 1;
    }
    member->query = QuerySpecification();
    return member;
}

}  // namespace ks::sql::parser
