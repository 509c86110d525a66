// LIKE matching, a pattern's literal prefix, and the bytes that match one character.
#include "lib/dbc/strings/likematch.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "lib/base/text/charcase.h"
#include "lib/base/text/whitespace.h"

namespace ks::dbc {

namespace {

// The upper case of every character, looked up once.
const std::array<char, 256>& UpperCase() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (std::size_t c = 0; c < t.size(); ++c) {
            t[c] = ks::text::ToUpper(static_cast<char>(c));
        }
        return t;
    }();
    return table;
}

// The one rule by which LIKE takes two characters as the same.
bool SameCharacter(const std::array<char, 256>& upper, char a, char b, bool fold_case) {
    return a == b || (fold_case &&
                      upper[static_cast<unsigned char>(a)] == upper[static_cast<unsigned char>(b)]);
}

// A run of the pattern between "%" runs: pattern positions [begin, end),
// holding `tokens` elements (an escaped character, "_" or a character).
struct Segment {
    std::size_t begin;
    std::size_t end;
    std::size_t tokens;
};

class Matcher {
  public:
    Matcher(std::string_view expression, std::string_view pattern, std::optional<char> escape,
            bool fold_case)
        : expression_(expression), pattern_(pattern), escape_(escape), fold_case_(fold_case) {}

    // False when the pattern ends in the escape character.
    bool Valid() const {
        for (std::size_t j = 0; j < pattern_.size(); ++j) {
            if (IsEscape(j) && ++j == pattern_.size()) {
                return false;
            }
        }
        return true;
    }

    // The segment that starts at `from`, up to the next "%" or the end.
    Segment Read(std::size_t from) const {
        Segment s{from, from, 0};
        while (s.end < pattern_.size() && !IsPercent(s.end)) {
            s.end += IsEscape(s.end) ? 2 : 1;
            ++s.tokens;
        }
        return s;
    }

    // The position after the "%" run at `from`.
    std::size_t SkipPercents(std::size_t from) const {
        while (from < pattern_.size() && IsPercent(from)) {
            ++from;
        }
        return from;
    }

    // Whether `s` matches the expression from `at`.
    bool MatchesAt(const Segment& s, std::size_t at) const {
        if (at + s.tokens > expression_.size()) {
            return false;
        }
        for (std::size_t j = s.begin; j < s.end; ++j, ++at) {
            if (IsEscape(j)) {
                if (!Same(pattern_[++j], expression_[at])) {
                    return false;
                }
            } else if (pattern_[j] != '_' && !Same(pattern_[j], expression_[at])) {
                return false;
            }
        }
        return true;
    }

    // The characters of `s` up to its first "_", escapes resolved.
    std::string Literal(const Segment& s) const {
        std::string literal;
        for (std::size_t j = s.begin; j < s.end; ++j) {
            if (IsEscape(j)) {
                literal += pattern_[++j];
            } else if (pattern_[j] == '_') {
                break;
            } else {
                literal += pattern_[j];
            }
        }
        return literal;
    }

    // The leftmost position from `from` at which `s` matches, or npos.
    std::size_t Find(const Segment& s, std::size_t from) const {
        for (std::size_t at = from; at + s.tokens <= expression_.size(); ++at) {
            if (MatchesAt(s, at)) {
                return at;
            }
        }
        return std::string_view::npos;
    }

  private:
    bool IsEscape(std::size_t j) const { return escape_ && pattern_[j] == *escape_; }
    bool IsPercent(std::size_t j) const { return pattern_[j] == '%' && !IsEscape(j); }
    bool Same(char a, char b) const { return SameCharacter(upper_, a, b, fold_case_); }

    std::string_view expression_;
    std::string_view pattern_;
    std::optional<char> escape_;
    bool fold_case_;
    const std::array<char, 256>& upper_ = UpperCase();
};

}  // namespace

std::string LikeLiteralPrefix(std::string_view pattern, std::optional<char> escape) {
    const Matcher m({}, pattern, escape, false);
    if (escape && !m.Valid()) {
        return {};
    }
    return m.Literal(m.Read(0));
}

std::string LikeCharacterVariants(char c, bool fold_case) {
    std::string variants;
    for (int byte = 0; byte < 256; ++byte) {
        if (SameCharacter(UpperCase(), c, static_cast<char>(byte), fold_case)) {
            variants += static_cast<char>(byte);
        }
    }
    return variants;
}

bool LikeMatches(std::string_view expression, std::string_view pattern, std::optional<char> escape,
                 bool fold_case) {
    Matcher m(expression, pattern, escape, fold_case);
    if (escape && !m.Valid()) {
        return false;
    }
    // The expression may end anywhere from `shortest` on: what follows is
    // white space. Only a pattern that does not end in "%" needs it.
    auto shortest = [expression] {
        std::size_t length = expression.size();
        while (length > 0 && ks::text::IsWhiteSpace(expression[length - 1])) {
            --length;
        }
        return length;
    };
    Segment head = m.Read(0);
    if (head.end == pattern.size()) {
        return head.tokens >= shortest() && m.MatchesAt(head, 0);
    }
    if (!m.MatchesAt(head, 0)) {
        return false;
    }
    std::size_t pos = head.tokens;
    Segment s = m.Read(m.SkipPercents(head.end));
    while (s.end < pattern.size()) {
        std::size_t at = m.Find(s, pos);
        if (at == std::string_view::npos) {
            return false;
        }
        pos = at + s.tokens;
        s = m.Read(m.SkipPercents(s.end));
    }
    if (s.tokens == 0) {
        return true;
    }
    for (std::size_t end = std::max(shortest(), pos + s.tokens); end <= expression.size(); ++end) {
        if (m.MatchesAt(s, end - s.tokens)) {
            return true;
        }
    }
    return false;
}

}  // namespace ks::dbc
