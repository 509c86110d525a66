// Opening tables: the mode string handed to the file handler, the record
// buffer and the columns' places in it, the text areas, and the code
// conversion of whole records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/files/fh.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/table_files.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::TableFile;
using ks::test::Texts;

// The tests here use this one kind of file, type 11, so they need no outside library.
const ks::test::FileKind kTemp = {"Temp", 11};

// A table handle is a pointer to its TABLEDATA, which lets the tests look at the buffer and
// settings behind the public calls. The handle must come from an open that succeeded, as nothing
// is checked here.
TABLEDATA& Data(DBCHANDLE handle) {
    return *static_cast<PTABLEDATA>(handle);
}

// Writes two upper-case digits a byte with blanks between them, the high four bits first: byte
// 0xC1 gives digits 12 and 1, "C1". No bytes give an empty text.
std::string Hex(const KSBYTE_T* bytes, std::size_t count) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The braces make a string of two characters. With parentheses the first character would
        // be taken as a repeat count.
        text += (i > 0 ? " " : "") + std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    }
    return text;
}

// One queue serves a whole test. Messages takes the texts out of it, so a second call shows just
// what has arrived since the first.
class OpenTables : public ::testing::Test {
  protected:
    ks::test::ScopedQueue queue;
};

TEST_F(OpenTables, TheModeStringSaysHowTheFileIsOpened) {
    // With keys the access is dynamic, without them sequential. Insert extends a file without keys
    // but needs IO on one with keys, and Update and Delete add manual locking. The word is matched
    // by case: "Mode=select" is not taken as Select and opens for IO. In the last case Mode moves
    // to the front, Foo is dropped, and the other settings keep their order, with the value in
    // braces left whole.
    const struct {
        const char* keys;
        const char* mode;
        const char* filemode;
        int autocommit;
    } cases[] = {
        {";Keys={{Offset=0;Length=2}}", "Mode=Select", "Mode=Input;Access=Dynamic", 1},
        {"", "Mode=Insert", "Mode=Extend;Access=Sequential", 1},
        {";Keys={{Offset=0;Length=2}}", "Mode=Insert", "Mode=IO;Access=Dynamic", 1},
        {";Keys={{Offset=0;Length=2}}", "Mode=Update", "Mode=IO;Access=Dynamic;Lock=Manual", 1},
        {"", "Mode=Delete", "Mode=IO;Access=Sequential;Lock=Manual", 1},
        {"", "Mode=select", "Mode=IO;Access=Sequential", 1},
        {";Keys={{Offset=0;Length=2}}",
         "Timeout=5;Variables={DIR=/"
         "x};Foo=1;CheckKeys=No;Autocommit=Off;Mode=Select;RetryTimeout=2",
         "Mode=Input;Access=Dynamic;Timeout=5;Variables={DIR=/"
         "x};CheckKeys=No;Autocommit=Off;RetryTimeout=2",
         0},
    };
    for (const auto& c : cases) {
        // Each case has a file of its own, so the keys and the mode of one case cannot affect the
        // next.
        TableFile file(queue, kTemp, {{"A", 0, 2}}, std::string("MaxRecLen=4") + c.keys);
        ASSERT_NE(file.Open(c.mode), nullptr) << c.mode << ks::test::Messages(queue)[0];
        // The strings are compared whole, so the order of the settings counts as well as their
        // values.
        EXPECT_EQ(Data(file.handle()).filemode, c.filemode);
        EXPECT_EQ(Data(file.handle()).autocommit, c.autocommit);
    }
}

