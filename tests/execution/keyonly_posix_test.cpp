// Counts and key columns read from an alternate key's entries alone on
// GnuCOBOL files: the same answers as reading the records, on files a
// GnuCOBOL program wrote before anyone described them, on files another
// process changed between statements, and on damaged files, where an
// index entry without its record is an error naming the file, as it is for
// a read of the records.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "lib/datasrc/recordsread.h"
#include "lib/sql/planner/explain.h"
#include "tests/execution/berkeleydamage.h"
#include "tests/execution/execution_fixture.h"
#include "tests/execution/watchedchild_posix.h"

namespace ks::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr FileKind kGnuCobolFiles{"MicroFocus", 1};

class KeyOnlyReads : public EngineTest {
  protected:
    void SetUp() override {
        if (!KindAvailable(kGnuCobolFiles)) {
            GTEST_SKIP() << "no GnuCOBOL files in this build";
        }
        Start("", kGnuCobolFiles);
        kind_ = {"Temp", 11};
        Table("CREATE TABLE DIGITS (N INTEGER)");
        for (int n = 0; n < 10; ++n) {
            ASSERT_EQ(Run("INSERT INTO DIGITS VALUES (" + std::to_string(n) + ")"), Rows({{"1"}}));
        }
        kind_ = kGnuCobolFiles;
        // 1,000 records: ID abc in group cb, ten records to a group.
        Table(
            "CREATE TABLE ITEMS (ID INTEGER, GRP INTEGER, TXT CHAR(20), PRIMARY KEY (ID), "
            "DUPLICATE (GRP))");
        ASSERT_EQ(Run("INSERT INTO ITEMS SELECT A.N * 100 + B.N * 10 + C.N, C.N * 10 + B.N, 'x' "
                      "FROM DIGITS A, DIGITS B, DIGITS C"),
                  Rows({{"1000"}}));
        const std::vector<std::filesystem::path> files = FilesOf("ITEMS");
        ASSERT_EQ(files.size(), 1u);
        file_ = files.front().string();
    }

    // The count of the condition on ITEMS read from the key alone, after
    // checking that it is, and the same count read from the records.
    std::pair<std::vector<Row>, std::vector<Row>> Counts(const std::string& condition) {
        ExpectCovering("SELECT COUNT(*) FROM ITEMS WHERE " + condition, "ITEMS");
        return {Run("SELECT COUNT(*) FROM ITEMS WHERE " + condition),
                Run("SELECT COUNT(*) FROM ITEMS WHERE " + condition + " AND TXT <> 'none'")};
    }

    // The count of `condition` from the key and from the records: `count`
    // both, or (null) both the error of the damage: an index entry without
    // its record, or where `damage` says so another.
    void ExpectCounts(const std::string& condition, const char* count,
                      const char* damage = "an index entry has no record") {
        const auto [from_key, from_records] = Counts(condition);
        if (count == nullptr) {
            const auto damaged = ElementsAre("error:", AllOf(HasSubstr(file_), HasSubstr(damage)));
            EXPECT_THAT(from_key, ElementsAre(damaged));
            EXPECT_THAT(from_records, ElementsAre(damaged));
        } else {
            EXPECT_EQ(from_key, Rows({{count}}));
            EXPECT_EQ(from_records, Rows({{count}}));
        }
    }

    // The plan of `query` searches `table` through the entries of key 2.
    void ExpectCovering(const std::string& query, const std::string& table) {
        Prepared statement(queue_, handle_, query, "");
        ASSERT_NE(statement.get(), nullptr) << Dump();
        const std::vector<std::string> plan =
            ks::sql::planner::ExplainPlans(queue_, statement.get());
        ASSERT_FALSE(plan.empty()) << query << Dump();
        EXPECT_THAT(plan.back(), HasSubstr("SEARCH " + table + " USING COVERING KEY 2")) << query;
    }

    // Records in long runs of one value, each over many pages of the key's
    // tree: 2,000 of group 0 at the start of the key and 1,000 of group 500
    // at its end (IDs 10000-11999 and 20000-20999).
    void AddLongRuns() {
        const char* const inserts[] = {"10000 + A.N * 100 + B.N * 10 + C.N, 0",
                                       "11000 + A.N * 100 + B.N * 10 + C.N, 0",
                                       "20000 + A.N * 100 + B.N * 10 + C.N, 500"};
        for (const char* values : inserts) {
            ASSERT_EQ(Run(std::string("INSERT INTO ITEMS SELECT ") + values +
                          ", 'y' FROM DIGITS A, DIGITS B, DIGITS C"),
                      Rows({{"1000"}}));
        }
    }

