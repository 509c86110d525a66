// The wire encoding: golden bytes of every field, round trips through a
// loopback connection, the greeting, and peers that break the encoding.
#include "lib/wire/dbccomm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/dbccomm/wire_pair.h"
#include "tests/support/queue_state_list.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;
using ks::test::StateList;
using ks::test::WirePair;
using namespace std::string_literals;

using Sender = std::function<void(DBCHANDLE queue, DBCHANDLE connection)>;

// Checks the encoding from both directions: what a send call puts on the wire, and what a receive
// call makes of given bytes. Sent runs a sender against the client end of a fresh WirePair and
// returns the raw stream, which works once per pair because collecting it disconnects the client.
// ReceivedFrom lets the server end send raw bytes and close before the client decodes them, and
// RoundTrip joins the two halves. Failures are read from the message queues as states, where
// "08S01" stands for a reply that breaks the encoding. Recorder serves the greeting test, which
// needs real connects through an environment instead of a pair.
std::string Sent(const Sender& send) {
    WirePair pair;
    send(pair.client_queue(), pair.client());
    return pair.SentByClient();
}

DBCVALUE Integer(std::int32_t number) {
    // Zeroing the whole value matters beyond tidiness: ValuesTravelIntact compares values with
    // memcmp, so the unused bytes of the union must agree too.
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = number;
    return value;
}

// The value borrows the text instead of copying it, so the caller's string must outlive every use
// of the value. The const_cast only satisfies the field's type.
DBCVALUE Characters(const char* text, DBCLEN length = DBC_NTS) {
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = const_cast<char*>(text);
    value.data.string.length = length;
    return value;
}

// The value is captured by copy because callers pass temporaries that are gone when the sender
// runs. Pointers inside it, such as those of character and binary values, still refer to the
// caller's storage.
Sender SendsValue(DBCVALUE value) {
    return [value](DBCHANDLE q, DBCHANDLE c) { DBCSendValueS(q, c, nullptr, &value); };
}