TEST_F(OpenTables, RecordLengthsFromTheAttributes) {
    {
        // The table name makes the difference here: SYSINDEXES gets a record three bytes longer
        // than MaxRecLen, and the buffer grows with it. The same attributes without that name give
        // 100 below.
        TableFile file(queue, kTemp, {{"A", 0, 2}}, "MaxRecLen=100", "SYSINDEXES");
        ASSERT_NE(file.Open("Mode=Select"), nullptr);
        EXPECT_EQ(Data(file.handle()).maxreclen, 103);
        EXPECT_EQ(Data(file.handle()).record.size(), 103u);
    }
    {
        TableFile file(queue, kTemp, {{"A", 0, 2}}, "MaxRecLen=100");
        ASSERT_NE(file.Open("Mode=Select"), nullptr);
        EXPECT_EQ(Data(file.handle()).maxreclen, 100);
        // Without MinRecLen the shortest record is as long as the longest.
        EXPECT_EQ(Data(file.handle()).minreclen, 100);
    }
    {
        // The last column in column order that ends beyond MinRecLen.
        TableFile file(queue, kTemp, {{"A", 0, 8}, {"B", 8, 22}, {"C", 10, 10}, {"R", -4, 4, 60}},
                       "MaxRecLen=40;MinRecLen=10;RecordingMode=Variable");
        ASSERT_NE(file.Open("Mode=Select"), nullptr);
        // A ends at 8 and is passed over. B ends at 30 and C at 20, both beyond 10, and C comes
        // later in column order, so the result is 20 and not the larger 30. R lies before the
        // record and ends at 0.
        EXPECT_EQ(Data(file.handle()).minreclen, 20);
    }
    // The number may be hexadecimal, octal or decimal: 0x2A, 052 and 42 are the same byte. 298 is
    // 256 + 42 and keeps its low byte, again 42. An empty value gives a blank, as Space does.
    for (auto [value, byte] : {std::pair{"Space", ' '},
                               {"0x2A", '*'},
                               {"052", '*'},
                               {"42", '*'},
                               {"", ' '},
                               {"298", '*'}}) {
        TableFile file(queue, kTemp, {{"A", 0, 2}},
                       std::string("MaxRecLen=4;NullCharacter=") + value);
        // The century is given with a blank before and a letter after the number; both are passed
        // over and 2000 is read.
        ASSERT_NE(file.Open("Mode=Select;Y2KSplit=50;BaseCentury= 2000x"), nullptr);
        EXPECT_EQ(Data(file.handle()).settings.null_character, static_cast<KSBYTE_T>(byte))
            << value;
        EXPECT_EQ(Data(file.handle()).settings.y2ksplit, 50);
        EXPECT_EQ(Data(file.handle()).settings.base_century, 2000);
    }
}

// Settings are kept per attribute string: strings that share a beginning,
// and more strings than are kept, opened in turn twice over, each give
// their own settings, never another string's.
TEST_F(OpenTables, EachAttributeStringGivesItsOwnSettings) {
    constexpr int kStrings = 20;
    // The second round opens the same strings again, after the others have had their turn, so both
    // a kept setting and one worked out anew must be right.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kStrings; ++i) {
            const std::string split = std::to_string(i * 5);  // 0, 5, 10, ... 95
            // The remainders by 2, 3 and 4 give neighbouring strings different settings. For i = 6
            // the record length is 10, the null character is 0x2A, the split is 30, EBCDIC is on,
            // and Autocommit is not mentioned.
            TableFile file(
                queue, kTemp, {{"A", 0, 2}},
                "MaxRecLen=" + std::to_string(4 + i) + (i % 2 == 0 ? ";NullCharacter=0x2A" : ""));
            const std::string mode = "Mode=Select;Y2KSplit=" + split +
                                     (i % 3 == 0 ? ";Ebcdic=Yes" : ";Ebcdic=No") +
                                     (i % 4 == 0 ? ";Autocommit=Off" : "");
            ASSERT_NE(file.Open(mode.c_str()), nullptr) << mode;
            const TABLEDATA& t = Data(file.handle());
            EXPECT_EQ(t.settings.y2ksplit, i * 5) << mode;
            EXPECT_EQ((t.settings.flags & DS_FLAG_EBCDIC) != 0, i % 3 == 0) << mode;
            // Autocommit is on unless the string turns it off.
            EXPECT_EQ(t.autocommit, i % 4 == 0 ? 0 : 1) << mode;
            // Y2KSplit and Ebcdic are used by the data source and do not reach the file handler's
            // string. Autocommit goes into both, but only when it was given.
            EXPECT_EQ(t.filemode, "Mode=Input;Access=Sequential" +
                                      std::string(i % 4 == 0 ? ";Autocommit=Off" : ""))
                << mode;
            EXPECT_EQ(t.maxreclen, 4 + i) << mode;
            EXPECT_EQ(t.settings.null_character, i % 2 == 0 ? '*' : ' ') << mode;
        }
    }
}

