// The two forms of the lexer differ in their texts and in a few rules: the
// engine's form, and the form the embedded-SQL run time was built with.
#pragma once

#include <optional>
#include <string_view>

#include "lib/dbc/sqllexer/lexer.h"

namespace ks::dbc::lexer {

struct Dialect {
    // Token text at the end of the statement.
    const KSTCHAR_T* end_of_statement;
    // Error texts.
    const KSTCHAR_T* too_long;
    const KSTCHAR_T* missing_quote;
    const KSTCHAR_T* missing_double_quote;
    const KSTCHAR_T* missing_bracket;
    const KSTCHAR_T* illegal_character;
    const KSTCHAR_T* bad_bit_digit;
    const KSTCHAR_T* bad_hex_digit;
    const KSTCHAR_T* bad_number;         // exponent without digits
    const KSTCHAR_T* missing_separator;  // a letter glued to a number
    // Null: "_" is punctuation; otherwise it starts a name with this error.
    const KSTCHAR_T* underscore_start;
    // TRUE/FALSE/UNKNOWN, the multipliers K, M, G, large object lengths and
    // the DATE, TIME and TIMESTAMP literals.
    bool engine_words;
    // Attribute 2 keeps the letter case of regular names.
    bool honours_keep_case;
    // Delimited names carry DBC_TOKEN_FLAG_DELIMITED.
    bool flags_delimited;
    // Description of the non-punctuation types (null: none).
    const KSTCHAR_T* (*describe)(int type);
};

extern const Dialect kEngineDialect;
extern const Dialect kEmbeddedDialect;

// Description of `type` in `dialect`: its text, the punctuation in quotes,
// or the name of the first entry of `keywords` (may be null) with that type.
std::optional<std::string_view> DescribeTokenType(const Dialect& dialect,
                                                  const DBCKEYWORD_S* keywords, int type);

// The single characters of types 1 to 23; 0 for any other character.
int PunctuationType(int c);

}  // namespace ks::dbc::lexer
