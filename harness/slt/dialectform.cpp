// Respelling statements of the published material.
#include "harness/slt/dialectform.h"

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string_view>

#include "harness/slt/fromlist.h"
#include "harness/slt/threevalued.h"

namespace ks::slt {
namespace {

// Rewrites statements as edits on token vectors, with no syntax tree: operands and clauses are
// found by scanning tokens while counting parentheses and CASE ... END. ToDialect changes spelling
// only and returns new tokens. StandardForm copies its input and runs the rewriting passes over
// the copy one after another, each seeing what the earlier ones wrote, and turns the result into
// text only if some pass reported a change. FromOrders moves whole FROM entries about and leaves
// the rest of the statement as it was. Token indexes hold only until the next insertion or
// erasure, so passes recompute them or edit from the back.
bool IsWordOf(const Token& token, const auto& words) {
    return token.kind == Token::Kind::kWord &&
           std::find(words.begin(), words.end(), token.upper) != words.end();
}

// The first token of the operand that ends before `end` (scanning back over
// a balanced expression, CASE ... END as one, to a boundary).
std::size_t OperandStart(const Tokens& t, std::size_t end) {
    static constexpr std::array<std::string_view, 13> stops = {
        "WHERE", "AND",    "OR",     "NOT",  "WHEN", "THEN",   "ELSE",
        "ON",    "HAVING", "SELECT", "CASE", "IS",   "BETWEEN"};
    int depth = 0;
    std::size_t i = end;
    while (i > 0) {
        const Token& token = t[i - 1];
        // Scanning backwards, a closing token opens a nesting level and its opener ends it. Stop
        // words count only at depth 0, so an AND inside parentheses or inside CASE ... END stays
        // part of the operand.
        if (token.Is(")") || token.Is("END")) {
            ++depth;
        } else if (token.Is("CASE") && depth > 0) {
            --depth;
        } else if (token.Is("(")) {
            if (depth == 0) {
                break;
            }
            --depth;
        } else if (depth == 0 &&
                   (token.Is(",") || token.IsComparison() || IsWordOf(token, stops))) {
            break;
        }
        --i;
    }
    // Index of the operand's first token, just after the boundary. In WHERE a + b BETWEEN 1 AND 5,
    // with end at BETWEEN (4), the scan passes b, + and a, stops at WHERE and gives 1.
    return i;
}

// The first token after the operand that starts at `begin`.
std::size_t OperandEnd(const Tokens& t, std::size_t begin) {
    static constexpr std::array<std::string_view, 14> stops = {
        "AND",   "OR",     "THEN",  "WHEN", "ELSE", "END",     "ORDER",
        "GROUP", "HAVING", "UNION", "IS",   "NOT",  "BETWEEN", "LIKE"};
    int depth = 0;
    std::size_t i = begin;
    for (; i < t.size(); ++i) {
        const Token& token = t[i];
        if (token.Is("(") || token.Is("CASE")) {
            ++depth;
        } else if (token.Is(")") || (token.Is("END") && depth > 0)) {
            // A closing parenthesis at depth 0 belongs to an enclosing expression, so it ends the
            // operand and is not part of it. An END at depth 0 does not come here; it ends the
            // operand through the stop list.
            if (depth-- == 0) {
                break;
            }
        } else if (depth == 0 && (token.Is(",") || token.IsComparison() || IsWordOf(token, stops) ||
                                  (token.Is("IN") && i > begin))) {
            break;
        }
    }
    return i;
}

void Append(Tokens& out, const Tokens& t, std::size_t begin, std::size_t end) {
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(begin),
               t.begin() + static_cast<std::ptrdiff_t>(end));
}

// Rewrites the first BETWEEN; false when there is none.
bool AsymmetricBetween(Tokens& t) {
    // Taking the first BETWEEN means that the left operand, which is written out twice below,
    // holds no BETWEEN itself. Each rewrite therefore lowers their number by one, which is what
    // lets the loop in StandardForm end.
    const auto at =
        std::find_if(t.begin(), t.end(), [](const Token& x) { return x.Is("BETWEEN"); });
    if (at == t.end()) {
        return false;
    }
    const std::size_t between = static_cast<std::size_t>(at - t.begin());
    const bool negated = between > 0 && t[between - 1].Is("NOT");
    const std::size_t left_end = negated ? between - 1 : between;
    const std::size_t left = OperandStart(t, left_end);
    const std::size_t low = between + 1;
    const std::size_t low_end = OperandEnd(t, low);
    if (low_end >= t.size() || !t[low_end].Is("AND")) {
        // No AND follows the lower bound, so there is nothing to split. Only the upper-case form
        // used for matching changes, yet the result is still true, so that the caller goes on to
        // any later BETWEEN.
        t[between].upper = "BETWEEN_";  // not to be found again
        return true;
    }
    const std::size_t high = low_end + 1;
    const std::size_t high_end = OperandEnd(t, high);
    // After a NOT of its own (NOT x NOT BETWEEN ...) the negated form is
    // parenthesised: a condition takes one NOT.
    const bool wrapped = negated && left > 0 && t[left - 1].Is("NOT");
    // For a NOT BETWEEN 1 AND 5 this builds NOT ( a >= 1 AND a <= 5 ), and NOT a NOT BETWEEN 1 AND
    // 5 becomes NOT ( NOT ( a >= 1 AND a <= 5 ) ). The parentheses around the pair keep its AND
    // from combining with a neighbouring NOT or OR.
    Tokens out;
    Append(out, t, 0, left);
    if (wrapped) {
        out.push_back(MakeToken("("));
    }
    if (negated) {
        out.push_back(MakeToken("NOT"));
    }
    out.push_back(MakeToken("("));
    Append(out, t, left, left_end);
    out.push_back(MakeToken(">="));
    Append(out, t, low, low_end);
    out.push_back(MakeToken("AND"));
    Append(out, t, left, left_end);
    out.push_back(MakeToken("<="));
    Append(out, t, high, high_end);
    out.push_back(MakeToken(")"));
    if (wrapped) {
        out.push_back(MakeToken(")"));
    }
    Append(out, t, high_end, t.size());
    t = std::move(out);
    return true;
}

// AVG(x) as AVG((x) * 1.0) everywhere but over DISTINCT.
bool AverageOverDoubles(Tokens& t) {
    bool changed = false;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (!t[i].Is("AVG") || !t[i + 1].Is("(") || t[i + 2].Is("DISTINCT")) {
            continue;
        }
        const std::size_t close = ClosingParen(t, i + 1);
        if (close >= t.size()) {
            continue;
        }
        // The argument gets parentheses of its own so that the factor applies to all of it: AVG(a
        // + b) becomes AVG((a + b) * 1.0), not a + b * 1.0. Only the tokens between the
        // parentheses of AVG are replaced, and the loop then goes on into the argument, so an AVG
        // nested there is rewritten too.
        Tokens inner;
        inner.push_back(MakeToken("("));
        Append(inner, t, i + 2, close);
        inner.push_back(MakeToken(")"));
        inner.push_back(MakeToken("*"));
        inner.push_back(MakeToken("1.0"));
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i + 2),
                t.begin() + static_cast<std::ptrdiff_t>(close));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(i + 2), inner.begin(), inner.end());
        changed = true;
    }
    return changed;
}

