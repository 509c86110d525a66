// The stream operations the lexer reads its source with, and a source over a text.
#include "lib/dbc/sqllexer/lexer_stream.h"

#include <cstdint>

#include "lib/base/containers/stream.h"

namespace ks::dbc::lexer {

int SourceGetc(SourceHandle stream) {
    return ks_stgetc_s(stream);
}

DBCLEN SourceTell(SourceHandle stream) {
    const std::int64_t pos = ks_sttell_s(stream);
    // A position too large for a DBCLEN is given as the failure value -1 instead of being cut to a
    // wrong number.
    return pos < 0 || pos > INT32_MAX ? -1 : static_cast<DBCLEN>(pos);
}

bool SourceSeek(SourceHandle stream, DBCLEN pos) {
    // Negative positions are refused before the stream is touched, so a -1 from SourceTell cannot
    // move it.
    return pos >= 0 && ks_stseek_s(stream, pos, 0) == 0;
}

bool SourceGets(SourceHandle stream, KSTCHAR_T* buffer, int count) {
    return ks_stgets_s(buffer, count, stream) != nullptr;
}

std::optional<SourceText> SourceTextOf(SourceHandle stream) {
    const auto* data = static_cast<const ks::stream::STREAMDATA*>(stream);
    // The type is tested first because the string record is meaningful only for a string stream.
    if (data == nullptr || data->type != ks::stream::kStringStream) {
        return std::nullopt;
    }
    const ks::stream::STRINGDATA& string = data->data.string;
    // A position equal to the length passes: it is the end of the text, with nothing left to read.
    if (string.unget != 0 || string.length > INT32_MAX || string.pos > string.length) {
        return std::nullopt;
    }
    // The view points into the stream's buffer, which must outlive every reader using it.
    return SourceText{{string.buffer, string.length}, static_cast<DBCLEN>(string.pos)};
}

SourceHandle SourceOverText(KSHEAP heap, KSTCHAR_T* text, std::size_t length) {
    return ks_ststring_s(heap, text, length);
}

void SourceClose(SourceHandle stream) {
    ks_stclose_s(stream);
}

}  // namespace ks::dbc::lexer
