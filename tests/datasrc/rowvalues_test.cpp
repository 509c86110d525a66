// A row read at once (as a fetch fills its rowset and the bound values)
// gives every column the value DSGetDataS gives it: plain fields read by
// their readers straight away, and the columns that need the full checks
// (null indicator, outside the record, interval, NULL read as 0, date
// subtype), over valid and invalid contents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace row_values {

using namespace std::string_literals;
using ks::test::ColumnSpec;
using ks::test::TableFile;

const ks::test::FileKind kTemp = {"Temp", 11};

// Text; DISPLAY without NULLs; DISPLAY with trailing sign; COMP-3 with
// scale; a YYYYMMDD date; DISPLAY behind a null indicator (byte 23); a
// field beyond the record; an interval; COMP-3 without NULLs.
const std::vector<ColumnSpec> kColumns = {
    {"T", 0, 4},
    {"D", 4, 4, 14, DBC_SQL_DECIMAL, 4, 0, 0},
    {"S", 8, 4, 15, DBC_SQL_DECIMAL, 4},
    {"P", 12, 3, 11, DBC_SQL_DECIMAL, 5, 2},
    {"DAY", 15, 8, 14, DBC_SQL_TYPE_DATE, 8, 0, 1, 1},
    {"IND", 24, 2, 14, DBC_SQL_DECIMAL, 2, 0, 1, 0, 1},
    {"OUT", 40, 4, 14, DBC_SQL_DECIMAL, 4, 0, 0},
    {"IV", 26, 4, 14, 101, 4},
    {"NN", 30, 2, 10, DBC_SQL_DECIMAL, 3, 0, 0},
};
constexpr int kColumnCount = 9;
constexpr std::size_t kRecordLength = 32;

struct RecordCase {
    const char* what;
    std::string bytes;                 // 32 bytes
    std::vector<std::string> damaged;  // the columns a row read warns of, bound ones last
};

std::string Record(const char* text, const char* display, const char* trailing, std::string packed,
                   const char* day, char indicator, const char* ind, const char* interval,
                   std::string packed2) {
    std::string r = std::string(text, 4) + std::string(display, 4) + std::string(trailing, 4) +
                    packed + std::string(day, 8) + std::string(1, indicator) + std::string(ind, 2) +
                    std::string(interval, 4) + packed2;
    r.resize(kRecordLength, ' ');
    return r;
}

const std::vector<RecordCase> kRecords = {
    {"valid",
     Record("ab  ", "0042", "123p", "\x12\x34\x5D"s, "20240229", '\x80', "07", "0012", "\x00\x1C"s),
     {}},
    {"zeros and blanks",
     Record("    ", "0000", "0000", "\x00\x00\x0C"s, "00000000", '\0', "  ", "0000", "\x00\x0F"s),
     {}},
    {"invalid digits",
     Record("\0\0\0\0", "00x1", "12:3", "\x1A\x00\x0C"s, "2024133a", '\x80', "x1", "ab12",
            "\x00\x0A"s),
     {"D", "S", "P", "DAY", "IND", "NN", "P"}},
    {"invalid signs and dates",
     Record("z   ", "9999", "999\x89", "\x99\x99\x9A"s, "20241301", '\x80', "99", "9999",
            "\x99\x9D"s),
     {"S", "P", "P"}},
    // A record filled with SPACES: its DISPLAY fields hold no value and
    // say nothing; its packed fields are damaged. Spaces among digits are
    // damage too.
    {"a record of spaces", std::string(kRecordLength, ' '), {"P", "NN", "P"}},
    {"spaces among digits",
     Record("ab  ", " 042", "12 p", "\x12\x34\x5D"s, "2024 229", '\x80', "0 ", "0012", "\x00\x1C"s),
     {"D", "S", "DAY", "IND"}},
    {"maximum digits",
     Record("zzzz", "9999", "999y", "\x99\x99\x9C"s, "99991231", '\x80', "99", "9999", "\x99\x9F"s),
     {}},
};