// Two encodings appear here. Plain fields are text ended by a NUL. Values are binary: a 1 for
// "present", a type byte, then the data, where an integer is a count of bytes followed by those
// bytes, highest first. So 256 is 1, 1, 2, 1, 0, and 0 has a count of zero and no bytes.
TEST(WireEncoding, FieldsHaveTheirGoldenBytes) {
    DBCVALUE binary{};
    binary.type = DBC_VALUE_BINARY;
    KSBYTE_T bytes[] = {1, 2, 0};
    // The data ends in a zero byte to show that the length decides where binary data stops; no
    // terminator follows it on the wire.
    binary.data.binary = {3, bytes};
    DBCVALUE real{};
    real.type = DBC_VALUE_DOUBLE;
    // 1.0 has the bits 3FF0000000000000. The expected bytes end in F0 3F, so a double travels
    // lowest byte first, unlike the integers.
    real.data.f = 1.0;
    DBCVALUE date{};
    date.type = DBC_VALUE_DATE;
    // The negative year takes four bytes of FF, while 12 and 31 take one byte each behind their
    // counts.
    date.data.d = {-1, 12, 31};
    DBCVALUE decimal{};
    decimal.type = DBC_VALUE_DECIMAL;
    // The 64-bit number goes out as two 32-bit integers, high half first: -2 becomes FFFFFFFF and
    // FFFFFFFE, each behind a count of 4. The 18 follows as 1, 0x12.
    decimal.data.decimal = {-2, 18};
    DBCVALUE interval{};
    interval.type = DBC_VALUE_INTERVAL;
    interval.data.interval = {DBC_INTERVAL_DAY, DBC_INTERVAL_SECOND, 0, 0, 2, 3, 4, 5, 6};
    DBCVALUE boolean{};
    boolean.type = DBC_VALUE_BOOLEAN;
    boolean.data.b = DBC_BOOL_TRUE;
    const DBCTIMESTAMP stamp{2024, 2, 29, 13, 5, 9, 500000000};

    struct Case {
        const char* what;
        Sender send;
        std::string bytes;
    };
    // The s suffix keeps the embedded NULs that a plain C string would end at. NULs before a digit
    // are written \000, since an octal escape takes up to three digits: "\0002" is a NUL and then
    // the character 2. The errno cases show that the wire has its own numbers, 7 for ENOENT and -1
    // for one it does not know. A quoted string ends with its quote and has no NUL.
    const Case cases[] = {
        {"long -1", [](auto q, auto c) { DBCSendLongS(q, c, nullptr, -1); }, "-1\0"s},
        {"long min", [](auto q, auto c) { DBCSendLongS(q, c, nullptr, INT32_MIN); },
         "-2147483648\0"s},
        {"unsigned long", [](auto q, auto c) { DBCSendUnsignedLongS(q, c, nullptr, 4294967295u); },
         "4294967295\0"s},
        {"double", [](auto q, auto c) { DBCSendDoubleS(q, c, nullptr, 1.5); },
         "1.500000000000000000e+00\0"s},
        {"string", [](auto q, auto c) { DBCSendStringS(q, c, nullptr, "a b ", DBC_NTS); },
         "a b \0"s},
        {"string with length", [](auto q, auto c) { DBCSendStringS(q, c, nullptr, "abcdef", 2); },
         "ab\0"s},
        {"null string", [](auto q, auto c) { DBCSendStringS(q, c, nullptr, nullptr, 5); }, "\0"s},
        {"timestamp", [&](auto q, auto c) { DBCSendTimestampS(q, c, nullptr, &stamp); },
         "2024\0002\00029\00013\0005\0009\000500000000\0"s},
        {"errno ENOENT", [](auto q, auto c) { DBCSendErrnoS(q, c, ENOENT); }, "7\0"s},
        {"errno EXDEV", [](auto q, auto c) { DBCSendErrnoS(q, c, EXDEV); }, "10\0"s},
        {"errno unknown", [](auto q, auto c) { DBCSendErrnoS(q, c, 12345); }, "-1\0"s},
        {"quoted",
         [](auto q, auto c) { DBCSendQuotedStringS(q, c, nullptr, "a'b\n\"\\\r", DBC_NTS); },
         "'a\\'b\\n\\\"\\\\\\r'"s},
        {"value 0", SendsValue(Integer(0)), "\1\1\0"s},
        {"value 255", SendsValue(Integer(255)), "\1\1\1\xff"s},
        {"value 256", SendsValue(Integer(256)), "\1\1\2\1\0"s},
        {"value -1", SendsValue(Integer(-1)), "\1\1\4\xff\xff\xff\xff"s},
        {"double value", SendsValue(real), "\1\2\0\0\0\0\0\0\xf0\x3f"s},
        {"decimal value", SendsValue(decimal),
         "\1\x0c\4\xff\xff\xff\xff\4\xff\xff\xff\xfe\1\x12"s},
        {"character value", SendsValue(Characters("hi")), "\1\3\1\2hi\0"s},
        {"empty character value", SendsValue(Characters("")), "\1\3\0"s},
        {"binary value", SendsValue(binary), "\1\4\1\3\1\2\0"s},
        {"date value", SendsValue(date), "\1\5\4\xff\xff\xff\xff\1\x0c\1\x1f"s},
        {"interval value", SendsValue(interval), "\1\x0b\1\4\1\1\0\0\1\2\1\3\1\4\1\5\1\6"s},
        {"boolean value (no data)", SendsValue(boolean), "\1\x0a"s},
        {"no value", [](auto q, auto c) { DBCSendValueS(q, c, nullptr, nullptr); }, "\0"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sent(c.send), c.bytes) << c.what;
    }
}

