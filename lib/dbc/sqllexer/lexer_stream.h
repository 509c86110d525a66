// The few stream operations the lexer reads its source with. Positions are
// stream positions, so a token's position can be handed back to the stream.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

namespace ks::dbc::lexer {

using SourceHandle = void*;
constexpr int kEndOfSource = -1;

// The next byte (0 to 255), or kEndOfSource.
int SourceGetc(SourceHandle stream);
// The position, or -1.
DBCLEN SourceTell(SourceHandle stream);
// true when the stream now stands at `pos`.
bool SourceSeek(SourceHandle stream, DBCLEN pos);
// One line of at most count - 1 bytes into `buffer`, terminated; false at
// the end of the source.
bool SourceGets(SourceHandle stream, KSTCHAR_T* buffer, int count);

// The text of a stream over text, to be read in place, and the position
// reading goes on from; none for a file stream, a text beyond the positions
// a DBCLEN holds, or a pushed-back character pending.
struct SourceText {
    std::string_view text;
    DBCLEN next;
};
std::optional<SourceText> SourceTextOf(SourceHandle stream);

// A stream over `length` bytes of `text`, its record in `heap`; null on failure.
SourceHandle SourceOverText(KSHEAP heap, KSTCHAR_T* text, std::size_t length);
void SourceClose(SourceHandle stream);

}  // namespace ks::dbc::lexer
