// The record layout from the catalog, the key-definition block of the query
// file, and the layout check at OPEN, on tables described by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/mf/dataptr.h"
#include "runtime/filehandler/layout/cataloglayout.h"
#include "runtime/filehandler/layout/keydefs.h"
#include "runtime/filehandler/layout/layoutcheck.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/tableopen.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/filehandler/keyblock_example.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::fh::FHFIELD;
using ks::fh::FHFILE;
using ks::fh::FHKEY;

// Fills in what the catalog reports about a column. Type, offset, length, scale and null mapping
// stay at their defaults, as working them out is the job of ComputeCatalogLayout.
FHFIELD Column(const char* name, std::int16_t sql_type, std::int32_t size, std::int16_t digits,
               std::int16_t nullable) {
    FHFIELD field;
    field.column = name;
    field.sql_type = sql_type;
    field.column_size = size;
    field.decimal_digits = digits;
    field.nullable = nullable;
    return field;
}

TEST(CatalogLayout, ColumnsFollowEachOtherWithTheMappingsLengths) {
    ks::fh::FHENV env;
    env.handler_kind = ks::fh::kHandlerKindMicroFocus;
    // The lengths and types come from this map, so it must be loaded for the handler kind before
    // the layout is computed.
    ks::fh::LoadTypeMap(env.handler_kind, env.type_map);
    std::vector<FHFIELD> fields = {Column("N", SQL_INTEGER, 10, 0, SQL_NULLABLE),
                                   Column("NAME", SQL_CHAR, 10, 0, SQL_NO_NULLS),
                                   Column("AMOUNT", SQL_DECIMAL, 7, 2, SQL_NULLABLE),
                                   Column("BORN", SQL_TYPE_DATE, 10, 0, SQL_NULLABLE),
                                   Column("NOTE", SQL_WVARCHAR, 5, 0, SQL_NULLABLE)};
    EXPECT_EQ(ks::fh::ComputeCatalogLayout(env, fields), 4 + 10 + 7 + 6 + 5);
    // Each offset is the sum of the lengths before it: 4, then 4 + 10 = 14, 14 + 7 = 21 and 21 + 6
    // = 27. DECIMAL(7,2) takes one byte for each of its 7 digits, with the point kept only as
    // scale 2. NAME and NOTE share mapping 1 although only one of them is nullable.
    struct Expected {
        std::int32_t type, null_mapping;
        std::uint16_t offset, length, scale;
    } expected[] = {
        {9, 3, 0, 4, 0}, {1, 1, 4, 10, 0}, {12, 3, 14, 7, 2}, {100, 2, 21, 6, 0}, {1, 1, 27, 5, 0}};
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].type, expected[i].type) << i;
        EXPECT_EQ(fields[i].null_mapping, expected[i].null_mapping) << i;
        EXPECT_EQ(fields[i].offset, expected[i].offset) << i;
        EXPECT_EQ(fields[i].length, expected[i].length) << i;
        EXPECT_EQ(fields[i].scale, expected[i].scale) << i;
    }
}

TEST(CatalogLayout, ANullIndicatorTakesOneByteBeforeTheData) {
    ks::fh::FHENV env;
    env.handler_kind = ks::fh::kHandlerKindDefaults;  // every null mapping code 4
    ks::fh::LoadTypeMap(env.handler_kind, env.type_map);
    std::vector<FHFIELD> fields = {Column("A", SQL_CHAR, 3, 0, SQL_NULLABLE),
                                   Column("B", SQL_CHAR, 3, 0, SQL_NO_NULLS),
                                   Column("C", SQL_CHAR, 3, 0, SQL_NULLABLE)};
    // A has its indicator at 0 and data at 1 to 3. B can't be null and starts at 4 with no
    // indicator. C begins at 7, which is its indicator byte, with data at 8 to 10: 11 bytes in
    // all. A field's offset thus names the indicator where there is one.
    EXPECT_EQ(ks::fh::ComputeCatalogLayout(env, fields), 1 + 3 + 3 + 1 + 3);
    EXPECT_EQ(fields[1].offset, 4);
    EXPECT_EQ(fields[2].offset, 7);
}