// The image starts with the queue's code, -1. A 0 then announces each record, followed by its
// code, state, native number and text, and 100 in place of that 0 ends the list. Sending moves the
// messages out: the source is empty afterwards.
TEST(WireEncoding, MessageQueueImageEmptiesTheSource) {
    ScopedQueue source;
    DBCRegisterMsgNoPrefixS(source, "42S02", 208, DBC_ERROR, "no table");
    DBCRegisterMsgNoPrefixS(source, "01004", 0, DBC_SUCCESS_WITH_INFO, "cut");
    const std::string bytes =
        Sent([&](DBCHANDLE q, DBCHANDLE c) { DBCSendMsgQueueS(q, c, nullptr, source); });
    EXPECT_EQ(bytes,
              "-1\0000\0-1\00042S02\000208\0no table\0000\0001\00001004\0000\0cut\000100\0"s);
    EXPECT_EQ(DrainQueue(source).size(), 0u);
}

TEST(WireEncoding, CodeTableTranslatesBothWays) {
    TRANSTAB table{};
    ks::dbc::ReadTranslationPairs("65:97", table);  // A travels as a
    WirePair pair;
    // The table applies to outgoing text, so "AbA" leaves as "aba"; b has no pair and passes
    // unchanged.
    DBCSendStringS(pair.client_queue(), pair.client(), &table, "AbA", DBC_NTS);
    DBCSendQuotedStringS(pair.client_queue(), pair.client(), &table, "A", DBC_NTS);
    // Flushes both fields, since the server is about to read while the client stays open.
    COMMSendS(pair.client_queue(), pair.client(), nullptr, 0);
    char text[8] = {};
    // Read without a table, so the buffer shows the characters as they travelled. The quoted
    // string stays unread in the stream until the last check.
    DBCReceiveStringS(pair.server_queue(), pair.server(), nullptr, text, sizeof text);
    EXPECT_STREQ(text, "aba");
    // The server side must stay open here, because SentByClient still reads from it below.
    pair.ServerSends("aba\0"s, false);
    DBCReceiveStringS(pair.client_queue(), pair.client(), &table, text, sizeof text);
    EXPECT_STREQ(text, "AbA");
    EXPECT_EQ(pair.SentByClient(), "'a'");
}

// What the client receives from `bytes`, the server closing afterwards.
template <typename Receive>
auto ReceivedFrom(const std::string& bytes, Receive receive, std::vector<std::string>* states) {
    WirePair pair;
    // Closing after the bytes makes a field without its terminator run into the end of the stream
    // instead of waiting for more.
    pair.ServerSends(bytes, true);
    auto result = receive(pair.client_queue(), pair.client());
    *states = StateList(pair.client_queue());
    return result;
}

TEST(WireEncoding, NumbersAndErrnosAreReceived) {
    struct Case {
        std::string bytes;
        std::int32_t long_value;
        int errno_value;
        bool fault;
    };
    // A field that is no valid 32-bit number gives 0 and one "08S01". Errno numbers are not one to
    // one: 7 and 11 both become ENOENT, and numbers without a meaning, such as 42, become EINVAL.
    // The errno column is not compared in the rows marked as faults.
    const Case cases[] = {
        {"-1\0"s, -1, EINVAL, false},
        {"7\0"s, 7, ENOENT, false},
        {"11\0"s, 11, ENOENT, false},
        {"42\0"s, 42, EINVAL, false},
        {"2147483647\0"s, INT32_MAX, EINVAL, false},
        {"2147483648\0"s, 0, EINVAL, true},  // beyond 32 bits
        {"12x\0"s, 0, EINVAL, true},
        {"\0"s, 0, 0, true},
        {std::string(150, '1') + '\0', 0, EINVAL, true},
        {"12"s, 0, 0, true},  // the stream ends inside the field
    };
    for (const Case& c : cases) {
        std::vector<std::string> states;
        EXPECT_EQ(
            ReceivedFrom(
                c.bytes, [](auto q, auto h) { return DBCReceiveLongS(q, h, nullptr); }, &states),
            c.long_value)
            << c.bytes;
        EXPECT_EQ(states, c.fault ? std::vector<std::string>{"08S01"} : std::vector<std::string>{})
            << c.bytes;
        // The bytes are sent again over a new pair, because the first call has consumed its
        // stream.
        if (!c.fault) {
            EXPECT_EQ(ReceivedFrom(
                          c.bytes, [](auto q, auto h) { return DBCReceiveErrnoS(q, h); }, &states),
                      c.errno_value)
                << c.bytes;
        }
    }
    std::vector<std::string> states;
    EXPECT_EQ(ReceivedFrom(
                  "1.500000000000000000e+00\0"s,
                  [](auto q, auto h) { return DBCReceiveDoubleS(q, h, nullptr); }, &states),
              1.5);
    EXPECT_EQ(ReceivedFrom(
                  "-5\0"s, [](auto q, auto h) { return DBCReceiveUnsignedLongS(q, h, nullptr); },
                  &states),
              0u);
    // Each ReceivedFrom call replaces the states, so this concerns the "-5" field alone: a
    // negative number is refused for an unsigned field, not wrapped round.
    EXPECT_EQ(states, std::vector<std::string>{"08S01"});
}

