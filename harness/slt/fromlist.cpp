// Finding the FROM lists of a statement.
#include "harness/slt/fromlist.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ks::slt {
namespace {

// Finds the FROM lists of a statement from its tokens alone, with a parenthesis depth in place of
// a parse tree. FromLists makes one FromList for each FROM token, splits it into entries, has
// EntryNames collect the table names, and then marks out the query block around the FROM.
// ReusesCorrelationName pairs these lists and compares names where one FROM lies in the block of
// another. Positions are indexes into the token vector passed in, so a FromList means something
// only beside those tokens.
bool EndsList(const Token& token) {
    static constexpr std::array<std::string_view, 8> words = {
        "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "LIMIT"};
    return token.kind == Token::Kind::kWord &&
           std::find(words.begin(), words.end(), token.upper) != words.end();
}

bool IsJoinWord(const Token& token) {
    static constexpr std::array<std::string_view, 10> words = {
        "ON", "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "USING"};
    return token.kind == Token::Kind::kWord &&
           std::find(words.begin(), words.end(), token.upper) != words.end();
}

// The names the tables of one entry are known by: the first table and each
// table after JOIN, with the correlation name that follows.
void EntryNames(const Tokens& t, std::size_t begin, std::size_t end, FromList& list) {
    // Cleared once a table is taken, so the words of an ON condition are passed over until the
    // next JOIN sets it again.
    bool table_next = true;
    int depth = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (t[i].Is("(")) {
            ++depth;
            continue;
        }
        if (t[i].Is(")")) {
            --depth;
            continue;
        }
        if (t[i].Is("JOIN")) {
            table_next = true;
            continue;
        }
        // Words in parentheses are left out because a subquery there has a FROM of its own, which
        // FromLists visits. After "(SELECT ...) AS X" the word AS is taken as the table and X as
        // its alias, so X is still recorded.
        if (!table_next || depth > 0 || t[i].kind != Token::Kind::kWord || IsJoinWord(t[i])) {
            continue;
        }
        table_next = false;
        std::size_t alias = i + 1;
        if (alias < end && t[alias].Is("AS")) {
            ++alias;
        }
        // "STAFF S" and "STAFF AS S" both give S; in "STAFF LEFT JOIN ..." LEFT is a join word, so
        // the name is STAFF.
        const bool has_alias =
            alias < end && t[alias].kind == Token::Kind::kWord && !IsJoinWord(t[alias]);
        list.names.push_back(has_alias ? t[alias].upper : t[i].upper);
    }
}

}  // namespace

std::vector<FromList> FromLists(const Tokens& t) {
    std::vector<FromList> lists;
    for (std::size_t f = 0; f < t.size(); ++f) {
        if (!t[f].Is("FROM")) {
            continue;
        }
        FromList list;
        list.from = f;
        int depth = 0;
        std::size_t start = f + 1;
        std::size_t i = f + 1;
        for (; i < t.size(); ++i) {
            if (t[i].Is("(")) {
                ++depth;
                list.plain = false;
            } else if (t[i].Is(")")) {
                // At depth 0 this parenthesis closes the subquery the FROM stands in, so the list
                // ends before it.
                if (depth-- == 0) {
                    break;
                }
            } else if (depth == 0 && EndsList(t[i])) {
                break;
            } else if (depth == 0 && t[i].Is(",")) {
                list.entries.emplace_back(start, i);
                start = i + 1;
            }
        }
        // The last entry has no comma after it. An empty list still gives one entry, of zero
        // tokens, which makes it not plain.
        list.entries.emplace_back(start, i);
        list.end = i;
        for (const auto& [begin, end] : list.entries) {
            std::size_t words = end - begin;
            // "STAFF AS S" has three tokens but counts as two words, like "STAFF S".
            if (words == 3 && t[begin + 1].Is("AS")) {
                words = 2;
            }
            for (std::size_t k = begin; k < end; ++k) {
                list.plain = list.plain && t[k].kind == Token::Kind::kWord && !IsJoinWord(t[k]);
            }
            list.plain = list.plain && words >= 1 && words <= 2;
            EntryNames(t, begin, end, list);
        }
        // The SELECT block: back to its SELECT, on to its end.
        depth = 0;
        std::size_t s = f;
        // Read backwards, a ")" enters a nested group and a "(" at depth 0 is the start of the
        // enclosing one. With no SELECT before the FROM, as in DELETE FROM, s ends at that
        // parenthesis or at token 0.
        while (s > 0) {
            --s;
            if (t[s].Is(")")) {
                ++depth;
            } else if (t[s].Is("(")) {
                if (depth-- == 0) {
                    break;
                }
            } else if (depth == 0 && t[s].Is("SELECT")) {
                break;
            }
        }
        list.scope_begin = s;
        depth = 0;
        std::size_t e = f;
        // Unlike the list, the block runs on past WHERE, so subqueries in that clause lie in its
        // scope.
        for (; e < t.size(); ++e) {
            if (t[e].Is("(")) {
                ++depth;
            } else if (t[e].Is(")")) {
                if (depth-- == 0) {
                    break;
                }
            } else if (depth == 0 &&
                       (t[e].Is("UNION") || t[e].Is("INTERSECT") || t[e].Is("EXCEPT"))) {
                break;
            }
        }
        list.scope_end = e;
        lists.push_back(std::move(list));
    }
    return lists;
}

bool ReusesCorrelationName(const Tokens& tokens) {
    const std::vector<FromList> lists = FromLists(tokens);
    for (const FromList& outer : lists) {
        for (const FromList& inner : lists) {
            // A list's own FROM lies in its own scope, so it is left out by address. The halves of
            // a UNION lie outside each other's scope and may share names.
            if (&inner == &outer || inner.from <= outer.scope_begin ||
                inner.from >= outer.scope_end) {
                continue;
            }
            for (const std::string& name : inner.names) {
                if (std::find(outer.names.begin(), outer.names.end(), name) != outer.names.end()) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace ks::slt
