// Conditions written out in three values.
#include "harness/slt/threevalued.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace ks::slt {
namespace {

// A single sign before the literal is skipped, so the two tokens - 5 count as a literal just as 5
// does; the size test keeps a lone sign from being skipped past the range. Comparison writes no
// NULL test for such an operand.
bool IsLiteralOperand(const Tokens& t, std::size_t begin, std::size_t end) {
    if (end > begin + 1 && (t[begin].Is("-") || t[begin].Is("+"))) {
        ++begin;
    }
    return end == begin + 1 &&
           (t[begin].kind == Token::Kind::kNumber || t[begin].kind == Token::Kind::kString);
}

// A predicate this rewriting does not know.
bool IsOtherPredicate(const Token& token) {
    return token.Is("IN") || token.Is("LIKE") || token.Is("EXISTS") || token.Is("BETWEEN") ||
           token.Is("BETWEEN_") || token.Is("ANY") || token.Is("ALL") || token.Is("SOME");
}

// Works on half-open index ranges of one statement and appends what it writes to out_. Condition
// takes a condition apart down to NullTest and Comparison, while Expression copies everything else
// and hands the conditions of searched CASEs back to Condition. A construct it cannot write clears
// ok_, which is never set again, and the partial output is then dropped. Use one writer per
// statement, since Statement moves the output away.
class Writer {
  public:
    explicit Writer(const Tokens& tokens) : t_(tokens) {}

    std::optional<Tokens> Statement() {
        std::size_t from = 0;
        for (std::size_t i = 0; i < t_.size(); ++i) {
            if (!(t_[i].Is("WHERE") || t_[i].Is("HAVING") || t_[i].Is("ON"))) {
                continue;
            }
            // Copies the tokens since the last condition, the keyword at i included.
            Expression(from, i + 1);
            const std::size_t end = Next(i + 1, t_.size(), [](const Token& x) {
                return x.Is("GROUP") || x.Is("ORDER") || x.Is("HAVING") || x.Is("UNION") ||
                       x.Is("LIMIT") || x.Is("WHERE") || x.Is("JOIN") || x.Is("LEFT") ||
                       x.Is("RIGHT") || x.Is("INNER") || x.Is("FULL") || x.Is("CROSS") ||
                       x.Is(",") || x.Is(")");
            });
            Condition(i + 1, end, true);
            from = end;
            // The loop's increment lands on the token that ended the condition, since that may
            // itself be the WHERE or HAVING of the next one.
            i = end - 1;
        }
        Expression(from, t_.size());
        // Without a comparison over a computed NULL the rewriting is thrown away, even when it
        // succeeded.
        if (!ok_ || !compares_null_) {
            return std::nullopt;
        }
        return std::move(out_);
    }

  private:
    // The first token in [begin, end) outside parentheses and CASEs that
    // `match` takes, or `end`.
    std::size_t Next(std::size_t begin, std::size_t end,
                     const std::function<bool(const Token&)>& match) const {
        int depth = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const Token& x = t_[i];
            // The match comes before the depth changes, so a caller can look for the ")" or END
            // that closes the range it stands in, while those of nested pairs are passed over.
            if (depth == 0 && match(x)) {
                return i;
            }
            if (x.Is("(") || x.Is("CASE")) {
                ++depth;
            } else if (x.Is(")") || x.Is("END")) {
                --depth;
            }
        }
        return end;
    }