TEST(WireEncoding, LongStringsAreCutAndTerminatedByTheReceiver) {
    WirePair pair;
    pair.ServerSends(
        "abcdef\0"
        "5\0"s,
        true);
    // The call is told 4 bytes of the 5, so the last X reveals a write past the capacity.
    char text[5] = {'X', 'X', 'X', 'X', 'X'};
    EXPECT_EQ(DBCReceiveStringS(pair.client_queue(), pair.client(), nullptr, text, 4), 0);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text[4], 'X');
    // Reading 5 proves that the cut string was consumed up to its NUL. Had "def" been left in the
    // stream, this field would start with it.
    EXPECT_EQ(DBCReceiveLongS(pair.client_queue(), pair.client(), nullptr), 5);
    // The server has gone: the next field is a broken reply, reported once.
    EXPECT_EQ(DBCReceiveLongS(pair.client_queue(), pair.client(), nullptr), 0);
    EXPECT_EQ(DBCReceiveLongS(pair.client_queue(), pair.client(), nullptr), 0);
    EXPECT_EQ(StateList(pair.client_queue()), std::vector<std::string>{"08S01"});
}

// Sends `value` from the client and receives it on the server.
struct Received {
    DBCLEN result;
    // May point into the buffer or heap given to RoundTrip, so it is usable only as long as those
    // are.
    DBCVALUE value;
    std::vector<std::string> states;
};
// The connection is gone when this returns. Text in the result therefore has to live in the
// caller's buffer or heap, which both must outlast the returned value.
Received RoundTrip(const DBCVALUE* value, void* buffer, DBCLEN capacity, KSHEAP heap) {
    WirePair pair;
    DBCSendValueS(pair.client_queue(), pair.client(), nullptr, value);
    // Without this flush the server could wait for bytes still held on the client's side.
    COMMSendS(pair.client_queue(), pair.client(), nullptr, 0);
    Received received{};
    // A type no test sends, so that a receive which leaves the value alone can be told from one
    // that fills it.
    received.value.type = -5;
    received.result = DBCReceiveValueS(pair.server_queue(), pair.server(), nullptr, &received.value,
                                       heap, buffer, capacity);
    received.states = StateList(pair.server_queue());
    return received;
}

