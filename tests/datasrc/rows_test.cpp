// Rows through open tables on every file type: positioning, reading on,
// the end of a key range, inserts, updates with and without a new key,
// deletes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/keyonly.h"
#include "lib/datasrc/recordsread.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backend.h"
#include "lib/files/tempindex/tempindex.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::FileKind;
using ks::test::TableFile;
using ks::test::Texts;

const ::testing::Environment* const kLibraries =
    ::testing::AddGlobalTestEnvironment(new ks::test::DataSourceLibraries);

const std::vector<ColumnSpec> kColumns = {
    {"K", 0, 4}, {"G", 4, 3}, {"V", 7, 4, 60, 4, 10, 0}, {"N", 11, 5}};
const std::string& kAttributes = ks::test::kRecordKeyAndDuplicateKey;

DBCVALUE Text(const char* text) {
    return ks::test::TextValue(text);
}

DBCVALUE Long(std::int32_t number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = number;
    return value;
}

std::string Show(const DBCVALUE& value) {
    switch (value.type) {
        case DBC_VALUE_NULL:
            return "NULL";
        case DBC_VALUE_NO_DATA:
            return "-";
        case DBC_VALUE_INTEGER:
            return std::to_string(value.data.i);
        case DBC_VALUE_CHAR:
            return std::string(value.data.string.data, value.data.string.length);
        default:
            return "?";
    }
}

class Rows : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no local files of this kind in this build";
        }
        file.emplace(queue, GetParam(), kColumns, kAttributes);
        ASSERT_TRUE(file->created()) << Messages()[0];
        ASSERT_NE(file->Open("Mode=Insert"), nullptr) << Messages()[0];
        for (auto [k, g, v, n] :
             {std::tuple{"ABC2", "g1", 20, "two"}, std::tuple{"ABC1", "g2", 10, "one"},
              std::tuple{"B000", "g1", -5, "three"}}) {
            ASSERT_EQ(Insert(k, g, v, n), 0) << Messages()[0];
        }
        // GnuCOBOL's handler cannot lock records: its files are read in select mode.
        ASSERT_NE(file->Open(Locks() ? "Mode=Update" : "Mode=Select"), nullptr) << Messages()[0];
    }
    // GnuCOBOL's handler, behind Micro Focus files here, has no record locks.
    bool Locks() const { return GetParam().type != 1; }
    Texts Messages() {
        Texts texts = ks::test::Messages(queue);
        DBCResetMsgCodeS(queue, DBC_ERROR);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        texts.push_back("");
        return texts;
    }
    DBCRETURN Insert(const char* k, const char* g, std::int32_t v, const char* n) {
        DSSetRowS(queue, file->handle(), 4, ' ');
        DBCVALUE values[] = {Text(k), Text(g), Long(v), Text(n)};
        DSPutDataS(queue, file->handle(), 1, values, 4);
        return DSInsertS(queue, file->handle());
    }
    // Positions on key `key` at `value` by `relation`.
    DBCRETURN Position(int key, int column, const char* value, int relation, DBCLEN length) {
        DSSetRowS(queue, file->handle(), 4, 0);
        DBCVALUE v = Text(value);
        DSPutDataS(queue, file->handle(), column, &v, 1);
        return DSFetchS(queue, file->handle(), 0, key, length, relation, rowset);
    }
    DBCRETURN Next() { return DSFetchS(queue, file->handle(), 1, 0, 0, 0, rowset); }
    std::string Row() {
        std::string row;
        for (int i = 1; i <= 4; ++i) {
            DBCVALUE value{};
            DSGetDataS(queue, file->handle(), i, &value);
            row += (i > 1 ? "|" : "") + Show(value);
        }
        return row;
    }
    std::string Rowset() {
        std::string row;
        for (int i = 0; i < 4; ++i) {
            row += (i > 0 ? "|" : "") + Show(rowset[i]);
        }
        return row;
    }
    // The rows in the order of key `key`.
    Texts All(int key) {
        Messages();
        Texts rows;
        for (DBCRETURN rc = DSFetchS(queue, file->handle(), 0, key, 0, 0, nullptr);
             rc == 0 || rc == 1; rc = Next()) {
            rows.push_back(Row());
        }
        Messages();  // the end of the data
        return rows;
    }

    ks::test::ScopedQueue queue;
    std::optional<TableFile> file;
    DBCVALUE rowset[4] = {};
};