    // Groups 1000 to 1009 of 90 records each (IDs 30000 + a b c for b below
    // 9): each run long enough (from some 73 entries) that Berkeley DB keeps
    // it in a tree of its own.
    void AddOwnTreeRuns() {
        ASSERT_EQ(Run("INSERT INTO ITEMS SELECT 30000 + A.N * 100 + B.N * 10 + C.N, 1000 + A.N, "
                      "'z' FROM DIGITS A, DIGITS B, DIGITS C WHERE B.N < 9"),
                  Rows({{"900"}}));
    }

    std::string file_;
};

struct CountCase {
    const char* condition;
    const char* count;
};

TEST_F(KeyOnlyReads, CountsFromTheKeyEqualCountsFromTheRecords) {
    const CountCase cases[] = {
        {"GRP = 5", "10"},       {"GRP = 99", "10"},     {"GRP = 100", "0"},
        {"GRP = -1", "0"},       {"GRP IN (1, 2, 3)", "30"}, {"GRP IN (0, 99, 100)", "20"},
        {"GRP = 0", "10"},       {"GRP >= 0", "1000"},   {"GRP >= 50", "500"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.condition);
        const auto [from_key, from_records] = Counts(c.condition);
        EXPECT_EQ(from_key, Rows({{c.count}}));
        EXPECT_EQ(from_records, Rows({{c.count}}));
    }
    // The key's column itself, from the entries: ten records of the last
    // group.
    EXPECT_EQ(Run("SELECT GRP FROM ITEMS WHERE GRP = 99"), std::vector<Row>(10, Row{"99"}));
    // And the record key's, which each entry names its record by: IDs 99,
    // 199, ..., 999, as the records give them.
    ExpectCovering("SELECT ID FROM ITEMS WHERE GRP = 99", "ITEMS");
    std::vector<Row> ids = Run("SELECT ID FROM ITEMS WHERE GRP = 99");
    std::sort(ids.begin(), ids.end(), [](const Row& a, const Row& b) {
        return std::stoi(a.front()) < std::stoi(b.front());
    });
    std::vector<Row> expected;
    for (int a = 0; a < 10; ++a) {
        expected.push_back({std::to_string(a * 100 + 99)});
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP = 99 AND ID > 500"), Rows({{"5"}}));
}

struct DamageCase {
    const char* damage;
    bool entry_without_record;
};

// An index entry without its record ends the count, as it ends a read of
// the records by that key; a record without its index entry is met by
// neither until the read comes to the end of the key, where the whole key
// is held against the records.
TEST_F(KeyOnlyReads, ADamagedIndexIsNoWorseThanForAReadOfTheRecords) {
    const DamageCase cases[] = {{"an index entry without its record", true},
                                {"a record without its index entry", false}};
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.damage);
        TearDown();
        SetUp();
        // Record 437 is in group 73.
        if (c.entry_without_record) {
            RemoveRecordOnly(file_, 437);
        } else {
            RemoveEntryOnly(file_, 73, 437);
        }
        // A few entries, each looked up; and the whole key, whose entries
        // are counted against the records.
        const CountCase conditions[] = {{"GRP = 73", "9"}, {"GRP IN (72, 73)", "19"},
                                        {"GRP >= 0", "999"}};
        for (const CountCase& condition : conditions) {
            SCOPED_TRACE(condition.condition);
            const bool to_the_end = std::string(condition.condition) == "GRP >= 0";
            if (c.entry_without_record || !to_the_end) {
                ExpectCounts(condition.condition,
                             c.entry_without_record ? nullptr : condition.count);
            } else {
                ExpectCounts(condition.condition, nullptr, "a record is missing from an index");
            }
        }
        // The record key's column read from the entries: the same.
        ExpectCovering("SELECT MAX(ID) FROM ITEMS WHERE GRP = 73", "ITEMS");
        const std::vector<Row> max_id = Run("SELECT MAX(ID) FROM ITEMS WHERE GRP = 73");
        if (c.entry_without_record) {
            EXPECT_THAT(
                max_id,
                ElementsAre(ElementsAre(
                    "error:", AllOf(HasSubstr(file_), HasSubstr("an index entry has no record")))));
        } else {
            EXPECT_EQ(max_id, Rows({{"937"}}));
        }
        // The records themselves, read by the record key.
        EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS"),
                  Rows({{c.entry_without_record ? "999" : "1000"}}));
    }
}

