// What a table handle knows of the bytes its records hold in a key, on
// every file type: nothing before it was kept for another statement and
// asked a few times, then, having
// read the key's records, whether a byte with other forms in an equal text
// lies in a range of the key's bytes; a record such a byte is written in
// afterwards, through the handle or (on a temporary file, the one every
// handle of this process shares) through another, makes it false at once.
// A D-ISAM handle, kept across other processes' writes, knows only while
// its data file's status is the one it learned under and lies behind the
// clock: any write, its own too, has it learn again, once a lookup per few
// dozen of the records it read was asked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::FileKind;
using ks::test::TableFile;
using ks::test::TextValue;

const ::testing::Environment* const kStoredFormsLibraries =
    ::testing::AddGlobalTestEnvironment(new ks::test::DataSourceLibraries);

// K: the record key (key 1); G: a key with duplicates (key 2, 3 bytes).
const std::vector<ColumnSpec> kStoredFormsColumns = {
    {"K", 0, 4}, {"G", 4, 3}, {"V", 7, 4}, {"N", 11, 5}};
constexpr int kRecordKeyK = 1;
constexpr int kDuplicateKeyG = 2;
// Lookups a handle is asked about before it reads the key's records.
constexpr int kAsksBeforeLearning = 8;

class StoredForms : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no local files of this kind in this build";
        }
        file.emplace(queue, GetParam(), kStoredFormsColumns, ks::test::kRecordKeyAndDuplicateKey);
        ASSERT_TRUE(file->created());
        ASSERT_NE(file->Open("Mode=Update"), nullptr);
        for (const char* k : {"K001", "K002", "K003"}) {
            Insert(file->handle(), k, "g1");
        }
        Settle();
    }
    bool OnDisam() const { return GetParam().type == 8; }
    // Puts a D-ISAM data file's times two seconds back, as if its last
    // write lay that far behind the clock; the file's status changes.
    void Settle() {
        if (OnDisam()) {
            namespace fs = std::filesystem;
            std::error_code failed;
            fs::last_write_time(file->def()->filename,
                                fs::file_time_type::clock::now() - std::chrono::seconds(2), failed);
            ASSERT_FALSE(failed) << file->def()->filename << ": " << failed.message();
        }
    }
    void Insert(DBCHANDLE table, const char* k, const char* g) {
        DSSetRowS(queue, table, 4, ' ');
        DBCVALUE values[] = {TextValue(k), TextValue(g), TextValue("v"), TextValue("n")};
        DSPutDataS(queue, table, 1, values, 4);
        ASSERT_EQ(DSInsertS(queue, table), 0) << ks::test::Messages(queue).front();
    }
    // Whether `table` knows key G's bytes [from, from + count) hold no byte
    // with other forms.
    bool OneForm(DBCHANDLE table, DBCLEN from = 0, DBCLEN count = 3, int key = kDuplicateKeyG) {
        return DSKeyHoldsOneFormS(queue, table, key, from, count);
    }
    // Asks until the handle, kept for another statement, has read the
    // key's records.
    bool Learned(DBCHANDLE table, int key = kDuplicateKeyG) {
        DSTableHeldS(table);
        for (int ask = 1; ask < kAsksBeforeLearning; ++ask) {
            if (OneForm(table, 0, 3, key)) {
                return false;  // known before it was asked enough
            }
        }
        return OneForm(table, 0, 3, key);
    }

    ks::test::ScopedQueue queue;
    std::optional<TableFile> file;
};

TEST_P(StoredForms, AHandleLearnsAfterAFewAsksAndKnowsEachByteOfTheKey) {
    EXPECT_TRUE(Learned(file->handle()));
    // A soft hyphen in the last byte of G: the first two bytes stay plain.
    Insert(file->handle(), "K004", "gg\xAD");
    EXPECT_FALSE(OneForm(file->handle()));
    if (OnDisam()) {
        Settle();
        EXPECT_FALSE(Learned(file->handle()));
    }
    EXPECT_TRUE(OneForm(file->handle(), 0, 2));
    EXPECT_FALSE(OneForm(file->handle(), 2, 1));
    // Another key knows nothing of it; a range past the key is none.
    EXPECT_TRUE(Learned(file->handle(), kRecordKeyK));
    EXPECT_FALSE(OneForm(file->handle(), 2, 2));
}

TEST_P(StoredForms, AHandleOpenedForOneStatementNeverReadsTheKey) {
    for (int ask = 0; ask < 4 * kAsksBeforeLearning; ++ask) {
        ASSERT_FALSE(OneForm(file->handle()));
    }
    // Kept for another statement, it reads the key at the next ask.
    DSTableHeldS(file->handle());
    EXPECT_TRUE(OneForm(file->handle()));
}

