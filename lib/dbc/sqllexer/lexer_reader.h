// One read of a token: the scan, the caller's queue and token together, with
// the character-level operations every scanner builds on.
#pragma once

#include <optional>
#include <string_view>

#include "lib/dbc/sqllexer/lexer_scan.h"
#include "lib/dbc/sqllexer/lexer_stream.h"

namespace ks::dbc::lexer {

// A place in the source to come back to after looking ahead.
struct Mark {
    DBCLEN next;  // where reading continues
    DBCLEN last;  // position of the character read last
};

class Reader {
  public:
    // A stream over text is read in place, its position handed back when
    // the reader ends; other streams are read a character per call.
    Reader(SCAN& scan, DBCHANDLE queue, DBCTOKEN_S& token)
        : scan_(scan),
          queue_(queue),
          token_(token),
          dialect_(*scan.dialect),
          in_place_(SourceTextOf(scan.stream)) {}
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // ---- characters ----

    // The next character (kEndOfSource at the end); line ends are dropped
    // while the scan ignores them.
    int GetCharacter();
    // Gives back the character read last (the end of the text stays read).
    void UngetCharacter(int c);
    // Position of the character read last.
    DBCLEN LastPosition() const { return last_; }
    DBCLEN NextPosition() const { return in_place_ ? in_place_->next : SourceTell(scan_.stream); }
    Mark MarkHere() const { return {NextPosition(), last_}; }
    void ReturnTo(const Mark& mark);

    // From `c`, skips white space and comments and returns the first
    // significant character (kEndOfSource at the end). An open block comment
    // registers its error when `report` is set.
    int SkipSeparator(int c, bool report);

    // Reads the next character when it is `expected`; otherwise leaves it.
    bool Accept(int expected);
    // Reads `sequence` when the next characters are exactly it; otherwise
    // leaves them all.
    bool AcceptSequence(std::string_view sequence);

    // ---- the token ----

    void ClearToken();
    // Empties the text only.
    void ClearText();
    // Appends to the text while it fits; the first character beyond registers
    // the too-long error once per token.
    void PutCharacter(int c);
    void SetText(std::string_view text);
    // The end-of-statement token: type 0, the dialect's text, length 0.
    void SetEndOfStatement();
    std::string_view Text() const { return {token_.string, static_cast<size_t>(token_.cstring)}; }
    DBCTOKEN_S& token() { return token_; }
    SCAN& scan() { return scan_; }
    const Dialect& dialect() const { return dialect_; }

    // ---- messages ----

    // "42000" with the text and an optional second part.
    void SyntaxError(const KSTCHAR_T* text, const KSTCHAR_T* detail = nullptr);
    // "42000" with the text followed by the token text.
    void SyntaxErrorWithToken(const KSTCHAR_T* text);
    void Register(const KSTCHAR_T* state, int native, DBCRETURN code, const KSTCHAR_T* text,
                  const KSTCHAR_T* detail = nullptr);

  private:
    // The next byte of the source (kEndOfSource at its end) and a move of
    // the reading position, in place or through the stream.
    int NextByte();
    void Seek(DBCLEN pos);
    // Registers the illegal-character error for a NUL byte once per scan.
    void RefuseNul();
    // After "--": reads the rest of a line comment and returns true, or, for
    // the escape start "--(*", returns false without consuming anything.
    bool SkipLineCommentAfterDashes();
    // After "/*": skips the block comment with everything nested in it;
    // false at the end of the text.
    bool SkipBlockComment(bool report);

    SCAN& scan_;
    DBCHANDLE queue_;
    DBCTOKEN_S& token_;
    const Dialect& dialect_;
    DBCLEN last_ = 0;
    std::optional<SourceText> in_place_;
};

// The scanners of a token; `c` is its first character, already read.
void ScanToken(Reader& reader, int c);
void ScanUnsignedNumericLiteral(Reader& reader, int c);
void ScanRegularIdentifier(Reader& reader, int c);
void ScanOther(Reader& reader, int c);
// Character mode: the next character as a token.
void ScanCharacter(Reader& reader);
// Host-language mode 3: a COBOL data name from `c`; false (and nothing read)
// when the characters form none.
bool ScanCobolDataName(Reader& reader, int c);

// Checks of the date and time literals.
bool VerifyDateString(std::string_view text);
bool VerifyTimeString(std::string_view text);
bool IsTimeZoneInterval(std::string_view text);

// The byte no statement text may hold.
inline constexpr int kNul = 0;

// Character classes.
inline bool IsWhiteSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsNewLine(int c) {
    return c == '\r' || c == '\n';
}
inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
inline bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsIdentifierPart(int c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}
inline int ToUpperLetter(int c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace ks::dbc::lexer