// A table of a subquery named as a table of its outer query: the inner one
// gets a correlation name of its own where the subquery never qualifies a
// column with the name (so every reference keeps its table).
Tokens OwnCorrelationNames(Tokens tokens) {
    const std::vector<FromList> lists = FromLists(tokens);
    std::vector<std::pair<std::size_t, std::string>> aliases;  // after token: name
    for (const FromList& inner : lists) {
        for (const auto& [begin, end] : inner.entries) {
            if (end != begin + 1 || tokens[begin].kind != Token::Kind::kWord) {
                continue;
            }
            const std::string& name = tokens[begin].upper;
            // The name counts as reused when another FROM list whose scope encloses this one's
            // FROM holds it. Two subqueries side by side do not make each other's names reused.
            const bool reused = std::any_of(lists.begin(), lists.end(), [&](const FromList& outer) {
                return &outer != &inner && inner.from > outer.scope_begin &&
                       inner.from < outer.scope_end &&
                       std::find(outer.names.begin(), outer.names.end(), name) != outer.names.end();
            });
            bool qualified = false;
            for (std::size_t i = inner.scope_begin; i + 1 < inner.scope_end; ++i) {
                qualified = qualified || (tokens[i].upper == name && tokens[i + 1].Is("."));
            }
            if (reused && !qualified) {
                // The running number keeps the new names apart: t1 reused in two subqueries
                // becomes T1_1 in one and T1_2 in the other if the upper-case form is T1. The
                // position is the one after the table name, where a correlation name stands
                // without AS.
                aliases.emplace_back(begin + 1, name + "_" + std::to_string(aliases.size() + 1));
            }
        }
    }
    // Inserting from the last to the first keeps the positions still to be used valid. This relies
    // on the positions having been collected in ascending token order.
    for (auto at = aliases.rbegin(); at != aliases.rend(); ++at) {
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at->first),
                      MakeToken(at->second));
    }
    return tokens;
}

}  // namespace