// A driver may report any column size, with no overflow on the way: a
// decimal column keeps 18 digits, other columns no record can hold refuse
// the layout, whatever the handler's mapping.
TEST(CatalogLayout, HugeColumnSizesGiveEighteenDigitsOrNoLayout) {
    for (int kind :
         {ks::fh::kHandlerKindMicroFocus, ks::fh::kHandlerKindRm, ks::fh::kHandlerKindDefaults}) {
        ks::fh::FHENV env;
        env.handler_kind = kind;
        ks::fh::LoadTypeMap(kind, env.type_map);
        // -999 is not a type code of the ODBC headers, so the treatment of an unknown type is
        // covered too.
        for (int sql_type :
             {SQL_DECIMAL, SQL_NUMERIC, SQL_CHAR, SQL_VARCHAR, SQL_BINARY, SQL_WCHAR, -999}) {
            const bool decimal = sql_type == SQL_DECIMAL || sql_type == SQL_NUMERIC;
            // 0x10000 is one more than a 16-bit length can hold and would be cut to 0. The other
            // two lie at the top of the 32-bit range, where adding even a few bytes for a sign or
            // an indicator would overflow.
            for (std::int32_t size : {0x10000, 0x7FFFFFFE, 0x7FFFFFFF}) {
                std::vector<FHFIELD> fields = {
                    Column("A", static_cast<std::int16_t>(sql_type), size, 2, SQL_NULLABLE)};
                const auto layout = ks::fh::ComputeCatalogLayout(env, fields);
                EXPECT_EQ(layout.has_value(), decimal) << kind << " " << sql_type << " " << size;
                if (decimal && layout) {
                    // The 18 digits leave at most two further bytes in the field, and the scale
                    // must survive the cut.
                    EXPECT_LE(fields[0].length, 20) << kind << " " << size;
                    EXPECT_EQ(fields[0].scale, 2);
                }
            }
        }
    }
}

// A table of text fields A (0, 4), B (4, 6), C (10, 5) with a primary key
// on (A, B) and a non-unique index on C.
struct HandMadeTable {
    ks::fh::FHENV env;
    FHFILE table;
    HandMadeTable() {
        // The table points at the env beside it, so a copy of this object would still refer to the
        // env of the original. Use it in place.
        table.env = &env;
        for (auto [name, offset, length] : {std::tuple{"A", 0, 4}, {"B", 4, 6}, {"C", 10, 5}}) {
            FHFIELD field;
            field.column = name;
            field.offset = static_cast<std::uint16_t>(offset);
            field.length = static_cast<std::uint16_t>(length);
            field.type = 1;
            field.nullable = SQL_NO_NULLS;
            table.fields.push_back(field);
        }
        // The numbers are places in table.fields, not byte offsets: {0, 1} is A and B. The flag
        // says whether the index allows duplicates.
        table.keys = {FHKEY{"PK", false, {0, 1}}, FHKEY{"IX", true, {2}}};
        table.row_key = {0, 1};
        table.row_identification = ks::fh::kRowByUniqueKey;
        // The end of the last field: C starts at 10 and is 5 long.
        table.record_length = 15;
    }
};

TEST(KeyDefinitions, QueryFileWritesTheBlockAndTheRecordDescription) {
    HandMadeTable hand;
    ks::test::TestFcd fcd;
    // The filler shows two things: the block's zero bytes are really written, and nothing is
    // written past its end.
    std::vector<KSBYTE_T> area(100, 0xEE);
    // The area's first two bytes state its size on the way in. Zero states none, and the block is
    // then written in full; the next test states a size that is too small.
    area[0] = 0;
    area[1] = 0;
    MFPtrToMfDataPtr(area.data(), &fcd.raw.keydefaddress);
    // Set to a value other than the expected one, so the 0 checked below must come from the query.
    fcd.raw.recordingmode = 1;
    auto view = fcd.view();
    EXPECT_EQ(ks::fh::QueryTableFile(hand.table, view).ToString(), "00");
    EXPECT_EQ(std::vector<KSBYTE_T>(area.begin(), area.begin() + 76), ks::test::kKeyBlockExample);
    // The block ends at byte 75: 14 bytes of header, two keys of 16 and three components of 10.
    // The filler after it must be untouched.
    EXPECT_EQ(area[76], 0xEE);
    EXPECT_EQ(view.maxreclength(), 15);
    EXPECT_EQ(view.minreclength(), 15);
    EXPECT_EQ(view.recordingmode(), 0);
    EXPECT_EQ(view.fileformat(), 3);
    EXPECT_EQ(view.organization(), ks::mf::kOrganizationIndexed);
}

