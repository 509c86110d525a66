/*
 * Answers questions about keyword tables and comma-separated word lists by walking them from the
 * front without an index, so the first match in table order wins and a table must end with a null
 * or empty name.
 */
#include "lib/dbc/lexer_keywordlist.h"

#include <algorithm>

namespace ks::dbc::lexer {

namespace {

unsigned char FoldAscii(char c) {
    // The unsigned value keeps bytes above 127 sorted after ASCII whether or not char is signed.
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool IsTableEnd(const DBCKEYWORD_S& entry) {
    return entry.name == nullptr || entry.name[0] == '\0';
}

}  // namespace

int StrCmpInsensitive(std::string_view left, std::string_view right) {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char l = FoldAscii(left[i]);
        const unsigned char r = FoldAscii(right[i]);
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    if (left.size() == right.size()) {
        return 0;
    }
    // With one name a prefix of the other, the shorter sorts first: "abc" against "ABCD" agrees on
    // three characters and gives -1.
    return left.size() < right.size() ? -1 : 1;
}

const DBCKEYWORD_S* FindKeywordInOrder(const DBCKEYWORD_S* keywords, std::string_view word) {
    for (const DBCKEYWORD_S* entry = keywords; entry != nullptr && !IsTableEnd(*entry); ++entry) {
        if (StrCmpInsensitive(entry->name, word) == 0) {
            return entry;
        }
    }
    return nullptr;
}

const DBCKEYWORD_S* FirstKeywordOfType(const DBCKEYWORD_S* keywords, int type) {
    for (const DBCKEYWORD_S* entry = keywords; entry != nullptr && !IsTableEnd(*entry); ++entry) {
        if (entry->tokentype == type) {
            return entry;
        }
    }
    return nullptr;
}

bool IsReservedWord(const KSTCHAR_T* reserved, std::string_view word) {
    if (reserved == nullptr) {
        return false;
    }
    std::string_view rest(reserved);
    for (;;) {
        const size_t comma = rest.find(',');
        // Without a comma the substring is the whole rest, so the last item is compared too.
        // Blanks beside a comma belong to the item.
        if (rest.substr(0, comma) == word) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace ks::dbc::lexer