Tokens ToDialect(Tokens tokens) {
    for (Token& token : tokens) {
        if (token.Is("!=")) {
            token = MakeToken("<>");
        } else if (token.Is("==")) {
            token = MakeToken("=");
        }
    }
    std::vector<std::size_t> drop;
    for (const FromList& list : FromLists(tokens)) {
        for (std::size_t i = list.from + 1; i + 1 < list.end; ++i) {
            // AS is dropped only between two words, as in t1 AS x. After a closing parenthesis it
            // stays.
            if (tokens[i].Is("AS") && tokens[i + 1].kind == Token::Kind::kWord &&
                tokens[i - 1].kind == Token::Kind::kWord) {
                drop.push_back(i);
            }
        }
    }
    // Descending order lets each erasure leave the remaining, smaller indexes untouched. Sorting
    // must also come before unique, which removes only adjacent duplicates; an AS covered by two
    // nested FROM lists is collected twice, and erasing at its index twice would remove the word
    // after it.
    std::sort(drop.rbegin(), drop.rend());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
    for (std::size_t i : drop) {
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The FROM lists are computed afresh in there, as the erasures above have shifted the indexes
    // of the earlier ones.
    return OwnCorrelationNames(std::move(tokens));
}

// SUM(x) as CONVERT(SUM(x), SQL_INTEGER): the integer the published material
// computes over integer columns.
bool SumAsInteger(Tokens& t) {
    bool changed = false;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].Is("SUM") || !t[i + 1].Is("(")) {
            continue;
        }
        const std::size_t close = ClosingParen(t, i + 1);
        if (close >= t.size()) {
            continue;
        }
        Tokens wrapped{MakeToken("CONVERT"), MakeToken("(")};
        Append(wrapped, t, i, close + 1);
        wrapped.push_back(MakeToken(","));
        wrapped.push_back(MakeToken("SQL_INTEGER"));
        wrapped.push_back(MakeToken(")"));
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i),
                t.begin() + static_cast<std::ptrdiff_t>(close + 1));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), wrapped.begin(), wrapped.end());
        // Jumps to the last token of the replacement. SUM(x) turns into nine tokens with SUM at
        // the third, so without the jump the loop would meet that SUM again and wrap it without
        // end.
        i += wrapped.size() - 1;
        changed = true;
    }
    return changed;
}

