/*
 * Cuts the characters of a CBLREADER into COBOL tokens. CblNextToken passes over separators, notes
 * where the token starts, and lets its first character choose the scanner for words, numbers,
 * literals or symbols. A scanner that has to read past its token gives the excess back with
 * CblPushBack, so the next call resumes there. CblNextPicture is a second way in, for picture
 * strings, whose commas, signs and inner periods must stay together; the caller has to know which
 * of the two is due. The reader also carries state between calls: the line of the last token and
 * the delimiter of an open literal.
 */
#include <string>

#include "generator/schema/cobol/cbl_token.h"

using namespace ks::cobol;

namespace {

void append(CBLTOKEN* t, int c) {
    // Text over the limit is dropped while the scanner reads on, so a token that is too long still
    // ends at its proper place.
    if (t->text.size() < kTokenTextLimit) {
        t->text.push_back(static_cast<char>(c));
    }
}

void begin_token(CBLREADER* r, CBLTOKEN* t) {
    // Called after the first character is read and before the scanner goes further, so a token
    // that runs on keeps the line where it began.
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
    // Without a reader, line and file keep what the token held before.
    if (r != nullptr) {
        t->line = r->char_line;
        t->file = r->name;
    }
}

// Letters, digits and hyphens, starting with `c` already appended.
void scan_word_rest(CBLREADER* r, CBLTOKEN* t) {
    int c;
    while ((c = CblNextChar(r)) != 0 && (is_letter(c) || is_digit(c) || c == '-')) {
        append(t, c);
    }
    CblPushBack(r, c);
    // Folded before the lookup, so that "pic" and "PIC" get the same class and names compare equal
    // later.
    t->text = upper_case(std::move(t->text));
    t->cls = keyword_number(t->text);
}

// Gives back the characters in `text` after `keep`, and `last` after them, so
// that they are read again in their order.
void give_back_tail(CBLREADER* r, CBLTOKEN* t, size_t keep, int last) {
    // The last character pushed back is the first one read again. For "05-12" and a blank, with 2
    // to keep, the blank goes back first, then 2, 1 and the hyphen; the hyphen is read next.
    CblPushBack(r, last);
    for (size_t i = t->text.size(); i > keep; --i) {
        CblPushBack(r, static_cast<unsigned char>(t->text[i - 1]));
    }
    t->text.resize(keep);
}

void scan_number(CBLREADER* r, CBLTOKEN* t) {
    int c;
    while ((c = CblNextChar(r)) != 0 && is_digit(c)) {
        append(t, c);
    }
    // Holds for every exit except those through scan_word_rest, which sets the class anew.
    t->cls = CBL_TOKEN_NUMBER;
    if (c == 0) {
        return;
    }
    if (is_letter(c)) {  // 1ST-FIELD, 05A
        append(t, c);
        scan_word_rest(r, t);
        return;
    }
    if (c == '-') {  // 05-AMOUNT is a word; 05-12 is 05, "-" and 12
        const size_t digits = t->text.size();
        append(t, c);
        // Only a letter makes this a word, and it may come after more digits and hyphens: 05-12-A
        // is one word, while 05-12-3 yields just 05 and the rest is read again.
        while ((c = CblNextChar(r)) != 0 && (is_digit(c) || c == '-')) {
            append(t, c);
        }
        if (is_letter(c)) {
            append(t, c);
            scan_word_rest(r, t);
            return;
        }
        give_back_tail(r, t, digits, c);
        return;
    }
    if (c == r->decimal_point) {
        // The point belongs to the number only if a digit follows. "12.5" is one token; in "12."
        // before a blank, the blank and then the point go back, and the point becomes the period
        // token.
        const int after = CblNextChar(r);
        if (is_digit(after)) {
            append(t, c);
            append(t, after);
            while ((c = CblNextChar(r)) != 0 && is_digit(c)) {
                append(t, c);
            }
            CblPushBack(r, c);
            return;
        }
        CblPushBack(r, after);
        CblPushBack(r, c);
        return;
    }
    CblPushBack(r, c);
}

}  // namespace

namespace ks::cobol {

void scan_literal(CBLREADER* r, CBLTOKEN* t, int delimiter) {
    t->cls = CBL_TOKEN_LITERAL;
    const int32_t start_line = t->line;
    r->literal_quote = static_cast<char>(delimiter);
    r->literal_broken = false;
    for (;;) {
        int c = CblNextChar(r);
        // The character that arrived with the flag is no part of the literal, so it is given back
        // once literal_quote is cleared. The message names the line where the literal opened, and
        // the text gathered so far stays in the token.
        if (r->literal_broken) {
            r->literal_broken = false;
            r->literal_quote = 0;
            CblPushBack(r, c);
            reader_message(r, start_line, "unterminated literal");
            return;
        }
        if (c == 0) {
            r->literal_quote = 0;
            reader_message(r, start_line, "unterminated literal");
            return;
        }
        if (c == r->literal_quote) {
            // A closing delimiter, unless a second one follows at once.
            const int quote = c;
            // Cleared before looking ahead, so that what follows a closing delimiter is not read
            // as literal text. A doubled delimiter opens the literal again and is appended once:
            // 'IT''S' gives IT'S.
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

void scan_symbol(CBLREADER* r, CBLTOKEN* t, int c) {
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
    // Commas and semicolons count as blanks between tokens only; a decimal comma inside a number
    // is taken by scan_number.
    do {
        c = CblNextChar(r);
    } while (c != 0 && (is_space(c) || c == ',' || c == ';'));
    if (c == 0) {
        return;
    }
    begin_token(r, t);
    if (is_letter(c)) {
        append(t, c);
        scan_word_rest(r, t);
    } else if (is_digit(c)) {
        append(t, c);
        scan_number(r, t);
    } else if (c == '"' || c == '\'') {
        scan_literal(r, t, c);
    } else {
        scan_symbol(r, t, c);
    }
}

void CblNextPicture(CBLREADER* r, CBLTOKEN* t) {
    clear(r, t);
    int c;
    do {
        c = CblNextChar(r);
    } while (c != 0 && is_space(c));
    if (c == 0) {
        return;
    }
    begin_token(r, t);
    t->cls = CBL_TOKEN_PICTURE;
    while (c != 0 && !is_space(c)) {
        // In "ZZ9.99." before a blank, the first period is followed by 9 and stays in the picture;
        // the second goes back together with the blank, to be read as the period token.
        if (c == '.') {
            // A period followed by a blank or the end ends the entry.
            const int next = CblNextChar(r);
            if (next == 0 || is_space(next)) {
                CblPushBack(r, next);
                CblPushBack(r, c);
                break;
            }
            append(t, c);
            // Not appended yet: the next round tests it like any other character, as it may be a
            // period itself.
            c = next;
            continue;
        }
        append(t, c);
        c = CblNextChar(r);
    }
    // After the break above, c is the period already given back, so only a blank that ended the
    // loop is returned here.
    if (c != 0 && is_space(c)) {
        CblPushBack(r, c);
    }
    t->text = upper_case(std::move(t->text));
}
