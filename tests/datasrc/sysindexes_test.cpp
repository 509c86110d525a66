// The derived columns ORDINAL_POSITION and PRIMARY_KEY of SYSINDEXES.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/files/fh.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::LongValue;
using ks::test::TableFile;
using ks::test::Texts;
using ks::test::TextValue;

// The stored record ends with SEQ at byte 20, hence MaxRecLen=21. ORDINAL_POSITION at 21-22 and
// PRIMARY_KEY at 23 lie behind it. The order of the columns matters: Fill puts its values by
// number from 1, and ReadOn asks for columns 1, 2, 6 and 7.
const std::vector<ColumnSpec> kSysindexes = {
    {"TABLE_NAME", 0, 8},
    {"INDEX_NAME", 8, 8},
    {"INDEX_OF_REFERENCE", 16, 2, 14, DBC_SQL_SMALLINT, 2, 0, 0},
    {"NON_UNIQUE", 18, 1, 14, DBC_SQL_SMALLINT, 1, 0, 0},
    {"SEQ", 19, 2, 14, DBC_SQL_SMALLINT, 2, 0, 0},
    {"ORDINAL_POSITION", 21, 2, 13, DBC_SQL_SMALLINT, 4, 0, 0},
    {"PRIMARY_KEY", 23, 1, 13, DBC_SQL_TINYINT, 2, 0, 0},
};
// The key is table name, reference and SEQ, so the rows of one index are read one after another
// whatever the order of the inserts.
const std::string kSysindexesAttributes =
    "MaxRecLen=21;Keys={{Components={{Offset=0;Length=8},{Offset=16;Length=2},{Offset=19;Length=2}}"
    "}}";

class Sysindexes : public ::testing::Test {
  protected:
    void Fill(const char* name,
              const std::vector<std::tuple<const char*, const char*, int, int, int>>& rows) {
        file = std::make_unique<TableFile>(queue, ks::test::kFileKinds[0], kSysindexes,
                                           kSysindexesAttributes, name);
        ASSERT_NE(file->Open("Mode=Insert"), nullptr);
        for (auto [table, index, reference, non_unique, seq] : rows) {
            DSSetRowS(queue, file->handle(), 4, ' ');
            DBCVALUE values[] = {TextValue(table), TextValue(index), LongValue(reference),
                                 LongValue(non_unique), LongValue(seq)};
            DSPutDataS(queue, file->handle(), 1, values, 5);
            ASSERT_EQ(DSInsertS(queue, file->handle()), 0) << ks::test::Messages(queue)[0];
        }
        // Open closes the insert handle before it returns a new one, so file->handle() has to be
        // asked again after this call.
        ASSERT_NE(file->Open("Mode=Select"), nullptr);
    }
    // "table index position key" of the rows read on from `rc`.
    Texts ReadOn(DBCRETURN rc) {
        Texts rows;
        // Any return code but 0 ends the loop, so a read that fails early shows up as missing rows
        // in the compared list.
        for (; rc == 0; rc = DSFetchS(queue, file->handle(), 1, 0, 0, 0, nullptr)) {
            std::string row;
            for (int column : {1, 2, 6, 7}) {
                DBCVALUE value{};
                DSGetDataS(queue, file->handle(), column, &value);
                row += (row.empty() ? "" : " ") + ks::test::ShowValue(value);
            }
            rows.push_back(row);
        }
        ks::test::Messages(queue);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        return rows;
    }
    Texts ReadAll() { return ReadOn(DSFetchS(queue, file->handle(), 0, 1, 0, 0, nullptr)); }

    ks::test::ScopedQueue queue;
    // Declared after the queue and so destroyed before it, because closing the table still uses
    // the queue.
    std::unique_ptr<TableFile> file;
};

TEST_F(Sysindexes, TheFirstUniqueIndexOfEachTableIsItsPrimaryKey) {
    // The row with a blank index name and reference 0 gets position 0 and key 0 although its
    // NON_UNIQUE is 0. In B a non-unique index comes first, so U with reference 2 is the primary
    // key.
    Fill("SYSINDEXES", {{"A", "", 0, 0, 0},
                        {"A", "U", 1, 0, 1},
                        {"A", "U", 1, 0, 2},
                        {"A", "N", 2, 1, 1},
                        {"B", "N", 1, 1, 1},
                        {"B", "U", 2, 0, 1},
                        {"B", "U", 2, 0, 2}});
    EXPECT_EQ(ReadAll(), (Texts{"C:'A' NULL L:0 L:0", "C:'A' C:'U' L:1 L:1", "C:'A' C:'U' L:2 L:1",
                                "C:'A' C:'N' L:1 L:0", "C:'B' C:'N' L:1 L:0", "C:'B' C:'U' L:1 L:1",
                                "C:'B' C:'U' L:2 L:1"}));
    // Positioning in the middle of an index counts from 1 again.
    DSSetRowS(queue, file->handle(), 4, ' ');
    DBCVALUE values[] = {TextValue("A"), TextValue("U"), LongValue(1), LongValue(0), LongValue(2)};
    DSPutDataS(queue, file->handle(), 1, values, 5);
    // The first row read has SEQ 2 but position 1, where ReadAll gave 2: the position is counted
    // over the rows read, not copied from SEQ.
    EXPECT_EQ(ReadOn(DSFetchS(queue, file->handle(), 0, 1, 0, 2, nullptr)),
              (Texts{"C:'A' C:'U' L:1 L:1", "C:'A' C:'N' L:1 L:0", "C:'B' C:'N' L:1 L:0",
                     "C:'B' C:'U' L:1 L:1", "C:'B' C:'U' L:2 L:1"}));
}

TEST_F(Sysindexes, InsertsLeaveTheDerivedBytesOutOfTheFile) {
    Fill("SYSINDEXES", {{"A", "U", 1, 0, 1}});
    TABLEDATA& t = *static_cast<PTABLEDATA>(file->handle());
    // PRIMARY_KEY ends the handle's record at 23 + 1 = 24 bytes.
    EXPECT_EQ(t.maxreclen, 24);
    std::string record(24, '\0');
    std::uint32_t length = 0;
    // Reads through the file handle, below the table layer, to get the length as stored.
    ASSERT_EQ(FHReadFirstS(queue, t.handle, 1, 0, &length, record.data()), 0);
    EXPECT_EQ(length, 21u);
}

TEST_F(Sysindexes, OtherTablesAreNeverTouched) {
    Fill("SYSINDEXES2", {{"A", "U", 1, 0, 1}});
    // Under the name SYSINDEXES the same row gives L:1 L:1. Here both columns lie past the 21
    // stored bytes and take no NULLs, so they read as 0.
    EXPECT_EQ(ReadAll(), Texts{"C:'A' C:'U' L:0 L:0"});  // outside its records
}

}  // namespace