// Without a SELECT, or without a FROM at the depth of the select list, both scans run off the end
// and the result is empty. For SELECT a AS b FROM t GROUP BY b the item ends at FROM (4), b at 3
// is taken as its alias, and the GROUP BY name matches it, giving {3}.
std::vector<std::size_t> AliasesGroupedBy(const Tokens& t) {
    const auto select =
        std::find_if(t.begin(), t.end(), [](const Token& x) { return x.Is("SELECT"); });
    std::size_t i = static_cast<std::size_t>(select - t.begin());
    // The select list's items, up to FROM at its own depth.
    std::vector<std::size_t> aliases;
    int depth = 0;
    std::size_t item = i + 1;
    for (++i; i < t.size(); ++i) {
        const Token& x = t[i];
        depth += x.Is("(") ? 1 : x.Is(")") ? -1 : 0;
        if (depth != 0 || !(x.Is(",") || x.Is("FROM"))) {
            continue;
        }
        const std::size_t last = i - 1;
        // An alias needs at least one token before it in its item. The token before must be AS or
        // able to end an operand, so the a of t.a or of b + a is no alias; DISTINCT and ALL are
        // words too and need the explicit exclusion.
        if (last > item && t[last].kind == Token::Kind::kWord) {
            const Token& before = t[last - 1];
            const bool operand_end = before.kind == Token::Kind::kWord ||
                                     before.kind == Token::Kind::kNumber ||
                                     before.kind == Token::Kind::kString || before.Is(")");
            if ((before.Is("AS") || operand_end) && !before.Is("DISTINCT") && !before.Is("ALL")) {
                aliases.push_back(last);
            }
        }
        item = i + 1;
        if (x.Is("FROM")) {
            break;
        }
    }
    // The GROUP BY names at the same depth.
    std::vector<std::size_t> grouped;
    // Goes on from the FROM where the first scan stopped, so a GROUP BY inside a subquery, at a
    // greater depth, is passed over.
    for (depth = 0; i + 1 < t.size(); ++i) {
        depth += t[i].Is("(") ? 1 : t[i].Is(")") ? -1 : 0;
        if (depth != 0 || !t[i].Is("GROUP") || !t[i + 1].Is("BY")) {
            continue;
        }
        for (std::size_t g = i + 2; g < t.size() && !t[g].Is("HAVING") && !t[g].Is("ORDER") &&
                                    !t[g].Is("UNION") && !t[g].Is(")");
             ++g) {
            // A column's name, qualified or not (the alias takes both).
            const bool named =
                t[g].kind == Token::Kind::kWord && (g + 1 == t.size() || !t[g + 1].Is("."));
            for (std::size_t a : aliases) {
                if (named && t[a].upper == t[g].upper &&
                    std::find(grouped.begin(), grouped.end(), a) == grouped.end()) {
                    grouped.push_back(a);
                }
            }
        }
        break;
    }
    return grouped;
}

// A select-list alias a GROUP BY names, renamed: the GROUP BY names the column.
bool AliasesRenamed(Tokens& t) {
    const std::vector<std::size_t> aliases = AliasesGroupedBy(t);
    for (std::size_t a : aliases) {
        t[a] = MakeToken(t[a].text + "_alias");
    }
    return !aliases.empty();
}

// BETWEEN is expanded first, so that the comparisons it turns into are there when
// ThreeValuedConditions runs last. In the lines below each pass stands left of the ||, since on
// the right it would be skipped once changed is true.
std::string StandardForm(const Tokens& tokens) {
    Tokens t = tokens;
    bool changed = false;
    while (AsymmetricBetween(t)) {
        changed = true;
    }
    changed = AverageOverDoubles(t) || changed;
    changed = SumAsInteger(t) || changed;
    changed = AliasesRenamed(t) || changed;
    if (std::optional<Tokens> three = ThreeValuedConditions(t)) {
        t = std::move(*three);
        changed = true;
    }
    return changed ? Untokenize(t) : std::string();
}

std::vector<std::string> FromOrders(const Tokens& tokens, int shuffles, std::uint32_t seed) {
    const auto selects =
        std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.Is("SELECT"); });
    // The columns of SELECT * follow the order of the FROM list, so reordering would change the
    // result's shape. The test is on the token alone, so COUNT(*) and a multiplication rule a
    // query out as well.
    const bool star =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.Is("*"); });
    const std::vector<FromList> lists = FromLists(tokens);
    if (selects != 1 || star || lists.size() != 1 || !lists[0].plain ||
        lists[0].entries.size() < 2) {
        return {};
    }
    const FromList& list = lists[0];
    auto spelled = [&](const std::vector<std::pair<std::size_t, std::size_t>>& entries) {
        Tokens out;
        Append(out, tokens, 0, list.from + 1);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k > 0) {
                out.push_back(MakeToken(","));
            }
            Append(out, tokens, entries[k].first, entries[k].second);
        }
        Append(out, tokens, list.end, tokens.size());
        return Untokenize(out);
    };
    std::vector<std::string> orders;
    auto entries = list.entries;
    std::reverse(entries.begin(), entries.end());
    orders.push_back(spelled(entries));
    // Each shuffle starts from the order before it, so a larger count only adds orders after the
    // same first ones. Orders are not compared: one may repeat or equal the original. How
    // std::shuffle draws from the generator is left to the standard library, so one seed can give
    // other orders on another library.
    std::mt19937 random(seed);
    for (int n = 0; n < shuffles; ++n) {
        std::shuffle(entries.begin(), entries.end(), random);
        orders.push_back(spelled(entries));
    }
    return orders;
}

}  // namespace ks::slt
