// Tokens of COBOL source text and the keywords the parser knows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "generator/schema/copybook/cbl_reader.h"

// Token classes. A keyword's class is its keyword number (CBL_KW_...).
enum : int32_t {
    CBL_TOKEN_END = 0,
    CBL_TOKEN_WORD = 1,
    CBL_TOKEN_NUMBER = 2,
    CBL_TOKEN_LITERAL = 3,
    CBL_TOKEN_PERIOD = 4,
    CBL_TOKEN_PLUS = 5,
    CBL_TOKEN_MINUS = 6,
    CBL_TOKEN_STAR = 7,
    CBL_TOKEN_SLASH = 8,
    CBL_TOKEN_EQUAL = 9,
    CBL_TOKEN_LESS = 10,
    CBL_TOKEN_GREATER = 11,
    CBL_TOKEN_LESS_EQUAL = 12,
    CBL_TOKEN_GREATER_EQUAL = 13,
    CBL_TOKEN_PSEUDO_TEXT = 14,  // "=="
    CBL_TOKEN_PICTURE = 98,
    CBL_TOKEN_OTHER = 99,
};

// Keyword numbers; synonyms share one.
enum : int32_t {
    CBL_KW_ACCESS = 200,
    CBL_KW_ALTERNATE,
    CBL_KW_AND,
    CBL_KW_AUTOMATIC,
    CBL_KW_BINARY,
    CBL_KW_CHARACTERS,
    CBL_KW_CLOSE,
    CBL_KW_COMP,
    CBL_KW_COMP_0,
    CBL_KW_COMP_1,
    CBL_KW_COMP_2,
    CBL_KW_COMP_3,
    CBL_KW_COMP_4,
    CBL_KW_COMP_5,
    CBL_KW_COMP_6,
    CBL_KW_COMP_X,
    CBL_KW_CONTAINS,
    CBL_KW_COPY,
    CBL_KW_DEPENDING,
    CBL_KW_DISPLAY,
    CBL_KW_DISPLAY_1,
    CBL_KW_DUPLICATES,
    CBL_KW_DYNAMIC,
    CBL_KW_END_START,
    CBL_KW_EQUAL,
    CBL_KW_EXCLUSIVE,
    CBL_KW_EXTEND,
    CBL_KW_FD,
    CBL_KW_FILE,
    CBL_KW_FILLER,
    CBL_KW_FIXED,
    CBL_KW_FROM,
    CBL_KW_GREATER,
    CBL_KW_I_O,
    CBL_KW_IN,
    CBL_KW_INDEXED,
    CBL_KW_INPUT,
    CBL_KW_INVALID,
    CBL_KW_IS,
    CBL_KW_KEY,
    CBL_KW_LABEL,
    CBL_KW_LEADING,
    CBL_KW_LENGTH,
    CBL_KW_LESS,
    CBL_KW_LINE,
    CBL_KW_LOCK,
    CBL_KW_MANUAL,
    CBL_KW_MODE,
    CBL_KW_MULTIPLE,
    CBL_KW_NEXT,
    CBL_KW_NO,
    CBL_KW_NOT,
    CBL_KW_OCCURS,
    CBL_KW_OF,
    CBL_KW_ON,
    CBL_KW_OPEN,
    CBL_KW_OPTIONAL,
    CBL_KW_OR,
    CBL_KW_ORGANIZATION,
    CBL_KW_OUTPUT,
    CBL_KW_PACKED_DECIMAL,
    CBL_KW_PIC,
    CBL_KW_PREVIOUS,
    CBL_KW_RANDOM,
    CBL_KW_READ,
    CBL_KW_RECORD,
    CBL_KW_RECORDS,
    CBL_KW_RECORDING,
    CBL_KW_REDEFINES,
    CBL_KW_RELATIVE,
    CBL_KW_RENAMES,
    CBL_KW_REPLACING,
    CBL_KW_REVERSED,
    CBL_KW_REWIND,
    CBL_KW_SELECT,
    CBL_KW_SEPARATE,
    CBL_KW_SEQUENTIAL,
    CBL_KW_SIGN,
    CBL_KW_SIZE,
    CBL_KW_START,
    CBL_KW_STATUS,
    CBL_KW_THAN,
    CBL_KW_THROUGH,
    CBL_KW_TO,
    CBL_KW_TRAILING,
    CBL_KW_USAGE,
    CBL_KW_VALUE,
    CBL_KW_VARIABLE,
    CBL_KW_VARYING,
    CBL_KW_WITH,
    CBL_KW_WORKING_STORAGE,
};

struct CBLTOKEN {
    int32_t cls = CBL_TOKEN_END;
    std::string text;  // at most kTokenTextLimit characters
    int32_t line = 0;  // line of its first character
    bool first_on_line = false;
    std::shared_ptr<const std::string> file;  // source that delivered it
};

void CblNextToken(CBLREADER* reader, CBLTOKEN* token);
// The next picture character-string (class 98), read after PIC or PICTURE.
void CblNextPicture(CBLREADER* reader, CBLTOKEN* token);

namespace ks::cobol {

constexpr size_t kTokenTextLimit = 2048;

struct Keyword {
    std::string_view text;
    int32_t number;
};

// The keyword table in its order (102 entries).
const Keyword* KeywordTable(size_t* count);
// The keyword number of an upper-cased word, or CBL_TOKEN_WORD.
int32_t KeywordNumber(std::string_view word);

// Reads a nonnumeric literal whose opening `delimiter` was just read: its
// text without delimiters, a doubled delimiter standing for one. A literal
// that its line ends without a continuation line, or the end of the input,
// ends with a message.
void ScanLiteral(CBLREADER* reader, CBLTOKEN* token, int delimiter);

}  // namespace ks::cobol
