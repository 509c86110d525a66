// Feeds arbitrary text to the parsers of typed values and renders what they
// accept. The first byte picks the parser; for intervals the second byte
// gives the borders (start in its low three bits, end in the next three);
// the rest is the text, passed with its length so that it need not end in a
// NUL. Any memory error, undefined behaviour or broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Renders a value into a small buffer and a large one: both must be
// terminated within their capacity.
void RenderTwice(DBCHANDLE queue, const DBCVALUE& value) {
    for (DBCLEN capacity : {DBCLEN{5}, DBCLEN{200}}) {
        std::vector<char> text(static_cast<std::size_t>(capacity) + 1, '#');
        DBCGetValueTextDataS(queue, &value, text.data(), capacity, 9);
        Require(text.back() == '#');
        Require(std::memchr(text.data(), '\0', static_cast<std::size_t>(capacity)) != nullptr);
    }
    KSBYTE_T bytes[40];
    DBCLEN length = -1;
    DBCGetValueBinaryDataS(queue, &value, bytes, sizeof bytes, &length);
    Require(length >= 0 && length <= static_cast<DBCLEN>(sizeof bytes));
}

void Parse(DBCHANDLE queue, std::uint8_t selector, std::uint8_t borders, const char* text,
           DBCLEN length) {
    DBCVALUE value{};
    switch (selector % 7) {
        case 0: {
            KSBYTE_T bytes[8];
            DBCCharToBinaryS(queue, bytes, sizeof bytes, text, length);
            value.type = DBC_VALUE_BINARY;
            value.data.binary.data = bytes;
            value.data.binary.length = sizeof bytes;
            RenderTwice(queue, value);
            return;
        }
        case 1:
            value.type = DBC_VALUE_DOUBLE;
            if (DBCCharToDoubleS(queue, &value.data.f, text, length) != DBC_ERROR) {
                RenderTwice(queue, value);
            }
            return;
        case 2:
            value.type = DBC_VALUE_DATE;
            DBCCharToDateS(queue, &value.data.d, text, length);
            break;
        case 3:
            value.type = DBC_VALUE_TIME;
            DBCCharToTimeS(queue, &value.data.t, text, length);
            break;
        case 4:
            value.type = DBC_VALUE_TIMESTAMP;
            DBCCharToTimestampS(queue, &value.data.ts, text, length);
            Require(value.data.ts.fraction < 1000000000u);
            break;
        case 5: {
            value.type = DBC_VALUE_INTERVAL;
            value.data.interval.start = static_cast<std::int16_t>(borders & 7);
            value.data.interval.end = static_cast<std::int16_t>(borders >> 3 & 7);
            DBCCharToIntervalS(queue, &value.data.interval, text, length);
            break;
        }
        default: {
            // LIKE with the text split in two at its first '|'.
            std::string all(text, static_cast<std::size_t>(length));
            std::size_t bar = all.find('|');
            std::string expression = all.substr(0, bar);
            std::string pattern = bar == std::string::npos ? "" : all.substr(bar + 1);
            DBCVALUE e{}, p{}, esc{};
            e.type = p.type = esc.type = DBC_VALUE_CHAR;
            e.data.string = {static_cast<DBCLEN>(expression.size()), expression.data()};
            p.data.string = {static_cast<DBCLEN>(pattern.size()), pattern.data()};
            char escape = '!';
            esc.data.string = {1, &escape};
            DBCBOOL result = DBCLikeS(queue, &e, &p, selector & 0x80 ? &esc : nullptr);
            Require(result == DBC_BOOL_TRUE || result == DBC_BOOL_FALSE);
            return;
        }
    }
    RenderTwice(queue, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 4096) {
        return 0;
    }
    std::uint8_t selector = data[0];
    std::uint8_t borders = data[1];
    std::size_t skip = selector % 7 == 5 ? 2 : 1;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // The text in a block of its own size, so that reading past it is caught.
    std::vector<char> text(data + skip, data + size);
    Parse(queue, selector, borders, text.data(), static_cast<DBCLEN>(text.size()));
    DBCDestroyMsgQueueS(queue);
    return 0;
}
