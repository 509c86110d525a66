// The COBOL lexer: words, numbers, literals (hexadecimal too), symbols and PICTURE strings.
#include <cstdint>
#include <string>

#include "generator/schema/copybook/cbl_token.h"

using namespace ks::cobol;

namespace {

void append(CBLTOKEN* t, int c) {
    if (t->text.size() < kTokenTextLimit) {
        t->text.push_back(static_cast<char>(c));
    }
}

void BeginToken(CBLREADER* r, CBLTOKEN* t) {
    t->line = r->char_line;
    t->first_on_line = t->line != r->last_token_line;
    r->last_token_line = t->line;
    t->file = r->name;
}

// The end of the input is a token too, placed where the input ended.
void clear(CBLREADER* r, CBLTOKEN* t) {
    t->cls = CBL_TOKEN_END;
    t->text.clear();
    t->first_on_line = false;
    if (r != nullptr) {
        t->line = r->char_line;
        t->file = r->name;
    }
}

// Letters, digits and hyphens, starting with `c` already appended.
void ScanWordRest(CBLREADER* r, CBLTOKEN* t) {
    int c;
    while ((c = CblNextChar(r)) != 0 && (IsLetter(c) || IsDigit(c) || c == '-')) {
        append(t, c);
    }
    CblPushBack(r, c);
    t->text = UpperCase(std::move(t->text));
    t->cls = KeywordNumber(t->text);
}

// Gives back the characters in `text` after `keep`, and `last` after them, so
// that they are read again in their order.
void GiveBackTail(CBLREADER* r, CBLTOKEN* t, size_t keep, int last) {
    CblPushBack(r, last);
    for (size_t i = t->text.size(); i > keep; --i) {
        CblPushBack(r, static_cast<unsigned char>(t->text[i - 1]));
    }
    t->text.resize(keep);
}

// The decimal point just read, and the digits after it when a digit follows;
// false (with nothing read) when none does.
bool ScanFraction(CBLREADER* r, CBLTOKEN* t) {
    const int after = CblNextChar(r);
    if (!IsDigit(after)) {
        CblPushBack(r, after);
        return false;
    }
    t->cls = CBL_TOKEN_NUMBER;
    t->text.push_back(r->decimal_point);
    append(t, after);
    int c;
    while ((c = CblNextChar(r)) != 0 && IsDigit(c)) {
        append(t, c);
    }
    CblPushBack(r, c);
    return true;
}

void ScanNumber(CBLREADER* r, CBLTOKEN* t) {
    int c;
    while ((c = CblNextChar(r)) != 0 && IsDigit(c)) {
        append(t, c);
    }
    t->cls = CBL_TOKEN_NUMBER;
    if (c == 0) {
        return;
    }
    if (IsLetter(c)) {  // 1ST-FIELD, 05A
        append(t, c);
        ScanWordRest(r, t);
        return;
    }
    if (c == '-') {  // 05-AMOUNT is a word; 05-12 is 05, "-" and 12
        const size_t digits = t->text.size();
        append(t, c);
        while ((c = CblNextChar(r)) != 0 && (IsDigit(c) || c == '-')) {
            append(t, c);
        }
        if (IsLetter(c)) {
            append(t, c);
            ScanWordRest(r, t);
            return;
        }
        GiveBackTail(r, t, digits, c);
        return;
    }
    if (c == r->decimal_point && ScanFraction(r, t)) {
        return;
    }
    CblPushBack(r, c);
}

// Literal prefixes that change how the literal after them is read.
enum class LiteralPrefix { kNone, kHex, kHexNumber, kOther };

LiteralPrefix PrefixOf(const std::string& word) {
    if (word == "X") {
        return LiteralPrefix::kHex;
    }
    if (word == "H") {
        return LiteralPrefix::kHexNumber;
    }
    if (word == "N" || word == "NX" || word == "Z" || word == "B" || word == "BX" || word == "U") {
        return LiteralPrefix::kOther;
    }
    return LiteralPrefix::kNone;
}

int HexDigit(char c) {
    if (IsDigit(static_cast<unsigned char>(c))) {
        return c - '0';
    }
    const int upper = ToUpper(static_cast<unsigned char>(c));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// X"41" is the byte 41 hex; H"80" the number 128. Text that is no hexadecimal
// number leaves the literal as written.
void DecodeHex(CBLTOKEN* t, LiteralPrefix prefix) {
    std::string bytes;
    uint64_t number = 0;
    for (size_t i = 0; i < t->text.size(); ++i) {
        const int digit = HexDigit(t->text[i]);
        if (digit < 0 || number > (UINT64_MAX >> 4)) {
            return;
        }
        number = number << 4 | static_cast<uint64_t>(digit);
        if (i % 2 == 1) {
            bytes.push_back(static_cast<char>(number & 0xFF));
        }
    }
    if (prefix == LiteralPrefix::kHexNumber) {
        t->cls = CBL_TOKEN_NUMBER;
        t->text = std::to_string(number);
    } else if (t->text.size() % 2 == 0) {
        t->text = std::move(bytes);
    }
}

// A word that prefixes a literal written right after it (X"0D", H"80",
// N"..."): the literal, read in place of the word.
void ScanPrefixedLiteral(CBLREADER* r, CBLTOKEN* t) {
    const LiteralPrefix prefix = PrefixOf(t->text);
    if (prefix == LiteralPrefix::kNone) {
        return;
    }
    const int c = CblNextChar(r);
    if (c != '"' && c != '\'') {
        CblPushBack(r, c);
        return;
    }
    t->text.clear();
    ScanLiteral(r, t, c);
    if (prefix != LiteralPrefix::kOther) {
        DecodeHex(t, prefix);
    }
}

}  // namespace

namespace ks::cobol {

void ScanLiteral(CBLREADER* r, CBLTOKEN* t, int delimiter) {
    t->cls = CBL_TOKEN_LITERAL;
    const int32_t start_line = t->line;
    r->literal_quote = static_cast<char>(delimiter);
    r->literal_broken = false;
    for (;;) {
        int c = CblNextChar(r);
        if (r->literal_broken) {
            r->literal_broken = false;
            r->literal_quote = 0;
            CblPushBack(r, c);
            ReaderMessage(r, start_line, "unterminated literal");
            return;
        }
        if (c == 0) {
            r->literal_quote = 0;
            ReaderMessage(r, start_line, "unterminated literal");
            return;
        }
        if (c == r->literal_quote) {
            // A closing delimiter, unless a second one follows at once.
            const int quote = c;
            r->literal_quote = 0;
            c = CblNextChar(r);
            if (c != quote) {
                CblPushBack(r, c);
                return;
            }
            r->literal_quote = static_cast<char>(quote);
        }
        append(t, c);
    }
}

}  // namespace ks::cobol

namespace {

void ScanSymbol(CBLREADER* r, CBLTOKEN* t, int c) {
    append(t, c);
    auto with_equal = [&](int32_t alone, int32_t with) {
        const int next = CblNextChar(r);
        if (next == '=') {
            append(t, next);
            t->cls = with;
        } else {
            CblPushBack(r, next);
            t->cls = alone;
        }
    };
    switch (c) {
        case '.':
            t->cls = CBL_TOKEN_PERIOD;
            break;
        case '+':
            t->cls = CBL_TOKEN_PLUS;
            break;
        case '-':
            t->cls = CBL_TOKEN_MINUS;
            break;
        case '*':
            t->cls = CBL_TOKEN_STAR;
            break;
        case '/':
            t->cls = CBL_TOKEN_SLASH;
            break;
        case '=':
            with_equal(CBL_TOKEN_EQUAL, CBL_TOKEN_PSEUDO_TEXT);
            break;
        case '<':
            with_equal(CBL_TOKEN_LESS, CBL_TOKEN_LESS_EQUAL);
            break;
        case '>':
            with_equal(CBL_TOKEN_GREATER, CBL_TOKEN_GREATER_EQUAL);
            break;
        default:
            t->cls = CBL_TOKEN_OTHER;
            break;
    }
}

}  // namespace

void CblNextToken(CBLREADER* r, CBLTOKEN* t) {
    clear(r, t);
    int c;
    for (;;) {
        c = CblNextChar(r);
        if (c == r->decimal_point) {
            // A number may start with its decimal point (VALUE .5, or ,5 with
            // DECIMAL-POINT IS COMMA).
            const int after = CblNextChar(r);
            CblPushBack(r, after);
            if (IsDigit(after)) {
                BeginToken(r, t);
                ScanFraction(r, t);
                return;
            }
        }
        if (c == 0 || !(IsSpace(c) || c == ',' || c == ';')) {
            break;
        }
    }
    if (c == 0) {
        return;
    }
    BeginToken(r, t);
    if (IsLetter(c)) {
        append(t, c);
        ScanWordRest(r, t);
        ScanPrefixedLiteral(r, t);
    } else if (IsDigit(c)) {
        append(t, c);
        ScanNumber(r, t);
    } else if (c == '"' || c == '\'') {
        ScanLiteral(r, t, c);
    } else {
        ScanSymbol(r, t, c);
    }
}

void CblNextPicture(CBLREADER* r, CBLTOKEN* t) {
    clear(r, t);
    int c;
    do {
        c = CblNextChar(r);
    } while (c != 0 && IsSpace(c));
    if (c == 0) {
        return;
    }
    BeginToken(r, t);
    t->cls = CBL_TOKEN_PICTURE;
    while (c != 0 && !IsSpace(c)) {
        if (c == '.') {
            // A period followed by a blank or the end ends the entry.
            const int next = CblNextChar(r);
            if (next == 0 || IsSpace(next)) {
                CblPushBack(r, next);
                CblPushBack(r, c);
                break;
            }
            append(t, c);
            c = next;
            continue;
        }
        append(t, c);
        c = CblNextChar(r);
    }
    if (c != 0 && IsSpace(c)) {
        CblPushBack(r, c);
    }
    t->text = UpperCase(std::move(t->text));
}