TEST(KeyDefinitions, AnAreaTooSmallForTheBlockIsNotWritten) {
    HandMadeTable hand;
    ks::test::TestFcd fcd;
    std::vector<KSBYTE_T> area(100, 0);
    // The block needs 76 bytes, so a stated size of 60 fails the query with 9/161.
    area[1] = 60;  // the caller's area holds 60 bytes
    MFPtrToMfDataPtr(area.data(), &fcd.raw.keydefaddress);
    auto view = fcd.view();
    EXPECT_EQ(ks::fh::QueryTableFile(hand.table, view).ToString(), "9/161");
    EXPECT_EQ(area[2], 0);
}

// Starts from an FCD and a key block that agree with the hand-made table. Each test then changes
// one thing and reads the answer from the result, the key map and the last line of the log.
class LayoutCheckTest : public ks::test::FileHandlerTest {
  protected:
    LayoutCheckTest() {
        hand_.env.settings.write_error_log = 1;
        hand_.env.settings.error_log_file = File("error.log");
        MFPtrToMfDataPtr(block_.data(), &fcd_.raw.keydefaddress);
        // TestFcd starts with 16 bytes, one more than the table's row. Shrinking a vector doesn't
        // move its data, so the record address in the FCD stays valid, but the stated length has
        // to be set again.
        fcd_.record.resize(15);
        MfSetBinaryValue(15, fcd_.raw.maxreclength, 4);
    }
    // With simulate at 0, a key without a matching index is refused. A successful check leaves the
    // key map in keys_.
    bool Check(std::uint32_t simulate = 0) {
        auto view = fcd_.view();
        return ks::fh::CheckTableLayout(hand_.table, view, "CUST", simulate, keys_);
    }
    // The log grows with every refusal in a test, so the last line is the one that belongs to the
    // latest check.
    std::string Logged() {
        auto lines = ks::test::ReadFileLines(File("error.log"));
        return lines.empty() ? "" : lines.back().substr(lines.back().find("] ") + 2);
    }

    HandMadeTable hand_;
    ks::test::TestFcd fcd_;
    std::vector<KSBYTE_T> block_ = ks::test::kKeyBlockExample;
    ks::fh::KeyMap keys_;
};

TEST_F(LayoutCheckTest, MatchingKeysMapInTableKeyOrder) {
    // The FCD names the index first and the primary key, split into one
    // component per field, second.
    std::swap_ranges(block_.begin() + 14, block_.begin() + 30, block_.begin() + 30);
    ASSERT_TRUE(Check());
    // The place in the map is the FCD's key number and the value is the table's, both counted from
    // 1, with place 0 holding 0. FCD key 1 is now the index, table key 2, and FCD key 2 is the
    // primary key. Each swapped 16-byte entry carries the offset of its components, so those could
    // stay where they were.
    EXPECT_EQ(keys_, (ks::fh::KeyMap{0, 2, 1}));
}

