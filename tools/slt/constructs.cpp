// Which constructs of the list of intended differences a statement holds.
#include "tools/slt/constructs.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "tools/slt/dialectform.h"
#include "tools/slt/fromlist.h"

namespace ks::slt {
namespace {

// Words after which a sign is unary.
bool IsOperatorWord(const Token& token) {
    // The array length is spelled out, so a word added here needs 20 raised with it. IsColumnAt
    // reads the list too: a word missing here would pass there for a column name.
    static constexpr std::array<std::string_view, 20> words = {
        "SELECT", "WHERE",  "AND", "OR",       "NOT",  "BETWEEN", "IN",   "WHEN", "THEN", "ELSE",
        "ON",     "HAVING", "ALL", "DISTINCT", "CASE", "BY",      "LIKE", "IS",   "AS",   "VALUES"};
    // The kind is tested first, so a quoted name or a string spelled like a keyword does not count
    // as one.
    return token.kind == Token::Kind::kWord &&
           std::find(words.begin(), words.end(), token.upper) != words.end();
}

bool IsSign(const Token& token) {
    return token.Is("+") || token.Is("-");
}

bool IsAggregate(const Token& token) {
    return token.Is("COUNT") || token.Is("SUM") || token.Is("AVG") || token.Is("MIN") ||
           token.Is("MAX");
}

bool IsLiteral(const Token& token) {
    return token.kind == Token::Kind::kNumber || token.kind == Token::Kind::kString;
}

// Whether tokens [begin, end) are one column reference: name or a.b.
bool IsColumnReference(const Tokens& tokens, std::size_t begin, std::size_t end) {
    if (end == begin + 1) {
        return tokens[begin].kind == Token::Kind::kWord ||
               tokens[begin].kind == Token::Kind::kQuoted;
    }
    return end == begin + 3 && tokens[begin].kind == Token::Kind::kWord &&
           tokens[begin + 1].Is(".") && tokens[begin + 2].kind == Token::Kind::kWord;
}

// Whether tokens [begin, end) are a literal, a signed number or "?".
bool IsListValue(const Tokens& tokens, std::size_t begin, std::size_t end) {
    // NULL fails this test. An IN list holding NULL is therefore reported, while the VALUES check
    // in Find has to admit NULL by itself.
    if (end == begin + 1) {
        return IsLiteral(tokens[begin]) || tokens[begin].Is("?") || tokens[begin].Is("USER");
    }
    // One sign at most: "-5" is two tokens and passes, "- -5" is three and fails.
    return end == begin + 2 && IsSign(tokens[begin]) &&
           tokens[begin + 1].kind == Token::Kind::kNumber;
}

// Whether the key list after ORDER BY or GROUP BY at `by` holds anything but
// columns (and for ORDER BY, numbers and ASC/DESC).
bool KeysAreExpressions(const Tokens& tokens, std::size_t by, bool order) {
    // Keys are cut at commas outside parentheses and tested one by one; the first that is not
    // plain settles the answer. "ORDER BY A DESC, 2" gives the keys "A DESC" and "2", both plain,
    // so false. "ORDER BY A + 1" is three tokens without a "." in the middle, so true.
    std::size_t start = by + 1;
    std::size_t i = start;
    int depth = 0;
    auto key_is_plain = [&](std::size_t begin, std::size_t end) {
        // ASC or DESC is cut off before the key is measured, otherwise "A DESC" would be two
        // tokens and no column reference.
        if (order && end > begin && (tokens[end - 1].Is("ASC") || tokens[end - 1].Is("DESC"))) {
            --end;
        }
        // A bare number is plain for ORDER BY, where it names a column position; "GROUP BY 2"
        // falls through and counts as an expression.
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
            // The test sees the depth before it is lowered: a ")" met at depth 0 closes the
            // subquery around the list, and so ends the list.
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
    // No comma follows the last key, so the loop leaves it untested. An empty key is not plain
    // either, hence "BY" with nothing after it gives true.
    return !key_is_plain(start, i);
}

// Whether the SELECT at `select` has no FROM of its own.
bool LacksFrom(const Tokens& tokens, std::size_t select) {
    // The depth hides the FROM of nested queries. In "SELECT (SELECT A FROM T)" the outer SELECT
    // passes over the inner FROM at depth 1 and gives true; the inner one meets it at depth 0 and
    // gives false.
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
            // A set operator at the same depth starts the next SELECT, whose FROM must not be
            // credited to this one.
            return true;
        }
    }
    return true;
}

// Collects the constructs of one statement. Find walks the tokens once, judging each by its
// neighbours and, where these are not enough, by the private scans forward or back from its index;
// three checks over the whole statement follow. Results gather in a set, so rules may overlap and
// a construct found twice is listed once.
class Finder {
  public:
    explicit Finder(const Tokens& tokens) : t_(tokens) {}

