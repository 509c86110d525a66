// Finds WHERE CURRENT OF in a statement text by its words, reading past
// literals, quoted names and comments, whatever else the text holds.
#include "runtime/esql/classify/positioned.h"

#include <cctype>
#include <vector>

namespace ks::esql {

namespace {

struct SqlWord {
    std::string text;
    bool quoted = false;  // a delimited name: never a keyword
    bool word = false;    // false: a literal or a punctuation character
};

bool IsWordCharacter(char c) {
    auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '_' || c == '$' || c == '#' || c == '@' || byte >= 0x80;
}

// The text from `at` up to the closing `quote` (a doubled one stands for
// itself); `at` ends behind the closing quote or at the end of the text.
std::string Delimited(std::string_view sql, size_t& at, char quote) {
    std::string text;
    for (++at; at < sql.size(); ++at) {
        if (sql[at] == quote) {
            if (at + 1 < sql.size() && sql[at + 1] == quote) {
                text += quote;
                ++at;
                continue;
            }
            ++at;
            return text;
        }
        text += sql[at];
    }
    return text;
}

std::vector<SqlWord> WordsOf(std::string_view sql) {
    std::vector<SqlWord> words;
    size_t at = 0;
    while (at < sql.size()) {
        char c = sql[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (sql.substr(at, 2) == "--") {
            size_t end = sql.find('\n', at);
            at = end == std::string_view::npos ? sql.size() : end;
        } else if (sql.substr(at, 2) == "/*") {
            size_t end = sql.find("*/", at + 2);
            at = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '\'') {
            words.push_back({Delimited(sql, at, c), false, false});
        } else if (c == '"' || c == '`') {
            words.push_back({Delimited(sql, at, c), true, true});
        } else if (IsWordCharacter(c)) {
            size_t start = at;
            while (at < sql.size() && IsWordCharacter(sql[at])) {
                ++at;
            }
            words.push_back({std::string(sql.substr(start, at - start)), false, true});
        } else {
            words.push_back({std::string(1, c), false, false});
            ++at;
        }
    }
    return words;
}

bool IsKeyword(const SqlWord& word, std::string_view keyword) {
    if (!word.word || word.quoted || word.text.size() != keyword.size()) {
        return false;
    }
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word.text[i])) != keyword[i]) {
            return false;
        }
    }
    return true;
}

// The last part of the (possibly qualified) name that starts at `at`.
std::string TableNameAt(const std::vector<SqlWord>& words, size_t at) {
    std::string table;
    while (at < words.size() && words[at].word) {
        table = words[at].text;
        if (at + 1 >= words.size() || words[at + 1].text != "." || words[at + 1].word) {
            break;
        }
        at += 2;
    }
    return table;
}

}  // namespace

std::optional<PositionedTarget> FindPositionedTarget(std::string_view sql) {
    std::vector<SqlWord> words = WordsOf(sql);
    std::optional<PositionedTarget> target;
    for (size_t i = 0; i + 3 < words.size(); ++i) {
        if (IsKeyword(words[i], "WHERE") && IsKeyword(words[i + 1], "CURRENT") &&
            IsKeyword(words[i + 2], "OF") && words[i + 3].word) {
            target = PositionedTarget{words[i + 3].text, {}};
            break;
        }
    }
    if (!target || words.empty()) {
        return target;
    }
    if (IsKeyword(words[0], "UPDATE")) {
        target->table = TableNameAt(words, 1);
    } else if (IsKeyword(words[0], "DELETE")) {
        target->table = TableNameAt(words, words.size() > 1 && IsKeyword(words[1], "FROM") ? 2 : 1);
    }
    return target;
}

}  // namespace ks::esql
