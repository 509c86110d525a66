// The value image: presence byte, type byte and the data by type.
#include <bit>
#include <cstring>
#include <string_view>

#include "lib/dbc/config/codetable.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace {

using ks::wire::ReceiveBytes;
using ks::wire::ReceiveNumber;
using ks::wire::SendBytes;
using ks::wire::SendNumber;

// Values translate their characters in pieces of this size.
constexpr std::size_t kValuePiece = 256;
// A type the receiver reads and stores as a character value.
constexpr int kWireCharacterAlias = 8;

// The single sends are not checked one by one; the result is the queue's code once the last number
// has been handed over. The order of `numbers` is the wire order, so a list passed in must match
// the field list of the same type in DBCReceiveValueS.
DBCRETURN SendNumbers(DBCHANDLE queue, DBCHANDLE connection,
                      std::initializer_list<std::int32_t> numbers) {
    for (std::int32_t number : numbers) {
        SendNumber(queue, connection, number);
    }
    return DBCGetMsgCodeS(queue);
}

// Fills every field of `fields` in order; false after the first failure.
template <typename... Field>
bool ReceiveNumbers(DBCHANDLE queue, DBCHANDLE connection, Field&... fields) {
    // `ok` is tested before each read, so after a failed number nothing more is read and the
    // remaining fields keep the values they had. The comma fold runs left to right, which makes
    // the argument order the order on the wire.
    bool ok = true;
    ((ok = ok &&
           [&] {
               bool got = false;
               fields = static_cast<Field>(ReceiveNumber(queue, connection, got));
               return got;
           }()),
     ...);
    return ok;
}

