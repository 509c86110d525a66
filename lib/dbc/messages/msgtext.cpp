// Writing a queue's message record into the outputs of DBCQueryMsgS, wide texts made single-byte.
#include "lib/dbc/messages/msgtext.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "lib/base/text/cp1252.h"

namespace ks::dbc {
namespace {

std::string WideToAnsi(const char16_t* wide) {
    std::string text;
    for (; *wide != 0; ++wide) {
        bool high_surrogate = *wide >= 0xD800 && *wide <= 0xDBFF;
        // Reading wide[1] stays within the text: *wide is not zero here, so the next unit is at
        // worst the terminating NUL. The pair D83D DE00 makes one pass through the conversion,
        // while a lone surrogate is converted by itself.
        if (high_surrogate && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
            ++wide;  // one character, one replacement
        }
        text += ks::text::Cp1252FromUnicode(*wide);
    }
    return text;
}

// Length without trailing blanks.
DBCLEN TrimmedLength(std::string_view text) {
    // Finds nothing in an empty or all-blank text, which then counts as 0; "abc  " counts as 3.
    std::size_t end = text.find_last_not_of(' ');
    return static_cast<DBCLEN>(end == std::string_view::npos ? 0 : end + 1);
}

void WriteState(const QueryOutputs& out, const KSTCHAR_T* state) {
    if (out.state != nullptr) {
        // Copies six bytes, so both the source and the caller's buffer must hold five characters
        // and a NUL.
        std::memcpy(out.state, state, 6);
    }
}

// Copies at most text_max - 1 characters and a NUL.
void WriteText(const QueryOutputs& out, std::string_view text) {
    if (out.text != nullptr && out.text_max > 0) {
        // The check for a positive text_max keeps the subtraction from wrapping. With text_max 10
        // a text of 12 characters is cut to 9, and with 1 only the NUL is written.
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(out.text_max) - 1);
        std::memcpy(out.text, text.data(), n);
        out.text[n] = '\0';
    }
}

}  // namespace

// The view is valid only while the record's text and `converted` both stay unchanged.
std::string_view RecordText(const SQLERR& record, std::string& converted) {
    if (record.unicode != 0) {
        converted = WideToAnsi(reinterpret_cast<const char16_t*>(record.errmsg));
        return converted;
    }
    return record.errmsg;
}

void WriteRecord(const QueryOutputs& out, const SQLERR& record) {
    if (out.code != nullptr) {
        *out.code = record.code;
    }
    KSTCHAR_T state[6] = {};
    // Only five characters are taken, so the state written out ends in a NUL whatever the record's
    // sixth byte holds.
    std::memcpy(state, record.state, 5);
    WriteState(out, state);
    if (out.native != nullptr) {
        *out.native = record.native;
    }
    std::string converted;
    std::string_view text = RecordText(record, converted);
    if (record.unicode != 0 && out.text != nullptr && out.text_max > 0) {
        // For a wide record the whole buffer is cleared, not just the part the text fills, so
        // text_max must not exceed its real size. The conversion comes first, so when it fails the
        // buffer is untouched.
        std::memset(out.text, 0, static_cast<std::size_t>(out.text_max));
    }
    WriteText(out, text);
    // Measured on the full text, so a caller can tell that its buffer was too small.
    if (out.text_length != nullptr) {
        *out.text_length = TrimmedLength(text) + 1;
    }
}

void WriteOutOfMemory(const QueryOutputs& out, const KSTCHAR_T* text) {
    std::string_view message = text != nullptr ? text : "";
    if (out.code != nullptr) {
        *out.code = DBC_ERROR;
    }
    WriteState(out, "HY001");
    if (out.native != nullptr) {
        *out.native = 0;
    }
    WriteText(out, message);
    if (out.text_length != nullptr) {
        *out.text_length = TrimmedLength(message);
    }
}

// The code written is DBC_SUCCESS; only the return value of DBCQueryMsgS, DBC_NO_DATA, marks the
// end of the records.
void WriteNothing(const QueryOutputs& out) {
    if (out.code != nullptr) {
        *out.code = DBC_SUCCESS;
    }
    WriteState(out, "00000");
    WriteText(out, "");
    if (out.text_length != nullptr) {
        *out.text_length = 0;
    }
}

}  // namespace ks::dbc
