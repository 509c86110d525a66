// Reads of one key's bytes alone through an open table, on every file
// type: the key's column has its values in key order, the record key's
// column (which each entry names its record by) its record's value, every
// other column and the record as a whole are refused with an error (never
// read from bytes the file did not give), and the mode ends with the
// statement's bindings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/keyonly.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::FileKind;
using ks::test::TableFile;
using ks::test::TextValue;
using ks::test::Texts;

const ::testing::Environment* const kKeyOnlyLibraries =
    ::testing::AddGlobalTestEnvironment(new ks::test::DataSourceLibraries);

// K: the record key; G: a key with duplicates; V and N: no key.
const std::vector<ColumnSpec> kKeyOnlyColumns = {
    {"K", 0, 4}, {"G", 4, 3}, {"V", 7, 4}, {"N", 11, 5}};
const std::string& kKeyOnlyAttributes = ks::test::kRecordKeyAndDuplicateKey;
constexpr int kColumnG = 2;
constexpr int kKeyG = 2;

class KeyOnly : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no local files of this kind in this build";
        }
        file.emplace(queue, GetParam(), kKeyOnlyColumns, kKeyOnlyAttributes);
        ASSERT_TRUE(file->created()) << Messages().front();
        ASSERT_NE(file->Open("Mode=Insert"), nullptr) << Messages().front();
        for (const auto& [k, g, v, n] : {std::tuple{"K002", "g1", "v002", "two"},
                                         std::tuple{"K001", "g2", "v001", "one"},
                                         std::tuple{"K003", "g1", "v003", "three"},
                                         std::tuple{"K004", "g0", "v004", "four"}}) {
            DSSetRowS(queue, file->handle(), 4, ' ');
            DBCVALUE values[] = {TextValue(k), TextValue(g), TextValue(v), TextValue(n)};
            DSPutDataS(queue, file->handle(), 1, values, 4);
            ASSERT_EQ(DSInsertS(queue, file->handle()), 0) << Messages().front();
        }
        ASSERT_NE(file->Open("Mode=Select"), nullptr) << Messages().front();
    }
    Texts Messages() {
        Texts texts = ks::test::Messages(queue);
        DBCResetMsgCodeS(queue, DBC_ERROR);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        texts.push_back("");
        return texts;
    }
    // The value of `column` in the current row, or the first message.
    std::string Column(int column) {
        DBCVALUE value{};
        if (DSGetDataS(queue, file->handle(), column, &value) < 0) {
            return "error: " + Messages().front();
        }
        return value.type == DBC_VALUE_CHAR
                   ? std::string(value.data.string.data,
                                 static_cast<std::size_t>(value.data.string.length))
                   : "?";
    }
    // The values of G read from `value` on by key G.
    Texts FromG(const char* value) {
        DSSetRowS(queue, file->handle(), 4, 0);
        DBCVALUE v = TextValue(value);
        DSPutDataS(queue, file->handle(), kColumnG, &v, 1);
        Texts values;
        for (DBCRETURN rc = DSFetchS(queue, file->handle(), DS_FETCH_POSITION, kKeyG, 0,
                                     DS_POS_GREATER_OR_EQUAL, nullptr);
             rc == 0 || rc == 1;
             rc = DSFetchS(queue, file->handle(), DS_FETCH_NEXT, 0, 0, 0, nullptr)) {
            values.push_back(Column(kColumnG));
        }
        Messages();  // the end of the data
        return values;
    }

    ks::test::ScopedQueue queue;
    std::optional<TableFile> file;
};

TEST_P(KeyOnly, AReadOfKeyBytesAloneGivesTheKeysAndTheRecordKeysColumnsAndRefusesTheRest) {
    ASSERT_TRUE(ks::datasrc::ReadKeyOnly(queue, file->handle(), kKeyG));
    EXPECT_EQ(ks::datasrc::KeyOnlyReads(file->handle()), kKeyG);
    EXPECT_EQ(FromG("g0"), (Texts{"g0", "g1", "g1", "g2"}));
    EXPECT_EQ(FromG("g1"), (Texts{"g1", "g1", "g2"}));
    EXPECT_EQ(FromG("g3"), Texts{});
    // On a row: the key's column and the record key's, and nothing else.
    for (const auto& [g, k] : {std::pair{"g0", "K004"}, std::pair{"g2", "K001"}}) {
        SCOPED_TRACE(g);
        DSSetRowS(queue, file->handle(), 4, 0);
        DBCVALUE value = TextValue(g);
        DSPutDataS(queue, file->handle(), kColumnG, &value, 1);
        ASSERT_EQ(
            DSFetchS(queue, file->handle(), DS_FETCH_POSITION, kKeyG, 0, DS_POS_EQUAL, nullptr), 0)
            << Messages().front();
        EXPECT_EQ(Column(kColumnG), g);
        EXPECT_EQ(Column(1), k);
    }
    for (int column : {3, 4}) {
        SCOPED_TRACE(column);
        EXPECT_NE(Column(column).find("Column outside the key whose entries alone are read: T."),
                  std::string::npos);
    }
    const KSBYTE_T* record = nullptr;
    EXPECT_EQ(DSCurrentRecordS(queue, file->handle(), &record), -1);
    EXPECT_NE(Messages().front().find("Record asked of a table whose key entries alone are read"),
              std::string::npos);
    EXPECT_NE(DSBindColumnS(queue, file->handle(), 3), nullptr);
    EXPECT_NE(Messages().front().find("Column outside the key"), std::string::npos);
    // The statement's end: whole records again.
    EXPECT_EQ(DSUnbindColumnsS(queue, file->handle()), 0);
    EXPECT_EQ(ks::datasrc::KeyOnlyReads(file->handle()), 0);
    ASSERT_EQ(DSFetchS(queue, file->handle(), DS_FETCH_POSITION, kKeyG, 0, DS_POS_EQUAL, nullptr),
              0)
        << Messages().front();
    EXPECT_EQ(Column(1), "K001");
    EXPECT_EQ(Column(4), "one");
}

TEST_P(KeyOnly, ATableThatNeedsMoreThanTheKeyIsNotReadSo) {
    // A bound column outside the key.
    ASSERT_NE(DSBindColumnS(queue, file->handle(), 3), nullptr);
    EXPECT_FALSE(ks::datasrc::ReadKeyOnly(queue, file->handle(), kKeyG));
    EXPECT_EQ(ks::datasrc::KeyOnlyReads(file->handle()), 0);
    DSUnbindColumnsS(queue, file->handle());
    // The key's own column bound.
    ASSERT_NE(DSBindColumnS(queue, file->handle(), kColumnG), nullptr);
    EXPECT_TRUE(ks::datasrc::ReadKeyOnly(queue, file->handle(), kKeyG));
    DSUnbindColumnsS(queue, file->handle());
    // No such key.
    EXPECT_FALSE(ks::datasrc::ReadKeyOnly(queue, file->handle(), 3));
    // A table open for writing.
    if (GetParam().type != 1) {  // GnuCOBOL's files are read in select mode
        ASSERT_NE(file->Open("Mode=Update"), nullptr) << Messages().front();
        EXPECT_FALSE(ks::datasrc::ReadKeyOnly(queue, file->handle(), kKeyG));
    }
    Messages();
}

INSTANTIATE_TEST_SUITE_P(FileTypes, KeyOnly, ::testing::ValuesIn(ks::test::kFileKinds),
                         [](const auto& kind) { return ks::test::KindName(kind.param); });

}  // namespace