// The values sit at the edges of the encoding: the lowest 32-bit number, the first number beyond
// two bytes, negative years and intervals, a fraction of nine digits, and decimals that need both
// 32-bit halves.
TEST(WireEncoding, ValuesTravelIntact) {
    DBCVALUE stamp{};
    stamp.type = DBC_VALUE_TIMESTAMP;
    stamp.data.ts = {-44, 3, 15, 23, 59, 58, 999999999};
    DBCVALUE interval{};
    interval.type = DBC_VALUE_INTERVAL;
    interval.data.interval = {DBC_INTERVAL_YEAR, DBC_INTERVAL_MONTH, -3, -11, 0, 0, 0, 0, 0};
    DBCVALUE real{};
    real.type = DBC_VALUE_DOUBLE;
    real.data.f = -0.1;
    DBCVALUE largest{};
    largest.type = DBC_VALUE_DECIMAL;
    largest.data.decimal = {999999999999999999, 0};
    DBCVALUE lowest{};
    lowest.type = DBC_VALUE_DECIMAL;
    lowest.data.decimal = {INT64_MIN, 18};
    for (const DBCVALUE& value :
         {Integer(INT32_MIN), Integer(65536), stamp, interval, real, largest, lowest}) {
        const Received got = RoundTrip(&value, nullptr, 0, nullptr);
        EXPECT_EQ(got.result, 0);
        // Compares every byte, including the union members the type does not use. That works
        // because both values start out zeroed.
        EXPECT_EQ(std::memcmp(&got.value, &value, sizeof value), 0) << value.type;
    }
    // A null value travels as a single 0 byte, with neither type nor data behind it.
    const Received none = RoundTrip(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.value.type, -5);  // left untouched
}

TEST(WireEncoding, CharacterValuesGoToTheBufferWhenTheyFit) {
    const std::string text(600, 'x');
    const DBCVALUE value = Characters(text.c_str());
    KSHEAP heap = ks_hpcreate(4096);
    std::vector<char> buffer(601, 'Y');
    // 600 characters need 601 bytes with the terminator, so a capacity of 600 is one short. The
    // text then goes to the heap, the result is -1 and the buffer is not touched.
    const Received in_heap = RoundTrip(&value, buffer.data(), 600, heap);
    EXPECT_EQ(in_heap.result, -1);
    EXPECT_NE(in_heap.value.data.string.data, buffer.data());
    EXPECT_EQ(in_heap.value.data.string.data, text);
    EXPECT_EQ(buffer[0], 'Y');
    const Received in_buffer = RoundTrip(&value, buffer.data(), 601, heap);
    // A text placed in the buffer is reported by its size with the terminator: 600 + 1.
    EXPECT_EQ(in_buffer.result, 601);
    EXPECT_EQ(in_buffer.value.data.string.data, buffer.data());
    EXPECT_EQ(std::string(buffer.data()), text);
    DBCVALUE alias = Characters("ab");
    // A second type number is accepted for text, but the receiver reports the value as
    // DBC_VALUE_CHAR. The result is 3, for "ab" and its NUL.
    alias.type = 8;
    const Received as_char = RoundTrip(&alias, buffer.data(), 601, heap);
    EXPECT_EQ(as_char.result, 3);
    EXPECT_EQ(as_char.value.type, DBC_VALUE_CHAR);
    EXPECT_STREQ(buffer.data(), "ab");
    // The heap goes last because in_heap still points into it during the checks above.
    ks_hpdestroy(heap);
}