TEST_P(Rows, PositionAndReadOnByEachRelation) {
    EXPECT_EQ(All(1), (Texts{"ABC1|g2|10|one", "ABC2|g1|20|two", "B000|g1|-5|three"}));
    Messages();  // the end of the data
    EXPECT_EQ(All(2), (Texts{"ABC2|g1|20|two", "B000|g1|-5|three", "ABC1|g2|10|one"}))
        << Messages()[0];
    EXPECT_EQ(Position(1, 1, "ABC3", 2, 0), 0) << Messages()[0];  // between two records
    EXPECT_EQ(Rowset(), "B000|g1|-5|three");
    EXPECT_EQ(Position(1, 1, "ABC2", 3, 0), 0);
    EXPECT_EQ(Row(), "B000|g1|-5|three");
    EXPECT_EQ(Next(), DBC_NO_DATA);
    EXPECT_EQ(Rowset(), "NULL|NULL|NULL|NULL");
    EXPECT_EQ(Row(), "-|-|-|-");
    Messages();
    if (GetParam().type != 8) {  // ISAM files have no start on a lower key
        EXPECT_EQ(Position(1, 1, "ABC2", 4, 0), 0);
        EXPECT_EQ(Row(), "ABC2|g1|20|two");
    }
    if (!Locks()) {
        return;  // GnuCOBOL's START EQUAL through the bridge does not position
    }
    EXPECT_EQ(Position(1, 1, "ABC2", 1, 0), 0);
    EXPECT_EQ(Row(), "ABC2|g1|20|two");
    EXPECT_EQ(Position(1, 1, "ABC", 1, 3), 0);  // equal over three bytes
    EXPECT_EQ(Row(), "ABC1|g2|10|one");
    EXPECT_EQ(Position(2, 2, "g1", 1, 0), 0);
    EXPECT_EQ(Row(), "ABC2|g1|20|two");
    Messages();
}

// An equal value: over a whole key without duplicates one keyed read finds
// it (or nothing), over a key prefix or a key with duplicates the first
// record holding it; reading on goes on in the key's order.
TEST_P(Rows, AnEqualValueFindsItsFirstRecordAndReadsOnInKeyOrder) {
    struct Case {
        int key;
        int column;
        const char* value;
        DBCLEN length;
        DBCRETURN found;
        const char* row;
        const char* next;  // the row read on, null for none
    };
    const Case cases[] = {
        {1, 1, "ABC2", 0, 0, "ABC2|g1|20|two", "B000|g1|-5|three"},
        {1, 1, "ABC1", 4, 0, "ABC1|g2|10|one", "ABC2|g1|20|two"},
        {1, 1, "B000", 0, 0, "B000|g1|-5|three", nullptr},
        {1, 1, "ABC3", 0, DBC_NO_DATA, nullptr, nullptr},
        {1, 1, "0000", 0, DBC_NO_DATA, nullptr, nullptr},
        {1, 1, "ABC", 3, 0, "ABC1|g2|10|one", "ABC2|g1|20|two"},
        {2, 2, "g1", 0, 0, "ABC2|g1|20|two", "B000|g1|-5|three"},
        {2, 2, "g3", 0, DBC_NO_DATA, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " on key " + std::to_string(c.key));
        EXPECT_EQ(Position(c.key, c.column, c.value, 1, c.length), c.found) << Messages()[0];
        Messages();
        if (c.row == nullptr) {
            EXPECT_EQ(Rowset(), "NULL|NULL|NULL|NULL");
            continue;
        }
        EXPECT_EQ(Row(), c.row);
        EXPECT_EQ(Next(), c.next != nullptr ? 0 : DBC_NO_DATA) << Messages()[0];
        if (c.next != nullptr) {
            EXPECT_EQ(Row(), c.next);
        }
        Messages();
    }
}

