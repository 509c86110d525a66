// The byte level of the wire: raw bytes, translated text, wire strings, numbers, error codes.
#include "lib/wire/wire_io.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "lib/comm/comm.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::wire {

namespace {

// Local error numbers and their public codes, searched in this order.
struct ErrnoPair {
    int local;
    std::int32_t code;
};
// The order matters because both searches take the first match. ENOENT stands twice, so it goes
// out as 7, while 7 and 11 both come back as ENOENT; 11 doesn't survive a round trip.
constexpr ErrnoPair kErrnoList[] = {
    {0, 0},      {EACCES, 1}, {EBADF, 2},  {EEXIST, 3}, {EINVAL, 4}, {EMFILE, 5},
    {ENFILE, 6}, {ENOENT, 7}, {ENOMEM, 8}, {ENOSPC, 9}, {EXDEV, 10}, {ENOENT, 11},
};

}  // namespace

std::int32_t PublicErrno(int local) {
    for (const ErrnoPair& pair : kErrnoList) {
        if (pair.local == local) {
            return pair.code;
        }
    }
    return -1;
}

int LocalErrno(std::int32_t code) {
    for (const ErrnoPair& pair : kErrnoList) {
        if (pair.code == code) {
            return pair.local;
        }
    }
    // EINVAL is also the answer for code 4, so a caller can't tell an unknown code such as 12 from
    // that one.
    return EINVAL;
}

DBCRETURN SendBytes(DBCHANDLE queue, DBCHANDLE connection, const void* bytes, DBCLEN count) {
    if (count <= 0) {
        // Nothing goes to the connection for an empty piece; the caller gets the code the queue
        // already holds.
        return DBCGetMsgCodeS(queue);
    }
    return COMMSendS(queue, connection, bytes, count);
}

DBCRETURN SendTranslated(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table,
                         std::string_view text, std::size_t piece) {
    std::array<KSTCHAR_T, 512> work;
    // A piece of 0 would keep the loop from advancing, and one above 512 would overrun the work
    // buffer.
    piece = std::clamp<std::size_t>(piece, 1, work.size());
    DBCRETURN result = DBCGetMsgCodeS(queue);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        // The last piece may be short: 1,100 characters go out as 512, 512 and 76.
        const std::size_t count = std::min(piece, text.size() - at);
        for (std::size_t i = 0; i < count; ++i) {
            work[i] = DBCTranslateCharToNetworkS(table, text[at + i]);
        }
        result = SendBytes(queue, connection, work.data(), static_cast<DBCLEN>(count));
    }
    return result;
}

void ReportProtocolError(DBCHANDLE queue, const char* what) {
    // An error already registered is kept, so the first cause isn't covered by a later one.
    if (DBCGetMsgCodeS(queue) != DBC_ERROR) {
        DBCRegisterMsgS(queue, "08S01", 0, DBC_ERROR, "Communication link failure: ", what);
    }
}

bool ReceiveBytes(DBCHANDLE queue, DBCHANDLE connection, void* bytes, DBCLEN count) {
    // ReceiveNumber relies on this for the number 0, whose count byte has no bytes after it.
    if (count <= 0) {
        return true;
    }
    const DBCRETURN result = COMMReceiveS(queue, connection, bytes, count);
    if (result == DBC_NO_DATA) {
        ReportProtocolError(queue, "the connection ended in the middle of a reply");
    }
    return result == DBC_SUCCESS;
}

ReceivedString ReceiveWireString(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, char* out,
                                 DBCLEN capacity) {
    ReceivedString received;
    DBCLEN stored = 0;
    KSTCHAR_T byte = 0;
    // The length isn't known beforehand, so bytes are taken singly and the field after the 0 stays
    // unread.
    while (ReceiveBytes(queue, connection, &byte, 1)) {
        if (byte == '\0') {
            received.ok = true;
            break;
        }
        // One place is kept for the final 0: with a capacity of 4, "ABCDE" leaves "ABC" and sets
        // cut. Reading goes on to the byte 0, so the next field starts at the right byte.
        if (out != nullptr && stored < capacity - 1) {
            out[stored++] = DBCTranslateCharFromNetworkS(table, byte);
        } else {
            received.cut = true;
        }
    }
    if (out != nullptr && stored < capacity) {
        out[stored] = '\0';
    }
    return received;
}

// The bytes go highest first without leading zeros: 300 is sent as 02 01 2C, 0 as the single byte
// 00, and -1 as 04 FF FF FF FF.
DBCRETURN SendNumber(DBCHANDLE queue, DBCHANDLE connection, std::int32_t number) {
    const auto bits = static_cast<std::uint32_t>(number);
    std::array<unsigned char, 5> image{};
    int count = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>(bits >> shift);
        // Zeros are dropped only before the first stored byte; 256 needs its last one and becomes
        // 02 01 00.
        if (count > 0 || byte != 0) {
            image[1 + count++] = byte;
        }
    }
    image[0] = static_cast<unsigned char>(count);
    return SendBytes(queue, connection, image.data(), count + 1);
}

std::int32_t ReceiveNumber(DBCHANDLE queue, DBCHANDLE connection, bool& ok) {
    unsigned char count = 0;
    ok = ReceiveBytes(queue, connection, &count, 1);
    if (!ok) {
        return 0;
    }
    // Checked before the read, as the buffer below holds four bytes.
    if (count > 4) {
        ReportProtocolError(queue, "a number of more than 32 bits");
        ok = false;
        return 0;
    }
    std::array<unsigned char, 4> bytes{};
    ok = ReceiveBytes(queue, connection, bytes.data(), count);
    std::uint32_t value = 0;
    for (int i = 0; ok && i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return ok ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace ks::wire
