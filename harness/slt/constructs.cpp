// Which constructs of the list of intended differences a statement holds.
#include "harness/slt/constructs.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "harness/slt/dialectform.h"
#include "harness/slt/fromlist.h"
#include "harness/slt/threevalued.h"

namespace ks::slt {
namespace {

// Words after which a sign is unary.
bool IsOperatorWord(const Token& token) {
    // Doubles as the list of words that cannot be a column. NULL, END and FROM are not in it, so
    // the column tests check for those where they need to. The kind must be a word, so a quoted
    // name spelled like one of these does not match.
    static constexpr std::array<std::string_view, 20> words = {
        "SELECT", "WHERE",  "AND", "OR",       "NOT",  "BETWEEN", "IN",   "WHEN", "THEN", "ELSE",
        "ON",     "HAVING", "ALL", "DISTINCT", "CASE", "BY",      "LIKE", "IS",   "AS",   "VALUES"};
    return token.kind == Token::Kind::kWord &&
           std::find(words.begin(), words.end(), token.upper) != words.end();
}

bool IsSign(const Token& token) {
    return token.Is("+") || token.Is("-");
}

// Tests the name alone; callers also look for the "(" after it, since a column may be called
// COUNT.
bool IsAggregate(const Token& token) {
    return token.Is("COUNT") || token.Is("SUM") || token.Is("AVG") || token.Is("MIN") ||
           token.Is("MAX");
}

bool IsLiteral(const Token& token) {
    return token.kind == Token::Kind::kNumber || token.kind == Token::Kind::kString;
}

// Words that end one value expression and start the next at its level.
bool EndsExpression(const Token& token) {
    // The AND of a BETWEEN matches here as well; the caller has to tell it apart from the AND that
    // joins two predicates.
    static constexpr std::array<std::string_view, 13> words = {
        "SELECT", "DISTINCT", "FROM", "WHERE", "GROUP", "BY",   "HAVING",
        "ORDER",  "AND",      "OR",   "UNION", "ON",    "LIMIT"};
    return token.Is(",") ||
           (token.kind == Token::Kind::kWord &&
            std::find(words.begin(), words.end(), token.upper) != words.end());
}

// Whether a set function and a column outside every set function stand in
// one value expression (a select-list item, or a predicate of a condition):
// there the dialect refuses the set function, however deep in parentheses,
// function calls, CASE or BETWEEN either of them lies.
bool AggregateInExpressionWithColumn(const Tokens& t) {
    // Works in two passes. The first notes for each token its depth, its enclosing subquery and
    // whether it is a BETWEEN's AND. The second widens each set function call to the whole
    // expression around it and looks there for a column outside any set function and any nested
    // subquery.
    const std::size_t n = t.size();
    // depth[i]: parentheses open before token i; owner[i]: the innermost
    // "(" that opens a subquery around it (n: none).
    std::vector<int> depth(n + 1, 0);
    std::vector<std::size_t> owner(n, n);
    // Marks each AND that belongs to a BETWEEN and so does not end an expression.
    std::vector<bool> between_and(n, false);
    std::vector<std::size_t> opens;
    // The depths of the BETWEENs still waiting for their AND, innermost last.
    std::vector<int> pending_between;
    for (std::size_t i = 0; i < n; ++i) {
        owner[i] = n;
        // Goes outwards from the innermost open parenthesis to the first one followed directly by
        // SELECT; grouping and call parentheses are passed over.
        for (std::size_t o = opens.size(); o-- > 0;) {
            if (opens[o] + 1 < n && t[opens[o] + 1].Is("SELECT")) {
                owner[i] = opens[o];
                break;
            }
        }
        // For SUM ( a ) the depths are 0, 0, 1, 1 and then 0: a "(" has the depth outside it, its
        // ")" the depth inside. The extra last element takes the value after the final token.
        depth[i + 1] = depth[i];
        if (t[i].Is("(")) {
            opens.push_back(i);
            ++depth[i + 1];
        } else if (t[i].Is(")") && !opens.empty()) {
            opens.pop_back();
            --depth[i + 1];
        } else if (t[i].Is("BETWEEN")) {
            pending_between.push_back(depth[i]);
        } else if (t[i].Is("AND") && !pending_between.empty() &&
                   pending_between.back() == depth[i]) {
            // In a BETWEEN 1 AND 2 AND b = 3 the first AND is marked and uses up the BETWEEN; the
            // second finds none pending and ends the expression.
            between_and[i] = true;
            pending_between.pop_back();
        }
    }
    // Ends count at the expression's own level only, so the comma in f(a, b) does not split the
    // item that holds the call.
    auto boundary = [&](std::size_t i, int level) {
        return depth[i] == level && EndsExpression(t[i]) && !between_and[i];
    };
    // Decides from the neighbours whether a word is a column. A word before "(" is a function, and
    // one straight after another operand is an alias, as x in SUM(a) x.
    auto is_column = [&](std::size_t i) {
        if (t[i].kind != Token::Kind::kWord || IsOperatorWord(t[i]) || IsAggregate(t[i]) ||
            (i + 1 < n && t[i + 1].Is("(")) || t[i].Is("NULL") || t[i].Is("END") ||
            t[i].Is("USER")) {
            return false;
        }
        // An alias: after AS, or after an operand without an operator between.
        const Token* prev = i > 0 ? &t[i - 1] : nullptr;
        return prev == nullptr || !(prev->Is("AS") || prev->Is(")") || IsLiteral(*prev) ||
                                    (prev->kind == Token::Kind::kWord && !IsOperatorWord(*prev) &&
                                     !prev->Is("NULL") && !prev->Is("END") && !prev->Is(".")));
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!IsAggregate(t[i]) || !t[i + 1].Is("(")) {
            continue;
        }
        const std::size_t root = owner[i];
        // The depth of the subquery's own tokens: 0 for the outermost statement, 1 inside a
        // subquery whose "(" stands at depth 0.
        const int level = root == n ? 0 : depth[root] + 1;
        std::size_t begin = i;
        // Steps back to the first token after the previous boundary, or after the subquery's own
        // "(". Deeper tokens are passed, so a call inside parentheses or CASE still gets the whole
        // item.
        while (begin > 0 && begin - 1 != root && depth[begin - 1] >= level &&
               !boundary(begin - 1, level)) {
            --begin;
        }
        std::size_t end = i;
        // Stops before the next boundary or the ")" that closes the subquery. The ")" of the call
        // itself lies one level deeper and does not stop it.
        while (end < n && depth[end] >= level && !(depth[end] == level && t[end].Is(")")) &&
               !boundary(end, level)) {
            ++end;
        }
        // In SELECT a + SUM(b) FROM t the range is a + SUM(b); SUM(b) would be skipped whole, but
        // a is met first and the answer is true. In SELECT a, SUM(b) the comma keeps a out of the
        // range.
        for (std::size_t k = begin; k < end; ++k) {
            if (IsAggregate(t[k]) && k + 1 < end && t[k + 1].Is("(")) {
                k = ClosingParen(t, k + 1);
            } else if (t[k].Is("(") && k + 1 < end && t[k + 1].Is("SELECT")) {
                // A nested subquery is jumped over, as its columns belong to its own expressions.
                k = ClosingParen(t, k);
            } else if (is_column(k)) {
                return true;
            }
        }
    }
    return false;
}

// Whether tokens [begin, end) are one column reference: name or a.b.
bool IsColumnReference(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // A single token may be a word or a quoted name, but both parts of a.b must be plain words. An
    // empty range is no reference.
    if (end == begin + 1) {
        return tokens[begin].kind == Token::Kind::kWord ||
               tokens[begin].kind == Token::Kind::kQuoted;
    }
    return end == begin + 3 && tokens[begin].kind == Token::Kind::kWord &&
           tokens[begin + 1].Is(".") && tokens[begin + 2].kind == Token::Kind::kWord;
}

// Whether tokens [begin, end) are a literal, a signed number or "?".
bool IsListValue(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // USER counts as a value too. A sign is taken before one number, so -5 passes, while -? and -
    // -5 do not.
    if (end == begin + 1) {
        return IsLiteral(tokens[begin]) || tokens[begin].Is("?") || tokens[begin].Is("USER");
    }
    return end == begin + 2 && IsSign(tokens[begin]) &&
           tokens[begin + 1].kind == Token::Kind::kNumber;
}

// Whether the key list after ORDER BY or GROUP BY at `by` holds anything but
// columns (and for ORDER BY, numbers and ASC/DESC).
bool KeysAreExpressions(const Tokens& tokens, std::size_t by, bool order) {
    std::size_t start = by + 1;
    std::size_t i = start;
    int depth = 0;
    // Takes off one closing ASC or DESC, then accepts a column, or a position number for ORDER BY.
    // So 2 DESC is plain in ORDER BY, while 2 in GROUP BY is an expression, and so is an empty
    // key.
    auto key_is_plain = [&](std::size_t begin, std::size_t end) {
        if (order && end > begin && (tokens[end - 1].Is("ASC") || tokens[end - 1].Is("DESC"))) {
            --end;
        }
        if (order && end == begin + 1 && tokens[begin].kind == Token::Kind::kNumber) {
            return true;
        }
        return end > begin && IsColumnReference(tokens, begin, end);
    };
    for (; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.Is("(")) {
            ++depth;
        } else if (t.Is(")")) {
            // The depth is compared before it is lowered: a ")" at depth 0 was opened before the
            // list, so it closes the surrounding subquery and ends the keys.
            if (depth-- == 0) {
                break;
            }
        } else if (depth == 0 && t.Is(",")) {
            if (!key_is_plain(start, i)) {
                return true;
            }
            start = i + 1;
        } else if (depth == 0 && (t.Is("HAVING") || t.Is("ORDER") || t.Is("UNION") ||
                                  t.Is("LIMIT") || t.Is("INTERSECT") || t.Is("EXCEPT"))) {
            break;
        }
    }
    // The last key has no comma after it and is checked here, up to where the loop stopped.
    return !key_is_plain(start, i);
}

