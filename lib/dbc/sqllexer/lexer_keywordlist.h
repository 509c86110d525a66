// Walking a caller's keyword table in table order, its index by name, and
// the case-insensitive comparison of keyword names.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lib/dbc/sqllexer/lexer.h"

namespace ks::dbc::lexer {

// Compares two names as ASCII, ignoring the case of the letters A to Z:
// below 0, 0 or above 0.
int StrCmpInsensitive(std::string_view left, std::string_view right);

// The first entry (in table order) whose name equals `word` ignoring case;
// null when there is none or `keywords` is null.
const DBCKEYWORD_S* FindKeywordInOrder(const DBCKEYWORD_S* keywords, std::string_view word);

// A keyword table's entries by name ignoring case, hashed: a word is found
// by one hash and a compare or two, where a search tree compared a dozen
// names. A name the table holds twice finds its first entry.
class KeywordIndex {
  public:
    // Over the caller's table, which must outlive the index; std::bad_alloc
    // when memory runs out.
    explicit KeywordIndex(const DBCKEYWORD_S* keywords);
    // The token type of `word`, or 0 when it is no keyword.
    int Find(std::string_view word) const;

  private:
    struct Slot {
        const KSTCHAR_T* name = nullptr;  // the table's own, null for an empty slot
        std::uint32_t length = 0;
        int tokentype = 0;
    };
    std::vector<Slot> slots_;  // a power of two, at most half of them used
};

// The first entry (in table order) with token type `type`, or null.
const DBCKEYWORD_S* FirstKeywordOfType(const DBCKEYWORD_S* keywords, int type);

// Whether `word` is an item of the comma-separated list `reserved` (may be
// null), compared byte for byte.
bool IsReservedWord(const KSTCHAR_T* reserved, std::string_view word);

}  // namespace ks::dbc::lexer
