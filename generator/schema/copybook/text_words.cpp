// The text words COPY ... REPLACING compares: read from the source, compared, quoted.
#include "generator/schema/copybook/text_words.h"

#include "generator/schema/copybook/cbl_token.h"

namespace ks::cobol {
namespace {

// Cuts a reader's text into the words that REPLACING matches, and compares them. NextTextWord
// passes over separators, noting them in `spaced`, then lets the first character choose the kind
// of word. The helpers look ahead by reading and pushing back, so characters must go back in the
// reverse order of reading.
bool EndsRun(int c) {
    return c == 0 || IsSpace(c) || c == '"' || c == '\'' || c == '(' || c == ')' || c == ':';
}

// A "," ";" or "." followed by a blank or the end is a separator.
bool SeparatorFollows(CBLREADER* r, int c) {
    // Thus "1,5" stays one word, while "A, B" is two.
    if (c != ',' && c != ';' && c != '.') {
        return false;
    }
    const int next = CblNextChar(r);
    CblPushBack(r, next);
    return next == 0 || IsSpace(next);
}

bool PseudoDelimiterFollows(CBLREADER* r, int c) {
    if (c != '=') {
        return false;
    }
    const int next = CblNextChar(r);
    CblPushBack(r, next);
    return next == '=';
}

// "==" comes next.
bool PseudoDelimiterFollows(CBLREADER* r) {
    const int next = CblNextChar(r);
    const bool found = PseudoDelimiterFollows(r, next);
    // The second character went back inside the call above; the first follows it, so both are read
    // again in order.
    CblPushBack(r, next);
    return found;
}

// Quotes inside the content are doubled: IT'S becomes 'IT''S'.
std::string Quoted(const std::string& content, char quote) {
    std::string text(1, quote);
    for (char c : content) {
        text.push_back(c);
        if (c == quote) {
            text.push_back(c);
        }
    }
    text.push_back(quote);
    return text;
}

}  // namespace

bool NextTextWord(CBLREADER* r, TextWord& word, bool pseudo_text) {
    word = TextWord{};
    int c = CblNextChar(r);
    for (;;) {
        if (c == 0) {
            return false;
        }
        if (IsSpace(c) || ((c == ',' || c == ';') && SeparatorFollows(r, c))) {
            word.spaced = true;
            c = CblNextChar(r);
            continue;
        }
        break;
    }
    // Taken after the separators, so that it is the line where the word begins.
    word.line = r->char_line;
    if (c == '"' || c == '\'') {
        CBLTOKEN literal;
        literal.line = word.line;
        ScanLiteral(r, &literal, c);
        word.kind = TextWord::kLiteral;
        word.text = Quoted(literal.text, static_cast<char>(c));
        return true;
    }
    // A colon stands alone too, so ":TAG:-NAME" yields ":", "TAG", ":" and "-NAME".
    if (c == '(' || c == ')' || c == ':') {
        word.kind = TextWord::kParenthesis;
        word.text.assign(1, static_cast<char>(c));
        return true;
    }
    // In pseudo-text a period may touch the closing delimiter, as in "==.==".
    if (c == '.' && (SeparatorFollows(r, c) || (pseudo_text && PseudoDelimiterFollows(r)))) {
        word.kind = TextWord::kPeriod;
        word.text = ".";
        return true;
    }
    if (pseudo_text && PseudoDelimiterFollows(r, c)) {
        CblNextChar(r);
        word.kind = TextWord::kPseudoTextDelimiter;
        word.text = "==";
        return true;
    }
    word.kind = TextWord::kWord;
    for (;;) {
        // Characters past the limit are read but dropped, so that they don't start another word.
        if (word.text.size() < kTokenTextLimit) {
            word.text.push_back(static_cast<char>(c));
        }
        c = CblNextChar(r);
        if (EndsRun(c) || SeparatorFollows(r, c) || (pseudo_text && PseudoDelimiterFollows(r, c))) {
            CblPushBack(r, c);
            return true;
        }
    }
}

// Literals keep their delimiters, so "A" and 'A' differ. `spaced` and `line` don't count.
bool SameTextWord(const TextWord& a, const TextWord& b) {
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == TextWord::kLiteral) {
        return a.text == b.text;
    }
    return UpperCase(a.text) == UpperCase(b.text);
}

}  // namespace ks::cobol
