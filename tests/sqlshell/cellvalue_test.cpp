// Engine values as cells, at the edges of each type, and the queue's
// messages as the shell reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "tools/sqlshell/cellvalue.h"
#include "tools/sqlshell/logicvalues.h"

namespace ks::sqlshell {
namespace {

// Fills engine values by hand, turns them into cells with CellOf and checks the cell's kind and
// content, or the text that ScriptValue makes of it. Value starts each one zeroed with just its
// type set, so a test writes only the data member that its type selects. Character and binary data
// are pointed to, so their arrays must outlive the conversion. The last test drives TakeMessages
// over one queue whose state carries on from step to step.
DBCVALUE Value(int type) {
    DBCVALUE value{};
    value.type = type;
    return value;
}

// Goes the whole way from engine value to script text; type is the letter of a script's column,
// and with T an empty text comes out as "(empty)".
std::string ShownText(const DBCVALUE& value, char type = 'T') {
    return ScriptValue(CellOf(value), type);
}

TEST(CellValue, KeepsNumbersWhole) {
    DBCVALUE value = Value(DBC_VALUE_INTEGER);
    for (std::int32_t i : {0, -1, 2147483647, static_cast<std::int32_t>(-2147483647 - 1)}) {
        value.data.i = i;
        const Cell cell = CellOf(value);
        EXPECT_EQ(cell.kind, Cell::Kind::kInteger);
        EXPECT_EQ(cell.integer, i);
    }
    value = Value(DBC_VALUE_DOUBLE);
    // The largest finite double and the smallest positive one must compare equal without
    // tolerance, so a trip through rounded text would fail here.
    for (double d : {0.0, -1.5, 1.7976931348623157e308, 4.9e-324}) {
        value.data.f = d;
        const Cell cell = CellOf(value);
        EXPECT_EQ(cell.kind, Cell::Kind::kReal);
        EXPECT_EQ(cell.real, d);
    }
}

TEST(CellValue, TakesCharacterDataByLengthWithoutTrailingBlanks) {
    // Nine characters before the terminator: length 4 ends before the inner NUL, 9 takes all and
    // loses just the last two blanks, leaving 7, and DBC_NTS stops at the NUL.
    char data[] = "ab  \0cd  ";
    DBCVALUE value = Value(DBC_VALUE_CHAR);
    value.data.string.data = data;
    value.data.string.length = 4;
    EXPECT_EQ(CellOf(value).text, "ab");
    value.data.string.length = 9;  // a NUL inside is data
    EXPECT_EQ(CellOf(value).text, std::string("ab  \0cd", 7));
    value.data.string.length = DBC_NTS;
    EXPECT_EQ(CellOf(value).text, "ab");
    value.data.string.length = 0;
    EXPECT_EQ(ShownText(value), "(empty)");
    value.data.string.data = nullptr;
    value.data.string.length = 5;
    EXPECT_EQ(ShownText(value), "(empty)");
    char blanks[] = "   ";
    value.data.string.data = blanks;
    value.data.string.length = 3;
    EXPECT_EQ(ShownText(value), "(empty)");
}

TEST(CellValue, ShowsDatesTimesTimestampsBinaryAndBooleansAsText) {
    DBCVALUE value = Value(DBC_VALUE_DATE);
    value.data.d = {1, 1, 1};
    EXPECT_EQ(ShownText(value), "0001-01-01");
    value.data.d = {9999, 12, 31};
    EXPECT_EQ(ShownText(value), "9999-12-31");
    value = Value(DBC_VALUE_TIME);
    value.data.t = {23, 59, 59};
    EXPECT_EQ(ShownText(value), "23:59:59");
    value = Value(DBC_VALUE_TIMESTAMP);
    value.data.ts = {2024, 2, 29, 0, 0, 0, 0};
    EXPECT_EQ(ShownText(value), "2024-02-29 00:00:00");
    // The fraction counts nanoseconds: 500000000 is half a second and drops its trailing zeros,
    // while 1 needs all nine digits.
    value.data.ts.fraction = 500000000;
    EXPECT_EQ(ShownText(value), "2024-02-29 00:00:00.5");
    value.data.ts.fraction = 1;
    EXPECT_EQ(ShownText(value), "2024-02-29 00:00:00.000000001");
    value.data.ts.fraction = 999999999;
    EXPECT_EQ(ShownText(value), "2024-02-29 00:00:00.999999999");

    // 300 bytes run past 255, where the cast wraps: byte 298 holds 42, or 2A, and byte 299 holds
    // 2B, the last four of 600 hex digits.
    KSBYTE_T bytes[300];
    for (int i = 0; i < 300; ++i) {
        bytes[i] = static_cast<KSBYTE_T>(i);
    }
    value = Value(DBC_VALUE_BINARY);
    value.data.binary.data = bytes;
    value.data.binary.length = 300;
    const Cell binary = CellOf(value);
    ASSERT_EQ(binary.kind, Cell::Kind::kText);
    ASSERT_EQ(binary.text.size(), 600u);
    EXPECT_EQ(binary.text.substr(0, 6), "000102");
    EXPECT_EQ(binary.text.substr(596), "2A2B");

    value = Value(DBC_VALUE_BOOLEAN);
    value.data.b = DBC_BOOL_UNKNOWN;
    EXPECT_EQ(ShownText(value), "UNKNOWN");
}

TEST(CellValue, NullIsNullAndNoValueIsUndefined) {
    EXPECT_EQ(ShownText(Value(DBC_VALUE_NULL), 'I'), "NULL");
    EXPECT_EQ(ShownText(Value(DBC_VALUE_NO_DATA), 'I'), "UNDEFINED");
    EXPECT_EQ(ShownText(Value(77)), "UNDEFINED");
}

TEST(CellValue, TakesEveryMessageAndTellsAnError) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // Starts as true to show that TakeMessages sets it even when the queue is empty.
    bool error = true;
    EXPECT_TRUE(TakeMessages(queue, error).empty());
    EXPECT_FALSE(error);

    DBCRegisterMsgS(queue, "01004", 0, DBC_SUCCESS_WITH_INFO, "Data truncated");
    std::vector<Message> messages = TakeMessages(queue, error);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].state, "01004");
    EXPECT_FALSE(messages[0].error);
    EXPECT_FALSE(error);

    // The longest text a queue keeps comes whole.
    const std::string long_text(DBC_MAX_MESSAGE_LENGTH, 'x');
    DBCRegisterMsgS(queue, "42000", 0, DBC_ERROR, "No privilege for table  ", "T");
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, long_text.c_str());
    // Two messages, not three: the warning left the queue when it was taken before.
    messages = TakeMessages(queue, error);
    EXPECT_TRUE(error);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].state, "42000");
    EXPECT_TRUE(messages[0].error);
    EXPECT_NE(messages[0].text.find("No privilege for table  T"), std::string::npos);
    EXPECT_EQ(messages[1].text, long_text);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    DBCDestroyMsgQueueS(queue);
}

}  // namespace
}  // namespace ks::sqlshell