TEST_F(OpenTables, ColumnsOutsideTheRecordReadEmptyAndIgnoreWrites) {
    // The record has 8 bytes. OUT starts inside it but would end at 10, NN starts at its end, and
    // NEG starts before it. IND and OK have the same settings, but only OK, one byte further on,
    // leaves room for its indicator.
    TableFile file(queue, kTemp,
                   {{"IN", 0, 4},
                    {"OUT", 6, 4},
                    {"NN", 8, 4, 1, 1, 0, 0, 0},
                    {"IND", 0, 2, 1, 1, 0, 0, 1, 0, 1},
                    {"NEG", -2, 2},
                    {"OK", 1, 2, 1, 1, 0, 0, 1, 0, 1}},
                   "MaxRecLen=8");
    ASSERT_NE(file.Open("Mode=Insert"), nullptr);
    TABLEDATA& t = Data(file.handle());
    const bool has_area[] = {true, false, false, false, false, true};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(t.Column(i)->data != nullptr, has_area[i - 1]) << i;
    }
    // The indicator of OK is byte 0, just before its data at byte 1. A column may share that byte
    // with another, as here with IN.
    EXPECT_EQ(t.Column(6)->indicator, t.record.data());
    // Fills the columns that have a place in the record: bytes 0 to 3 through IN and OK. Bytes 4
    // to 7 belong to no such column and stay zero.
    DSSetRowS(queue, file.handle(), 4, 'x');
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = const_cast<char*>("zz");
    value.data.string.length = 2;
    DSPutDataS(queue, file.handle(), 2, &value, 1);
    // Only the fields inside the record were filled; OUT took nothing.
    EXPECT_EQ(std::string(t.record.begin(), t.record.end()), std::string("xxxx\0\0\0\0", 8));
    ASSERT_EQ(DSInsertS(queue, file.handle()), 0);
    // The file is opened anew for reading, so the values below come from the stored record and not
    // from the buffer that was filled above.
    ASSERT_NE(file.Open("Mode=Select"), nullptr);
    ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 0, 0, 0, nullptr), 0);
    DSGetDataS(queue, file.handle(), 2, &value);
    // OUT has no place in the record and reads as NULL. NN has none either but gives an empty
    // text, so a caller must be ready for both answers.
    EXPECT_EQ(value.type, DBC_VALUE_NULL);
    DSGetDataS(queue, file.handle(), 3, &value);
    EXPECT_EQ(value.type, DBC_VALUE_CHAR);
    EXPECT_EQ(value.data.string.length, 0);
    DSGetDataS(queue, file.handle(), 1, &value);
    EXPECT_EQ(std::string(value.data.string.data, value.data.string.length), "xxxx");
    // Takes away the current row. After that even IN, which lies inside the record, has no data.
    DSSetRowS(queue, file.handle(), 0, 0);
    DSGetDataS(queue, file.handle(), 1, &value);
    EXPECT_EQ(value.type, DBC_VALUE_NO_DATA);
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(OpenTables, InvalidHandlesAreReported) {
    DBCVALUE value{};
    // A failed read still sets the type, so a caller that overlooks the code does not find an old
    // value.
    EXPECT_EQ(DSGetDataS(queue, nullptr, 1, &value), DBC_ERROR);
    EXPECT_EQ(value.type, DBC_VALUE_NO_DATA);
    EXPECT_EQ(DSPutDataS(queue, nullptr, 1, &value, 1), DBC_ERROR);
    EXPECT_EQ(DSSetRowS(queue, nullptr, 0, 0), DBC_ERROR);
    // The calls that return no code answer with their own empty value: a null pointer here, 0 for
    // a changed key and 0 for a length. The message in the queue is what tells the error from a
    // true zero.
    EXPECT_EQ(DSBindColumnS(queue, nullptr, 1), nullptr);
    EXPECT_EQ(DSFetchS(queue, nullptr, 0, 0, 0, 0, nullptr), DBC_ERROR);
    EXPECT_EQ(DSKeyChangedS(queue, nullptr, 1, 1), 0);
    EXPECT_EQ(DSInsertS(queue, nullptr), DBC_ERROR);
    EXPECT_EQ(DSUpdateS(queue, nullptr), DBC_ERROR);
    EXPECT_EQ(DSDeleteS(queue, nullptr), DBC_ERROR);
    EXPECT_EQ(DSCommitS(queue, nullptr), DBC_ERROR);
    EXPECT_EQ(DSCloseTableS(queue, nullptr), DBC_ERROR);
    EXPECT_EQ(DSGetLargeDataLengthS(queue, nullptr, 1), 0u);
    EXPECT_EQ(DSCompareS(queue, nullptr, &value, &value), DBC_ERROR);
    // Set to another type first, so that the NO_DATA checked below must come from this call.
    value.type = DBC_VALUE_CHAR;
    EXPECT_EQ(DSGetLargeDataS(queue, nullptr, 1, 0, 8, &value), DBC_ERROR);
    EXPECT_EQ(value.type, DBC_VALUE_NO_DATA);
    Texts messages = ks::test::Messages(queue);
    // Fourteen calls were made above, one message for each. A call added to the list has to raise
    // this number.
    ASSERT_EQ(messages.size(), 14u);
    for (const std::string& text : messages) {
        EXPECT_EQ(text, "HY000 1 Invalid table handle");
    }
}