TEST_F(LayoutCheckTest, RefusalsNameTheirReason) {
    struct Case {
        const char* what;
        std::function<void(MFFCD3&, std::vector<KSBYTE_T>&)> change;
        std::string message;
    } cases[] = {
        {"variable",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             f.recordingmode = 1;
         },
         "Recording mode is not fixed: \"CUST\""},
        {"short",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             // One byte short of the row of 15.
             MfSetBinaryValue(14, f.maxreclength, 4);
         },
         "File record length 14 and table row size 15 are different: \"CUST\""},
        {"relative",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             f.organization = 3;
         },
         "Unsupported file organization: \"CUST\""},
        {"line sequential",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             f.organization = 0;
         },
         "Unsupported file organization: \"CUST\""},
        {"no block",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             // An indexed file can't be checked without its key block.
             MFPtrToMfDataPtr(nullptr, &f.keydefaddress);
         },
         "The global key information area is not present or invalid: \"CUST\""},
        {"duplicates on a unique key",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) {
             // Byte 18 holds the flags of key 1: 0x10 for prime plus 0x40 for duplicates. The
             // primary key is unique, so it no longer matches. The next case changes byte 65, the
             // last byte of B's length, from 6 to 5.
             b[18] = 0x50;
         },
         "No matching index for key number 1 (primary key is key number 1): \"CUST\""},
        {"other length",
         []([[maybe_unused]] MFFCD3& f, [[maybe_unused]] std::vector<KSBYTE_T>& b) { b[65] = 5; },
         "No matching index for key number 1 (primary key is key number 1): \"CUST\""},
    };
    // Every case starts from the matching state again, including the block's address, which the
    // case without a block sets to null. Otherwise an earlier change could cause the refusal and
    // hide the reason being tested.
    for (const Case& c : cases) {
        block_ = ks::test::kKeyBlockExample;
        MFPtrToMfDataPtr(block_.data(), &fcd_.raw.keydefaddress);
        fcd_.raw.recordingmode = 0;
        fcd_.raw.organization = ks::mf::kOrganizationIndexed;
        MfSetBinaryValue(15, fcd_.raw.maxreclength, 4);
        c.change(fcd_.raw, block_);
        EXPECT_FALSE(Check()) << c.what;
        EXPECT_EQ(Logged(), c.message) << c.what;
    }
}

TEST_F(LayoutCheckTest, ALongerRecordIsRefusedAndSequentialFilesAreAccepted) {
    // The bytes beyond the table's row would be lost on every WRITE.
    MfSetBinaryValue(200, fcd_.raw.maxreclength, 4);
    // A record that is too long has a message of its own, different from the one for a record that
    // is too short.
    EXPECT_FALSE(Check());
    EXPECT_EQ(Logged(),
              "File record length 200 and record length 15 of the record definition are "
              "different: \"CUST\"");
    MfSetBinaryValue(15, fcd_.raw.maxreclength, 4);
    EXPECT_TRUE(Check());
    fcd_.raw.organization = ks::mf::kOrganizationSequential;
    MFPtrToMfDataPtr(nullptr, &fcd_.raw.keydefaddress);
    // A sequential file has no keys to match, so the missing block that stops an indexed file is
    // accepted here.
    EXPECT_TRUE(Check());
}

TEST_F(LayoutCheckTest, SimulatedKeysCoverWholeFields) {
    block_[18] = 0x50;  // key 1 with duplicates: no index matches
    // With simulation on, the key that has no index is added to the table instead of being
    // refused.
    EXPECT_TRUE(Check(1));
    ASSERT_EQ(hand_.table.keys.size(), 3u);
    // The simulated key takes its columns from the components in the block. It has no index name,
    // as no index stands behind it, and it allows duplicates as the FCD key does.
    EXPECT_EQ(hand_.table.keys[2].columns, (std::vector<std::uint16_t>{0, 1}));
    EXPECT_FALSE(hand_.table.keys[2].index_name.has_value());
    EXPECT_TRUE(hand_.table.keys[2].non_unique);
    // FCD key 1 leads to the key just added, number 3, and FCD key 2 still to the real index on C.
    EXPECT_EQ(keys_, (ks::fh::KeyMap{0, 3, 2}));

    // Takes the simulated key off again, so the table has its two real ones. Byte 18 is still
    // 0x50, so key 1 finds no index and simulation is tried once more.
    hand_.table.keys.pop_back();
    block_[55] = 5;  // A is 4 bytes: 5 bytes end inside B
    // A simulated key can only be made of whole columns. A component of bytes 0 to 4 covers A and
    // the first byte of B, so the check fails even with simulation on.
    EXPECT_FALSE(Check(1));
    EXPECT_EQ(Logged(), "Unable to create simulated key: \"CUST\"");
}

}  // namespace
