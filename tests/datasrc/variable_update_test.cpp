// Updates of variable records read shorter than the table's columns: a value
// set in a column beyond the record read is written, the record growing to
// that column's end; a record whose update leaves those columns as they were
// keeps its length.
#include <gtest/gtest.h>

#include <string>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/files/fh.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace {

const ::testing::Environment* const kVariableUpdateLibraries =
    ::testing::AddGlobalTestEnvironment(new ks::test::DataSourceLibraries);

// Records of 4 to 16 bytes: the key, then a name.
const char* const kShortRecordsTable =
    "Organization=Indexed;RecordingMode=Variable;MinRecLen=4;MaxRecLen=16;"
    "Keys={{Offset=0;Length=4}}";

using ks::test::TextValue;

std::string ShownText(const DBCVALUE& value) {
    return value.type == DBC_VALUE_CHAR
               ? std::string(value.data.string.data, value.data.string.length)
               : "NULL";
}

class VariableUpdates : public ::testing::TestWithParam<ks::test::FileKind> {};

TEST_P(VariableUpdates, AValueSetBeyondTheRecordReadIsWritten) {
    if (!ks::test::KindAvailable(GetParam())) {
        GTEST_SKIP() << "no local files of this kind in this build";
    }
    const struct {
        const char* key;   // the new key, or null for the same
        const char* name;  // the name set, or null for none
        const char* read_key;
        std::uint32_t length;  // of the record read back
    } cases[] = {
        {nullptr, "hello", "AAAA", 16},  // beyond the record: it grows
        {"AAAB", nullptr, "AAAB", 4},    // inside it: its length stays
        {"AAAC", "moved", "AAAC", 16},   // a new key and a value beyond
    };
    for (const auto& c : cases) {
        ks::test::ScopedQueue queue;
        ks::test::TableFile file(queue, GetParam(), {{"K", 0, 4}, {"N", 4, 12}},
                                 kShortRecordsTable);
        ASSERT_TRUE(file.created());
        ASSERT_NE(file.Open("Mode=Insert"), nullptr);
        // Each open makes the table's data anew.
        const auto table = [&file] { return static_cast<PTABLEDATA>(file.handle()); };
        std::string record = "AAAA" + std::string(12, ' ');
        ASSERT_EQ(FHWriteS(queue, table()->handle, 0, 4, record.data()), 0)
            << ks::test::Messages(queue)[0];
        ASSERT_NE(file.Open("Mode=Update"), nullptr) << ks::test::Messages(queue)[0];

        DSSetRowS(queue, file.handle(), 2, 0);
        DBCVALUE key = TextValue("AAAA");
        DSPutDataS(queue, file.handle(), 1, &key, 1);
        ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, DS_POS_EQUAL, nullptr), 0)
            << ks::test::Messages(queue)[0];
        DBCVALUE name{};
        DSGetDataS(queue, file.handle(), 2, &name);
        const std::string name_read = ShownText(name);
        if (c.key != nullptr) {
            key = TextValue(c.key);
            DSPutDataS(queue, file.handle(), 1, &key, 1);
        }
        if (c.name != nullptr) {
            name = TextValue(c.name);
            DSPutDataS(queue, file.handle(), 2, &name, 1);
        }
        ASSERT_EQ(DSUpdateS(queue, file.handle()), 0) << ks::test::Messages(queue)[0];

        DSSetRowS(queue, file.handle(), 2, 0);
        key = TextValue(c.read_key);
        DSPutDataS(queue, file.handle(), 1, &key, 1);
        ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, DS_POS_EQUAL, nullptr), 0)
            << c.read_key << ks::test::Messages(queue)[0];
        DSGetDataS(queue, file.handle(), 2, &name);
        EXPECT_EQ(ShownText(name), c.name != nullptr ? c.name : name_read) << c.read_key;
        // Temporary files keep every record at the longest length.
        EXPECT_EQ(table()->record_length, GetParam().type == 11 ? 16u : c.length) << c.read_key;
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, VariableUpdates, ::testing::ValuesIn(ks::test::kFileKinds),
                         [](const auto& kind) { return ks::test::KindName(kind.param); });

}  // namespace
