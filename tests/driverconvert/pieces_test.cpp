// SQLGetData in pieces: each call continues where the last stopped, reports
// "01004" and what remained, and the call after the last piece has no data.
#include <string>

#include "brisant/driver/convert/column/columnconvert.h"
#include "lib/base/text/cp1252.h"
#include "tests/driverconvert/convert_fixture.h"

namespace {

using ks::driver::convert::ColumnShape;
using ks::driver::convert::ColumnTarget;
using ks::driver::convert::ConvertColumnValue;
using ks::driver::convert::Pieces;
using namespace ks::test::driverconvert;

// A long text with every byte of the code page but NUL, ending in a letter.
std::string LongText(std::size_t size) {
    std::string text(size, 'x');
    // Stops one short, so the last character stays the 'x' from above. Writing the bound as i + 1
    // keeps a size of 0 from wrapping around.
    for (std::size_t i = 0; i + 1 < size; ++i) {
        // Runs through 1 to 255 and starts over: index 254 gives 255, index 255 gives 1 again.
        // Zero never occurs, while blanks do occur inside the text.
        text[i] = static_cast<char>(1 + i % 255);
    }
    return text;
}

struct PieceCase {
    const char* name;
    SQLSMALLINT c_type;
    // Counted in characters or bytes of the engine's value; for wide text the application receives
    // twice as many bytes.
    std::size_t size;  // of the value
    // In bytes, with room for the terminator included.
    SQLLEN buffer_length;
};

// Plays an application that calls until there is no data, and keeps its own count of what should
// be left to check each call against.
TEST_F(ConvertTest, LongValuesComeInPiecesUntilNoData) {
    for (const PieceCase& c :
         {PieceCase{"char", SQL_C_CHAR, 100000, 4096}, PieceCase{"wide", SQL_C_WCHAR, 100000, 4096},
          PieceCase{"wide odd buffer", SQL_C_WCHAR, 5000, 1001},
          PieceCase{"binary", SQL_C_BINARY, 10000, 1000},
          PieceCase{"fits at once", SQL_C_CHAR, 10, 4096}}) {
        SCOPED_TRACE(c.name);
        const std::string text = LongText(c.size);
        Value value = c.c_type == SQL_C_BINARY ? Value::Binary(TextBytes(text)) : Value::Char(text);
        const bool wide = c.c_type == SQL_C_WCHAR;
        const std::size_t unit = wide ? 2 : 1;
        const std::size_t terminator = c.c_type == SQL_C_BINARY ? 0 : unit;
        // What one call can deliver: the buffer rounded down to whole units, less the terminator.
        // An odd buffer of 1001 bytes gives 1000 - 2 = 998, while binary data uses its full 1000.
        const std::size_t per_call =
            (static_cast<std::size_t>(c.buffer_length) / unit) * unit - terminator;
        Bytes buffer(static_cast<std::size_t>(c.buffer_length));
        Bytes received;
        // Carries the position in the value from one call to the next, so it is made new for each
        // case and kept through its loop.
        Pieces pieces;
        SQLLEN length = 0;
        ColumnTarget target;
        target.c_type = c.c_type;
        target.data = buffer.data();
        target.buffer_length = c.buffer_length;
        target.indicator = &length;
        target.length = &length;
        // In bytes of the C type. Each code page character becomes one UTF-16 unit, so 5000
        // characters start at 10000.
        std::size_t remaining = c.size * unit;
        int calls = 0;
        for (;;) {
            const DBCRETURN code =
                ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces);
            if (code == DBC_NO_DATA) {
                break;
            }
            // Ends the test if the conversion never reports the end. The longest case, 200000
            // bytes at 4094 a call, needs 49.
            ASSERT_LT(++calls, 1000);
            // The length is what was left before this call, terminator not counted: the char case
            // reports 100000, then 95905.
            ASSERT_EQ(length, static_cast<SQLLEN>(remaining));
            const std::size_t got = std::min(remaining, per_call);
            // A rest that fills the buffer exactly is already the last piece: the tenth binary
            // call has 1000 of 1000 bytes and succeeds without 01004.
            if (remaining > per_call) {
                ASSERT_EQ(code, DBC_SUCCESS_WITH_INFO);
                ASSERT_EQ(States(queue_), "01004");
            } else {
                ASSERT_EQ(code, DBC_SUCCESS);
                ASSERT_EQ(States(queue_), "");
            }
            // Takes only the bytes of this piece, leaving out the terminator and what an earlier,
            // longer piece left behind.
            received.insert(received.end(), buffer.begin(),
                            buffer.begin() + static_cast<long>(got));
            // Every piece is terminated, not just the last one. For binary data the count is 0 and
            // nothing is checked.
            for (std::size_t i = 0; i < terminator; ++i) {
                ASSERT_EQ(buffer[got + i], 0);
            }
            remaining -= got;
        }
        EXPECT_EQ(remaining, 0u);
        if (wide) {
            std::u16string expected;
            for (char ch : text) {
                // Converted one character at a time, so a unit lost or split at the edge of a
                // piece shows as a difference.
                expected += ks::text::Cp1252ToUnicode(ch);
            }
            EXPECT_EQ(received, WideBytes(expected));
        } else {
            EXPECT_EQ(received, TextBytes(text));
        }
        // Again after the end: still no data.
        EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces),
                  DBC_NO_DATA);
    }
}