// Whether the SELECT at `select` has no FROM of its own.
bool LacksFrom(const Tokens& tokens, std::size_t select) {
    // Looks for FROM at the SELECT's own depth. In SELECT (SELECT a FROM t) the outer one lacks
    // it, because the FROM found lies at depth 1. A set operator or the closing ")" ends the
    // search, so a later SELECT's FROM is not counted.
    int depth = 0;
    for (std::size_t i = select + 1; i < tokens.size(); ++i) {
        if (tokens[i].Is("(")) {
            ++depth;
        } else if (tokens[i].Is(")")) {
            if (depth-- == 0) {
                return true;
            }
        } else if (depth == 0 && tokens[i].Is("FROM")) {
            return false;
        } else if (depth == 0 &&
                   (tokens[i].Is("UNION") || tokens[i].Is("INTERSECT") || tokens[i].Is("EXCEPT"))) {
            return true;
        }
    }
    return true;
}

// Collects constructs in one pass over the tokens, judging each by its neighbours, then runs the
// checks that need the whole statement. It keeps a reference to the tokens, so they must outlive
// it.
class Finder {
  public:
    explicit Finder(const Tokens& tokens) : t_(tokens) {}

    std::vector<Construct> Find() {
        const bool insert = !t_.empty() && t_[0].Is("INSERT");
        const bool update = !t_.empty() && t_[0].Is("UPDATE");
        // Both flags change once and stay so: after_values from the first VALUES on, before_where
        // until the first WHERE. They tell an assigned NULL from a compared one.
        bool after_values = false;
        bool before_where = true;
        for (std::size_t i = 0; i < t_.size(); ++i) {
            const Token& t = t_[i];
            const Token* prev = i > 0 ? &t_[i - 1] : nullptr;
            const Token* next = i + 1 < t_.size() ? &t_[i + 1] : nullptr;
            after_values = after_values || t.Is("VALUES");
            before_where = before_where && !t.Is("WHERE");
            if (t.Is("NULL") && t.kind == Token::Kind::kWord) {
                // Covers IS NULL and IS NOT NULL, which are tests of a value and not operands.
                const bool is_test =
                    prev != nullptr &&
                    (prev->Is("IS") || (prev->Is("NOT") && i > 1 && t_[i - 2].Is("IS")));
                // Places where NULL is simply a value. In UPDATE t SET a = NULL WHERE b = NULL the
                // first NULL passes here, while the second comes after WHERE and is reported as an
                // operand.
                const bool value = (insert && after_values) ||
                                   (update && before_where && prev != nullptr && prev->Is("=")) ||
                                   (prev != nullptr && (prev->Is("THEN") || prev->Is("ELSE")));
                // The search back through the tokens is made only after "(" or ",", where a list
                // item can start.
                const bool in_list =
                    prev != nullptr && (prev->Is("(") || prev->Is(",")) && InInList(i);
                if (in_list) {
                    Add(Construct::kInListExpression);
                } else if (!is_test && !value) {
                    Add(Construct::kNullOperand);
                }
            }
            if (t.Is("CAST") && next != nullptr && next->Is("(")) {
                Add(Construct::kCast);
            }
            // The first sign must be unary: - -1 is a chain, but a - -1 is a subtraction of a
            // signed number and is not.
            if (IsSign(t) && next != nullptr && IsSign(*next) && IsUnaryAt(i)) {
                Add(Construct::kSignChain);
            }
            if (t.Is("(") && next != nullptr && next->Is("SELECT") && !SubqueryPlaceAt(i)) {
                Add(Construct::kSubqueryAsValue);
            }
            // Sorts the call by its first argument token. COUNT(*) and SUM(DISTINCT a) add nothing
            // here; SUM(DISTINCT a + 1) is an expression under DISTINCT, and COUNT(a) is reported
            // even for a plain column.
            if (IsAggregate(t) && next != nullptr && next->Is("(") && i + 2 < t_.size()) {
                const Token& first = t_[i + 2];
                const std::size_t close = ClosingParen(t_, i + 1);
                if (first.Is("ALL")) {
                    Add(Construct::kAggregateAll);
                } else if (first.Is("DISTINCT")) {
                    if (!IsColumnReference(t_, i + 3, close)) {
                        Add(Construct::kAggregateDistinctExpression);
                    }
                } else if (t.Is("COUNT") && !first.Is("*")) {
                    Add(Construct::kCountOfExpression);
                }
            }
            if (t.Is("INTERSECT") || t.Is("EXCEPT")) {
                Add(Construct::kIntersectExcept);
            }
            if (t.Is("UNION") && next != nullptr &&
                (next->Is("(") || (next->Is("ALL") && i + 2 < t_.size() && t_[i + 2].Is("(")))) {
                Add(Construct::kParenthesisedUnion);
            }
            // LEFT OUTER JOIN and INNER JOIN pass; a bare JOIN and LEFT JOIN are reported, since
            // the word just before must be OUTER or INNER.
            if (t.Is("JOIN") && (prev == nullptr || !(prev->Is("OUTER") || prev->Is("INNER")))) {
                Add(Construct::kJoinWithoutOuter);
            }
            if (t.Is("NATURAL") || t.Is("USING")) {
                Add(Construct::kJoinWithoutOuter);
            }
            if (t.Is("IN") && next != nullptr && next->Is("(") &&
                !(i + 2 < t_.size() && t_[i + 2].Is("SELECT"))) {
                const auto items = ListItems(t_, i + 1);
                // An empty list has to be ruled out first, because all_of is true for no items.
                const bool plain = !items.empty() &&
                                   std::all_of(items.begin(), items.end(), [&](const auto& item) {
                                       return IsListValue(t_, item.first, item.second);
                                   });
                if (!plain) {
                    Add(Construct::kInListExpression);
                }
            }
            // Asked for every SELECT, so a subquery or a UNION branch without FROM is found as
            // well.
            if (t.Is("SELECT") && LacksFrom(t_, i)) {
                Add(Construct::kSelectWithoutFrom);
            }
            if (t.Is("||")) {
                Add(Construct::kConcatOperator);
            }
            if (t.Is("BY") && prev != nullptr && (prev->Is("ORDER") || prev->Is("GROUP")) &&
                KeysAreExpressions(t_, i, prev->Is("ORDER"))) {
                Add(prev->Is("ORDER") ? Construct::kOrderByExpression
                                      : Construct::kGroupByExpression);
            }
            // A pattern that starts with a string, "?" or USER is accepted; any other first token
            // is reported.
            if (t.Is("LIKE") && next != nullptr && next->kind != Token::Kind::kString &&
                !next->Is("?") && !next->Is("USER")) {
                Add(Construct::kLikeColumnPattern);
            }
            if (t.Is("VALUES") && insert && next != nullptr && next->Is("(")) {
                for (const auto& [begin, end] : ListItems(t_, i + 1)) {
                    // NULL is allowed as an inserted value, though IsListValue refuses it for IN
                    // lists.
                    if (!IsListValue(t_, begin, end) &&
                        !(end == begin + 1 && t_[begin].Is("NULL"))) {
                        Add(Construct::kValuesExpression);
                    }
                }
            }
            if ((t.Is("INDEX") && prev != nullptr) || t.Is("REINDEX")) {
                Add(Construct::kIndexStatement);
            }
            if (t.Is("IF") && next != nullptr && (next->Is("EXISTS") || next->Is("NOT"))) {
                Add(Construct::kIfExists);
            }
            if ((t.Is("VIEW") || t.Is("TRIGGER")) && prev != nullptr &&
                (prev->Is("CREATE") || prev->Is("DROP") || prev->Is("TEMP") ||
                 prev->Is("TEMPORARY"))) {
                Add(Construct::kViewOrTrigger);
            }
            // The operator alone is enough: the divisor is not looked at, so a / 2 is reported
            // too. BETWEEN, AVG and SUM below are likewise reported on sight.
            if (t.Is("/")) {
                Add(Construct::kDivisionByZero);
            }
            if (t.Is("BETWEEN")) {
                Add(Construct::kSymmetricBetween);
            }
            if (t.Is("AVG") && next != nullptr && next->Is("(")) {
                Add(Construct::kIntegerAverage);
            }
            if (t.Is("SUM") && next != nullptr && next->Is("(")) {
                Add(Construct::kSumDouble);
            }
        }
        // Either test is enough: the first looks at the direct operands of an operator, the second
        // at the whole expression around the call.
        if (AggregateBesideColumn() || AggregateInExpressionWithColumn(t_)) {
            Add(Construct::kAggregateWithColumn);
        }
        if (!AliasesGroupedBy(t_).empty()) {
            Add(Construct::kGroupByAlias);
        }
        if (ThreeValuedConditions(t_)) {
            Add(Construct::kNullIsValue);
        }
        if (ReusesCorrelationName(t_)) {
            Add(Construct::kReusedCorrelationName);
        }
        // The set has dropped repeats, so each construct appears once, in the order of the
        // enumeration and not of the statement.
        std::vector<Construct> list(found_.begin(), found_.end());
        return list;
    }