    std::vector<Construct> Find() {
        const bool insert = !t_.empty() && t_[0].Is("INSERT");
        const bool update = !t_.empty() && t_[0].Is("UPDATE");
        // These two flags switch once and then stay: after_values from the first VALUES on,
        // before_where until the first WHERE. They tell a stored NULL from one used as an operand.
        bool after_values = false;
        bool before_where = true;
        for (std::size_t i = 0; i < t_.size(); ++i) {
            const Token& t = t_[i];
            const Token* prev = i > 0 ? &t_[i - 1] : nullptr;
            const Token* next = i + 1 < t_.size() ? &t_[i + 1] : nullptr;
            after_values = after_values || t.Is("VALUES");
            before_where = before_where && !t.Is("WHERE");
            if (t.Is("NULL") && t.kind == Token::Kind::kWord) {
                // NULL as part of a test: "IS NULL" shows in the token before, "IS NOT NULL" needs
                // the two before.
                const bool is_test =
                    prev != nullptr &&
                    (prev->Is("IS") || (prev->Is("NOT") && i > 1 && t_[i - 2].Is("IS")));
                // NULL as a plain value: in the rows of an INSERT, assigned by "=" in the SET part
                // of an UPDATE, or as the result of a CASE branch.
                const bool value = (insert && after_values) ||
                                   (update && before_where && prev != nullptr && prev->Is("=")) ||
                                   (prev != nullptr && (prev->Is("THEN") || prev->Is("ELSE")));
                const bool in_list =
                    prev != nullptr && (prev->Is("(") || prev->Is(",")) && InInList(i);
                // The list comes first, so the NULL in "A IN (1, NULL)" is reported as a list
                // matter and not also as a NULL operand.
                if (in_list) {
                    Add(Construct::kInListExpression);
                } else if (!is_test && !value) {
                    Add(Construct::kNullOperand);
                }
            }
            if (t.Is("CAST") && next != nullptr && next->Is("(")) {
                Add(Construct::kCast);
            }
            // The first sign must itself be unary. "A - -5" is a subtraction of a signed number
            // and passes; in "A - - -5" the second sign is unary with another behind it, and that
            // makes a chain.
            if (IsSign(t) && next != nullptr && IsSign(*next) && IsUnaryAt(i)) {
                Add(Construct::kSignChain);
            }
            if (t.Is("(") && next != nullptr && next->Is("SELECT") && !SubqueryPlaceAt(i)) {
                Add(Construct::kSubqueryAsValue);
            }
            if (IsAggregate(t) && next != nullptr && next->Is("(") && i + 2 < t_.size()) {
                const Token& first = t_[i + 2];
                // For "COUNT(DISTINCT A)" the "(" is at i + 1, A at i + 3 and the closing one at i
                // + 4, so the argument tested below is the single token A.
                const std::size_t close = ClosingParen(t_, i + 1);
                if (first.Is("ALL")) {
                    Add(Construct::kAggregateAll);
                } else if (first.Is("DISTINCT")) {
                    if (!IsColumnReference(t_, i + 3, close)) {
                        Add(Construct::kAggregateDistinctExpression);
                    }
                } else if (t.Is("COUNT") && !first.Is("*")) {
                    // A plain column is enough: "COUNT(A)" is reported, while "COUNT(*)" and
                    // "COUNT(DISTINCT A)" are not.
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
            // The word directly before decides: "LEFT OUTER JOIN" passes, "LEFT JOIN" and a bare
            // "JOIN" are reported.
            if (t.Is("JOIN") && (prev == nullptr || !(prev->Is("OUTER") || prev->Is("INNER")))) {
                Add(Construct::kJoinWithoutOuter);
            }
            if (t.Is("NATURAL") || t.Is("USING")) {
                Add(Construct::kJoinWithoutOuter);
            }
            if (t.Is("IN") && next != nullptr && next->Is("(") &&
                !(i + 2 < t_.size() && t_[i + 2].Is("SELECT"))) {
                const auto items = ListItems(t_, i + 1);
                // all_of is true for an empty range, so emptiness is tested apart; "IN ()" is
                // reported.
                const bool plain = !items.empty() &&
                                   std::all_of(items.begin(), items.end(), [&](const auto& item) {
                                       return IsListValue(t_, item.first, item.second);
                                   });
                if (!plain) {
                    Add(Construct::kInListExpression);
                }
            }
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
            if (t.Is("LIKE") && next != nullptr && next->kind != Token::Kind::kString &&
                !next->Is("?") && !next->Is("USER")) {
                Add(Construct::kLikeColumnPattern);
            }
            if (t.Is("VALUES") && insert && next != nullptr && next->Is("(")) {
                // NULL as a whole item is allowed here, unlike in an IN list; "NULL + 1" is not.
                for (const auto& [begin, end] : ListItems(t_, i + 1)) {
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
            // The tokens do not tell what a divisor will be, so the sign alone is enough: "A / 2"
            // is reported as well. BETWEEN, AVG and SUM below likewise count by their presence,
            // whatever their operands.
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
        if (AggregateBesideColumn()) {
            Add(Construct::kAggregateWithColumn);
        }
        if (!AliasesGroupedBy(t_).empty()) {
            Add(Construct::kGroupByAlias);
        }
        if (ReusesCorrelationName(t_)) {
            Add(Construct::kReusedCorrelationName);
        }
        // The set hands its members over in sorted order, so the result does not depend on where
        // in the statement a construct stood.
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
        // An index past the end gives false, so callers may probe beyond the last token. END is
        // excluded because it closes a CASE and is no name.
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
            // Steps back over unary signs to the operator that joins the call to its left operand.
            // In "A + - SUM(B)" it passes the "-", stops at the "+", which is binary after A, and
            // finds the column A before it.
            std::size_t before = i;
            while (before > 0 && IsSign(t_[before - 1]) && IsUnaryAt(before - 1)) {
                --before;
            }
            if (before >= 2 && IsArithmetic(t_[before - 1]) && IsColumnAt(before - 2)) {
                return true;
            }
            std::size_t after = ClosingParen(t_, i + 1) + 1;
            if (after < t_.size() && IsArithmetic(t_[after])) {
                // Right after an operator any sign is unary, so this loop needs no IsUnaryAt:
                // "SUM(B) * -A" arrives at A.
                for (++after; after < t_.size() && IsSign(t_[after]); ++after) {
                }
                // A name followed by "." is only the qualifier; the test below then looks at the
                // name behind the point, so that "SUM(B) + T.A" is found too.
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

    // A sign is binary after something that ends an operand: ")", a name, a number or a string. At
    // the start, after another symbol or after an operator word it is unary.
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
        if (open == 0) {
            return true;
        }
        const Token& prev = t_[open - 1];
        // ALL serves both "> ALL (" and "UNION ALL (". After SELECT, a comma or "+" the answer is
        // false, and Find reports the subquery as a value.
        return prev.Is("IN") || prev.Is("EXISTS") || prev.Is("ANY") || prev.Is("ALL") ||
               prev.Is("SOME") || prev.IsComparison() || prev.Is("(") || prev.Is("UNION") ||
               prev.Is("INTERSECT") || prev.Is("EXCEPT");
    }

    // Whether the item at `i` lies in the list of an IN predicate.
    bool InInList(std::size_t i) const {
        int depth = 0;
        // Walks back to the innermost "(" still open at `i`, skipping closed pairs, and asks
        // whether IN stands before it. For the NULL in "IN ((1), NULL)" the pair around 1 raises
        // and lowers the depth, and the next "(" is the list's own. The decrement inside the
        // condition lets j reach 0 without wrapping.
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

    // A reference, not a copy: the tokens must outlive the Finder.
    const Tokens& t_;
    std::set<Construct> found_;
};

}  // namespace

std::vector<Construct> FindConstructs(const Tokens& tokens) {
    return Finder(tokens).Find();
}

}  // namespace ks::slt
