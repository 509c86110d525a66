// The byte level of the wire encoding, shared by its field modules: raw
// bytes, translated text and the bounded reading of wire strings.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::wire {

// Appends raw bytes to the send buffer; the queue's code.
DBCRETURN SendBytes(DBCHANDLE queue, DBCHANDLE connection, const void* bytes, DBCLEN count);
// Appends `text` translated to the peer's code page, in pieces of `piece`
// bytes (at most 512) through a work buffer on the stack.
DBCRETURN SendTranslated(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table,
                         std::string_view text, std::size_t piece = 512);
// Exactly `count` bytes (a null target skips them); false when the stream
// failed. A stream that ended here registers "08S01".
bool ReceiveBytes(DBCHANDLE queue, DBCHANDLE connection, void* bytes, DBCLEN count);
// Registers "08S01" with `what` unless the queue holds an error already.
void ReportProtocolError(DBCHANDLE queue, const char* what);

// A wire string read up to its byte 0, translated back, at most `capacity`
// - 1 characters and a 0 stored in `out` (may be null); the rest is dropped.
struct ReceivedString {
    bool ok = false;   // the byte 0 arrived
    bool cut = false;  // characters were dropped
};
ReceivedString ReceiveWireString(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, char* out,
                                 DBCLEN capacity);

// The 32-bit number of the value image: a count byte and that many bytes.
DBCRETURN SendNumber(DBCHANDLE queue, DBCHANDLE connection, std::int32_t number);
// 0 after a failure; a count above 4 is a protocol error.
std::int32_t ReceiveNumber(DBCHANDLE queue, DBCHANDLE connection, bool& ok);

// The public code of a local run-time error number; -1 when it has none.
std::int32_t PublicErrno(int local);
// The local error number of a public code; EINVAL for an unknown code.
int LocalErrno(std::int32_t code);

}  // namespace ks::wire
