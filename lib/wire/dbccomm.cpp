// Connection greeting and the text fields: strings, numbers as decimal
// text, timestamps, run-time error numbers and quoted literals.
#include "lib/wire/dbccomm.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "lib/base/text/text.h"
#include "lib/comm/comm.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/wire_io.h"

namespace {

using ks::wire::ReceiveWireString;
using ks::wire::ReportProtocolError;
using ks::wire::SendTranslated;

constexpr const char* kGreeting = "KESTRUM";
// Room of the text form of a number.
constexpr DBCLEN kNumberText = 100;

// Common path of the number senders: the value is printed as text and sent as an ordinary wire
// string, so its digits pass through the code table too. `format` must fit the type of `value`,
// which is why the callers cast to long before using "%ld" or "%lu".
DBCRETURN SendFormatted(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, const char* format,
                        auto value) {
    // The longest text here comes from "%.18e": sign, digit, point, 18 digits and an exponent such
    // as "e+308", 26 characters in all.
    char text[kNumberText + 1];
    ks_sprintf_s(text, sizeof text, format, value);
    return DBCSendStringS(queue, connection, table, text, DBC_NTS);
}

// The number in a received wire string; 0 with "08S01" when the string is
// not one number of type T.
template <typename T>
T ReceiveNumberText(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table) {
    char text[kNumberText + 1];
    const auto received = ReceiveWireString(queue, connection, table, text, sizeof text);
    // Without a complete string there is nothing to parse; the 0 returned here looks like a
    // received 0, so callers tell them apart by the queue's code.
    if (!received.ok) {
        return T{};
    }
    T value{};
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // The whole text must be the number. "12x" parses as 12 but stops before the end, "4294967296"
    // is out of range for 32 bits, and "-1" is refused for an unsigned type. A cut text is refused
    // even if the part that was kept would parse.
    if (received.cut || error != std::errc{} || stop != end || text == end) {
        ReportProtocolError(queue, "a number field that is no number of 32 bits");
        return T{};
    }
    return value;
}

}  // namespace

DBCHANDLE DBCConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hCommEnv, DBCHANDLE hCodeTable,
                      const KSCHAR_T* ConnStr, DBCLEN cConnStr) {
    std::uint32_t usage = 0;
    DBCHANDLE connection = COMMConnectS(hMsgQueue, hCommEnv, ConnStr, cConnStr, &usage);
    // The greeting has to enter the send buffer before any field of the caller. Its result is not
    // looked at here: the connection is returned either way, and a failed send shows only in the
    // queue.
    if (connection != nullptr && usage == 1) {
        DBCSendStringS(hMsgQueue, connection, hCodeTable, kGreeting, DBC_NTS);
    }
    return connection;
}

DBCRETURN DBCSendStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         const KSTCHAR_T* String, DBCLEN cString) {
    if (String != nullptr) {
        // Resolves DBC_NTS to a real length. A zero or negative length becomes an empty text
        // instead of a huge unsigned size.
        const DBCLEN length = DBCLengthS(String, cString);
        // A byte 0 inside would end the string on the other side.
        const std::string_view text(String, length > 0 ? static_cast<std::size_t>(length) : 0);
        // With no byte 0 inside, find gives npos and substr keeps everything; "AB\0CD" with length
        // 5 goes out as "AB".
        SendTranslated(hMsgQueue, hConnect, hCodeTable, text.substr(0, text.find('\0')));
    }
    // The terminator bypasses the code table and is sent for a null string too, so the receiver
    // finds exactly one field in each case.
    const char end = '\0';
    return ks::wire::SendBytes(hMsgQueue, hConnect, &end, 1);
}

DBCRETURN DBCReceiveStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                            KSTCHAR_T* String, DBCLEN cStringMax) {
    ReceiveWireString(hMsgQueue, hConnect, hCodeTable, String, cStringMax);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCSendLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       std::int32_t Long) {
    return SendFormatted(hMsgQueue, hConnect, hCodeTable, "%ld", static_cast<long>(Long));
}

DBCRETURN DBCSendUnsignedLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               std::uint32_t Long) {
    return SendFormatted(hMsgQueue, hConnect, hCodeTable, "%lu", static_cast<unsigned long>(Long));
}

