// Numbers: unsigned integers, exact and approximate numerics, large object
// lengths and binary numbers.
#include "lib/dbc/sqllexer/lexer_reader.h"

namespace ks::dbc::lexer {

namespace {

bool IsMultiplierLetter(int c) {
    const int upper = ToUpperLetter(c);
    return upper == 'K' || upper == 'M' || upper == 'G';
}

// Reads digits from `c` into the text; returns the character after them.
int PutDigits(Reader& reader, int c) {
    // The character returned has been read but not stored; the caller must use it or put it back.
    while (IsDigit(c)) {
        reader.PutCharacter(c);
        c = reader.GetCharacter();
    }
    return c;
}

// "0B" and the binary digits after it.
void ScanBinaryNumber(Reader& reader) {
    // The text begins with a capital "0B" whichever case the statement used.
    reader.token().type = DBC_TOKEN_BINARY_NUMBER;
    reader.PutCharacter('0');
    reader.PutCharacter('B');
    int c = reader.GetCharacter();
    while (c == '0' || c == '1') {
        reader.PutCharacter(c);
        c = reader.GetCharacter();
    }
    // In "0B10.5" the digits 10 are stored, then the point registers the error and is put back.
    if (IsIdentifierPart(c) || c == '.') {
        reader.SyntaxError(reader.dialect().bad_bit_digit);
    }
    reader.UngetCharacter(c);
}

// A letter glued to a number.
void CheckSeparator(Reader& reader, int c) {
    // The letter is put back with or without the error, so in "12ab" the next token starts at "a".
    if (IsLetter(c)) {
        reader.SyntaxErrorWithToken(reader.dialect().missing_separator);
    }
    reader.UngetCharacter(c);
}

}  // namespace

void ScanUnsignedNumericLiteral(Reader& reader, int c) {
    DBCTOKEN_S& token = reader.token();
    // Must come before the plain digits, which would take the 0 alone and then complain about the
    // B.
    if (c == '0' && (reader.Accept('B') || reader.Accept('b'))) {
        ScanBinaryNumber(reader);
        return;
    }
    token.type = DBC_TOKEN_UNSIGNED_INTEGER;
    c = PutDigits(reader, c);
    // Digits after the point are optional: "12." is an exact numeric too.
    if (c == '.') {
        token.type = DBC_TOKEN_EXACT_NUMERIC;
        reader.PutCharacter(c);
        c = PutDigits(reader, reader.GetCharacter());
    } else if (IsMultiplierLetter(c) && reader.dialect().engine_words) {
        // The letter becomes part of the text, "10K", and no exponent may follow.
        token.type = DBC_TOKEN_LOB_LENGTH;
        reader.PutCharacter(c);
        CheckSeparator(reader, reader.GetCharacter());
        return;
    }
    // Reached from integers and exact numerics alike, so 1E5 and 1.5e-3 are both approximate.
    if (c == 'E' || c == 'e') {
        token.type = DBC_TOKEN_APPROXIMATE_NUMERIC;
        reader.PutCharacter(c);
        c = reader.GetCharacter();
        if (c == '+' || c == '-') {
            reader.PutCharacter(c);
            c = reader.GetCharacter();
        }
        // The type stays approximate and the text keeps what was read, such as "1E+"; the
        // offending character goes back for the next token.
        if (!IsDigit(c)) {
            reader.SyntaxError(reader.dialect().bad_number);
            reader.UngetCharacter(c);
            return;
        }
        c = PutDigits(reader, c);
    }
    CheckSeparator(reader, c);
}

}  // namespace ks::dbc::lexer
