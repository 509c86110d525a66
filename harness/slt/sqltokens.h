// The SQL of the published test scripts as tokens, for translating it into
// the dialect: words (folded copy beside the text), numbers, string
// literals, and operators and punctuation.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::slt {

struct Token {
    enum class Kind { kWord, kNumber, kString, kQuoted, kSymbol };
    Kind kind = Kind::kSymbol;
    std::string text;   // as written
    std::string upper;  // a word folded to upper case; else the text

    bool Is(std::string_view word) const { return upper == word; }
    bool IsComparison() const {
        return Is("=") || Is("<>") || Is("<") || Is(">") || Is("<=") || Is(">=");
    }
};
using Tokens = std::vector<Token>;

// The tokens of `sql`; comments are left out.
Tokens Tokenize(std::string_view sql);

// One token as the translation writes it: a word, a number or a symbol.
Token MakeToken(std::string_view text);

// The tokens written back, one blank between two.
std::string Untokenize(const Tokens& tokens);

// The index of the token that closes the "(" at `open`, or tokens.size().
std::size_t ClosingParen(const Tokens& tokens, std::size_t open);

// The comma-separated items between "(" at `open` and its ")", as ranges.
std::vector<std::pair<std::size_t, std::size_t>> ListItems(const Tokens& tokens, std::size_t open);

}  // namespace ks::slt
