// Keyword tables: the index by name, lookups in table order and by type, reserved words.
#include "lib/dbc/sqllexer/lexer_keywordlist.h"

#include <algorithm>

namespace ks::dbc::lexer {

namespace {

// Works on unsigned bytes and without the locale: 'a' (97) becomes 'A' (65), and bytes above 127
// stay as they are.
unsigned char FoldAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// A null or an empty name ends the table, so no keyword can have an empty name.
bool IsTableEnd(const DBCKEYWORD_S& entry) {
    return entry.name == nullptr || entry.name[0] == '\0';
}

// FNV-1a over the folded bytes.
std::uint32_t FoldedHash(std::string_view word) {
    // Hashing must fold exactly as StrCmpInsensitive does; otherwise "select" and "SELECT" would
    // start at different slots and Find would miss entries.
    std::uint32_t hash = 2166136261u;
    for (const char c : word) {
        hash = (hash ^ FoldAscii(c)) * 16777619u;
    }
    return hash;
}

}  // namespace

KeywordIndex::KeywordIndex(const DBCKEYWORD_S* keywords) {
    std::size_t count = 0;
    for (const DBCKEYWORD_S* entry = keywords; entry != nullptr && !IsTableEnd(*entry); ++entry) {
        ++count;
    }
    // Doubling from 16 until at least half the slots are free: 8 keywords fit in 16, 9 need 32.
    // The power of two lets & (size - 1) replace a division, and the free slots guarantee that
    // probing ends.
    std::size_t size = 16;
    while (size < 2 * count) {
        size *= 2;
    }
    slots_.resize(size);
    for (const DBCKEYWORD_S* entry = keywords; entry != nullptr && !IsTableEnd(*entry); ++entry) {
        const std::string_view name(entry->name);
        std::size_t at = FoldedHash(name) & (size - 1);
        // Linear probing, wrapping at the end, stops at a free slot or at an equal name. In the
        // second case nothing is stored, which keeps the table's first entry.
        for (; slots_[at].name != nullptr; at = (at + 1) & (size - 1)) {
            if (StrCmpInsensitive(slots_[at].name, name) == 0) {
                break;
            }
        }
        if (slots_[at].name == nullptr) {
            slots_[at] =
                Slot{entry->name, static_cast<std::uint32_t>(name.size()), entry->tokentype};
        }
    }
}

// Probes in the same order as the constructor, so a free slot proves that the word is absent. An
// empty table still has 16 free slots and gives 0.
int KeywordIndex::Find(std::string_view word) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = FoldedHash(word) & mask; slots_[at].name != nullptr;
         at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        // The cheap length test spares most of the comparisons with other names in the same run.
        if (slot.length == word.size() &&
            StrCmpInsensitive(std::string_view(slot.name, slot.length), word) == 0) {
            return slot.tokentype;
        }
    }
    return 0;
}

int StrCmpInsensitive(std::string_view left, std::string_view right) {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char l = FoldAscii(left[i]);
        const unsigned char r = FoldAscii(right[i]);
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    // Equal as far as both go, so the shorter sorts first: "IN" against "INT" gives -1.
    if (left.size() == right.size()) {
        return 0;
    }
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
    // Blanks count as part of an item: the list "A, B" holds "A" and " B", not "B".
    std::string_view rest(reserved);
    for (;;) {
        const size_t comma = rest.find(',');
        // For the last item comma is npos, and substr then takes all that is left.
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
