// Values delivered into the application's buffer, whole or piece by piece: text, bytes, structures.
#include "brisant/driver/convert/pieces.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "brisant/driver/convert/widetext.h"
#include "lib/dbc/messages/truncation.h"

namespace ks::driver::convert {

namespace {

// Writes `count` units of `source` (elements of `unit` octets) from
// `start` and a NUL unit when `terminate`; the outcome as the piece rules
// have it.
DBCRETURN DeliverUnits(DBCHANDLE queue, const void* source, std::size_t size,
                       std::size_t significant, std::size_t unit, bool terminate, SQLPOINTER buffer,
                       SQLLEN buffer_length, Pieces* pieces, SQLLEN* length) {
    // Positions and counts here are in units, not octets; they are multiplied by `unit` only for
    // the copy and the reported length.
    const std::size_t start = pieces != nullptr ? pieces->delivered : 0;
    // `remaining` covers the significant part and decides truncation, while `available` also
    // covers trailing blanks and decides what is copied. For "ab" plus two blanks with 2
    // significant and a 4-octet buffer, "ab" and one blank go out, the length is 2 and nothing
    // counts as truncated.
    const std::size_t remaining = significant > start ? significant - start : 0;
    const std::size_t available = size > start ? size - start : 0;
    std::size_t room = 0;
    if (buffer != nullptr && buffer_length > 0) {
        room = static_cast<std::size_t>(buffer_length) / unit;
        // Ten octets of UTF-16 are 5 units: 4 for text and 1 for the NUL.
        if (terminate && room > 0) {
            --room;
        }
    }
    // Without a buffer `room` is 0, so a call that only asks for the length does not advance
    // `delivered`.
    const std::size_t count = std::min(available, room);
    if (buffer != nullptr) {
        auto* target = static_cast<unsigned char*>(buffer);
        if (count > 0) {
            std::memcpy(target, static_cast<const unsigned char*>(source) + start * unit,
                        count * unit);
        }
        if (terminate && static_cast<std::size_t>(buffer_length) >= unit) {
            std::memset(target + count * unit, 0, unit);
        }
    }
    if (length != nullptr) {
        *length = static_cast<SQLLEN>(remaining * unit);
    }
    // Ten characters read through a 5-octet buffer go out as 4, 4 and 2, with reported lengths of
    // 10, 6 and 2. Only the last call returns DBC_SUCCESS.
    if (remaining > count) {
        if (pieces != nullptr) {
            pieces->delivered = start + count;
        }
        ks::dbc::RegisterTruncation(queue);
        return DBC_SUCCESS_WITH_INFO;
    }
    if (pieces != nullptr) {
        // An empty value gets here on its first call. `finished` is set but not consulted in this
        // function, so the caller has to test it before calling again; otherwise it would get
        // another success with length 0.
        pieces->delivered = start + count;
        pieces->finished = true;
    }
    return DBC_SUCCESS;
}

}  // namespace

DBCRETURN DeliverText(DBCHANDLE queue, std::string_view text, std::size_t significant, bool wide,
                      SQLPOINTER buffer, SQLLEN buffer_length, Pieces* pieces, SQLLEN* length) {
    // If `significant` exceeded the text, `remaining` could never reach 0 and the last piece would
    // never be reported.
    significant = std::min(significant, text.size());
    if (!wide) {
        return DeliverUnits(queue, text.data(), text.size(), significant, 1, true, buffer,
                            buffer_length, pieces, length);
    }
    // Widening yields one unit per character, so `significant` and `delivered` mean the same in
    // both forms. The whole text is widened again for each piece.
    const std::u16string units = WidenText(text);
    return DeliverUnits(queue, units.data(), units.size(), significant, sizeof(char16_t), true,
                        buffer, buffer_length, pieces, length);
}

DBCRETURN DeliverBytes(DBCHANDLE queue, const void* bytes, std::size_t size, SQLPOINTER buffer,
                       SQLLEN buffer_length, Pieces* pieces, SQLLEN* length) {
    // Every byte is significant, trailing zeros included, and the full buffer is usable because no
    // terminator is written.
    return DeliverUnits(queue, bytes, size, size, 1, false, buffer, buffer_length, pieces, length);
}

// The buffer must have room for `size` octets, since no length is passed in to limit the copy. The
// value counts as finished after one call, even with a null buffer.
DBCRETURN DeliverFixed(const void* record, std::size_t size, SQLPOINTER buffer, Pieces* pieces,
                       SQLLEN* length) {
    if (buffer != nullptr) {
        std::memcpy(buffer, record, size);
    }
    if (length != nullptr) {
        *length = static_cast<SQLLEN>(size);
    }
    if (pieces != nullptr) {
        pieces->finished = true;
    }
    return DBC_SUCCESS;
}

}  // namespace ks::driver::convert
