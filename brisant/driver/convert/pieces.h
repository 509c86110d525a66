// Delivering a value into the application's buffer, whole or in pieces.
//
// `SQLGetData` returns long character and binary values piece by piece: each
// call continues where the last stopped, reports "01004" and the length that
// remained before it while more follows, and the call after the last piece
// has no data. Bound columns deliver from the start in a single piece.
#pragma once

#include <cstddef>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver::convert {

// How far a value read with SQLGetData has been delivered. The caller keeps
// one for the column being read and starts it afresh for another column or
// another row.
struct Pieces {
    std::size_t delivered = 0;  // characters or bytes of the value already returned
    bool finished = false;      // the last piece went out: the next call has no data
};

// Characters of `text` into `buffer` of `buffer_length` octets, as
// single-byte text or as UTF-16 (`wide`), always NUL-terminated when the
// buffer holds a terminator. `significant` (at most the text's size) is the
// part that counts as data: the length reports it, and only cutting into it
// is truncation (trailing blanks beyond it are copied when they fit). Null
// `pieces`: from the start.
DBCRETURN DeliverText(DBCHANDLE queue, std::string_view text, std::size_t significant, bool wide,
                      SQLPOINTER buffer, SQLLEN buffer_length, Pieces* pieces, SQLLEN* length);

// Bytes, without a terminator.
DBCRETURN DeliverBytes(DBCHANDLE queue, const void* bytes, std::size_t size, SQLPOINTER buffer,
                       SQLLEN buffer_length, Pieces* pieces, SQLLEN* length);

// A record of fixed size, which the application's buffer holds whole (its
// buffer length is not looked at, as ODBC has it for fixed-size types).
DBCRETURN DeliverFixed(const void* record, std::size_t size, SQLPOINTER buffer, Pieces* pieces,
                       SQLLEN* length);

}  // namespace ks::driver::convert