DBCRETURN DBCSendDoubleS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         double Double) {
    // One digit before the point and 18 after make 19 significant digits, more than the 17 a
    // 64-bit double needs to be read back exactly: 1.5 travels as "1.500000000000000000e+00".
    return SendFormatted(hMsgQueue, hConnect, hCodeTable, "%.18e", Double);
}

std::int32_t DBCReceiveLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable) {
    return ReceiveNumberText<std::int32_t>(hMsgQueue, hConnect, hCodeTable);
}

std::uint32_t DBCReceiveUnsignedLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect,
                                      DBCHANDLE hCodeTable) {
    return ReceiveNumberText<std::uint32_t>(hMsgQueue, hConnect, hCodeTable);
}

double DBCReceiveDoubleS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable) {
    return ReceiveNumberText<double>(hMsgQueue, hConnect, hCodeTable);
}

DBCRETURN DBCSendTimestampS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                            const DBCTIMESTAMP* Timestamp) {
    // A null Timestamp is sent as seven zeros, so the peer still reads the number of fields it
    // expects.
    const DBCTIMESTAMP stamp = Timestamp != nullptr ? *Timestamp : DBCTIMESTAMP{};
    // The order here is the wire order and must match the indexes in DBCReceiveTimestampS. A
    // fraction above 2147483647 travels as a negative long, and the receiver's cast restores it:
    // 3000000000 goes out as -1294967296.
    const std::int32_t fields[] = {stamp.year,
                                   stamp.month,
                                   stamp.day,
                                   stamp.hour,
                                   stamp.minute,
                                   stamp.second,
                                   static_cast<std::int32_t>(stamp.fraction)};
    for (std::int32_t field : fields) {
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, field);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCReceiveTimestampS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               DBCTIMESTAMP* Timestamp) {
    std::int32_t fields[7];
    // All seven longs are consumed even when Timestamp is null or one of them fails, since the
    // next field of the reply starts after them.
    for (std::int32_t& field : fields) {
        field = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    }
    if (Timestamp != nullptr) {
        Timestamp->year = static_cast<std::int16_t>(fields[0]);
        Timestamp->month = static_cast<std::uint16_t>(fields[1]);
        Timestamp->day = static_cast<std::uint16_t>(fields[2]);
        Timestamp->hour = static_cast<std::uint16_t>(fields[3]);
        Timestamp->minute = static_cast<std::uint16_t>(fields[4]);
        Timestamp->second = static_cast<std::uint16_t>(fields[5]);
        Timestamp->fraction = static_cast<std::uint32_t>(fields[6]);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCSendErrnoS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, int Errno) {
    // Error numbers differ between platforms, so the public code is sent instead of the local one.
    // The digits go without a code table, and DBCReceiveErrnoS must read them the same way.
    return DBCSendLongS(hMsgQueue, hConnect, nullptr, ks::wire::PublicErrno(Errno));
}

int DBCReceiveErrnoS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    return ks::wire::LocalErrno(DBCReceiveLongS(hMsgQueue, hConnect, nullptr));
}

DBCRETURN DBCSendQuotedStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               const KSTCHAR_T* String, DBCLEN cString) {
    // The literal is built completely before sending, so its quotes and backslashes are translated
    // together with the text. A null or empty string gives just the two quotes.
    std::string quoted = "'";
    const DBCLEN length = String != nullptr ? DBCLengthS(String, cString) : 0;
    for (DBCLEN i = 0; i < length; ++i) {
        switch (const char c = String[i]) {
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\'':
                quoted += "\\'";
                break;
            // Doubling the backslash keeps the escapes unambiguous: a backslash followed by n in
            // the text becomes two backslashes and n, while a real newline becomes one backslash
            // and n.
            case '\\':
                quoted += "\\\\";
                break;
            // A byte 0 is left out and the text after it is kept, unlike in DBCSendStringS, which
            // stops there.
            case '\0':
                break;
            default:
                quoted += c;
        }
    }
    quoted += '\'';
    // No byte 0 follows, so the caller can add more text to the same wire string and has to end it
    // itself.
    return SendTranslated(hMsgQueue, hConnect, hCodeTable, quoted);
}