    // Whether [begin, end) computes a NULL of its own.
    bool ComputesNull(std::size_t begin, std::size_t end) const {
        for (std::size_t i = begin; i < end; ++i) {
            const Token& x = t_[i];
            // Only a NULL given as a CASE result counts; the one in x IS NULL follows neither THEN
            // nor ELSE.
            const bool null_value =
                x.Is("NULL") && i > begin && (t_[i - 1].Is("THEN") || t_[i - 1].Is("ELSE"));
            if (x.Is("NULLIF") || null_value) {
                return true;
            }
            if (x.Is("CASE")) {
                const auto is_end = [](const Token& y) { return y.Is("END"); };
                const std::size_t case_end = Next(i + 1, end, is_end);
                const auto is_else = [](const Token& y) { return y.Is("ELSE"); };
                // Next skips nested CASEs, so in CASE WHEN a = 1 THEN CASE WHEN b = 1 THEN 2 ELSE
                // 3 END END the inner ELSE does not hide that the outer CASE has none.
                if (Next(i + 1, case_end, is_else) == case_end) {
                    return true;
                }
            }
        }
        return false;
    }

    void Put(std::string_view text) { out_.push_back(MakeToken(text)); }

    // Copies [begin, end), the conditions of searched CASEs written out.
    void Expression(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && ok_; ++i) {
            out_.push_back(t_[i]);
            // A simple CASE (CASE x WHEN 1) has values after its WHENs, not conditions, so its
            // tokens are copied as they stand.
            if (!t_[i].Is("CASE") || i + 1 >= end || !t_[i + 1].Is("WHEN")) {
                continue;
            }
            const auto case_end = Next(i + 1, end, [](const Token& x) { return x.Is("END"); });
            for (std::size_t when = i + 1; when < case_end && ok_;) {
                const auto then = Next(when + 1, case_end, [](const Token& x) { return x.Is("THEN"); });
                const auto value_end = Next(then + 1, case_end, [](const Token& x) {
                    return x.Is("WHEN") || x.Is("ELSE");
                });
                if (then == case_end) {
                    ok_ = false;
                    return;
                }
                Put("WHEN");
                Condition(when + 1, then, true);
                Put("THEN");
                Expression(then + 1, value_end);
                if (value_end < case_end && t_[value_end].Is("ELSE")) {
                    // The range starts at ELSE itself, so the word is copied along with its value.
                    Expression(value_end, case_end);
                    break;
                }
                when = value_end;
            }
            // The next round of the loop copies the END.
            i = case_end - 1;
        }
    }

    // Writes the test that [begin, end) is TRUE (`truth`) or FALSE.
    void Condition(std::size_t begin, std::size_t end, bool truth) {
        if (!ok_ || begin >= end) {
            ok_ = false;
            return;
        }
        // OR is split before AND because it binds less tightly, and NOT is looked at only once
        // neither is left at this level. For the FALSE test the joining words swap: NOT (a = b OR
        // c = d) becomes the FALSE test of a = b AND the FALSE test of c = d.
        if (Connective(begin, end, "OR", truth ? "OR" : "AND", truth) ||
            Connective(begin, end, "AND", truth ? "AND" : "OR", truth)) {
            return;
        }
        if (t_[begin].Is("NOT")) {
            // NOT itself writes nothing; it only flips which test its operand gets.
            Condition(begin + 1, end, !truth);
            return;
        }
        // The parentheses must enclose the whole range and hold a condition, not just a value: in
        // (a + 1) = b the closing one comes too early, and the range goes on to Comparison.
        if (t_[begin].Is("(") && ClosingParen(t_, begin) == end - 1 &&
            Next(begin + 1, end - 1, [](const Token& x) {
                return x.IsComparison() || x.Is("AND") || x.Is("OR") || x.Is("NOT") ||
                       x.Is("IS") || IsOtherPredicate(x);
            }) < end - 1) {
            Put("(");
            Condition(begin + 1, end - 1, truth);
            Put(")");
            return;
        }
        // A BETWEEN has already been split at its own AND by now, but its first half still holds
        // the word and is refused here.
        if (Next(begin, end, IsOtherPredicate) < end) {
            ok_ = false;
            return;
        }
        const std::size_t is = Next(begin, end, [](const Token& x) { return x.Is("IS"); });
        if (is < end) {
            NullTest(begin, is, end, truth);
            return;
        }
        Comparison(begin, end, truth);
    }

    // [begin, end) as parts joined by `word` at its level; false when it
    // has one part.
    bool Connective(std::size_t begin, std::size_t end, std::string_view word,
                    std::string_view joined, bool truth) {
        const auto is_word = [&](const Token& x) { return x.Is(word); };
        std::size_t at = Next(begin, end, is_word);
        if (at == end) {
            return false;
        }
        Put("(");
        for (std::size_t part = begin;;) {
            // Each part is tested for the same truth as the whole; only the joining word depends
            // on the swap.
            Condition(part, at, truth);
            if (at == end) {
                break;
            }
            Put(joined);
            part = at + 1;
            at = Next(part, end, is_word);
        }
        Put(")");
        return true;
    }

    // x IS [NOT] NULL: TRUE or FALSE as in the dialect.
    void NullTest(std::size_t begin, std::size_t is, std::size_t end, bool truth) {
        // NULL is expected right after IS, or one further on after NOT; the bounds check keeps an
        // IS at the very end from reading past the range.
        const std::size_t null = t_[is + 1 < end ? is + 1 : is].Is("NOT") ? is + 2 : is + 1;
        if (null + 1 != end || !t_[null].Is("NULL")) {
            ok_ = false;
            return;
        }
        Put("(");
        // IS NULL is never UNKNOWN, so its FALSE test is plain negation without further NULL
        // tests.
        if (!truth) {
            Put("NOT");
            Put("(");
        }
        Expression(begin, is);
        Expression(is, end);
        if (!truth) {
            Put(")");
        }
        Put(")");
    }

    // a op b: TRUE or FALSE only where neither operand is NULL.
    void Comparison(std::size_t begin, std::size_t end, bool truth) {
        const auto is_comparison = [](const Token& x) { return x.IsComparison(); };
        const std::size_t op = Next(begin, end, is_comparison);
        // Exactly one comparison with an operand on either side is accepted; a bare value used as
        // a condition has no operator and is refused too.
        if (op == begin || op + 1 >= end || Next(op + 1, end, is_comparison) < end) {
            ok_ = false;
            return;
        }
        compares_null_ = compares_null_ || ComputesNull(begin, op) || ComputesNull(op + 1, end);
        Put("(");
        if (!truth) {
            Put("NOT");
            Put("(");
        }
        Expression(begin, op);
        out_.push_back(t_[op]);
        Expression(op + 1, end);
        if (!truth) {
            Put(")");
        }
        // These tests make up for the dialect giving an answer on NULL. The FALSE test of a < 5
        // comes out as ( NOT ( a < 5 ) AND a IS NOT NULL ), with no test for the literal 5.
        for (const auto& [first, last] : {std::pair{begin, op}, std::pair{op + 1, end}}) {
            if (!IsLiteralOperand(t_, first, last)) {
                const bool single = last == first + 1;
                Put("AND");
                if (!single) {
                    Put("(");
                }
                // The operand is written a second time through Expression, so a searched CASE in
                // it gets the same rewriting in both places.
                Expression(first, last);
                if (!single) {
                    Put(")");
                }
                Put("IS");
                Put("NOT");
                Put("NULL");
            }
        }
        Put(")");
    }

    // Held by reference: the tokens must outlive the writer.
    const Tokens& t_;
    Tokens out_;
    bool ok_ = true;
    bool compares_null_ = false;  // a comparison's operand computes a NULL
};

}  // namespace

std::optional<Tokens> ThreeValuedConditions(const Tokens& tokens) {
    const auto selects =
        std::count_if(tokens.begin(), tokens.end(), [](const Token& x) { return x.Is("SELECT"); });
    // Counting the word refuses UNION branches and subqueries alike before anything is written.
    if (selects > 1) {
        return std::nullopt;
    }
    return Writer(tokens).Statement();
}

}  // namespace ks::slt
