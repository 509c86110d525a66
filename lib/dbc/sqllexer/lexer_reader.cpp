// Reading a token character by character: look-ahead, comments, separators, token text, errors.
#include "lib/dbc/sqllexer/lexer_reader.h"

#include <algorithm>
#include <cstring>

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc::lexer {

// While reading in place only in_place_->next moves. The stream has to be brought to that position
// at the end, or the next reader would start at the old one.
Reader::~Reader() {
    if (in_place_) {
        SourceSeek(scan_.stream, in_place_->next);
    }
}

int Reader::NextByte() {
    if (!in_place_) {
        return SourceGetc(scan_.stream);
    }
    const std::string_view text = in_place_->text;
    const auto next = static_cast<std::size_t>(in_place_->next);
    // The position does not move at the end, so further reads keep returning kEndOfSource.
    if (next >= text.size()) {
        return kEndOfSource;
    }
    ++in_place_->next;
    return static_cast<unsigned char>(text[next]);
}

void Reader::Seek(DBCLEN pos) {
    if (!in_place_) {
        // In place, a position equal to the text's size is valid and means the end; positions
        // outside the text are ignored.
        SourceSeek(scan_.stream, pos);
    } else if (pos >= 0 && static_cast<std::size_t>(pos) <= in_place_->text.size()) {
        in_place_->next = pos;
    }
}

int Reader::GetCharacter() {
    for (;;) {
        // Noted anew for each byte, so last_ is the position of the character returned, not of a
        // line break skipped before it.
        last_ = NextPosition();
        const int c = NextByte();
        // The NUL is registered but still returned, and the callers see it as a character.
        if (c == kNul) {
            RefuseNul();
        }
        if (!(scan_.ignore_crlf && IsNewLine(c))) {
            return c;
        }
    }
}

void Reader::RefuseNul() {
    // Names and literals are NUL-terminated texts from here on: a NUL inside
    // one would cut it, so the statement is refused (once, however often
    // looking ahead reads the byte).
    if (!scan_.nul_reported) {
        scan_.nul_reported = 1;
        SyntaxError(dialect_.illegal_character, "NUL");
    }
}

// Goes back one character only, as last_ holds a single position; longer steps back need a Mark.
// At the end nothing was consumed, so nothing is undone.
void Reader::UngetCharacter(int c) {
    if (c != kEndOfSource) {
        Seek(last_);
    }
}

void Reader::ReturnTo(const Mark& mark) {
    Seek(mark.next);
    // last_ is restored too, so that UngetCharacter and LastPosition work as they did at the mark.
    last_ = mark.last;
}

bool Reader::Accept(int expected) {
    const int c = GetCharacter();
    if (c == expected) {
        return true;
    }
    UngetCharacter(c);
    return false;
}

// All or nothing: if "-(*" is wanted and "-(x" is found, reading returns to before the "-".
bool Reader::AcceptSequence(std::string_view sequence) {
    const Mark before = MarkHere();
    for (char expected : sequence) {
        if (GetCharacter() != static_cast<unsigned char>(expected)) {
            ReturnTo(before);
            return false;
        }
    }
    return true;
}

bool Reader::SkipLineCommentAfterDashes() {
    const Mark after_dashes = MarkHere();
    // "--(*" starts an escape and is no comment. False leaves reading right after the dashes, and
    // the caller decides how far to go back.
    if (AcceptSequence("(*")) {
        ReturnTo(after_dashes);
        return false;
    }
    // The line break is consumed with the comment. Under ignore_crlf GetCharacter never returns
    // one, so the comment then runs to the end of the source.
    int c = GetCharacter();
    while (c != kEndOfSource && !IsNewLine(c)) {
        c = GetCharacter();
    }
    return true;
}

bool Reader::SkipBlockComment(bool report) {
    // Every character inside passes through the separator rules, so comments
    // nest and a line comment inside hides the rest of its line.
    int depth = 1;
    int c = GetCharacter();
    for (;;) {
        if (c == kEndOfSource) {
            if (report) {
                SyntaxError(DBCMSG_UNTERMINATED_COMMENT_S);
            }
            return false;
        }
        const int first = c;
        c = GetCharacter();
        if (first == '*' && c == '/') {
            if (--depth == 0) {
                return true;
            }
            c = GetCharacter();
        } else if (first == '/' && c == '*') {
            ++depth;
            c = GetCharacter();
        } else if (first == '-' && c == '-') {
            // An escape start is plain text here: either way reading goes on.
            SkipLineCommentAfterDashes();
            c = GetCharacter();
        }
    }
}

// Takes a character already read and returns the first one that belongs to no separator, likewise
// already read.
int Reader::SkipSeparator(int c, bool report) {
    for (;;) {
        if (IsWhiteSpace(c)) {
            c = GetCharacter();
            continue;
        }
        if (c == '-' || c == '/') {
            // Taken after the first character, so a lone "-" or "/" is returned with reading right
            // behind it and last_ pointing at it.
            const Mark after_first = MarkHere();
            const int second = GetCharacter();
            if (c == '-' && second == '-' && SkipLineCommentAfterDashes()) {
                c = GetCharacter();
                continue;
            }
            if (c == '/' && second == '*') {
                if (!SkipBlockComment(report)) {
                    return kEndOfSource;
                }
                c = GetCharacter();
                continue;
            }
            ReturnTo(after_first);
        }
        return c;
    }
}

void Reader::ClearToken() {
    token_.cstring = 0;
    token_.flags = 0;
    // PutCharacter writes no terminator; the zeroed buffer is what ends the text. The token's type
    // is left alone.
    std::memset(token_.string, 0, static_cast<size_t>(token_.cstringmax));
}

void Reader::ClearText() {
    std::memset(token_.string, 0, static_cast<size_t>(token_.cstringmax));
    token_.cstring = 0;
}

void Reader::PutCharacter(int c) {
    // The last byte is kept for the NUL: with cstringmax 8, seven characters fit.
    if (token_.cstring < token_.cstringmax - 1) {
        token_.string[token_.cstring++] = static_cast<KSTCHAR_T>(c);
        return;
    }
    // Further characters are dropped while the caller reads on to the token's end; ftrunc keeps
    // the message from repeating for each of them.
    if (!scan_.ftrunc) {
        scan_.ftrunc = 1;
        Register("HY000", 1, DBC_ERROR, dialect_.too_long, token_.string);
    }
}

// cstringmax must be at least 1. `text` must not point into the token's buffer, which is zeroed
// before the copy.
void Reader::SetText(std::string_view text) {
    ClearText();
    const size_t n = std::min(text.size(), static_cast<size_t>(token_.cstringmax - 1));
    std::memcpy(token_.string, text.data(), n);
    token_.cstring = static_cast<DBCLEN>(n);
}

void Reader::SetEndOfStatement() {
    SetText(dialect_.end_of_statement);
    token_.type = DBC_TOKEN_END;
    // Has to follow SetText, which sets the length: the end token shows a text but counts as
    // empty.
    token_.cstring = 0;
}

void Reader::SyntaxError(const KSTCHAR_T* text, const KSTCHAR_T* detail) {
    Register("42000", 0, DBC_ERROR, text, detail);
}

// The detail is the text stored so far, so a character that should appear in the message has to be
// put first, as ScanOther does.
void Reader::SyntaxErrorWithToken(const KSTCHAR_T* text) {
    SyntaxError(text, token_.string);
}

void Reader::Register(const KSTCHAR_T* state, int native, DBCRETURN code, const KSTCHAR_T* text,
                      const KSTCHAR_T* detail) {
    DBCRegisterMsgS(queue_, state, native, code, text, detail);
}

}  // namespace ks::dbc::lexer