TEST(WireEncoding, HostileValuesAreBounded) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The lengths are claims the stream does not keep: 7FFFFFFF bytes with none following, a
    // number of five bytes where four is the most, and 16 bytes announced with three sent. "abc"
    // is a literal of its own because a hex escape has no length limit and would swallow those
    // letters.
    const Case cases[] = {
        {"huge length", "\1\3\4\x7f\xff\xff\xff"s},
        {"five-byte number", "\1\1\5\1\2\3\4\5"s},
        {"ends inside the data",
         "\1\3\1\x10"
         "abc"s},
        {"ends after the type", "\1\4"s},
        {"unterminated text in the buffer", "\1\3\1\3abcZ"s + "more"},
    };
    for (const Case& c : cases) {
        WirePair pair;
        pair.ServerSends(c.bytes, true);
        char buffer[8];
        // A non-zero filling ensures that a terminator found later was written by the receiver.
        std::memset(buffer, 'Q', sizeof buffer);
        DBCVALUE value{};
        KSHEAP heap = ks_hpcreate(1024);
        const DBCLEN result = DBCReceiveValueS(pair.client_queue(), pair.client(), nullptr, &value,
                                               heap, buffer, sizeof buffer);
        // The heap can go before the checks, as they look at the result, the states and the local
        // buffer but not at the value.
        ks_hpdestroy(heap);
        const auto states = StateList(pair.client_queue());
        // The branch is chosen by the start of the case's name, so renaming that case changes what
        // is expected of it. Its result is 4: three characters and the terminator that replaces Z.
        if (std::string(c.what).starts_with("unterminated")) {
            // The peer's byte in place of the 0 is replaced with ours.
            EXPECT_EQ(result, 4);
            EXPECT_STREQ(buffer, "abc");
            EXPECT_TRUE(states.empty());
        } else {
            EXPECT_LE(result, 0) << c.what;
            EXPECT_EQ(states, std::vector<std::string>{"08S01"}) << c.what;
        }
    }
}

TEST(WireEncoding, ReceivedMessagesGetThisProgramsPrefixes) {
    ScopedQueue target;
    std::vector<std::string> states;
    // One record between the code -1 and the closing 100, in the layout that DBCSendMsgQueueS
    // produces.
    const std::string image = "-1\0000\0-1\00042S02\000208\0no table\000100\0"s;
    // Two queues are at work: q takes failures of the transport, while target takes the messages
    // that were transported.
    const DBCRETURN code = ReceivedFrom(
        image, [&](auto q, auto h) { return DBCReceiveMsgQueueS(q, h, nullptr, target); }, &states);
    EXPECT_EQ(code, DBC_SUCCESS);  // the transport went well
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(DBCGetMsgCodeS(target), DBC_ERROR);
    const auto records = DrainQueue(target);
    // Stops the test here if no record arrived, since the lines below index the first one.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "42S02");
    EXPECT_EQ(records[0].native, 208);
    // Only the end is compared, because the receiver puts its own prefixes in front of the text.
    EXPECT_TRUE(records[0].text.ends_with("no table")) << records[0].text;
}

TEST(WireEncoding, TruncatedMessageImageIsAnError) {
    // The images stop after a record's code, stop before the first marker, or hold a marker, 7,
    // that is neither 0 nor 100. The error lands in the connection's queue and not in the target.
    for (const std::string& image : {"0\0000\0-1\0"s, "0\0"s, "0\0007\0"s}) {
        ScopedQueue target;
        std::vector<std::string> states;
        const DBCRETURN code = ReceivedFrom(
            image, [&](auto q, auto h) { return DBCReceiveMsgQueueS(q, h, nullptr, target); },
            &states);
        EXPECT_EQ(code, DBC_ERROR) << image;
        EXPECT_EQ(states, std::vector<std::string>{"08S01"}) << image;
    }
}

TEST(WireEncoding, StampedRecordTravelsWithItsTexts) {
    // The kind decides which texts travel: 3 carries all three, 4 the first two and 5 just the
    // first. The sender's record has all three set each time, so a missing one is the encoding's
    // choice.
    for (std::int32_t kind : {3, 4, 5}) {
        WirePair pair;
        char first[] = "first", second[] = "second", third[] = "third";
        const DBCSTAMPEDRECORD_S record{kind, {2001, 1, 2, 3, 4, 5, 6}, -7, 8, first, second,
                                        third};
        DBCSendStampedRecordS(pair.client_queue(), pair.client(), nullptr, &record);
        DBCSendLongS(pair.client_queue(), pair.client(), nullptr, 99);  // what follows
        COMMSendS(pair.client_queue(), pair.client(), nullptr, 0);
        KSHEAP heap = ks_hpcreate(1024);
        // Four bytes hold "fir" and a NUL, so the first text arrives cut.
        char buffer[4];
        DBCSTAMPEDRECORD_S got{};
        DBCReceiveStampedRecordS(pair.server_queue(), pair.server(), nullptr, &got, heap, buffer,
                                 sizeof buffer);
        EXPECT_EQ(got.kind, kind);
        EXPECT_EQ(got.timestamp.year, 2001);
        EXPECT_EQ(got.timestamp.fraction, 6u);
        EXPECT_EQ(got.first_number, -7);
        EXPECT_STREQ(got.first_text, "fir");
        EXPECT_EQ(got.second_text != nullptr, kind == 3 || kind == 4);
        EXPECT_EQ(got.third_text != nullptr, kind == 3);
        // The number sent after the record is read intact only if the receiver consumed exactly
        // the fields of this kind, including the cut remainder of the first text.
        EXPECT_EQ(DBCReceiveLongS(pair.server_queue(), pair.server(), nullptr), 99);
        ks_hpdestroy(heap);
    }
}

