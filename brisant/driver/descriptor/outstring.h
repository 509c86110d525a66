// String outputs of the driver's functions: the text is copied with its
// terminator, cut with "01004" when the buffer is too small, and its full
// length without trailing blanks is stored where asked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver {

template <typename Length>
void CopyOutString(DBCHANDLE queue, std::string_view text, SQLPOINTER buffer, SQLLEN buffer_length,
                   Length* length) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (buffer != nullptr) {
        DBCStrCpyS(queue, static_cast<KSTCHAR_T*>(buffer),
                   static_cast<DBCLEN>(std::clamp<SQLLEN>(buffer_length, -1, INT32_MAX)),
                   text.data(), static_cast<DBCLEN>(text.size()));
    }
    if (length != nullptr) {
        *length = static_cast<Length>(text.size());
    }
}

}  // namespace ks::driver
