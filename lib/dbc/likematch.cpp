#include "lib/dbc/likematch.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "lib/base/text.h"
#include "lib/base/whitespace.h"

namespace ks::dbc {

namespace {

// One element of a pattern: a character to match, or any one character.
struct Token {
    bool any;
    char c;
};

// The pattern cut at its "%" runs: parts[0] is anchored at the start,
// the last segment at the end; when there is no "%" at all there is a single
// segment anchored at both ends.
struct Segments {
    std::vector<std::vector<Token>> parts{{}};
    bool valid = true;
};

Segments Split(std::string_view pattern, std::optional<char> escape) {
    Segments s;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (escape && c == *escape) {
            if (++i == pattern.size()) {
                s.valid = false;
                return s;
            }
            s.parts.back().push_back({false, pattern[i]});
        } else if (c == '%') {
            if (!s.parts.back().empty() || s.parts.size() == 1) {
                s.parts.emplace_back();
            }
        } else {
            s.parts.back().push_back({c == '_', c});
        }
    }
    return s;
}

class Matcher {
  public:
    Matcher(std::string_view expression, bool fold_case)
        : expression_(expression), fold_case_(fold_case) {}

    // Whether `segment` matches the expression from `at`.
    bool MatchesAt(const std::vector<Token>& segment, std::size_t at) const {
        if (at + segment.size() > expression_.size()) {
            return false;
        }
        for (std::size_t i = 0; i < segment.size(); ++i) {
            if (!segment[i].any && !Same(segment[i].c, expression_[at + i])) {
                return false;
            }
        }
        return true;
    }

    // The leftmost position from `from` at which `segment` matches, or npos.
    std::size_t Find(const std::vector<Token>& segment, std::size_t from) const {
        for (std::size_t at = from; at + segment.size() <= expression_.size(); ++at) {
            if (MatchesAt(segment, at)) {
                return at;
            }
        }
        return std::string_view::npos;
    }

  private:
    bool Same(char a, char b) const {
        return fold_case_ ? ks_toupper_s(a) == ks_toupper_s(b) : a == b;
    }

    std::string_view expression_;
    bool fold_case_;
};

}  // namespace

bool LikeMatches(std::string_view expression, std::string_view pattern, std::optional<char> escape,
                 bool fold_case) {
    Segments s = Split(pattern, escape);
    if (!s.valid) {
        return false;
    }
    // The expression may end anywhere from `shortest` on: what follows is
    // white space.
    std::size_t shortest = expression.size();
    while (shortest > 0 && ks::text::IsWhiteSpace(expression[shortest - 1])) {
        --shortest;
    }
    Matcher m(expression, fold_case);
    const std::vector<Token>& head = s.parts.front();
    if (s.parts.size() == 1) {
        return head.size() >= shortest && m.MatchesAt(head, 0);
    }
    if (!m.MatchesAt(head, 0)) {
        return false;
    }
    std::size_t pos = head.size();
    for (std::size_t i = 1; i + 1 < s.parts.size(); ++i) {
        std::size_t at = m.Find(s.parts[i], pos);
        if (at == std::string_view::npos) {
            return false;
        }
        pos = at + s.parts[i].size();
    }
    const std::vector<Token>& tail = s.parts.back();
    if (tail.empty()) {
        return true;
    }
    for (std::size_t end = std::max(shortest, pos + tail.size()); end <= expression.size(); ++end) {
        if (m.MatchesAt(tail, end - tail.size())) {
            return true;
        }
    }
    return false;
}

}  // namespace ks::dbc