// No file type keeps large objects: a large-object column of a current row
// reports the file layer's error, any other column reads as NULL, and
// without a row or a column there is no data.
TEST_F(OpenTables, LargeDataIsReadOnlyFromLargeObjectColumns) {
    // Column 1 is text and column 2 a large object of four bytes in the record. There is no column
    // 3, which the cases below use on purpose.
    TableFile file(queue, kTemp, {{"A", 0, 4}, {"L", 4, 4, DS_NATIVE_LARGE_OBJECT, -1}},
                   "MaxRecLen=8;Keys={{Offset=0;Length=4}}");
    ASSERT_NE(file.Open("Mode=IO"), nullptr) << ks::test::Messages(queue)[0];
    char buffer[16] = {};
    DBCVALUE value{};
    // The caller lends the buffer and states its size; it must live as long as the value is in
    // use.
    value.buffer = buffer;
    value.maxlength = sizeof buffer;
    // Without a current row the large column gives no data and code 0, so the file layer is not
    // asked and no error arises.
    DSSetRowS(queue, file.handle(), 0, 0);
    EXPECT_EQ(DSGetLargeDataS(queue, file.handle(), 2, 0, 8, &value), 0);
    EXPECT_EQ(value.type, DBC_VALUE_NO_DATA) << "no current row";
    DSSetRowS(queue, file.handle(), 4, 'x');
    ASSERT_EQ(DSInsertS(queue, file.handle()), 0);
    ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 0, 0, 0, nullptr), 0);
    const struct {
        int column;
        DBCRETURN code;
        int type;
    } cases[] = {
        {1, 0, DBC_VALUE_NULL},             // a text column
        {3, 0, DBC_VALUE_NO_DATA},          // no such column
        {2, DBC_ERROR, DBC_VALUE_NO_DATA},  // the file layer has no large objects
    };
    for (const auto& c : cases) {
        value.type = DBC_VALUE_NULL;
        EXPECT_EQ(DSGetLargeDataS(queue, file.handle(), c.column, 0, 8, &value), c.code)
            << c.column;
        EXPECT_EQ(value.type, c.type) << c.column;
    }
    // A text column has length 0 and adds no message. The one message found next was left by the
    // failed read of column 2 in the loop.
    EXPECT_EQ(DSGetLargeDataLengthS(queue, file.handle(), 1), 0u);
    EXPECT_EQ(ks::test::Messages(queue),
              Texts{"HY000 -1 Unsupported operation for this file type "});
    // The length of the large column is 0 as well, but this time with an error in the queue; the
    // number alone does not show the failure.
    EXPECT_EQ(DSGetLargeDataLengthS(queue, file.handle(), 2), 0u);
    EXPECT_EQ(ks::test::Messages(queue),
              Texts{"HY000 -1 Unsupported operation for this file type "});
}