TEST_P(Rows, KeyRangesEndWhereTheLeadingBytesChange) {
    PDBCVALUE bound = DSBindColumnS(queue, file->handle(), 3);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(DSBindColumnS(queue, file->handle(), 3), bound);
    EXPECT_EQ(DSBindColumnS(queue, file->handle(), 9), nullptr);
    ASSERT_EQ(DSFetchS(queue, file->handle(), 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(Show(*bound), "10");
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 1, 4),
              0);  // the first fetch is its own previous
    ASSERT_EQ(Next(), 0);
    EXPECT_EQ(Show(*bound), "20");
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 1, 3), 0);
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 1, 4), 1);
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 1, 99), 1);
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 3, 4), 0);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
    Messages();
    ASSERT_EQ(Next(), 0);
    ASSERT_EQ(Next(), DBC_NO_DATA);
    EXPECT_EQ(Show(*bound), "NULL");
    EXPECT_EQ(DSKeyChangedS(queue, file->handle(), 1, 4), 0);
    Messages();
    DSSetRowS(queue, file->handle(), 0, 0);
    EXPECT_EQ(Show(*bound), "NULL");
}

// A handle passed to another statement drops the columns the last one
// bound: they are read no more, and a column bound again starts afresh.
TEST_P(Rows, UnboundColumnsAreReadNoMore) {
    PDBCVALUE bound = DSBindColumnS(queue, file->handle(), 3);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(DSFetchS(queue, file->handle(), 0, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(Show(*bound), "10");
    EXPECT_EQ(DSUnbindColumnsS(queue, file->handle()), DBC_SUCCESS);
    EXPECT_EQ(DSUnbindColumnsS(queue, nullptr), DBC_ERROR);
    Messages();
    PDBCVALUE again = DSBindColumnS(queue, file->handle(), 3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Show(*again), "10");
    ASSERT_EQ(Next(), 0);
    EXPECT_EQ(Show(*again), "20");
}

TEST_P(Rows, KeyBytesAreTheRecordsBytesInKeyOrder) {
    ASSERT_EQ(DSFetchS(queue, file->handle(), 0, 1, 0, 0, nullptr), 0);
    unsigned char bytes[8] = {};
    EXPECT_EQ(DSKeyBytesS(queue, file->handle(), 1, 4, bytes), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "ABC1");
    EXPECT_EQ(DSKeyBytesS(queue, file->handle(), 2, 2, bytes), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "g2");
    EXPECT_EQ(DSKeyBytesS(queue, file->handle(), 3, 4, bytes), -1);
    EXPECT_EQ(DSKeyBytesS(queue, file->handle(), 1, 0, bytes), -1);
    EXPECT_EQ(DSKeyBytesS(queue, nullptr, 1, 4, bytes), -1);
    Messages();
}

// Reading on for a count: the next records holding the current record's
// bytes in the given columns are read and counted, the first other one
// becomes current as a read on makes it; every record read is counted as
// read.
TEST_P(Rows, ReadingOnPassesTheRecordsOfEqualColumns) {
    struct Case {
        int column;             // compared, 0: no column
        std::int64_t passed;    // records passed after the first
        const char* current;    // the row current after the call, null for none
        std::uint64_t records;  // records read in all
    };
    // Key 2 holds g1 twice (ABC2, B000), then g2 (ABC1).
    const Case cases[] = {
        {2, 1, "ABC1|g2|10|one", 3},
        {1, 0, "B000|g1|-5|three", 2},
        {0, 0, "B000|g1|-5|three", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column));
        ks::datasrc::RestartRecordsRead(file->handle());
        ASSERT_EQ(Position(2, 2, "g1", DS_POS_GREATER_OR_EQUAL, 0), 0) << Messages()[0];
        ASSERT_EQ(Row(), "ABC2|g1|20|two");
        std::int64_t passed = 0;
        const int columns[] = {c.column, 3};
        EXPECT_EQ(
            DSFetchNextPassingS(queue, file->handle(), columns, c.column != 0 ? 1 : 0, &passed), 0)
            << Messages()[0];
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(Row(), c.current);
        EXPECT_EQ(ks::datasrc::RecordsRead(file->handle()), c.records);
    }
    // The last record: the end, as a read on finds it.
    std::int64_t passed = 0;
    const int group[] = {2};
    ASSERT_EQ(Position(2, 2, "g2", DS_POS_GREATER_OR_EQUAL, 0), 0) << Messages()[0];
    EXPECT_EQ(DSFetchNextPassingS(queue, file->handle(), group, 1, &passed), DBC_NO_DATA);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(Row(), "-|-|-|-");
    Messages();
    // A column that is not there passes nothing.
    const int missing[] = {9};
    ASSERT_EQ(Position(2, 2, "g1", DS_POS_GREATER_OR_EQUAL, 0), 0) << Messages()[0];
    EXPECT_EQ(DSFetchNextPassingS(queue, file->handle(), missing, 1, &passed), 0);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(Row(), "B000|g1|-5|three");
    EXPECT_EQ(DSFetchNextPassingS(queue, nullptr, group, 1, &passed), DBC_ERROR);
    Messages();
}

// The same from key 2's entries alone (a Micro Focus file's run is passed
// inside the bridge's walk of the key): the key's column is as reading on
// leaves it, and so are the records counted as read and the end. A run
// passed from its first entry is counted by the tree and ends at its last
// entry, none past it read; one passed from a later entry reads on to the
// first other entry, or to the end.
TEST_P(Rows, ReadingOnKeyOnlyPassesTheEntriesOfEqualKeys) {
    if (Locks()) {
        GTEST_SKIP() << "entries alone are read of tables read in select mode";
    }
    ASSERT_TRUE(ks::datasrc::ReadKeyOnly(queue, file->handle(), 2));
    struct Case {
        int column;  // compared: G is key 2, K is not
        const char* start;
        int reads;  // of the next record after the start's, before the pass
        DBCRETURN code;
        std::int64_t passed;
        bool run_ended;
        const char* group;  // column G after the call
        std::uint64_t records;
    };
    // Key 2 holds g1 twice (ABC2, B000), then g2 (ABC1). K compared on the
    // same file after G is read on record by record, as it always is.
    const Case cases[] = {
        {2, "g1", 0, 0, 1, true, "g1", 2},  {2, "g2", 0, 0, 0, true, "g2", 1},
        {1, "g1", 0, 0, 0, false, "g1", 2}, {2, "g1", 0, 0, 1, true, "g1", 2},
        {2, "g1", 1, 0, 0, false, "g2", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " from " + c.start + " after " +
                     std::to_string(c.reads));
        const int group[] = {c.column};
        ks::datasrc::RestartRecordsRead(file->handle());
        DSSetRowS(queue, file->handle(), 4, 0);
        DBCVALUE start = Text(c.start);
        DSPutDataS(queue, file->handle(), 2, &start, 1);
        ASSERT_EQ(DSFetchS(queue, file->handle(), 0, 2, 0, DS_POS_GREATER_OR_EQUAL, nullptr), 0)
            << Messages()[0];
        for (int i = 0; i < c.reads; ++i) {
            ASSERT_EQ(DSFetchS(queue, file->handle(), DS_FETCH_NEXT, 0, 0, DS_POS_FIRST, nullptr),
                      0)
                << Messages()[0];
        }
        std::int64_t passed = 0;
        bool run_ended = !c.run_ended;
        EXPECT_EQ(DSFetchNextPassingS(queue, file->handle(), group, 1, &passed, &run_ended), c.code)
            << Messages()[0];
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(run_ended, c.run_ended);
        DBCVALUE value{};
        DSGetDataS(queue, file->handle(), 2, &value);
        EXPECT_EQ(Show(value), c.group);
        EXPECT_EQ(ks::datasrc::RecordsRead(file->handle()), c.records);
        Messages();
    }
    // Past the end of the key, as a read on finds it.
    ASSERT_EQ(DSFetchS(queue, file->handle(), DS_FETCH_NEXT, 0, 0, DS_POS_FIRST, nullptr),
              DBC_NO_DATA);
    Messages();
}

// A keyed read for a count that passes the run it finds (a Micro Focus
// file's run is passed with the read, in the same call of the bridge, and
// held for the pass): the pass is handed out to the pass of that run alone,
// and whatever else follows the read finds the file as the read alone left
// it. After each case the key is read on to its end, which shows where the
// file stands.
TEST_P(Rows, AKeyedReadHandsItsRunsPassOnlyToThePassOfThatRun) {
    if (Locks()) {
        GTEST_SKIP() << "entries alone are read of tables read in select mode";
    }
    ASSERT_TRUE(ks::datasrc::ReadKeyOnly(queue, file->handle(), 2));
    enum class Then {
        kTakeEnded,  // DSTakeEndedPassS
        kPassG,      // DSFetchNextPassingS on G, the key read
        kPassK,      // DSFetchNextPassingS on K, which is not
        kReadNext,   // DSFetchS (1, ...)
        kStartG2,    // a start on g2
        kReadG2,     // another keyed read for a count, of g2, and its pass taken
        kChangedG,   // G put into the buffer as g2, then the pass on G
    };
    struct Case {
        const char* read;  // the value read by key G
        Then then;
        std::int64_t passed;
        bool run_ended;
        const char* current;  // K|G after the step
        std::uint64_t records;
        Texts rest;  // G read on from there to the end of the key
    };
    // Key 2 holds g1 twice (ABC2, B000), then g2 (ABC1).
    const Case cases[] = {
        {"g1", Then::kTakeEnded, 1, true, "ABC2|g1", 2, {"g2"}},
        {"g1", Then::kPassG, 1, true, "ABC2|g1", 2, {"g2"}},
        {"g2", Then::kTakeEnded, 0, true, "ABC1|g2", 1, {}},
        {"g1", Then::kPassK, 0, false, "B000|g1", 2, {"g2"}},
        {"g1", Then::kReadNext, 0, false, "B000|g1", 2, {"g2"}},
        {"g1", Then::kStartG2, 0, false, "ABC1|g2", 2, {}},
        {"g1", Then::kReadG2, 0, true, "ABC1|g2", 2, {}},
        {"g1", Then::kChangedG, 0, false, "B000|g1", 2, {"g2"}},
    };
    const int group[] = {2};
    const int record_key[] = {1};
    const auto put_g = [&](const char* value) {
        DSSetRowS(queue, file->handle(), 4, 0);
        DBCVALUE v = Text(value);
        DSPutDataS(queue, file->handle(), 2, &v, 1);
    };
    const auto keyed_passing_read = [&](const char* value) {
        put_g(value);
        return DSFetchKeyPassingS(queue, file->handle(), 2, 0, group, 1);
    };
    const auto read_next = [&] {
        return DSFetchS(queue, file->handle(), DS_FETCH_NEXT, 0, 0, DS_POS_FIRST, nullptr);
    };
    const auto key_row = [&] {
        DBCVALUE k{};
        DBCVALUE g{};
        DSGetDataS(queue, file->handle(), 1, &k);
        DSGetDataS(queue, file->handle(), 2, &g);
        return Show(k) + "|" + Show(g);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " then " + std::to_string(static_cast<int>(c.then)));
        ks::datasrc::RestartRecordsRead(file->handle());
        ASSERT_EQ(keyed_passing_read(c.read), 0) << Messages()[0];
        std::int64_t passed = 0;
        bool run_ended = false;
        switch (c.then) {
            case Then::kTakeEnded:
                run_ended = DSTakeEndedPassS(queue, file->handle(), &passed);
                break;
            case Then::kPassG:
            case Then::kPassK:
                ASSERT_EQ(DSFetchNextPassingS(queue, file->handle(),
                                              c.then == Then::kPassG ? group : record_key, 1,
                                              &passed, &run_ended),
                          0)
                    << Messages()[0];
                break;
            case Then::kReadNext:
                ASSERT_EQ(read_next(), 0) << Messages()[0];
                break;
            case Then::kStartG2:
                put_g("g2");
                ASSERT_EQ(DSFetchS(queue, file->handle(), DS_FETCH_POSITION, 2, 0,
                                   DS_POS_GREATER_OR_EQUAL, nullptr),
                          0)
                    << Messages()[0];
                break;
            case Then::kReadG2:
                ASSERT_EQ(keyed_passing_read("g2"), 0) << Messages()[0];
                run_ended = DSTakeEndedPassS(queue, file->handle(), &passed);
                break;
            case Then::kChangedG: {
                DBCVALUE other = Text("g2");
                DSPutDataS(queue, file->handle(), 2, &other, 1);
                EXPECT_FALSE(DSTakeEndedPassS(queue, file->handle(), &passed));
                ASSERT_EQ(DSFetchNextPassingS(queue, file->handle(), group, 1, &passed, &run_ended),
                          0)
                    << Messages()[0];
                break;
            }
        }
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(run_ended, c.run_ended);
        EXPECT_EQ(key_row(), c.current);
        EXPECT_EQ(ks::datasrc::RecordsRead(file->handle()), c.records);
        // A pass once taken is taken no more.
        EXPECT_FALSE(DSTakeEndedPassS(queue, file->handle(), &passed));
        Texts rest;
        while (read_next() == 0) {
            DBCVALUE g{};
            DSGetDataS(queue, file->handle(), 2, &g);
            rest.push_back(Show(g));
        }
        EXPECT_EQ(rest, c.rest);
        Messages();
    }
    // A value no record holds: no row, no pass.
    EXPECT_EQ(keyed_passing_read("g3"), DBC_NO_DATA);
    std::int64_t passed = 0;
    EXPECT_FALSE(DSTakeEndedPassS(queue, file->handle(), &passed));
    Messages();
}