// Counted as they are passed over, the records of long runs count as
// reading them does, up to the end of the key.
TEST_F(KeyOnlyReads, LongRunsCountAsTheirRecords) {
    AddLongRuns();
    const CountCase cases[] = {
        {"GRP = 0", "2010"},
        {"GRP = 500", "1000"},
        {"GRP IN (0, 500)", "3010"},
        {"GRP IN (0, 1, 99, 500, 501)", "3030"},
        {"GRP IN (SELECT N * 500 FROM DIGITS)", "3010"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.condition);
        ExpectCounts(c.condition, c.count);
    }
}

struct ReadCase {
    const char* condition;
    std::function<bool(int grp)> holds;
};

// The IDs of `rows`, in ascending order (-1 for a row of other than one
// value: an error).
std::vector<int> SortedIds(const std::vector<Row>& rows) {
    std::vector<int> ids;
    for (const Row& row : rows) {
        ids.push_back(row.size() == 1 ? std::stoi(row.front()) : -1);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Long reads of the key's entries alone, each entry a row (not passed over
// by a count): the reads after the first sixteen are made ahead, blocks of
// entries growing as they go, past a run's end and up to the end of the
// key. Every entry is read once: none left out between two blocks, none
// handed out twice, and the rows are those a read of the records gives.
TEST_F(KeyOnlyReads, LongReadsOfTheEntriesGiveEachEntryOnce) {
    AddLongRuns();
    // Every record's ID and group, as SetUp and AddLongRuns wrote them.
    std::vector<std::pair<int, int>> records;
    for (int id = 0; id < 1000; ++id) {
        records.emplace_back(id, id % 10 * 10 + id / 10 % 10);
    }
    for (int id = 10000; id < 12000; ++id) {
        records.emplace_back(id, 0);
    }
    for (int id = 20000; id < 21000; ++id) {
        records.emplace_back(id, 500);
    }
    const ReadCase cases[] = {
        {"GRP = 0", [](int grp) { return grp == 0; }},
        {"GRP = 500", [](int grp) { return grp == 500; }},
        {"GRP IN (0, 500)", [](int grp) { return grp == 0 || grp == 500; }},
        {"GRP >= 0", [](int) { return true; }},
        {"GRP >= 1 AND GRP <= 99", [](int grp) { return grp >= 1 && grp <= 99; }},
        {"GRP IN (SELECT N * 500 FROM DIGITS)", [](int grp) { return grp == 0 || grp == 500; }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.condition);
        std::vector<int> expected;
        for (const auto& [id, grp] : records) {
            if (c.holds(grp)) {
                expected.push_back(id);
            }
        }
        std::sort(expected.begin(), expected.end());
        const std::string from_key = std::string("SELECT ID FROM ITEMS WHERE ") + c.condition;
        ExpectCovering(from_key, "ITEMS");
        EXPECT_EQ(SortedIds(Run(from_key)), expected);
        EXPECT_EQ(SortedIds(Run(from_key + " AND TXT <> 'none'")), expected);
    }
    // The IN subquery reads its key's entries so, each one value.
    EXPECT_EQ(Run("SELECT COUNT(*), SUM(O.ID) FROM ITEMS O WHERE O.ID IN "
                  "(SELECT I.ID FROM ITEMS I WHERE I.GRP = 0)"),
              Rows({{"2010", "22003500"}}));
}

// Runs kept in trees of their own, one after another: a block of the
// entries ahead mostly ends at a run's last entry, which leaves the cursor at
// the run's key, where Berkeley DB reads no entry; reading on from there goes
// on from the next run. The file is sound: every range reads each record
// once, its entries counted or handed out, or its records read.
TEST_F(KeyOnlyReads, RunsInTreesOfTheirOwnReadWhole) {
    AddOwnTreeRuns();
    const ReadCase cases[] = {
        {"GRP >= 1000", [](int grp) { return grp >= 1000; }},
        {"GRP >= 1001", [](int grp) { return grp >= 1001; }},
        {"GRP > 1000", [](int grp) { return grp > 1000; }},
        {"GRP >= 1002", [](int grp) { return grp >= 1002; }},
        {"GRP >= 1005", [](int grp) { return grp >= 1005; }},
        {"GRP BETWEEN 1001 AND 1008", [](int grp) { return grp >= 1001 && grp <= 1008; }},
        {"GRP >= 99", [](int grp) { return grp >= 99; }},
        {"GRP >= 0", [](int) { return true; }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.condition);
        std::vector<int> expected;
        for (int id = 0; id < 1000; ++id) {
            if (c.holds(id % 10 * 10 + id / 10 % 10)) {
                expected.push_back(id);
            }
            if (id / 10 % 10 < 9 && c.holds(1000 + id / 100)) {
                expected.push_back(30000 + id);
            }
        }
        std::sort(expected.begin(), expected.end());
        ExpectCounts(c.condition, std::to_string(expected.size()).c_str());
        const std::string from_key = std::string("SELECT ID FROM ITEMS WHERE ") + c.condition;
        ExpectCovering(from_key, "ITEMS");
        EXPECT_EQ(SortedIds(Run(from_key)), expected);
        EXPECT_EQ(SortedIds(Run(from_key + " AND TXT <> 'none'")), expected);
    }
}

struct RunDamageCase {
    const char* damage;
    std::function<void(const std::string& file)> make;
    const char* condition;
    const char* count;  // null: the error of the damage
    const char* error = "an index entry has no record";
};

// Damage deep inside a long run, far past the first entries whose records
// are looked up: an entry without its record is the same error for a count
// from the key as for a read of the records, in the middle of a run and as
// the last entry of the file; a record without its entry is left out by
// both until they come to the end of the key, where both name it.
TEST_F(KeyOnlyReads, DamageInsideALongRunIsNoWorseThanForAReadOfTheRecords) {
    const RunDamageCase cases[] = {
        {"an entry without its record inside a run",
         [](const std::string& file) { RemoveRecordOnly(file, 11500); }, "GRP = 0", nullptr},
        {"an entry without its record at the end of the file",
         [](const std::string& file) { RemoveRecordOnly(file, 20999); }, "GRP IN (0, 500)",
         nullptr},
        {"a record without its entry inside a run",
         [](const std::string& file) { RemoveEntryOnly(file, 0, 11500); }, "GRP IN (0, 500)",
         nullptr, "a record is missing from an index"},
    };
    for (const RunDamageCase& c : cases) {
        SCOPED_TRACE(c.damage);
        TearDown();
        SetUp();
        AddLongRuns();
        c.make(file_);
        ExpectCounts(c.condition, c.count, c.error);
    }
}

// An alternate key's tree whose leaves lead back to ones read before: the
// run read on past the page that leads back meets keys before its own, and
// the count from the key ends with the same error as a read of the records.
// A count of listed values seeks each value and ends at its run's last
// entry, which the run's count tells: it never reads on between the runs,
// but its last run ends at the end of the key, whose whole tree is then
// held against the records and meets the leaves that lead back, as the
// records read on do.
TEST_F(KeyOnlyReads, AKeyThatLeadsBackEndsTheCountWithAnError) {
    MakeLeavesLoop(file_ + ".1");
    const auto damaged = ElementsAre(
        "error:",
        AllOf(HasSubstr(file_), HasSubstr("its index leads back to records read before")));
    for (const char* condition : {"GRP >= 0", "GRP >= 1 AND GRP <= 98"}) {
        SCOPED_TRACE(condition);
        const auto [from_key, from_records] = Counts(condition);
        EXPECT_THAT(from_key, ElementsAre(damaged));
        EXPECT_THAT(from_records, ElementsAre(damaged));
    }
    const auto [from_key, from_records] =
        Counts("GRP IN (SELECT A.N * 10 + B.N FROM DIGITS A, DIGITS B)");
    EXPECT_THAT(from_key, ElementsAre(damaged));
    EXPECT_THAT(from_records, ElementsAre(damaged));
}

// The entries of one value kept in a tree of their own (group 0's long
// run), whose leaves lead back: the run meets its own entries again, with
// no key out of order, and every count that goes through it ends with the
// same error as a read of the records.
TEST_F(KeyOnlyReads, ARunThatLeadsBackEndsTheCountWithAnError) {
    AddLongRuns();
    MakeLeavesLoop(file_ + ".1", LoopedLeaves::kLongestDuplicateRun);
    const auto damaged = ElementsAre(
        "error:",
        AllOf(HasSubstr(file_), HasSubstr("its index leads back to records read before")));
    for (const char* condition :
         {"GRP = 0", "GRP IN (0, 500)", "GRP IN (SELECT N * 500 FROM DIGITS)", "GRP >= 0"}) {
        SCOPED_TRACE(condition);
        const auto [from_key, from_records] = Counts(condition);
        EXPECT_THAT(from_key, ElementsAre(damaged));
        EXPECT_THAT(from_records, ElementsAre(damaged));
    }
    // The other long run is whole.
    ExpectCounts("GRP = 500", "1000");
}

// Group 0's long run, whose leaf `from` leads back to leaf `to`, read
// through its records (ahead, many entries to a get) in a process of its
// own, so that a read that never ends fails instead of holding up the run:
// each read ends with the damage error, never with a count that repeats
// records read before in place of others passed over (the read order alone
// lets a count of 2010 with a wrong sum through, where a get left the
// cursor further on than the entries it handed out).
struct LeadBackCase {
    std::size_t from;
    std::size_t to;
};

TEST_F(KeyOnlyReads, ARunThatLeadsBackFarEndsAReadOfTheRecordsWithAnError) {
    AddLongRuns();
    const std::string alternate = ReadFileBytes(file_ + ".1");
    ASSERT_GE(LeafCount(file_ + ".1", LoopedLeaves::kLongestDuplicateRun), 5u);
    const LeadBackCase cases[] = {{3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}, {5, 0}, {6, 0}, {6, 1}, {2, 0}, {4, 3}, {5, 4}, {6, 5}};
    const char* const reads[] = {
        "SELECT COUNT(*), SUM(ID) FROM ITEMS WHERE GRP = 0 AND TXT <> 'none'",
        "SELECT COUNT(*), SUM(ID) FROM ITEMS WHERE GRP >= 0 AND TXT <> 'none'",
    };
    for (const LeadBackCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " leads back to " + std::to_string(c.to));
        ASSERT_TRUE(WriteFileBytes(file_ + ".1", alternate));
        MakeLeafLeadBack(file_ + ".1", LoopedLeaves::kLongestDuplicateRun, c.from, c.to);
        WatchedChild reader([&](int channel) {
            std::string report;
            for (const char* read : reads) {
                for (const Row& row : Run(read)) {
                    for (const std::string& value : row) {
                        report += value + " ";
                    }
                }
                report += "\n";
            }
            return write(channel, report.data(), report.size()) ==
                           static_cast<ssize_t>(report.size())
                       ? 0
                       : 1;
        });
        const std::string report = reader.ReadAll();
        const int status = reader.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status);
        std::size_t at = 0;
        for (const char* read : reads) {
            const std::size_t end = report.find('\n', at);
            ASSERT_NE(end, std::string::npos) << report;
            EXPECT_THAT(report.substr(at, end - at),
                        AllOf(HasSubstr("error:"), HasSubstr(file_),
                              HasSubstr("its index leads back to records read before")))
                << read;
            at = end + 1;
        }
    }
    // The file as it was counts whole.
    ASSERT_TRUE(WriteFileBytes(file_ + ".1", alternate));
    ExpectCounts("GRP = 0", "2010");
}

