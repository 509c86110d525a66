// Splitting the scripts' SQL into tokens and writing it back.
#include "harness/slt/sqltokens.h"

#include <cctype>

namespace ks::slt {
namespace {

bool IsWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The end of a literal or delimited name that opens at `start` with `quote`;
// a doubled quote stands for one.
std::size_t QuotedEnd(std::string_view sql, std::size_t start, char quote) {
    // Returns the index just past the closing quote. In 'it''s' the quotes at 3 and 4 are a pair
    // and are jumped over, the one at 6 closes, and the result is 7. A literal that is never
    // closed runs to the end of the text.
    std::size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

std::size_t NumberEnd(std::string_view sql, std::size_t i) {
    while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == '.')) {
        ++i;
    }
    // The exponent is taken only if a digit follows the e and its optional sign. "1.5e-3" is one
    // number of 6 characters, while "1exit" gives the number 1 and then the word exit.
    if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < sql.size() && (sql[j] == '+' || sql[j] == '-')) {
            ++j;
        }
        if (j < sql.size() && IsDigit(sql[j])) {
            i = j;
            while (i < sql.size() && IsDigit(sql[i])) {
                ++i;
            }
        }
    }
    return i;
}

}  // namespace

// Walks the text once. Each branch sets `end` past at least one character, so the loop always
// moves on. Literals are consumed whole, so a "--" inside quotes does not start a comment.
Tokens Tokenize(std::string_view sql) {
    Tokens tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        if (sql.substr(i, 2) == "--") {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end;
            continue;
        }
        Token token;
        std::size_t end = i + 1;
        if (IsWordStart(c)) {
            token.kind = Token::Kind::kWord;
            while (end < sql.size() && IsWordChar(sql[end])) {
                ++end;
            }
        } else if (IsDigit(c) || (c == '.' && i + 1 < sql.size() && IsDigit(sql[i + 1]))) {
            token.kind = Token::Kind::kNumber;
            end = NumberEnd(sql, i);
        } else if (c == '\'') {
            token.kind = Token::Kind::kString;
            end = QuotedEnd(sql, i, c);
        } else if (c == '"') {
            token.kind = Token::Kind::kQuoted;
            end = QuotedEnd(sql, i, c);
        } else {
            // Without this pair test "<=" would split into "<" and "=", and IsComparison would see
            // two operators.
            const std::string_view two = sql.substr(i, 2);
            if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "||" ||
                two == "==") {
                end = i + 2;
            }
        }
        token.text = sql.substr(i, end - i);
        // Only words are folded. Strings and delimited names keep their quotes here, so Is("NULL")
        // is false for 'NULL' and for "NULL" in double quotes.
        token.upper = token.text;
        if (token.kind == Token::Kind::kWord) {
            for (char& u : token.upper) {
                u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
            }
        }
        tokens.push_back(std::move(token));
        i = end;
    }
    return tokens;
}

// The text is neither split nor folded: a keyword must be passed in upper case for Is to find it,
// and several words would become a single token.
Token MakeToken(std::string_view text) {
    Token token;
    token.text = text;
    token.upper = text;
    if (!text.empty() && IsWordStart(text[0])) {
        token.kind = Token::Kind::kWord;
    } else if (!text.empty() && IsDigit(text[0])) {
        token.kind = Token::Kind::kNumber;
    }
    return token;
}

// The blank goes between all tokens, so t1.a comes back as "t1 . a". It also keeps two minus signs
// apart, which side by side would start a comment.
std::string Untokenize(const Tokens& tokens) {
    std::string sql;
    for (const Token& token : tokens) {
        if (!sql.empty()) {
            sql += ' ';
        }
        sql += token.text;
    }
    return sql;
}

// `open` must be the index of a "(", which brings the depth to 1; the ")" that brings it back to 0
// is the match.
std::size_t ClosingParen(const Tokens& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].Is("(")) {
            ++depth;
        } else if (tokens[i].Is(")") && --depth == 0) {
            return i;
        }
    }
    return tokens.size();
}

// Each range is half-open, and commas inside nested parentheses do not split. For ( a , f ( b , c
// ) ) the closing index is 9 and the items are 1 to 2 and 3 to 9. An empty "()" gives no items;
// with no closing parenthesis the last item runs to the end of the tokens.
std::vector<std::pair<std::size_t, std::size_t>> ListItems(const Tokens& tokens, std::size_t open) {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    const std::size_t close = ClosingParen(tokens, open);
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (tokens[i].Is("(")) {
            ++depth;
        } else if (tokens[i].Is(")")) {
            --depth;
        } else if (depth == 0 && tokens[i].Is(",")) {
            items.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (close > start) {
        items.emplace_back(start, close);
    }
    return items;
}

}  // namespace ks::slt
