// Engine values and queue messages for the shell.
#include "tools/sqlshell/cellvalue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace ks::sqlshell {
namespace {

// Room for the longest text a queue keeps, with its NUL.
constexpr std::size_t kMessageMax = DBC_MAX_MESSAGE_LENGTH + 1;

Cell TextCell(std::string text) {
    Cell cell;
    cell.kind = Cell::Kind::kText;
    cell.text = std::move(text);
    return cell;
}

// The value's text as DBCGetValueTextDataS gives it, in a buffer wide enough
// for the hexadecimal digits of binary data.
Cell ValueText(const DBCVALUE& value) {
    // Two hexadecimal digits a byte on top of 64 characters for everything else: 10 bytes of
    // binary data get 64 + 20 = 84.
    DBCLEN capacity = 64;
    if (value.type == DBC_VALUE_BINARY && value.data.binary.length > 0) {
        capacity += 2 * value.data.binary.length;
    }
    std::string text(static_cast<std::size_t>(capacity), '\0');
    // A queue of its own for this one call: whatever it reports is dropped, and a failure shows
    // only as an undefined cell. It is destroyed before the code is looked at, so both ways out
    // free it.
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    const DBCRETURN code = DBCGetValueTextDataS(queue, &value, text.data(), capacity, 9);
    DBCDestroyMsgQueueS(queue);
    if (code != DBC_SUCCESS) {
        Cell cell;
        cell.kind = Cell::Kind::kUndefined;
        return cell;
    }
    text.resize(std::strlen(text.c_str()));
    if (value.type == DBC_VALUE_TIMESTAMP && value.data.ts.fraction != 0) {
        // The fraction counts billionths of a second and must stay below 1000000000, or the
        // padding length would wrap. 5000000 becomes "005000000", then "005", and the text ends in
        // ".005"; the fraction is not zero here, so a digit is left.
        std::string fraction = std::to_string(value.data.ts.fraction);
        fraction.insert(0, 9 - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return TextCell(std::move(text));
}

}  // namespace

Cell CellOf(const DBCVALUE& value) {
    Cell cell;
    switch (value.type) {
        case DBC_VALUE_NULL:
            // NULL is the cell as constructed, so it rests on what a default Cell stands for.
            return cell;
        case DBC_VALUE_INTEGER:
            cell.kind = Cell::Kind::kInteger;
            cell.integer = value.data.i;
            return cell;
        case DBC_VALUE_DOUBLE:
            cell.kind = Cell::Kind::kReal;
            cell.real = value.data.f;
            return cell;
        case DBC_VALUE_DECIMAL:
            // Exact numbers keep every digit: whole ones as integers, the
            // others as their text.
            if (value.data.decimal.scale == 0) {
                cell.kind = Cell::Kind::kInteger;
                cell.integer = value.data.decimal.unscaled;
                return cell;
            }
            return TextCell(ks::dbc::ExactText(ks::dbc::ExactOf(value)));
        case DBC_VALUE_CHAR: {
            const KSCHAR_T* data = value.data.string.data;
            // A null pointer gives an empty text whatever the length says, and a negative length
            // other than DBC_NTS counts as zero.
            std::size_t length = 0;
            if (data != nullptr) {
                length =
                    value.data.string.length == DBC_NTS
                        ? std::strlen(data)
                        : static_cast<std::size_t>(std::max<DBCLEN>(value.data.string.length, 0));
            }
            std::string text(data != nullptr ? data : "", length);
            // For a field of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the
            // whole text goes. "ab  " is cut from index 2.
            text.erase(text.find_last_not_of(' ') + 1);
            return TextCell(std::move(text));
        }
        case DBC_VALUE_BINARY:
        case DBC_VALUE_DATE:
        case DBC_VALUE_TIME:
        case DBC_VALUE_TIMESTAMP:
        case DBC_VALUE_BOOLEAN:
        case DBC_VALUE_INTERVAL:
            return ValueText(value);
        default:
            cell.kind = Cell::Kind::kUndefined;
            return cell;
    }
}

std::vector<Message> TakeMessages(DBCHANDLE queue, bool& error) {
    std::vector<Message> messages;
    // The queue's own code is asked before the loop takes the messages out; after that, each
    // message's code can still turn `error` on.
    error = DBCGetMsgCodeS(queue) < 0;
    for (;;) {
        // A fresh buffer each round, as the last one was moved into its message.
        std::string text(kMessageMax, '\0');
        KSTCHAR_T state[6] = {};
        DBCRETURN code = 0;
        std::int32_t native = 0;
        if (DBCQueryMsgS(queue, &code, state, &native, text.data(),
                         static_cast<DBCLEN>(text.size()), nullptr) != DBC_SUCCESS) {
            break;
        }
        text.resize(std::strlen(text.c_str()));
        error = error || code < 0;
        messages.push_back({std::string(state, 5), std::move(text), code < 0});
    }
    DBCFreeMsgsS(queue);
    return messages;
}

}  // namespace ks::sqlshell
