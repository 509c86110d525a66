// Text into the fixed character fields of the repository's records: what
// does not fit is cut and told, never cut silently.
#pragma once

#include <cstddef>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::library {

// Copies `text` into a character field of `size` bytes (its terminator
// included); text that does not fit is cut, with the field's meaning
// (`what`), the text and a warning ("01004") in the queue.
void PutText(DBCHANDLE queue, KSCHAR_T* field, std::size_t size, std::string_view text,
             const char* what);
template <std::size_t N>
void PutText(DBCHANDLE queue, KSCHAR_T (&field)[N], std::string_view text, const char* what) {
    PutText(queue, field, N, text, what);
}

}  // namespace ks::library