TEST_F(OpenTables, TextAreasCoverEveryTextColumnOnce) {
    // Areas that touch or overlap are joined, because a byte in two areas would be converted
    // twice. In the second case A (0 to 4) and C (2 to 7) become 0+7, which leaves B just its last
    // byte, 7+1. In the third the number between the texts keeps them apart. In the last D runs
    // through B and C, and one area is left.
    const struct {
        std::vector<ColumnSpec> columns;
        const char* areas;
    } cases[] = {
        {{{"A", 0, 4}, {"B", 4, 4}}, "0+8"},
        {{{"A", 0, 4}, {"B", 6, 2}, {"C", 2, 5}}, "0+7 7+1"},
        {{{"A", 0, 2}, {"N", 2, 2, 14, 3}, {"B", 5, 2}}, "0+2 5+2"},
        {{{"A", 4, 4}, {"B", 0, 2}, {"C", 1, 4}}, "1+7 0+1"},
        {{{"A", 0, 2}, {"B", 3, 1}, {"C", 5, 1}, {"D", 1, 6}}, "0+7"},
    };
    for (const auto& c : cases) {
        TableFile file(queue, kTemp, c.columns, "MaxRecLen=8");
        ASSERT_NE(file.Open("Mode=Select"), nullptr);
        std::string areas;
        // The areas are written in list order, not by offset: the fourth case gives "1+7 0+1",
        // because A comes first and grows backwards over C.
        for (const CHARAREA& area : Data(file.handle()).chararealist) {
            areas += (areas.empty() ? "" : " ") + std::to_string(area.offset) + "+" +
                     std::to_string(area.length);
        }
        EXPECT_EQ(areas, c.areas);
    }
    {
        TableFile file(queue, kTemp, {{"A", 0, 4}, {"B", 4, 4}}, "MaxRecLen=8");
        // Marked in the definition before the table is opened, since opening builds the list. B is
        // then left out, and the area ends after the four bytes of A.
        DSColumnAt(file.def(), 2)->notranslation = 1;
        ASSERT_NE(file.Open("Mode=Select"), nullptr);
        ASSERT_EQ(Data(file.handle()).chararealist.size(), 1u);
        EXPECT_EQ(Data(file.handle()).chararealist[0].length, 4);
    }
}

