// Text words: the units in which COPY ... REPLACING compares and replaces
// text. A text word remembers whether a separator stood before it, so that
// replaced text joins as it did in the source ("(PFX)-NAME" gives
// "CUST-NAME").
#pragma once

#include <cstdint>
#include <string>

#include "generator/schema/copybook/cbl_reader.h"

namespace ks::cobol {

struct TextWord {
    enum Kind { kWord, kLiteral, kParenthesis, kPeriod, kPseudoTextDelimiter };
    Kind kind = kWord;
    std::string text;  // as written; a literal with its delimiters
    bool spaced = false;
    int32_t line = 0;
};

// The next text word of the reader's text; false at the end. "==" is a
// pseudo-text delimiter only when `pseudo_text` is set.
bool NextTextWord(CBLREADER* reader, TextWord& word, bool pseudo_text);

// Words compare without regard to case, literals exactly.
bool SameTextWord(const TextWord& a, const TextWord& b);

}  // namespace ks::cobol