// The wire form is the length without the terminator, the translated characters and then one NUL.
// "abc" goes as the number 3 and four bytes, which is why ReceiveBytesOf reads length + 1 for
// characters. A null pointer goes as length 0.
DBCRETURN SendCharacters(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table,
                         const DBCVALUE& value) {
    const char* data = value.data.string.data;
    const DBCLEN length = data != nullptr ? DBCLengthS(data, value.data.string.length) : 0;
    SendNumber(queue, connection, length);
    // For length 0 the terminator is left out as well: the receiver stops at a length that is not
    // positive and would take an extra byte for the start of the next item.
    if (length > 0) {
        ks::wire::SendTranslated(queue, connection, table,
                                 std::string_view(data, static_cast<std::size_t>(length)),
                                 kValuePiece);
        const char end = '\0';
        SendBytes(queue, connection, &end, 1);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN SendBinary(DBCHANDLE queue, DBCHANDLE connection, const DBCVALUE& value) {
    const KSBYTE_T* data = value.data.binary.data;
    // A null pointer or a negative length is sent as 0, so the number agrees with the bytes that
    // follow.
    const DBCLEN length =
        data != nullptr && value.data.binary.length > 0 ? value.data.binary.length : 0;
    SendNumber(queue, connection, length);
    return SendBytes(queue, connection, data, length);
}

// Where received data goes: the caller's buffer when it fits, else a heap
// block; a length the receiver does not accept is a protocol error.
struct Target {
    void* place = nullptr;
    DBCLEN result = 0;
};
// `size` includes the terminator of a character value: ten characters need 11 bytes, so a capacity
// of 10 sends them to the heap. The result tells the caller where the data went: the size used in
// its own buffer, or -1 for a heap block.
Target PlaceFor(DBCHANDLE queue, DBCLEN size, KSHEAP heap, void* buffer, DBCLEN capacity) {
    if (size <= capacity && buffer != nullptr) {
        return {buffer, size};
    }
    return {DBCAllocS(queue, heap, size), -1};
}

// Length and data of a character (terminated by us) or binary value.
DBCLEN ReceiveBytesOf(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, DBCVALUE& value,
                      bool characters, KSHEAP heap, void* buffer, DBCLEN capacity) {
    bool ok = false;
    const DBCLEN length = ReceiveNumber(queue, connection, ok);
    value.data.binary.length = length;
    if (!ok || length <= 0) {
        return 0;
    }
    // The length comes from the connection, so it is limited before 1 is added to it and before it
    // becomes an allocation size.
    if (length > kWireMaxValueLength) {
        ks::wire::ReportProtocolError(queue, "a value longer than the receiver accepts");
        value.data.binary.length = 0;
        return 0;
    }
    const DBCLEN size = characters ? length + 1 : length;
    const Target target = PlaceFor(queue, size, heap, buffer, capacity);
    if (target.place == nullptr) {
        ReceiveBytes(queue, connection, nullptr, size);
        // `data` is still the null pointer of the cleared value, so the length must drop to 0 with
        // it.
        value.data.binary.length = 0;
        return 0;
    }
    auto* bytes = static_cast<KSBYTE_T*>(target.place);
    ReceiveBytes(queue, connection, bytes, size);
    if (characters) {
        // The terminator is written here, whatever byte came in its place. The loop translates in
        // place and stops before it.
        bytes[length] = 0;
        for (DBCLEN i = 0; i < length; ++i) {
            bytes[i] = static_cast<KSBYTE_T>(
                DBCTranslateCharFromNetworkS(table, static_cast<KSTCHAR_T>(bytes[i])));
        }
    }
    value.data.binary.data = bytes;
    return target.result;
}

}  // namespace

DBCRETURN DBCSendValueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        const DBCVALUE* Value) {
    if (Value == nullptr) {
        const unsigned char absent = 0;
        return SendBytes(hMsgQueue, hConnect, &absent, 1);
    }
    // The type goes ahead of the data because the receiver needs it to know what to read. A type
    // without a case below sends nothing after these two bytes, and the receiver's default branch
    // reads nothing.
    const unsigned char header[2] = {1, static_cast<unsigned char>(Value->type)};
    SendBytes(hMsgQueue, hConnect, header, 2);
    const auto& data = Value->data;
    switch (Value->type) {
        case DBC_VALUE_INTEGER:
            return SendNumber(hMsgQueue, hConnect, data.i);
        case DBC_VALUE_DOUBLE: {
            const auto bits = std::bit_cast<std::uint64_t>(data.f);
            unsigned char image[8];
            // The lowest byte goes first, whatever this machine's byte order. 1.0 has the bits
            // 0x3FF0000000000000 and goes as six zero bytes, then F0 and 3F.
            for (int i = 0; i < 8; ++i) {
                image[i] = static_cast<unsigned char>(bits >> (8 * i));
            }
            return SendBytes(hMsgQueue, hConnect, image, 8);
        }
        // Type 8 goes as the character image its receiver reads.
        case DBC_VALUE_CHAR:
        case kWireCharacterAlias:
            return SendCharacters(hMsgQueue, hConnect, hCodeTable, *Value);
        case DBC_VALUE_BINARY:
            return SendBinary(hMsgQueue, hConnect, *Value);
        case DBC_VALUE_DATE:
            return SendNumbers(hMsgQueue, hConnect, {data.d.year, data.d.month, data.d.day});
        case DBC_VALUE_TIME:
            return SendNumbers(hMsgQueue, hConnect, {data.t.hour, data.t.minute, data.t.second});
        case DBC_VALUE_TIMESTAMP:
            return SendNumbers(
                hMsgQueue, hConnect,
                {data.ts.year, data.ts.month, data.ts.day, data.ts.hour, data.ts.minute,
                 data.ts.second, static_cast<std::int32_t>(data.ts.fraction)});
        case DBC_VALUE_DECIMAL: {
            // The 64 bits as their high and low halves, then the scale.
            const auto bits = static_cast<std::uint64_t>(data.decimal.unscaled);
            return SendNumbers(hMsgQueue, hConnect,
                               {static_cast<std::int32_t>(bits >> 32),
                                static_cast<std::int32_t>(bits & 0xFFFFFFFFu), data.decimal.scale});
        }
        case DBC_VALUE_INTERVAL: {
            const DBCINTERVAL& v = data.interval;
            return SendNumbers(
                hMsgQueue, hConnect,
                {v.start, v.end, v.year, v.month, v.day, v.hour, v.minute, v.second, v.fraction});
        }
        default:
            return DBCGetMsgCodeS(hMsgQueue);
    }
}

