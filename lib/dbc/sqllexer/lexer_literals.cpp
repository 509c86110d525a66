// String literals and delimited identifiers, and the dispatch on a token's
// first character.
#include "lib/dbc/sqllexer/lexer_reader.h"

namespace ks::dbc::lexer {

namespace {

// Refuses nothing, so callers that pass it can give null for the refusal text.
bool AnyCharacter(int) {
    return true;
}
bool IsBitDigit(int c) {
    return c == '0' || c == '1';
}
bool IsHexDigit(int c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Reads up to the closing delimiter, a doubled delimiter standing for one.
// Characters that `accept` refuses register `refused` and are skipped. At the
// end of the text `missing` is registered and false returned.
bool ScanDelimitedPiece(Reader& reader, int close, bool (*accept)(int), const KSTCHAR_T* refused,
                        const KSTCHAR_T* missing) {
    for (;;) {
        const int c = reader.GetCharacter();
        if (c == kEndOfSource) {
            reader.SyntaxError(missing);
            return false;
        }
        if (c == close) {
            // One character of look-ahead tells a closing delimiter from a doubled one: 'it''s'
            // yields it's. Any other character is put back for the next token.
            const int next = reader.GetCharacter();
            if (next != close) {
                reader.UngetCharacter(next);
                return true;
            }
        }
        // Reading goes on after a refused character, so the token still ends at its delimiter and
        // each bad character registers its own error.
        if (accept(c)) {
            reader.PutCharacter(c);
        } else {
            reader.SyntaxError(refused);
        }
    }
}

// A literal in quotes; a literal that follows after separators continues it.
void ScanQuotedLiteral(Reader& reader, int type, bool (*accept)(int), const KSTCHAR_T* refused) {
    // Set before reading, so the type stands even when the closing quote is missing.
    reader.token().type = type;
    while (ScanDelimitedPiece(reader, '\'', accept, refused, reader.dialect().missing_quote)) {
        // 'ab' 'cd' becomes one token, abcd. If no quote follows, the separators are handed back
        // unread. For that reason SkipSeparator gets false: a comment without an end is not to be
        // reported from this look-ahead.
        const Mark after_literal = reader.MarkHere();
        if (reader.SkipSeparator(reader.GetCharacter(), false) != '\'') {
            reader.ReturnTo(after_literal);
            return;
        }
    }
}

void ScanCharacterStringLiteral(Reader& reader) {
    ScanQuotedLiteral(reader, DBC_TOKEN_CHARACTER_LITERAL, AnyCharacter, nullptr);
}

// The N leaves no trace: type and text are those of a plain literal.
void ScanNationalCharacterStringLiteral(Reader& reader) {
    ScanCharacterStringLiteral(reader);
}

// The digits stay characters, and continued pieces pass the same digit test.
void ScanBitStringLiteral(Reader& reader) {
    ScanQuotedLiteral(reader, DBC_TOKEN_BIT_LITERAL, IsBitDigit, reader.dialect().bad_bit_digit);
}

void ScanHexStringLiteral(Reader& reader) {
    ScanQuotedLiteral(reader, DBC_TOKEN_HEX_LITERAL, IsHexDigit, reader.dialect().bad_hex_digit);
}

// Unlike literals, names are not continued: "a" "b" stays two tokens.
void ScanDelimitedName(Reader& reader, int close, const KSTCHAR_T* missing) {
    DBCTOKEN_S& token = reader.token();
    token.type = DBC_TOKEN_DELIMITED_IDENTIFIER;
    if (reader.dialect().flags_delimited) {
        token.flags |= DBC_TOKEN_FLAG_DELIMITED;
    }
    ScanDelimitedPiece(reader, close, AnyCharacter, nullptr, missing);
}

void ScanDelimitedIdentifier(Reader& reader) {
    ScanDelimitedName(reader, '"', reader.dialect().missing_double_quote);
}

// A "]" inside the name is written "]]"; a "[" needs no doubling.
void ScanBracketIdentifier(Reader& reader) {
    ScanDelimitedName(reader, ']', reader.dialect().missing_bracket);
}

}  // namespace

// Expects `c` as the token's first character, already read, with reading placed right after it.
void ScanToken(Reader& reader, int c) {
    // Only with brackets set to 1 does "[" open a name; otherwise it falls through to ScanOther as
    // punctuation.
    if (c == '[' && reader.scan().brackets == 1) {
        ScanBracketIdentifier(reader);
        return;
    }
    switch (c) {
        case '\'':
            ScanCharacterStringLiteral(reader);
            return;
        case '"':
            ScanDelimitedIdentifier(reader);
            return;
        case 'N':
        case 'n':
            // The prefix counts only when the quote follows at once. Otherwise Accept puts the
            // character back and the letter starts a regular name, as in NAME; B and X work alike.
            if (reader.Accept('\'')) {
                ScanNationalCharacterStringLiteral(reader);
                return;
            }
            break;
        case 'B':
        case 'b':
            if (reader.Accept('\'')) {
                ScanBitStringLiteral(reader);
                return;
            }
            break;
        case 'X':
        case 'x':
            if (reader.Accept('\'')) {
                ScanHexStringLiteral(reader);
                return;
            }
            break;
        default:
            break;
    }
    if (IsDigit(c)) {
        ScanUnsignedNumericLiteral(reader, c);
    } else if (IsLetter(c)) {
        ScanRegularIdentifier(reader, c);
    } else if (c == '_' && reader.dialect().underscore_start != nullptr) {
        // The name is still read after the error, so the whole word is one token rather than "_"
        // and a second name.
        reader.SyntaxError(reader.dialect().underscore_start);
        ScanRegularIdentifier(reader, c);
    } else {
        ScanOther(reader, c);
    }
}

}  // namespace ks::dbc::lexer