  private:
    void Add(Construct construct) { found_.insert(construct); }

    static bool IsArithmetic(const Token& t) {
        return t.Is("+") || t.Is("-") || t.Is("*") || t.Is("/") || t.IsComparison();
    }

    // A column: a name that calls nothing.
    bool IsColumnAt(std::size_t i) const {
        // The bounds test comes first, so callers may pass an index past the last token.
        return i < t_.size() && t_[i].kind == Token::Kind::kWord && !IsOperatorWord(t_[i]) &&
               !(i + 1 < t_.size() && t_[i + 1].Is("(")) && !t_[i].Is("NULL") &&
               !t_[i].Is("FROM") && !t_[i].Is("END");
    }

    // Whether a set function call is an operand of + - * / or a comparison
    // whose other operand is a column (past unary signs).
    bool AggregateBesideColumn() const {
        for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
            if (!IsAggregate(t_[i]) || !t_[i + 1].Is("(")) {
                continue;
            }
            // Steps back over unary signs to reach the real operator. In a + - SUM(b) the minus is
            // skipped, the plus is the operator, and a is the column beside it.
            std::size_t before = i;
            while (before > 0 && IsSign(t_[before - 1]) && IsUnaryAt(before - 1)) {
                --before;
            }
            if (before >= 2 && IsArithmetic(t_[before - 1]) && IsColumnAt(before - 2)) {
                return true;
            }
            std::size_t after = ClosingParen(t_, i + 1) + 1;
            if (after < t_.size() && IsArithmetic(t_[after])) {
                // The loop has no body: it moves past the operator and any signs after it, as in
                // SUM(b) + - a.
                for (++after; after < t_.size() && IsSign(t_[after]); ++after) {
                }
                // A name before "." is a qualifier; the column of t.a is then tested two tokens
                // further on.
                if (IsColumnAt(after) && !(after + 1 < t_.size() && t_[after + 1].Is("."))) {
                    return true;
                }
                if (after + 2 < t_.size() && t_[after + 1].Is(".") && IsColumnAt(after + 2)) {
                    return true;
                }
            }
        }
        return false;
    }

    // A sign is unary at the start, after a symbol other than ")", or after an operator word.
    // After a name, a number or ")" it is binary, as in a - 1.
    bool IsUnaryAt(std::size_t i) const {
        if (i == 0) {
            return true;
        }
        const Token& prev = t_[i - 1];
        if (prev.kind == Token::Kind::kSymbol) {
            return !prev.Is(")");
        }
        return IsOperatorWord(prev);
    }

    // Whether the "(" at `open` that starts a subquery stands where the
    // dialect takes one.
    bool SubqueryPlaceAt(std::size_t open) const {
        // A "(" at the very start wraps the statement itself. After a comma, SELECT or an
        // arithmetic sign the subquery would be a value, so those are not in the list.
        if (open == 0) {
            return true;
        }
        const Token& prev = t_[open - 1];
        return prev.Is("IN") || prev.Is("EXISTS") || prev.Is("ANY") || prev.Is("ALL") ||
               prev.Is("SOME") || prev.IsComparison() || prev.Is("(") || prev.Is("UNION") ||
               prev.Is("INTERSECT") || prev.Is("EXCEPT");
    }

    // Whether the item at `i` lies in the list of an IN predicate.
    bool InInList(std::size_t i) const {
        // Walks back to the innermost "(" still open at `i`, pairing off closed ones on the way.
        // For the NULL in a IN (1, f(2), NULL) the parentheses of f are skipped and the "(" after
        // IN decides.
        int depth = 0;
        for (std::size_t j = i; j-- > 0;) {
            if (t_[j].Is(")")) {
                ++depth;
            } else if (t_[j].Is("(")) {
                if (depth-- == 0) {
                    return j > 0 && t_[j - 1].Is("IN");
                }
            }
        }
        return false;
    }

    const Tokens& t_;
    // A set, so a construct met many times is kept once.
    std::set<Construct> found_;
};

}  // namespace

std::vector<Construct> FindConstructs(const Tokens& tokens) {
    return Finder(tokens).Find();
}

}  // namespace ks::slt