// Runs `text` in a process of its own (a copy of this one, with its own
// open files), as another program of the shop would.
void RunElsewhere(EngineTest& test, const std::function<std::vector<Row>()>& run,
                  const std::vector<Row>& expected) {
    WatchedChild child([&](int) { return run() == expected ? 0 : 1; });
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status);
    (void)test;
}

// The file kept open between statements of the session: each count reads
// the file as the last change left it, whoever made it.
TEST_F(KeyOnlyReads, EachCountReadsTheFileAsAnotherProcessLeftIt) {
    Settle("ITEMS");
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP = 5"), Rows({{"10"}}));
    RunElsewhere(
        *this, [&] { return Run("INSERT INTO ITEMS VALUES (5000, 5, 'p')"); }, Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP = 5"), Rows({{"11"}}));
    RunElsewhere(
        *this, [&] { return Run("DELETE FROM ITEMS WHERE GRP = 5 AND ID < 100"); }, Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP = 5"), Rows({{"10"}}));
    // The whole key read, its entries counted against the records; then
    // damaged by another hand since the last statement: they are counted
    // anew.
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP >= 0"), Rows({{"1000"}}));
    RemoveRecordOnly(file_, 5000);
    const auto damaged = ElementsAre(
        ElementsAre("error:", AllOf(HasSubstr(file_), HasSubstr("an index entry has no record"))));
    EXPECT_THAT(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP >= 0"), damaged);
    EXPECT_THAT(Run("SELECT COUNT(*) FROM ITEMS WHERE GRP = 5"), damaged);
}

struct RunEndCase {
    const char* condition;
    int count;  // the records of the runs, each read once and none past them
};

// A count passes each value's run of entries up to its last one, which
// Berkeley DB's count of the run tells, and reads no entry past it: every
// entry of a run counted once, none twice, runs of one, two and ten, the
// runs at both ends of the key, values absent between and past them, and
// runs another process lengthened or shortened since the last statement.
TEST_F(KeyOnlyReads, ACountedRunEndsAtItsLastEntryReadingNothingPastIt) {
    // Groups 200 to 202 of one, two and three records after group 99, the
    // last of them ending the key.
    for (const char* values :
         {"5000, 200", "5001, 201", "5002, 201", "5003, 202", "5004, 202", "5005, 202"}) {
        ASSERT_EQ(Run(std::string("INSERT INTO ITEMS VALUES (") + values + ", 'z')"),
                  Rows({{"1"}}));
    }
    Settle("ITEMS");
    // What the statement reads besides the key's entries (the count's own
    // rows), with a record counted and without: a count over the record
    // key, which reads its one record and nothing after it.
    const auto reads = [&](const std::string& count) {
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        const std::vector<Row> rows = Run(count);
        return std::make_pair(rows, datasrc::ThreadRecordsRead() - before);
    };
    const std::uint64_t besides_one = reads("SELECT COUNT(*) FROM ITEMS WHERE ID = 5").second - 1;
    const std::uint64_t besides_none = reads("SELECT COUNT(*) FROM ITEMS WHERE ID = -5").second;
    const RunEndCase cases[] = {
        {"GRP = 5", 10},
        {"GRP = 0", 10},
        {"GRP = 99", 10},
        {"GRP = 200", 1},
        {"GRP = 201", 2},
        {"GRP = 202", 3},
        {"GRP = 150", 0},
        {"GRP IN (5, 6, 200, 201, 202)", 26},
        {"GRP IN (202, 5, 201, 5, 200)", 16},
        {"GRP IN (0, 150, 300)", 10},
    };
    const auto expect = [&](const RunEndCase& c) {
        SCOPED_TRACE(c.condition);
        const std::string count = std::string("SELECT COUNT(*) FROM ITEMS WHERE ") + c.condition;
        ExpectCovering(count, "ITEMS");
        const auto [rows, read] = reads(count);
        EXPECT_EQ(rows, Rows({{std::to_string(c.count)}}));
        EXPECT_EQ(read,
                  static_cast<std::uint64_t>(c.count) + (c.count > 0 ? besides_one : besides_none));
        EXPECT_EQ(Run(count + " AND TXT <> 'none'"), Rows({{std::to_string(c.count)}}));
    };
    for (const RunEndCase& c : cases) {
        expect(c);
    }
    // A run's last entry added and taken away by another process, and a
    // run of one made two: each count passes the run as it stands now.
    RunElsewhere(
        *this, [&] { return Run("INSERT INTO ITEMS VALUES (6000, 5, 'p')"); }, Rows({{"1"}}));
    expect({"GRP = 5", 11});
    expect({"GRP IN (5, 6)", 21});
    RunElsewhere(
        *this, [&] { return Run("DELETE FROM ITEMS WHERE ID = 6000"); }, Rows({{"1"}}));
    expect({"GRP = 5", 10});
    RunElsewhere(
        *this, [&] { return Run("INSERT INTO ITEMS VALUES (6001, 200, 'p')"); }, Rows({{"1"}}));
    expect({"GRP IN (200, 201)", 4});
}

// A handle the session kept from a count read from a key's entries alone
// holds that key's bytes and zeros, not a record: the session's next
// statement over the table reads no field from them (zeros are no number
// of a DECIMAL's format), only from the records it reads, and says nothing
// of damage.
TEST_F(KeyOnlyReads, TheNextStatementReadsNoFieldOfTheKeyBytesLeftBehind) {
    Table(
        "CREATE TABLE PRICES (ID INTEGER, GRP INTEGER, AMT DECIMAL(7,2), PRIMARY KEY (ID), "
        "DUPLICATE (GRP))",
        {"INSERT INTO PRICES VALUES (1, 5, -0.5)", "INSERT INTO PRICES VALUES (2, 5, 10.25)",
         "INSERT INTO PRICES VALUES (3, 6, 99999.99)"});
    Settle("PRICES");
    ExpectCovering("SELECT COUNT(*) FROM PRICES WHERE GRP = 5", "PRICES");
    const std::pair<const char*, std::vector<Row>> cases[] = {
        {"SELECT MIN(AMT), MAX(AMT) FROM PRICES", Rows({{"-0.5", "99999.99"}})},
        {"SELECT ID, AMT FROM PRICES WHERE ID = 2", Rows({{"2", "10.25"}})},
        {"SELECT AMT FROM PRICES WHERE GRP = 6", Rows({{"99999.99"}})},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(Run("SELECT COUNT(*) FROM PRICES WHERE GRP = 5"), Rows({{"2"}}));
        std::vector<std::string> messages;
        EXPECT_EQ(Run(query, "", nullptr, &messages), expected) << query;
        EXPECT_THAT(messages, ::testing::IsEmpty()) << query;
    }
}

// A file a GnuCOBOL program wrote, with customers of low-values and
// high-values among them, described afterwards.
TEST_F(KeyOnlyReads, AFileAGnuCobolProgramWroteBeforeItWasDescribed) {
#if !defined(KS_COBC) || !defined(KS_KEYONLYWRITER_SOURCE)
    GTEST_SKIP() << "no GnuCOBOL compiler";
#else
    ks::os::ScopedTempDirectory dir{"kskeyonly"};
    const std::string program = dir.File("keyonlywriter");
    const std::string out = dir.File("cobc.out");
    const std::string compile = std::string(KS_COBC) + " -x -free -o '" + program +
                                "' '" KS_KEYONLYWRITER_SOURCE "' > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << ReadFileBytes(out);
    const std::string file = (std::filesystem::path(file_).parent_path() / "cobolord.dat").string();
    const std::string run = "'" + program + "' '" + file + "' 2000 > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << ReadFileBytes(out);
    ASSERT_EQ(Run("CREATE TABLE CORD (ID CHAR(6), CUST CHAR(4), NOTE CHAR(10), PRIMARY KEY (ID), "
                  "DUPLICATE (CUST), FILENAME 'cobolord.dat', FILETYPE 'MF') ON EXISTING FILE"),
              std::vector<Row>{});
    struct CobolCase {
        const char* condition;
        const char* count;
        bool covering;  // read through the key's entries (a range of text is read whole)
    };
    const CobolCase cases[] = {
        {"CUST = 'C003'", "400", true}, {"CUST IN ('C001', 'C004')", "800", true},
        {"CUST = 'C005'", "0", true},   {"CUST < 'C'", "1", false},
        {"CUST > 'D'", "2", false},     {"CUST >= 'C000' AND CUST <= 'C004'", "2000", false},
    };
    for (const CobolCase& c : cases) {
        SCOPED_TRACE(c.condition);
        if (c.covering) {
            ExpectCovering(std::string("SELECT COUNT(*) FROM CORD WHERE ") + c.condition, "CORD");
        }
        EXPECT_EQ(Run(std::string("SELECT COUNT(*) FROM CORD WHERE ") + c.condition),
                  Rows({{c.count}}));
        EXPECT_EQ(Run(std::string("SELECT COUNT(*) FROM CORD WHERE ") + c.condition +
                      " AND NOTE <> 'none'"),
                  Rows({{c.count}}));
    }
    EXPECT_EQ(Run("SELECT CUST FROM CORD WHERE CUST = 'C002'"), std::vector<Row>(400, Row{"C002"}));
#endif
}

}  // namespace
}  // namespace ks::test
