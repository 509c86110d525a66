/*
 * Checks the conversions between hexadecimal text and bytes in both directions, then chains them
 * over all 256 byte values. The tables pair an input and a capacity with the expected buffer
 * contents and queue states. Targets are filled with a marker and made larger than announced, so a
 * write past the capacity is noticed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/messages.h"
#include "tests/support/queue_states.h"

namespace {

using ks::test::DrainStates;
using ks::test::DrainTexts;
using ks::test::ScopedQueue;

struct HexCase {
    const char* text;
    DBCLEN capacity;
    std::vector<KSBYTE_T> bytes;  // all `capacity` bytes after the call
    const char* states;
};

TEST(CharToBinary, ReadsDigitPairsAndStopsAtTheFirstProblem) {
    // Truncation is reported only when a complete pair is left over. With capacity 4, "0A0B0C0D1"
    // leaves a lone digit and succeeds, "0A0B0C0D0E0F" leaves two pairs and warns, and a bad
    // character after the full buffer is still an error.
    const HexCase cases[] = {
        {"0aFf", 4, {0x0A, 0xFF, 0, 0}, ""},
        {"0a1", 4, {0x0A, 0, 0, 0}, ""},  // a lone last digit adds nothing
        {"0a1   ", 4, {0x0A, 0, 0, 0}, ""},
        {"", 2, {0, 0}, ""},
        {"0g", 4, {0, 0, 0, 0}, "22018"},
        {"0A0g11", 4, {0x0A, 0, 0, 0}, "22018"},  // bytes before the fault stay
        {"0A0B1x", 4, {0x0A, 0x0B, 0, 0}, "22018"},
        {"0A0B0C0D0E0F", 4, {0x0A, 0x0B, 0x0C, 0x0D}, "01004"},
        {"0A0B0C0D1", 4, {0x0A, 0x0B, 0x0C, 0x0D}, ""},  // no further pair
        {"0A0B0C0Dz", 4, {0x0A, 0x0B, 0x0C, 0x0D}, "22018"},
        {"0A", 0, {}, "01004"},
    };
    for (const HexCase& c : cases) {
        ScopedQueue queue;
        // Room for two bytes more than announced, to see that none is touched.
        std::vector<KSBYTE_T> target(c.capacity + 2, 0xEE);
        DBCRETURN rc = DBCCharToBinaryS(queue, target.data(), c.capacity, c.text, DBC_NTS);
        // The unused tail must have been set to zero, since the marker 0xEE would fail the
        // comparison.
        std::vector<KSBYTE_T> written(target.begin(), target.begin() + c.capacity);
        EXPECT_EQ(written, c.bytes) << c.text;
        EXPECT_EQ(target[c.capacity], 0xEE) << c.text;
        EXPECT_EQ(target[c.capacity + 1], 0xEE) << c.text;
        EXPECT_EQ(rc, std::string(c.states).empty()      ? DBC_SUCCESS
                      : std::string(c.states) == "01004" ? DBC_SUCCESS_WITH_INFO
                                                         : DBC_ERROR)
            << c.text;
        EXPECT_EQ(DrainStates(queue), c.states) << c.text;
    }
}

TEST(CharToBinary, MessagesCarryTheCatalogTexts) {
    ScopedQueue queue;
    KSBYTE_T byte = 0;
    // Two pairs for one byte give the truncation warning; both calls share the queue, so its
    // record must come out first.
    DBCCharToBinaryS(queue, &byte, 1, "0102", DBC_NTS);
    DBCCharToBinaryS(queue, &byte, 1, "q", DBC_NTS);
    EXPECT_EQ(DrainTexts(queue),
              (std::vector<std::string>{DBCMSG_DATA_TRUNCATED_S, DBCMSG_NO_HEX_LITERAL_S}));
}

struct TextCase {
    std::vector<KSBYTE_T> bytes;
    DBCLEN capacity;
    const char* text;
    const char* states;
};

TEST(BinaryToChar, WritesUpperCaseDigitsWhileTwoAndTheNulFit) {
    // A pair is never split: at capacity 4 the second pair would need five characters with its
    // NUL, so the text stays "00".
    const TextCase cases[] = {
        {{0x00, 0xFF}, 5, "00FF", ""},          {{0x00, 0xFF}, 4, "00", "01004"},
        {{0x00, 0xFF}, 3, "00", "01004"},       {{0x00, 0xFF}, 2, "", "01004"},
        {{0xAB, 0xCD, 0x0E}, 10, "ABCD0E", ""}, {{}, 1, "", ""},
    };
    for (const TextCase& c : cases) {
        ScopedQueue queue;
        std::string target(static_cast<std::size_t>(c.capacity) + 1, '#');
        DBCBinaryToCharS(queue, target.data(), c.capacity, c.bytes.data(),
                         static_cast<DBCLEN>(c.bytes.size()));
        EXPECT_STREQ(target.c_str(), c.text);
        EXPECT_EQ(target.back(), '#') << "nothing beyond the capacity";
        EXPECT_EQ(DrainStates(queue), c.states) << c.text;
    }
}

TEST(BinaryToChar, RoundTripsThroughCharToBinary) {
    std::vector<KSBYTE_T> bytes;
    // The counter is an int because a byte could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<KSBYTE_T>(b));
    }
    ScopedQueue queue;
    // 256 bytes take 512 digits plus the NUL.
    std::string text(513, '\0');
    ASSERT_EQ(DBCBinaryToCharS(queue, text.data(), 513, bytes.data(), 256), DBC_SUCCESS);
    std::vector<KSBYTE_T> back(256);
    ASSERT_EQ(DBCCharToBinaryS(queue, back.data(), 256, text.c_str(), DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(back, bytes);
}

}  // namespace