TEST_P(Rows, UpdatesRewriteOrMoveTheRecord) {
    if (!Locks()) {
        GTEST_SKIP() << "updates read with record locks";
    }
    ASSERT_EQ(Position(1, 1, "ABC1", 1, 0), 0);
    DBCVALUE name = Text("ONE");
    DSPutDataS(queue, file->handle(), 4, &name, 1);
    ASSERT_EQ(DSUpdateS(queue, file->handle()), 0) << Messages()[0];
    ASSERT_EQ(Position(1, 1, "ABC2", 1, 0), 0);
    DBCVALUE key = Text("C000");
    DSPutDataS(queue, file->handle(), 1, &key, 1);
    ASSERT_EQ(DSUpdateS(queue, file->handle()), 0) << Messages()[0];
    EXPECT_EQ(All(1), (Texts{"ABC1|g2|10|ONE", "B000|g1|-5|three", "C000|g1|20|two"}));
    // A new key that is taken: the old record stays, the queue holds the write's refusal.
    ASSERT_EQ(Position(1, 1, "ABC1", 1, 0), 0);
    key = Text("B000");
    DSPutDataS(queue, file->handle(), 1, &key, 1);
    EXPECT_EQ(DSUpdateS(queue, file->handle()), DBC_ERROR);
    Texts messages = Messages();
    EXPECT_EQ(messages.size(), 2u) << messages[0];
    EXPECT_EQ(All(1), (Texts{"ABC1|g2|10|ONE", "B000|g1|-5|three", "C000|g1|20|two"}));
    ASSERT_EQ(Position(1, 1, "B000", 1, 0), 0);
    EXPECT_EQ(DSDeleteS(queue, file->handle()), 0) << Messages()[0];
    EXPECT_EQ(All(1), (Texts{"ABC1|g2|10|ONE", "C000|g1|20|two"}));
    EXPECT_EQ(DSCommitS(queue, file->handle()), 0);
}