// EBCDIC records: text areas, the digits and signs of DISPLAY fields.
TEST_F(OpenTables, EbcdicRecordsConvertBothWays) {
    // In the buffer a negative digit has 7 as its high half. EBCDIC D3 is a last digit of minus 3
    // and becomes 73, while C3 is plus 3 and becomes 33. The native type says where the sign sits:
    // 15 in the last digit, 16 in the first, 17 and 18 in a byte of their own after or before the
    // digits. SignEbcdic changes the sign digit alone: the text stays ASCII, and "}" is minus 0,
    // hence 70.
    const struct {
        const char* mode;
        int native;
        std::string file;
        const char* buffer;
    } cases[] = {
        {"Ebcdic=Yes", 15, "\xC1\xF1\xF2\xD3", "41 31 32 73"},
        {"Ebcdic=Yes", 15, "\xC1\xF1\xF2\xC3", "41 31 32 33"},
        {"Ebcdic=Yes", 16, "\xC1\xD1\xF2\xF3", "41 71 32 33"},
        {"Ebcdic=Yes", 14, "\xC1\xF1\xF2\xF3", "41 31 32 33"},
        {"Ebcdic=Yes", 17, "\xC1\xF1\xF2\x60", "41 31 32 2D"},
        {"Ebcdic=Yes", 18, "\xC1\x4E\xF2\xF3", "41 2B 32 33"},
        {"SignEbcdic=Yes", 15, "A12}", "41 31 32 70"},
        {"SignEbcdic=Yes", 15, "A12{", "41 31 32 30"},
        {"SignEbcdic=Yes", 16, "AJ23", "41 71 32 33"},
        {"SignEbcdic=Yes", 15, "A12I", "41 31 32 39"},
    };
    for (const auto& c : cases) {
        TableFile file(queue, kTemp, {{"T", 0, 1}, {"N", 1, 3, c.native, 3, 3}},
                       "MaxRecLen=4;Keys={{Offset=0;Length=1}}");
        ASSERT_NE(file.Open("Mode=Update;" + std::string(c.mode)), nullptr);
        TABLEDATA& t = Data(file.handle());
        std::string raw = c.file;
        // Writes straight through the file handler, below the data source, so the file holds
        // exactly the case's bytes without a conversion.
        ASSERT_EQ(FHWriteS(queue, t.handle, 0, 4, raw.data()), 0);
        ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr), 0);
        EXPECT_EQ(Hex(t.record.data(), 4), c.buffer) << c.mode << " " << c.native;
        // Written back unchanged.
        ASSERT_EQ(DSUpdateS(queue, file.handle()), 0);
        std::string back(4, '\0');
        std::uint32_t length = 0;
        // Read back below the data source as well. The signs must return in their first form: 33
        // goes back to C3 for type 15 but to F3 for type 14, so the column type decides and not
        // the byte.
        ASSERT_EQ(FHReadFirstS(queue, t.handle, 1, 0, &length, back.data()), 0);
        EXPECT_EQ(Hex(reinterpret_cast<const KSBYTE_T*>(back.data()), 4),
                  Hex(reinterpret_cast<const KSBYTE_T*>(c.file.data()), 4));
        // The update converts the record for the file, yet afterwards the buffer must hold the
        // program's form again, or the next read of a column would see EBCDIC.
        EXPECT_EQ(Hex(t.record.data(), 4), c.buffer);
    }
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(OpenTables, ACodeTableTranslatesTextOnly) {
    ks::os::ScopedTempDirectory dir;
    // A table that swaps "a" and "b" in both directions.
    std::string table = dir.File("swap.tbl");
    // The pairs are decimal character codes, 97 for "a" and 98 for "b".
    ASSERT_TRUE(ks::test::WriteFileBytes(table, "97:98 98:97\n"));
    TableFile file(queue, kTemp, {{"T", 0, 2}, {"B", 2, 2, 4, -2}},
                   "MaxRecLen=4;Keys={{Offset=0;Length=2}}");
    ASSERT_NE(file.Open("Mode=Update;CodeTable=" + table), nullptr);
    TABLEDATA& t = Data(file.handle());
    ASSERT_NE(t.hcodetable, nullptr);
    std::string raw = "abab";
    ASSERT_EQ(FHWriteS(queue, t.handle, 0, 4, raw.data()), 0);
    ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr), 0);
    // The two text bytes "ab" are swapped to "ba", and the same two bytes in the bytes column stay
    // "ab".
    EXPECT_EQ(std::string(t.record.begin(), t.record.end()), "baab");
}

