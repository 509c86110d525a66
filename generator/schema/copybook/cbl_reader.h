// The COBOL source reader: physical lines in one of three source formats
// turned into the characters of the text area, with sequence numbers, comment,
// debug and directive lines dropped, tabs expanded and continuation lines
// joined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator/schema/copybook/cbl_types.h"
#include "generator/schema/copybook/diagnostics.h"
#include "lib/base/containers/stream.h"

// Options of CblSetReaderOption.
enum : int32_t {
    CBL_READER_FORMAT = 1,
    CBL_READER_TAB_WIDTH = 2,
    CBL_READER_DECIMAL_POINT = 3,
};

struct CBLREADER {
    KSHANDLE stream = nullptr;                      // not owned
    ks::cobol::Diagnostics* diagnostics = nullptr;  // not owned, may be null
    std::shared_ptr<const std::string> name;        // for messages

    char decimal_point = '.';
    int32_t format = CBL_FORMAT_FIXED80;
    int32_t tab_width = 8;

    // The current line after tab expansion.
    std::string line;
    int32_t line_number = 0;
    bool in_line = false;  // false: the state "no line"
    size_t pos = 0;        // next index of `line` to deliver
    size_t last_index = 0;
    size_t previous_last_index = 0;
    size_t pending_blanks = 0;  // separator or literal padding still to deliver
    bool at_end = false;

    // Characters given back, delivered again last-in first-out, with the line
    // each came from.
    std::vector<std::pair<int, int32_t>> pushed_back;

    char literal_quote = 0;       // delimiter of the literal under way, or 0
    bool literal_broken = false;  // a line ended the literal under way

    int32_t char_line = 0;        // line of the character delivered last
    int32_t last_token_line = 0;  // line on which the last token began

    // A prepared text (a copybook after REPLACING) replaces the stream.
    bool prepared = false;
    std::string prepared_text;
    std::vector<int32_t> prepared_lines;
    size_t prepared_pos = 0;
};

// A reader over `stream` in "FIXED 80" with tab width 8 and decimal point ".";
// null when memory is short. The stream stays the caller's. `file_name` is
// the name that messages give for the source.
CBLREADER* CblCreateReader(KSHANDLE stream, std::string_view file_name = {});
void CblFreeReader(CBLREADER* reader);
void CblSetReaderOption(CBLREADER* reader, int32_t option, int32_t value);
// The next character of the text area; 0 at the end of the input.
int CblNextChar(CBLREADER* reader);
void CblPushBack(CBLREADER* reader, int c);

namespace ks::cobol {

constexpr size_t kPushBackLimit = 1024;

struct ReaderDeleter {
    void operator()(CBLREADER* reader) const { CblFreeReader(reader); }
};
using ReaderPtr = std::unique_ptr<CBLREADER, ReaderDeleter>;

// A reader that delivers `text` as it stands (no formats, no comments);
// `lines` gives the source line of every character of `text`.
ReaderPtr CreatePreparedReader(std::string text, std::vector<int32_t> lines,
                               std::shared_ptr<const std::string> name);

// Plain ASCII classes, whatever the locale.
inline bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
inline int ToUpper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}
std::string UpperCase(std::string text);

// Reports through the reader's diagnostics, when it has any.
void ReaderMessage(const CBLREADER* reader, int32_t line, std::string text);

}  // namespace ks::cobol