TEST_P(StoredForms, EveryByteWithOtherFormsWrittenThroughTheHandleIsNoted) {
    struct Case {
        const char* g;
        bool one_form;
    };
    const Case cases[] = {
        {"g2", true},  // plain
        {"\xE6"
         "1",
         false},           // a ligature
        {"e\xAD", false},  // a soft hyphen
        {"g\x88", false},  // a byte sharing its sort unit with '^'
        {"g ", true},      // a blank
    };
    int k = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        file->Open("Mode=Update");
        Settle();
        ASSERT_TRUE(Learned(file->handle()));
        const std::string k_value = "K0" + std::to_string(k++);
        Insert(file->handle(), k_value.c_str(), c.g);
        // A D-ISAM handle knows nothing after its write until it learned
        // again.
        EXPECT_EQ(OneForm(file->handle()), c.one_form && !OnDisam());
        if (OnDisam()) {
            Settle();
            EXPECT_EQ(Learned(file->handle()), c.one_form);
        }
        // A new handle reads the record too; the file is made plain again.
        file->Open("Mode=Update");
        EXPECT_EQ(Learned(file->handle()), c.one_form);
        DSSetRowS(queue, file->handle(), 4, ' ');
        DBCVALUE key = TextValue(k_value.c_str());
        DSPutDataS(queue, file->handle(), 1, &key, 1);
        ASSERT_EQ(DSFetchS(queue, file->handle(), DS_FETCH_POSITION, kRecordKeyK, 0, DS_POS_EQUAL,
                           nullptr),
                  0);
        ASSERT_EQ(DSDeleteS(queue, file->handle()), 0);
    }
}

TEST_P(StoredForms, AWriteThroughAnotherHandleOfATemporaryOrDisamFileIsSeen) {
    if (GetParam().type != 11 && !OnDisam()) {
        GTEST_SKIP() << "a GnuCOBOL file is opened anew for the statement after a change";
    }
    ASSERT_TRUE(Learned(file->handle()));
    DBCHANDLE other = DSOpenTableS(queue, file->def(), "Mode=Update", DBC_NTS);
    ASSERT_NE(other, nullptr);
    Insert(other, "K009", "\xE6");
    // The next statement that takes the handle reads the file's status anew.
    DSTableHeldS(file->handle());
    EXPECT_FALSE(OneForm(file->handle()));
    // Learned again from the file as it now is.
    Settle();
    EXPECT_FALSE(Learned(file->handle()));
    // A plain write through the other handle: learned again, still not one.
    Insert(other, "K010", "g3");
    Settle();
    EXPECT_FALSE(Learned(file->handle()));
    DSCloseTableS(queue, other);
}

// After a write it cannot account for, a handle reads the key again only
// once the lookups asked since would have paid for it: one per 32 records
// it read the last time.
TEST_P(StoredForms, AfterAWriteTheKeyIsReadAgainOnlyWhenTheLookupsPaidForIt) {
    if (GetParam().type != 11 && !OnDisam()) {
        GTEST_SKIP() << "a GnuCOBOL file is opened anew for the statement after a change";
    }
    constexpr int kRecordsPerAsk = 32;
    constexpr int kAsksThen = 3 * kAsksBeforeLearning;
    for (int i = 0; i < kAsksThen * kRecordsPerAsk - 3; ++i) {
        const std::string k = "A" + std::to_string(1000 + i).substr(1);
        Insert(file->handle(), k.c_str(), "g1");
    }
    Settle();
    ASSERT_TRUE(Learned(file->handle()));
    DBCHANDLE other = DSOpenTableS(queue, file->def(), "Mode=Update", DBC_NTS);
    ASSERT_NE(other, nullptr);
    Insert(other, "K900", "g2");
    Settle();
    DSTableHeldS(file->handle());
    for (int ask = 1; ask < kAsksThen; ++ask) {
        ASSERT_FALSE(OneForm(file->handle())) << "read again at ask " << ask;
    }
    EXPECT_TRUE(OneForm(file->handle()));
    DSCloseTableS(queue, other);
}

// A handle of a temporary file that would read the key takes instead what
// a handle of the file knew, where every change since went through that
// handle: a byte with other forms it noted stays noted though no record
// holds it any longer, which a read of the key would have found. A change
// through a handle that knew nothing has the next handle read the key.
TEST_P(StoredForms, ANewHandleOfATemporaryFileTakesWhatAnotherKnew) {
    if (GetParam().type != 11) {
        GTEST_SKIP() << "only the handles of a temporary file share one copy of its records";
    }
    Insert(file->handle(), "K004",
           "\xE6"
           "1");
    EXPECT_FALSE(Learned(file->handle()));
    EXPECT_TRUE(OneForm(file->handle(), 1, 2));
    // K004's G made plain through the handle that knows the key.
    DSSetRowS(queue, file->handle(), 4, ' ');
    DBCVALUE key = TextValue("K004");
    DSPutDataS(queue, file->handle(), 1, &key, 1);
    ASSERT_EQ(
        DSFetchS(queue, file->handle(), DS_FETCH_POSITION, kRecordKeyK, 0, DS_POS_EQUAL, nullptr),
        0);
    DBCVALUE plain = TextValue("g4");
    DSPutDataS(queue, file->handle(), 2, &plain, 1);
    ASSERT_EQ(DSUpdateS(queue, file->handle()), 0) << ks::test::Messages(queue).front();

    DBCHANDLE taker = DSOpenTableS(queue, file->def(), "Mode=Update", DBC_NTS);
    ASSERT_NE(taker, nullptr);
    EXPECT_FALSE(Learned(taker));
    EXPECT_TRUE(OneForm(taker, 1, 2));

    DBCHANDLE writer = DSOpenTableS(queue, file->def(), "Mode=Update", DBC_NTS);
    ASSERT_NE(writer, nullptr);
    Insert(writer, "K005", "g5");
    DBCHANDLE reader = DSOpenTableS(queue, file->def(), "Mode=Update", DBC_NTS);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(Learned(reader));
    for (DBCHANDLE handle : {taker, writer, reader}) {
        DSCloseTableS(queue, handle);
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, StoredForms, ::testing::ValuesIn(ks::test::kFileKinds),
                         [](const auto& kind) { return ks::test::KindName(kind.param); });

}  // namespace