// OEM records: the text columns between code page 850 and the ANSI code
// page, the bytes column as it is; a character without counterpart is named.
TEST_F(OpenTables, OemRecordsConvertBothWays) {
    // The record is an array and not a pointer because one case holds a zero byte; four characters
    // and the terminator fill it. The first two cases show the split: 8E 81 stays as it is in the
    // bytes column but becomes C4 FC in the text column.
    const struct {
        const char file[5];
        const char* buffer;
    } cases[] = {
        {"Ab\x8E\x81", "41 62 8E 81"},  // the bytes column keeps OEM umlauts
        {"\x8E\x81\x99\x9A", "C4 FC 99 9A"}, {"\x80\xE1\xC5\xB3", "C7 DF C5 B3"},
        {"\x9F\xFF\x00\x7F", "83 A0 00 7F"},  // f with hook, no-break space
        {"\xF0\x20\x01\x02", "AD 20 01 02"},
    };
    for (const auto& c : cases) {
        TableFile file(queue, kTemp, {{"T", 0, 2}, {"B", 2, 2, 4, -2}},
                       "MaxRecLen=4;Keys={{Offset=0;Length=2}}");
        ASSERT_NE(file.Open("Mode=Update;OemToAnsi=Yes"), nullptr);
        TABLEDATA& t = Data(file.handle());
        // The length is given because the text would otherwise end at the zero byte in one of the
        // cases.
        std::string raw(c.file, 4);
        ASSERT_EQ(FHWriteS(queue, t.handle, 0, 4, raw.data()), 0);
        ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr), 0);
        EXPECT_EQ(Hex(t.record.data(), 4), c.buffer);
        ASSERT_EQ(DSUpdateS(queue, file.handle()), 0);
        std::string back(4, '\0');
        std::uint32_t length = 0;
        ASSERT_EQ(FHReadFirstS(queue, t.handle, 1, 0, &length, back.data()), 0);
        // The characters without a counterpart in ASCII must survive the way there and back, and
        // the bytes column must not be touched in either direction.
        EXPECT_EQ(back, std::string(c.file, 4));
        EXPECT_EQ(Hex(t.record.data(), 4), c.buffer);
    }
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

TEST_F(OpenTables, OemCharactersWithoutCounterpartAreRefused) {
    // Two text areas with a bytes column between them.
    TableFile file(queue, kTemp, {{"K", 0, 1}, {"B", 1, 1, 4, -2}, {"NAME", 2, 2}},
                   "MaxRecLen=4;Keys={{Offset=0;Length=1}}");
    ASSERT_NE(file.Open("Mode=Update;OemToAnsi=Yes"), nullptr);
    TABLEDATA& t = Data(file.handle());
    // A box-drawing line read from the file: the row is refused.
    std::string raw = "1\xB3z\xB3";
    ASSERT_EQ(FHWriteS(queue, t.handle, 0, 4, raw.data()), 0);
    // The record was stored without a conversion, so the character is first met here, on the way
    // to the buffer.
    EXPECT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr), DBC_ERROR);
    EXPECT_EQ(ks::test::Messages(queue),
              Texts{"22018 1 The ANSI code page has no character for the OEM character 0xB3 of "
                    "column NAME"});
    // Characters to be written that the OEM code page lacks: nothing is
    // written and the buffer stays as it was, its other text unconverted.
    const struct {
        DBCRETURN (*write)(DBCHANDLE, DBCHANDLE);
        std::string record;
        const char* character;
    } writes[] = {
        {DSInsertS, "\xFC\x80\x80y", "0x80"},  // euro sign; u umlaut in K
        {DSInsertS, "2\x01x\x9D", "0x9D"},     // a byte without character in cp1252
        {DSUpdateS, "1\x01\x8Ay", "0x8A"},     // S with caron
        {DSDeleteS, "1\x01\xFC\x84", "0x84"},  // double low-9 quote
    };
    for (const auto& w : writes) {
        // Put into the buffer directly, past the calls that store column values, so the bytes
        // reach the conversion exactly as given.
        std::copy(w.record.begin(), w.record.end(), t.record.begin());
        EXPECT_EQ(w.write(queue, file.handle()), DBC_ERROR) << w.character;
        // In the first case K holds FC, which does have an OEM character, and lies in the area
        // before the failing one. It must still be FC here and not 81, so a partly converted
        // record may not be left behind.
        EXPECT_EQ(std::string(t.record.begin(), t.record.end()), w.record);
        EXPECT_EQ(ks::test::Messages(queue),
                  Texts{"22018 1 The OEM code page has no character for the ANSI character " +
                        std::string(w.character) + " of column NAME"});
    }
    std::string back(4, '\0');
    std::uint32_t length = 0;
    // The file still holds the one record written at the start, unchanged, and the next read finds
    // no second one: none of the four calls reached the file.
    ASSERT_EQ(FHReadFirstS(queue, t.handle, 1, 0, &length, back.data()), 0);
    EXPECT_EQ(back, raw);
    EXPECT_EQ(FHReadNextS(queue, t.handle, 0, &length, back.data()), DBC_NO_DATA);
}

}  // namespace
