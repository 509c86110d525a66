// The database service's encodings byte for byte, and their decoders on
// replies that announce more than the caller's arrays and buffers hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generator/client/remote/dbsremote_codec.h"
#include "lib/odbc/odbcapi.h"
#include "tests/dbsclient/client_fixture.h"
#include "tests/support/wire_loop.h"

namespace {

using ks::client::WireLink;
using ks::test::WireLoop;
constexpr auto Fields = ks::test::WireFields;

// The link works on the loop's own queue, which is why the tests look there for the errors of the
// codec.
WireLink LinkOf(const WireLoop& loop) {
    return {loop.queue(), loop.connection(), nullptr};
}

struct SendCase {
    const char* name;
    std::int16_t ctype;
    std::string value;  // the data buffer
    std::int32_t indicator;
    std::string expected;  // after the array's presence long
};

// The value bytes 0x39 and 0x30 make 0x3039, or 12345, and the scale of -2 makes the number
// 1234500. The explicit length keeps the zero bytes, which a C string would end at. The struct is
// three single bytes and sixteen value bytes, the 19 used as its indicator below.
std::string Numeric() {
    SQL_NUMERIC_STRUCT n{};
    n.precision = 5;
    n.scale = static_cast<SQLSCHAR>(-2);
    n.sign = 1;
    n.val[0] = 0x39;
    n.val[1] = 0x30;
    return std::string(reinterpret_cast<const char*>(&n), sizeof n);
}

template <typename T>
std::string Raw(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(RemoteCodec, ValuesAreEncodedByCType) {
    // Precision, scale, sign and then the sixteen value bytes, each as its own number: 0x39 is
    // sent as 57 and 0x30 as 48, and the loop adds the fourteen zeros.
    std::string numericFields = Fields({"5", "-2", "1", "57", "48"});
    for (int i = 2; i < 16; ++i) {
        numericFields += Fields({"0"});
    }
    // Each expected text starts with the indicator and a flag that is 1 if a value follows; NULL
    // gives -1 and 0 and nothing more. A tinyint is widened to 32 bits with its sign and written
    // unsigned, so -12 becomes 4294967296 - 12 = 4294967284. The first GUID part is written
    // signed, so 0xFFFFFFFF becomes -1, while the second stays 65535.
    const SendCase cases[] = {
        {"NULL", 4, Raw<std::int32_t>(5), -1, Fields({"-1", "0"})},
        {"char", 1, "abcdef", 3, Fields({"3", "1", "abc"})},
        {"binary", -2, std::string("\0\1\2", 3), 3, Fields({"3", "1"}) + std::string("\0\1\2", 3)},
        {"float widened", 7, Raw(1.5f), 4, Fields({"4", "1", "1.500000000000000000e+00"})},
        {"double", 8, Raw(-0.25), 8, Fields({"8", "1", "-2.500000000000000000e-01"})},
        {"short", 5, Raw<std::int16_t>(-2), 2, Fields({"2", "1", "-2"})},
        {"unsigned short", -17, Raw<std::uint16_t>(65535), 2, Fields({"2", "1", "65535"})},
        {"unsigned long", -18, Raw<std::uint32_t>(4000000000u), 4,
         Fields({"4", "1", "4000000000"})},
        {"tinyint sign-extended", -6, Raw<std::int8_t>(-12), 1, Fields({"1", "1", "4294967284"})},
        {"bit", -7, Raw<std::uint8_t>(1), 1, Fields({"1", "1", "1"})},
        {"numeric", 2, Numeric(), 19, Fields({"19", "1"}) + numericFields},
        {"date", 91, Raw(DATE_STRUCT{-5, 12, 31}), 6, Fields({"6", "1", "-5", "12", "31"})},
        {"ODBC 2 date", 9, Raw(DATE_STRUCT{2026, 1, 2}), 6, Fields({"6", "1", "2026", "1", "2"})},
        {"time", 92, Raw(TIME_STRUCT{23, 59, 58}), 6, Fields({"6", "1", "23", "59", "58"})},
        {"timestamp", 93, Raw(TIMESTAMP_STRUCT{2000, 2, 29, 1, 2, 3, 4000000000u}), 16,
         Fields({"16", "1", "2000", "2", "29", "1", "2", "3", "4000000000"})},
        {"GUID", -11, Raw(SQLGUID{0xFFFFFFFF, 0xFFFF, 1, {1, 2, 3, 4, 5, 6, 7, 8}}), 16,
         Fields({"16", "1", "-1", "65535", "1"}) + "\1\2\3\4\5\6\7\x08"},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = c.value;
        // The entry gets the full buffer size, but the indicator decides how much is sent: of the
        // six bytes "abcdef" an indicator of 3 sends "abc".
        DBSBINDING_S entry{c.ctype,     0,           0,
                           0,           nullptr,     static_cast<std::int32_t>(value.size()),
                           c.indicator, value.data()};
        DBSBINDINGS_S bindings{1, 1, &entry};
        WireLoop loop;
        ks::client::SendValues(LinkOf(loop), &bindings);
        EXPECT_EQ(loop.Sent(), Fields({"1"}) + c.expected);
    }
}

// Each name is sent as a null flag, a length and the text. Null gives 1, 0 and no text, while an
// empty name gives 0, 0 and no text, so only the flag tells them apart. A length of 3 sends just
// "TAB" of "TABLES".
TEST(RemoteCodec, NullAndEmptyCatalogNamesDiffer) {
    WireLoop loop;
    ks::client::SendCatalogName(LinkOf(loop), nullptr, 0);
    ks::client::SendCatalogName(LinkOf(loop), "", DBC_NTS);
    ks::client::SendCatalogName(LinkOf(loop), "TABLES", 3);
    EXPECT_EQ(loop.Sent(), Fields({"1", "0", "", "0", "0", "", "0", "3", "TAB"}));
}

TEST(RemoteCodec, ABindingArrayCarriesNoDataPointerAndNamesWithinTheirBuffers) {
    char name[8] = "abcdefg";
    // The namelength of 12 is larger than the namemax of 4, as after a describe that cut the name.
    // Both the length sent and the text must shrink to 4, giving "abcd".
    DBSBINDING_S items[2] = {{1, 2, 4, 12, name, 10, 3, name},  // the name is cut at namemax
                             {4, 0, 0, 0, nullptr, 4, 4, nullptr}};
    DBSBINDINGS_S bindings{2, 5, items};
    WireLoop loop;
    ks::client::SendBindings(LinkOf(loop), &bindings);
    // Four numbers come first: presence of the array, capacity 2, count 5 and presence of the
    // entries. Each entry then takes eight fields, starting with a 1. That 1 is the same for the
    // entry with a data pointer and the one without.
    EXPECT_EQ(loop.Sent(), Fields({"1",  "2", "5", "1", "1", "1", "2", "4", "4", "abcd",
                                   "10", "3", "1", "4", "0", "0", "0", "",  "4", "4"}));
}

TEST(RemoteCodec, ReceivedFloatsAndCutTextsStayInTheirBuffers) {
    float real = 0;
    // The buffer has four bytes but its entry announces three, so the last '#' shows a write past
    // the announced size.
    char text[4];
    std::memset(text, '#', sizeof text);
    DBSBINDING_S items[2] = {{7, 0, 0, 0, nullptr, 4, 0, &real}, {1, 0, 0, 0, nullptr, 3, 0, text}};
    DBSBINDINGS_S bindings{2, 2, items};
    // The second value announces nine characters for a three-byte buffer. Two characters and the
    // terminator are stored, and the indicator keeps 9 so that the caller can see what was lost.
    WireLoop loop(Fields({"1", "4", "1", "1.5e+00", "9", "1", "abcdefghi"}));
    ks::test::ScopedQueue caller;
    ks::client::ReceiveValues(caller, LinkOf(loop), &bindings, true);
    EXPECT_EQ(DBCGetMsgCodeS(loop.queue()), DBC_SUCCESS);
    EXPECT_EQ(real, 1.5f);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(text[3], '#');
    EXPECT_EQ(items[1].indicator, 9);
}

struct HostileCase {
    const char* name;
    std::string reply;
};

// Replies that cannot be read: each is a protocol error, nothing is stored.
TEST(RemoteCodec, ImpossibleRepliesAreProtocolErrors) {
    // The second number of a reply is the capacity and the third the count. 99999999999 is beyond
    // the 32-bit maximum of 2147483647. The last reply promises two entries but ends inside the
    // first.
    const HostileCase cases[] = {
        {"binding array of 40000 entries", Fields({"1", "40000", "40000", "1"})},
        {"negative count", Fields({"1", "2", "-1", "1"})},
        {"number beyond 32 bits", Fields({"1", "99999999999"})},
        {"reply cut short", Fields({"1", "2", "2", "1", "1", "4"})},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        DBSBINDING_S items[2] = {};
        DBSBINDINGS_S bindings{2, 0, items};
        WireLoop loop(c.reply);
        ks::client::ReceiveBindings(LinkOf(loop), &bindings, true);
        EXPECT_EQ(DBCGetMsgCodeS(loop.queue()), DBC_ERROR);
        EXPECT_EQ(bindings.count, 0);
        EXPECT_EQ(bindings.capacity, 2);
    }
    // Values for columns that were never bound.
    WireLoop loop(Fields({"1", "4", "1", "5"}));
    ks::test::ScopedQueue caller;
    // This reply is well formed, with indicator 4 and value 5. The error comes only from the null
    // bindings, which leave no place for the value.
    ks::client::ReceiveValues(caller, LinkOf(loop), nullptr, true);
    EXPECT_EQ(DBCGetMsgCodeS(loop.queue()), DBC_ERROR);
}

}  // namespace