DBCLEN DBCReceiveValueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        DBCVALUE* Value, KSHEAP Heap, void* Buffer, DBCLEN cBufferMax) {
    unsigned char header[2] = {0, 0};
    // The presence byte is read alone because an absent value consists of nothing else; reading
    // two bytes at once would take the first byte of the next item. An absent value or a failed
    // read here returns 0 and leaves *Value as it was.
    if (!ReceiveBytes(hMsgQueue, hConnect, header, 1) || header[0] == 0 ||
        !ReceiveBytes(hMsgQueue, hConnect, header + 1, 1)) {
        return 0;
    }
    DBCVALUE work;
    std::memset(&work, 0, sizeof work);
    work.type = header[1];
    auto& data = work.data;
    DBCLEN result = 0;
    switch (work.type) {
        case DBC_VALUE_INTEGER:
            ReceiveNumbers(hMsgQueue, hConnect, data.i);
            break;
        case DBC_VALUE_DOUBLE: {
            unsigned char image[8] = {};
            ReceiveBytes(hMsgQueue, hConnect, image, 8);
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i) {
                bits = bits << 8 | image[i];
            }
            data.f = std::bit_cast<double>(bits);
            break;
        }
        case kWireCharacterAlias:
            // The caller gets type 8 back as DBC_VALUE_CHAR. The change must come before the call
            // below, which tests work.type to choose termination and translation.
            work.type = DBC_VALUE_CHAR;
            [[fallthrough]];
        case DBC_VALUE_CHAR:
        case DBC_VALUE_BINARY:
            result = ReceiveBytesOf(hMsgQueue, hConnect, hCodeTable, work,
                                    work.type == DBC_VALUE_CHAR, Heap, Buffer, cBufferMax);
            break;
        case DBC_VALUE_DATE:
            ReceiveNumbers(hMsgQueue, hConnect, data.d.year, data.d.month, data.d.day);
            break;
        case DBC_VALUE_TIME:
            ReceiveNumbers(hMsgQueue, hConnect, data.t.hour, data.t.minute, data.t.second);
            break;
        case DBC_VALUE_TIMESTAMP:
            ReceiveNumbers(hMsgQueue, hConnect, data.ts.year, data.ts.month, data.ts.day,
                           data.ts.hour, data.ts.minute, data.ts.second, data.ts.fraction);
            break;
        case DBC_VALUE_DECIMAL: {
            std::int32_t high = 0;
            std::int32_t low = 0;
            std::int32_t scale = 0;
            ReceiveNumbers(hMsgQueue, hConnect, high, low, scale);
            // The low half goes through uint32 first, because widening a negative int32 would fill
            // the upper 32 bits with ones. High 0 and low -1 give 4294967295; without that step
            // they would give -1.
            data.decimal.unscaled = static_cast<std::int64_t>(
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 |
                static_cast<std::uint32_t>(low));
            // A scale from the wire is held to the range a decimal has.
            data.decimal.scale = scale < 0 || scale > DBC_DECIMAL_MAX_SCALE ? 0 : scale;
            break;
        }
        case DBC_VALUE_INTERVAL: {
            DBCINTERVAL& v = data.interval;
            ReceiveNumbers(hMsgQueue, hConnect, v.start, v.end, v.year, v.month, v.day, v.hour,
                           v.minute, v.second, v.fraction);
            break;
        }
        default:
            break;
    }
    // Value may be null: the reads above have been made by then, and only the copy is left out.
    if (Value != nullptr) {
        *Value = work;
    }
    return result;
}