// The columns the warnings of damaged fields in the queue name, in order.
std::vector<std::string> DamagedColumns(DBCHANDLE queue) {
    std::vector<std::string> columns;
    for (const std::string& text : ks::test::Messages(queue)) {
        const std::size_t at = text.rfind(", column ");
        columns.push_back(
            text.substr(0, 6) == "22018 " && at != std::string::npos ? text.substr(at + 9) : text);
    }
    return columns;
}

std::string Shown(const DBCVALUE& value) {
    return ks::test::ShowValue(value);
}

TEST(RowValues, AgreeWithTheValueOfEachColumn) {
    ks::test::ScopedQueue queue;
    TableFile file(queue, kTemp, kColumns, "MaxRecLen=32");
    ASSERT_TRUE(file.created());
    ASSERT_NE(file.Open("Mode=Insert"), nullptr);
    DSSetRowS(queue, file.handle(), 4, '0');
    ASSERT_EQ(DSInsertS(queue, file.handle()), 0);
    ASSERT_NE(file.Open("Mode=Select"), nullptr);
    PDBCVALUE bound = DSBindColumnS(queue, file.handle(), 4);
    ASSERT_NE(bound, nullptr);
    DBCVALUE rowset[kColumnCount]{};
    // A record of "0" bytes: its packed fields hold no sign nibble.
    ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 0, 0, 0, rowset), DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(DamagedColumns(queue), (std::vector<std::string>{"P", "NN", "P"}));
    TABLEDATA& t = *static_cast<PTABLEDATA>(file.handle());
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.bytes.size(), kRecordLength);
        std::memcpy(t.record.data(), c.bytes.data(), kRecordLength);
        GetRowValues(queue, t, rowset);
        EXPECT_EQ(DamagedColumns(queue), c.damaged);
        for (int i = 1; i <= kColumnCount; ++i) {
            DBCVALUE single{};
            DSGetDataS(queue, file.handle(), i, &single);
            EXPECT_EQ(Shown(rowset[i - 1]), Shown(single)) << kColumns[i - 1].name;
            EXPECT_EQ(rowset[i - 1].type, single.type) << kColumns[i - 1].name;
            EXPECT_EQ(std::memcmp(&rowset[i - 1].data, &single.data, sizeof single.data), 0)
                << kColumns[i - 1].name;
        }
        EXPECT_EQ(Shown(*bound), Shown(rowset[3]));
        DamagedColumns(queue);  // the same warnings, column by column
    }
    // Values as read: valid content, and invalid content (NULL, or 0 where
    // the column takes no NULLs).
    struct Expected {
        std::size_t record;
        int column;  // 0-based
        const char* value;
    };
    const Expected kExpected[] = {
        {0, 0, "C:'ab'"},     {0, 1, "L:42"}, {0, 2, "L:-1230"}, {0, 3, "D:-123.45"},
        {0, 4, "2024-02-29"}, {0, 5, "L:7"},  {0, 8, "L:1"},     {2, 1, "L:0"},
        {2, 2, "NULL"},       {2, 3, "NULL"}, {2, 4, "NULL"},    {2, 8, "L:0"},
        {4, 1, "L:0"},        {4, 2, "NULL"}, {4, 4, "NULL"},    {4, 5, "NULL"},
        {5, 1, "L:0"},        {5, 2, "NULL"}, {5, 4, "NULL"},    {5, 5, "NULL"},
    };
    for (const Expected& e : kExpected) {
        std::memcpy(t.record.data(), kRecords[e.record].bytes.data(), kRecordLength);
        GetRowValues(queue, t, rowset);
        EXPECT_EQ(Shown(rowset[e.column]), e.value) << kRecords[e.record].what << " " << e.column;
        EXPECT_EQ(DamagedColumns(queue), kRecords[e.record].damaged);
    }
    // Without a current row every column has no data, as each alone.
    DSSetRowS(queue, file.handle(), 0, 0);
    GetRowValues(queue, t, rowset);
    for (int i = 0; i < kColumnCount; ++i) {
        EXPECT_EQ(rowset[i].type, DBC_VALUE_NO_DATA) << kColumns[i].name;
    }
    EXPECT_TRUE(ks::test::Messages(queue).empty()) << ks::test::Messages(queue)[0];
}

}  // namespace row_values
