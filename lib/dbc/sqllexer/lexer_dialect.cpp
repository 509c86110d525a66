// The lexer's two dialects: descriptions of token types and the punctuation's types.
#include "lib/dbc/sqllexer/lexer_dialect.h"

#include <iterator>

#include "lib/dbc/sqllexer/lexer_keywordlist.h"
#include "lib/dbc/messages/messages.h"

namespace ks::dbc::lexer {

namespace {

// Punctuation of types 1 to 31 as it appears in descriptions; the trigraphs
// are described by the bracket they stand for.
constexpr const KSTCHAR_T* kPunctuation[] = {
    "'%'", "'&'", "'('", "')'",  "'*'",  "'+'",  "','",  "'-'",  "'.'",  "'/'", "':'",
    "';'", "'<'", "'='", "'>'",  "'?'",  "'['",  "']'",  "'^'",  "'_'",  "'|'", "'{'",
    "'}'", "'['", "']'", "'<>'", "'>='", "'<='", "'||'", "'->'", "'::'",
};
// DescribeTokenType reads this table at type - 1, so a new type needs its text at the matching
// place. The assert checks the number of entries only; their order has to be kept by hand.
static_assert(std::size(kPunctuation) == DBC_TOKEN_DOUBLE_COLON);

// The place of a character gives its type: "%" at index 0 is type 1, "_" at index 19 is type 20,
// "}" at index 22 is type 23. The order must agree with the first 23 entries of kPunctuation.
constexpr char kSingleCharacters[] = "%&()*+,-./:;<=>?[]^_|{}";
// sizeof counts the terminating NUL as well, hence the - 1.
static_assert(std::size(kSingleCharacters) - 1 == DBC_TOKEN_RIGHT_BRACE);

// Null for punctuation and keyword types is what sends DescribeTokenType on to its own table and
// then to the keywords.
const KSTCHAR_T* DescribeEngine(int type) {
    switch (type) {
        case DBC_TOKEN_END:
            return DBCMSG_END_OF_STATEMENT_S;
        case DBC_TOKEN_ANY_LEFT_BRACKET:
            return DBCMSG_LEFT_BRACKET_OR_TRIGRAPH_S;
        case DBC_TOKEN_ANY_RIGHT_BRACKET:
            return DBCMSG_RIGHT_BRACKET_OR_TRIGRAPH_S;
        case DBC_TOKEN_SPACE:
            return DBCMSG_SPACE_S;
        case DBC_TOKEN_DOUBLE_QUOTE:
            return DBCMSG_DOUBLE_QUOTE_S;
        case DBC_TOKEN_QUOTE:
            return DBCMSG_QUOTE_S;
        case DBC_TOKEN_BOOLEAN_LITERAL:
            return DBCMSG_BOOLEAN_LITERAL_S;
        case DBC_TOKEN_CHARACTER_LITERAL:
            return DBCMSG_CHARACTER_STRING_LITERAL_S;
        case DBC_TOKEN_BIT_LITERAL:
            return DBCMSG_BIT_STRING__LITERAL_S;
        case DBC_TOKEN_HEX_LITERAL:
            return DBCMSG_HEX_STRING_LITERAL_S;
        // Both kinds of name share one text, so a message does not tell a quoted name from a plain
        // one.
        case DBC_TOKEN_IDENTIFIER:
        case DBC_TOKEN_DELIMITED_IDENTIFIER:
            return DBCMSG_IDENTIFIER_S;
        case DBC_TOKEN_DATE_LITERAL:
            return DBCMSG_DATE_LITERAL_S;
        case DBC_TOKEN_TIME_LITERAL:
            return DBCMSG_TIME_LITERAL_S;
        case DBC_TOKEN_TIMESTAMP_LITERAL:
            return DBCMSG_TIMESTAMP_LITERAL_S;
        case DBC_TOKEN_EXACT_NUMERIC:
            return DBCMSG_EXACT_NUMERIC_LITERAL_S;
        case DBC_TOKEN_APPROXIMATE_NUMERIC:
            return DBCMSG_APPROXIMATE_NUMERIC_LITERAL_S;
        case DBC_TOKEN_LOB_LENGTH:
            return DBCMSG_LARGE_OBJECT_LENGTH_TOKEN_S;
        case DBC_TOKEN_MULTIPLIER:
            return DBCMSG_MULTIPLIER_S;
        case DBC_TOKEN_UNSIGNED_INTEGER:
            return DBCMSG_UNSIGNED_INTEGER_S;
        default:
            return nullptr;
    }
}

// The embedded-SQL run time's own texts, which end in a blank.
constexpr const KSTCHAR_T* kEmbeddedEndOfStatement = "<End of statement> ";

// Covers fewer types than DescribeEngine. A bit literal, for one, gets null here and is described
// only if the keyword table has an entry of that type.
const KSTCHAR_T* DescribeEmbedded(int type) {
    switch (type) {
        case DBC_TOKEN_END:
            return kEmbeddedEndOfStatement;
        case DBC_TOKEN_CHARACTER_LITERAL:
            return "<literal> ";
        case DBC_TOKEN_HEX_LITERAL:
            return "<binary literal> ";
        case DBC_TOKEN_IDENTIFIER:
        case DBC_TOKEN_DELIMITED_IDENTIFIER:
            return "<user defined name> ";
        case DBC_TOKEN_UNSIGNED_INTEGER:
            return "<unsigned integer> ";
        case DBC_TOKEN_EXACT_NUMERIC:
            return "<exact numeric literal> ";
        case DBC_TOKEN_APPROXIMATE_NUMERIC:
            return "<approximate numeric literal> ";
        default:
            return nullptr;
    }
}

// One text for all three delimiters: the quote, the double quote and the closing bracket.
constexpr const KSTCHAR_T* kEmbeddedMissingDelimiter =
    "Delimiting quote missing for a literal or a user defined name ";
// Shared by bad bit digits, exponents without digits and letters glued to a number.
constexpr const KSTCHAR_T* kEmbeddedNonNumeric = "A literal contains a non numeric character ";

}  // namespace

// With underscore_start null, ScanToken hands "_" to ScanOther, which makes it punctuation of type
// 20.
const Dialect kEngineDialect = {
    .end_of_statement = DBCMSG_END_OF_STATEMENT_S,
    .too_long = DBCMSG_TRUNCATED_TOKEN_S,
    .missing_quote = DBCMSG_MISSING_QUOTE_S,
    .missing_double_quote = DBCMSG_MISSING_DOUBLE_QUOTE_S,
    .missing_bracket = DBCMSG_MISSING_BRACKET_S,
    .illegal_character = DBCMSG_ILLEGAL_SOURCE_CHAR_S,
    .bad_bit_digit = DBCMSG_ILLEGAL_BIT_CHAR_S,
    .bad_hex_digit = DBCMSG_ILLEGAL_HEX_CHAR_S,
    .bad_number = DBCMSG_ILLEGAL_NUMERIC_LITERAL_S,
    .missing_separator = DBCMSG_MISSING_SEPARATOR_S,
    .underscore_start = nullptr,
    .engine_words = true,
    .honours_keep_case = false,
    .flags_delimited = false,
    .describe = DescribeEngine,
};

// With engine_words off, "10K" is no large object length: the K reaches CheckSeparator and
// registers missing_separator.
const Dialect kEmbeddedDialect = {
    .end_of_statement = kEmbeddedEndOfStatement,
    .too_long = "A literal/user defined name/Keyword of the SQL statement is too long ",
    .missing_quote = kEmbeddedMissingDelimiter,
    .missing_double_quote = kEmbeddedMissingDelimiter,
    .missing_bracket = kEmbeddedMissingDelimiter,
    .illegal_character = "This SQL statement contains a illegal character ",
    .bad_bit_digit = kEmbeddedNonNumeric,
    .bad_hex_digit = "A binary literal contains a non hex character ",
    .bad_number = kEmbeddedNonNumeric,
    .missing_separator = kEmbeddedNonNumeric,
    .underscore_start = "A user defined name may not start with underscore ",
    .engine_words = false,
    .honours_keep_case = true,
    .flags_delimited = true,
    .describe = DescribeEmbedded,
};

// The view returned for a keyword points at the name in the caller's table and is valid only as
// long as that table is.
std::optional<std::string_view> DescribeTokenType(const Dialect& dialect,
                                                  const DBCKEYWORD_S* keywords, int type) {
    // The dialect's own text comes first, so it wins over a keyword entry that uses the same type.
    if (const KSTCHAR_T* text = dialect.describe(type)) {
        return text;
    }
    // Types count from 1 and the array from 0: type 31, "::", is element 30.
    if (type >= DBC_TOKEN_PERCENT && type <= DBC_TOKEN_DOUBLE_COLON) {
        return kPunctuation[type - 1];
    }
    // Several names may share a type; the one listed first in the table is shown.
    if (const DBCKEYWORD_S* entry = FirstKeywordOfType(keywords, type)) {
        return entry->name;
    }
    // An unknown type is told apart from an empty text by returning no value at all.
    return std::nullopt;
}

// The loop stops at the terminator before comparing it, so a NUL yields 0 like other characters
// outside the list. ScanOther treats 0 as an illegal character, while ScanCharacter turns it into
// DBC_TOKEN_OTHER_CHARACTER.
int PunctuationType(int c) {
    for (int i = 0; kSingleCharacters[i] != '\0'; ++i) {
        if (kSingleCharacters[i] == c) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace ks::dbc::lexer