// A record kept in another code page: a new key that is taken leaves the
// old record as it was (written back in the file's code page), a free one
// moves it.
TEST_P(Rows, AKeyChangedUpdateOfARecordInAnotherCodePage) {
    if (!Locks()) {
        GTEST_SKIP() << "updates read with record locks";
    }
    ASSERT_NE(file->Open("Mode=Insert;Ebcdic=Yes"), nullptr) << Messages()[0];
    ASSERT_EQ(Insert("E001", "g9", 7, "ebc"), 0) << Messages()[0];
    ASSERT_EQ(Insert("E002", "g8", 8, "taken"), 0) << Messages()[0];
    ASSERT_NE(file->Open("Mode=Update;Ebcdic=Yes"), nullptr) << Messages()[0];
    const auto moved_rows = [&] {
        Texts rows;
        for (const std::string& row : All(1)) {
            if (row.rfind("E00", 0) == 0) {
                rows.push_back(row);
            }
        }
        return rows;
    };
    for (const char* new_key : {"E002", "E003"}) {
        ASSERT_EQ(Position(1, 1, "E001", 1, 0), 0) << Messages()[0];
        DBCVALUE key = Text(new_key);
        DSPutDataS(queue, file->handle(), 1, &key, 1);
        DSUpdateS(queue, file->handle());
        Messages();
        EXPECT_EQ(moved_rows(),
                  (new_key == std::string("E002") ? Texts{"E001|g9|7|ebc", "E002|g8|8|taken"}
                                                  : Texts{"E002|g8|8|taken", "E003|g9|7|ebc"}));
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(DSCommitS(queue, file->handle()), 0);
}

TEST_P(Rows, ARowReadWithKeyZeroAndBadPositions) {
    EXPECT_EQ(DSFetchS(queue, file->handle(), 0, 0, 0, 5, rowset), 0) << Messages()[0];
    EXPECT_EQ(DSFetchS(queue, file->handle(), 0, 3, 0, 1, rowset), DBC_ERROR);
    EXPECT_EQ(Rowset(), "-|-|-|-");
    EXPECT_EQ(DSFetchS(queue, file->handle(), 7, 1, 0, 1, rowset), DBC_ERROR);
    EXPECT_EQ(Messages(), (Texts{"HY000 1 Invalid key for reading the table 3",
                                 "HY000 1 Invalid parameter ", ""}));
    EXPECT_EQ(Position(1, 1, "AAAA", 5, 0), DBC_NO_DATA);
    EXPECT_EQ(Rowset(), "NULL|NULL|NULL|NULL");
    Messages();
}

// A row read after a failed fetch is current again: its values are there.
TEST_P(Rows, AReadAfterAFailedFetchMakesItsRowCurrent) {
    EXPECT_EQ(DSFetchS(queue, file->handle(), 0, 1, 0, 0, rowset), 0) << Messages()[0];
    EXPECT_EQ(DSFetchS(queue, file->handle(), 7, 1, 0, 1, rowset), DBC_ERROR);
    EXPECT_EQ(Rowset(), "-|-|-|-");
    Messages();
    EXPECT_EQ(Next(), 0) << Messages()[0];
    EXPECT_EQ(Rowset(), "ABC2|g1|20|two");
    EXPECT_EQ(Row(), "ABC2|g1|20|two");
}

// Temporary files whose next `refused` writes fail, in place of the
// temporary files' own back end while it lives.
class RefusedWrites {
  public:
    RefusedWrites() : saved_(ks::files::InstallBackEnd(FH_TEMP, &table_)) {}
    ~RefusedWrites() { ks::files::InstallBackEnd(FH_TEMP, saved_); }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    static inline std::atomic<int> refused{0};

  private:
    static DBCRETURN Write(DBCHANDLE queue, DBCHANDLE file, std::uint32_t number,
                           std::uint32_t length, void* record) {
        if (refused.load() > 0) {
            --refused;
            DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Write refused ");
            return DBC_ERROR;
        }
        return ks::files::kTempBackEnd.write(queue, file, number, length, record);
    }
    static ks::files::BackEnd WithRefusedWrites() {
        ks::files::BackEnd table = ks::files::kTempBackEnd;
        table.write = Write;
        return table;
    }

    ks::files::BackEnd table_ = WithRefusedWrites();
    const ks::files::BackEnd* saved_;
};

// A key-changed update whose new record is refused writes the old one back;
// when that fails too, the caller learns that the row is lost.
TEST(RowsKeyChange, AFailedMoveRestoresTheRowOrSaysItIsLost) {
    for (int refused : {1, 2}) {
        SCOPED_TRACE(refused);
        ks::test::ScopedQueue queue;
        TableFile file(queue, ks::test::kFileKinds[0], kColumns, kAttributes);
        ASSERT_TRUE(file.created());
        ASSERT_NE(file.Open("Mode=Insert"), nullptr);
        DSSetRowS(queue, file.handle(), 4, ' ');
        DBCVALUE values[] = {Text("ABC1"), Text("g1"), Long(1), Text("one")};
        DSPutDataS(queue, file.handle(), 1, values, 4);
        ASSERT_EQ(DSInsertS(queue, file.handle()), 0);
        ASSERT_NE(file.Open("Mode=Update"), nullptr);
        ASSERT_EQ(DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr), 0);
        DBCVALUE key = Text("C000");
        DSPutDataS(queue, file.handle(), 1, &key, 1);
        {
            RefusedWrites writes;
            RefusedWrites::refused = refused;
            EXPECT_EQ(DSUpdateS(queue, file.handle()), DBC_ERROR);
            RefusedWrites::refused = 0;
        }
        Texts messages = ks::test::Messages(queue);
        const bool lost = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
                              return m.find("it is lost") != std::string::npos;
                          }) != messages.end();
        EXPECT_EQ(lost, refused == 2) << ::testing::PrintToString(messages);
        DBCResetMsgCodeS(queue, DBC_ERROR);
        const DBCRETURN first = DSFetchS(queue, file.handle(), 0, 1, 0, 0, nullptr);
        EXPECT_EQ(first, refused == 1 ? 0 : DBC_NO_DATA);
        if (first == 0) {
            DBCVALUE value{};
            DSGetDataS(queue, file.handle(), 1, &value);
            EXPECT_EQ(Show(value), "ABC1");
        }
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, Rows, ::testing::ValuesIn(ks::test::kFileKinds),
                         [](const auto& kind) { return ks::test::KindName(kind.param); });

}  // namespace