// A value whose last piece is only trailing blanks: the length counts them
// out, and no piece is left for them.
TEST_F(ConvertTest, TrailingBlanksEndTheLastPiece) {
    Value value = Value::Char("abcdef    ");
    // Room for three characters and the NUL, which splits the six letters into two pieces.
    char buffer[4];
    SQLLEN length = 0;
    ColumnTarget target{SQL_C_CHAR, buffer, sizeof buffer, &length, &length, 0, 0};
    Pieces pieces;
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces),
              DBC_SUCCESS_WITH_INFO);
    EXPECT_STREQ(buffer, "abc");
    // Six and not ten: the four blanks are left out of the count from the first call on.
    EXPECT_EQ(length, 6);
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces), DBC_SUCCESS);
    EXPECT_STREQ(buffer, "def");
    // The last three letters and the NUL fit exactly, so this is a plain success although blanks
    // follow in the value.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces), DBC_NO_DATA);
    // One record for three calls: only the first cut anything off, and having no data leaves no
    // record.
    EXPECT_EQ(States(queue_), "01004");
}

// Fixed-size values, empty texts and NULL come once; the next call has no
// data.
TEST_F(ConvertTest, WholeValuesComeOnce) {
    struct Once {
        const char* name;
        Value value;
        SQLSMALLINT c_type;
        SQLLEN length;
    };
    // Copied, because get() changes the Value and the list's elements are const.
    for (Once c : {Once{"integer", Value::Integer(5), SQL_C_SLONG, 4},
                   Once{"empty text", Value::Char(""), SQL_C_CHAR, 0},
                   Once{"empty wide text", Value::Char(""), SQL_C_WCHAR, 0},
                   Once{"null", Value::Null(), SQL_C_CHAR, SQL_NULL_DATA}}) {
        SCOPED_TRACE(c.name);
        char buffer[16] = "untouched";
        // No case expects 99, so the check below proves that the call wrote the length.
        SQLLEN length = 99;
        ColumnTarget target{c.c_type, buffer, sizeof buffer, &length, &length, 0, 0};
        Pieces pieces;
        EXPECT_EQ(ConvertColumnValue(queue_, c.value.get(), ColumnShape{}, target, &pieces),
                  DBC_SUCCESS);
        EXPECT_EQ(length, c.length);
        // Set back to show that the call without data leaves the length alone.
        length = 99;
        EXPECT_EQ(ConvertColumnValue(queue_, c.value.get(), ColumnShape{}, target, &pieces),
                  DBC_NO_DATA);
        EXPECT_EQ(length, 99);
        EXPECT_EQ(States(queue_), "");
    }
}

// A zero-length buffer takes nothing: the length is reported and the whole
// value is still there for the next call.
TEST_F(ConvertTest, EmptyBufferConsumesNothing) {
    Value value = Value::Char("abc");
    char buffer[8] = "zz";
    SQLLEN length = 0;
    Pieces pieces;
    // A valid pointer with a length of 0, the usual way to ask for the size before fetching.
    ColumnTarget probe{SQL_C_CHAR, buffer, 0, &length, &length, 0, 0};
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, probe, &pieces),
              DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(length, 3);
    // Not even a terminator may be written, as there is no room for one.
    EXPECT_STREQ(buffer, "zz");
    ColumnTarget target{SQL_C_CHAR, buffer, sizeof buffer, &length, &length, 0, 0};
    // Uses the same pieces object as the probe, so getting "abc" from its first letter shows that
    // the position did not move.
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target, &pieces), DBC_SUCCESS);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(States(queue_), "01004");
}

}  // namespace