// What each connection to a listener sent, collected when it ends.
struct Recorder {
    // Guards streams, which the listener's callbacks fill while the test waits.
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::string> streams;

    // Runs for one connection and reads it to its end before taking the lock, so a connection that
    // is still open does not hold up the others or Wait.
    static void Record(DBCHANDLE connection, void* parm) {
        ScopedQueue queue;
        std::string bytes = WirePair::Drain(queue, connection);
        auto* self = static_cast<Recorder*>(parm);
        std::lock_guard lock(self->mutex);
        self->streams.push_back(std::move(bytes));
        self->ended.notify_all();
    }
    // Blocks without a time limit until count connections have ended, so asking for more than were
    // made would hang the test. Sorting removes the order in which they happened to end.
    std::vector<std::string> Wait(std::size_t count) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return streams.size() >= count; });
        std::sort(streams.begin(), streams.end());
        return streams;
    }
};

TEST(WireEncoding, GreetingOncePerNativeConnection) {
    for (const char* pooling : {"ConnectionPooling=Yes", "ConnectionPooling=No"}) {
        // Declared before the listener and so destroyed after it, which keeps the pointer given to
        // the callback valid for the listener's lifetime.
        Recorder recorder;
        // Port 0 lets the system choose a free port; the connect string below asks the listener
        // which one it got.
        ks::test::ScopedCommListener listener("Protocol=TCP;Host=127.0.0.1;Port=0",
                                              &Recorder::Record, &recorder);
        const std::string connect = "Protocol=TCP;Host=127.0.0.1;Port=" + listener.Port();
        ks::test::ScopedCommEnv env(pooling);
        ScopedQueue queue;
        DBCHANDLE first = DBCConnectS(queue, env, nullptr, connect.c_str(), DBC_NTS);
        DBCHANDLE second = DBCConnectS(queue, env, nullptr, connect.c_str(), DBC_NTS);
        for (DBCHANDLE connection : {first, second}) {
            DBCSendLongS(queue, connection, nullptr, 5);
            COMMSendS(queue, connection, nullptr, 0);
        }
        // Each connect is matched by a disconnect, even if both returned the same handle. The
        // recorder gets a stream only when its connection has ended.
        COMMDisconnectS(queue, second);
        COMMDisconnectS(queue, first);
        EXPECT_TRUE(DrainQueue(queue).empty());
        // The expectation follows the handles and not the setting. A shared connection yields one
        // stream with one greeting and both numbers; separate ones yield two streams, each with
        // its own greeting.
        if (first == second) {
            EXPECT_EQ(recorder.Wait(1), std::vector{"KESTRUM\0"
                                                    "5\0"
                                                    "5\0"s})
                << pooling;
        } else {
            EXPECT_EQ(recorder.Wait(2), (std::vector{"KESTRUM\0"
                                                     "5\0"s,
                                                     "KESTRUM\0"
                                                     "5\0"s}))
                << pooling;
        }
    }
}

}  // namespace
