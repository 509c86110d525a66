// Reads of GnuCOBOL files whose alternate index a killed writer left at
// odds with the records: an entry moved to a value its record does not
// hold (a killed rewrite), on a unique text key, a DECIMAL key with
// duplicates and an INTEGER key with duplicates, and an entry without its
// record. Every read through the index that meets such an entry, by
// equality, IN list, join, range or ORDER BY, whole records or the key's
// entries alone, ends with an error naming the file and the damage, never
// with rows no record holds or with rows left out; reads the plan answers
// from the records answer as on the sound file, where every read answers
// without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lib/sql/kepttable.h"
#include "lib/sql/planner/explain.h"
#include "tests/execution/berkeleydamage.h"
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr FileKind kMovedEntryFiles{"MicroFocus", 1};
constexpr const char* kAnotherValueText =
    "an index entry leads to a record that holds another value";
constexpr const char* kNoRecordText = "an index entry has no record";

constexpr const char* kTreeSuffixes[] = {"", ".1", ".2", ".3"};

class MovedEntryReads : public EngineTest {
  protected:
    void SetUp() override {
        if (!KindAvailable(kMovedEntryFiles)) {
            GTEST_SKIP() << "no GnuCOBOL files in this build";
        }
        Start("", kMovedEntryFiles);
        DigitsTable();
        kind_ = {"Temp", 11};
        // The values the joins look up: one sound, one damaged in each case.
        Table("CREATE TABLE WANTED (CODE CHAR(12), SUPP DECIMAL(5,0), GRP INTEGER)",
              {"INSERT INTO WANTED VALUES ('K100', 467, 67)",
               "INSERT INTO WANTED VALUES ('U00000000200', 468, 68)",
               "INSERT INTO WANTED VALUES ('K300', 400, 0)"});
        kind_ = kMovedEntryFiles;
        // 1,000 items: item abc has the code 'Kabc', the supplier 400 + bc
        // and the group bc, ten items to a supplier and to a group. Reads
        // of a range or in order by a text or DECIMAL key read the
        // records (the key's bytes are not in the values' order), by an
        // INTEGER key its index.
        Table(
            "CREATE TABLE ITEMS (ITEM_ID INTEGER, ITEM_CODE CHAR(12), ITEM_SUPP DECIMAL(5,0), "
            "ITEM_GRP INTEGER, TXT CHAR(20), PRIMARY KEY (ITEM_ID), UNIQUE (ITEM_CODE), "
            "DUPLICATE (ITEM_SUPP), DUPLICATE (ITEM_GRP))");
        ASSERT_EQ(Run("INSERT INTO ITEMS SELECT A.N * 100 + B.N * 10 + C.N, "
                      "CONCAT('K', CONCAT(A.D, CONCAT(B.D, C.D))), 400 + B.N * 10 + C.N, "
                      "B.N * 10 + C.N, 'x' FROM DIGITS A, DIGITS B, DIGITS C"),
                  Rows({{"1000"}}));
        const std::vector<std::filesystem::path> files = FilesOf("ITEMS");
        ASSERT_EQ(files.size(), 1u);
        file_ = files.front().string();
    }

    // The file's trees as they are, or put back as they were.
    std::vector<std::string> Trees() { return TreeBytes(file_, kTreeSuffixes); }
    void PutBack(const std::vector<std::string>& trees) {
        ks::sql::CloseKeptTables(queue_);
        PutTreeBytes(file_, kTreeSuffixes, trees);
    }

    // Whether the plan of `read` reads the table through key `key`'s
    // index (counted from 1, the record key).
    bool ThroughKey(const std::string& read, int key) {
        Prepared statement(queue_, handle_, read, "");
        const std::string name = "KEY " + std::to_string(key);
        for (const std::string& line : ks::sql::planner::ExplainPlans(queue_, statement.get())) {
            const std::size_t at = line.find(name);
            if (at != std::string::npos &&
                (at + name.size() == line.size() || line[at + name.size()] == ' ')) {
                return true;
            }
        }
        return false;
    }

    std::string file_;
};

// Reads by the damaged key, each of whole records and of the key's entries
// alone: {K} the key's column, {V} the damaged value, {O} a sound one, {F}
// and {T} a range's bounds around {V}, {W} the column of WANTED the join
// looks up by.
const char* const kDamageReads[] = {
    "SELECT ITEM_ID, {K} FROM ITEMS WHERE {K} = {V}",
    "SELECT * FROM ITEMS WHERE {K} = {V}",
    "SELECT COUNT(*) FROM ITEMS WHERE {K} = {V}",
    "SELECT ITEM_ID FROM ITEMS WHERE {K} IN ({O}, {V})",
    "SELECT * FROM ITEMS WHERE {K} IN ({O}, {V})",
    "SELECT WANTED.{W}, ITEMS.ITEM_ID FROM WANTED, ITEMS WHERE ITEMS.{K} = WANTED.{W}",
    "SELECT WANTED.{W}, ITEMS.TXT FROM WANTED, ITEMS WHERE ITEMS.{K} = WANTED.{W}",
    "SELECT ITEM_ID, {K} FROM ITEMS WHERE {K} BETWEEN {F} AND {T}",
    "SELECT * FROM ITEMS WHERE {K} BETWEEN {F} AND {T}",
    "SELECT COUNT(*) FROM ITEMS WHERE {K} BETWEEN {F} AND {T}",
    "SELECT ITEM_ID, {K} FROM ITEMS WHERE {K} >= {F} ORDER BY {K}",
    "SELECT * FROM ITEMS WHERE {K} >= {F} ORDER BY {K}",
    "SELECT {K}, ITEM_ID FROM ITEMS ORDER BY {K}",
    "SELECT * FROM ITEMS ORDER BY {K}",
};

// A damage and the key it lies in.
struct IndexDamage {
    const char* what;
    const char* damage;                            // the words of the error
    int key;                                       // the damaged key, as plans count it
    std::pair<const char*, const char*> names[6];  // each letter of kDamageReads and its text
    void (*make)(const std::string& file);
};

std::string DamageReadOf(std::string read, const IndexDamage& d) {
    for (const auto& [letter, text] : d.names) {
        const std::string name = std::string("{") + letter + "}";
        for (std::size_t at = read.find(name); at != std::string::npos; at = read.find(name)) {
            read.replace(at, name.size(), text);
        }
    }
    return read;
}

const IndexDamage kDamages[] = {
    {"item 200's code entry moved from 'K200' to 'U00000000200'",
     kAnotherValueText,
     2,
     {{"K", "ITEM_CODE"},
      {"V", "'U00000000200'"},
      {"O", "'K100'"},
      {"F", "'K990'"},
      {"T", "'V'"},
      {"W", "CODE"}},
     [](const std::string& file) {
         ASSERT_EQ(EntryKeyNaming(file + ".1", IntegerKeyBytes(200)), "K200        ");
         MoveEntry(file + ".1", IntegerKeyBytes(200), "U00000000200");
     }},
    {"item 579's supplier entry moved from 479 to 468 (that of item 68)",
     kAnotherValueText,
     3,
     {{"K", "ITEM_SUPP"}, {"V", "468"}, {"O", "467"}, {"F", "465"}, {"T", "469"}, {"W", "SUPP"}},
     [](const std::string& file) {
         MoveEntry(file + ".2", IntegerKeyBytes(579),
                   EntryKeyNaming(file + ".2", IntegerKeyBytes(68)));
     }},
    {"item 579's group entry moved from 79 to 68",
     kAnotherValueText,
     4,
     {{"K", "ITEM_GRP"}, {"V", "68"}, {"O", "67"}, {"F", "65"}, {"T", "69"}, {"W", "GRP"}},
     [](const std::string& file) {
         MoveEntry(file + ".3", IntegerKeyBytes(579), IntegerKeyBytes(68));
     }},
    {"item 300's record gone, read by its code",
     kNoRecordText,
     2,
     {{"K", "ITEM_CODE"},
      {"V", "'K300'"},
      {"O", "'K100'"},
      {"F", "'K295'"},
      {"T", "'K305'"},
      {"W", "CODE"}},
     [](const std::string& file) { RemoveRecordOnly(file, 300); }},
    {"item 300's record gone, read by its supplier",
     kNoRecordText,
     3,
     {{"K", "ITEM_SUPP"}, {"V", "400"}, {"O", "401"}, {"F", "399"}, {"T", "401"}, {"W", "SUPP"}},
     [](const std::string& file) { RemoveRecordOnly(file, 300); }},
    {"item 300's record gone, read by its group",
     kNoRecordText,
     4,
     {{"K", "ITEM_GRP"}, {"V", "0"}, {"O", "1"}, {"F", "0"}, {"T", "1"}, {"W", "GRP"}},
     [](const std::string& file) { RemoveRecordOnly(file, 300); }},
};

// Every read through the damaged key's index ends with the damage (the
// rows before the damaged entry may come first), whole records and the
// key's entries alone; a read the plan answers from the records answers as
// on the sound file but for a record gone. On the sound file every read
// answers without an error.
TEST_F(MovedEntryReads, EveryReadThatMeetsTheDamageReportsIt) {
    const std::vector<std::string> sound = Trees();
    for (const IndexDamage& d : kDamages) {
        SCOPED_TRACE(d.what);
        PutBack(sound);
        std::vector<std::vector<Row>> answers;
        for (const char* read : kDamageReads) {
            const std::string text = DamageReadOf(read, d);
            answers.push_back(Run(text));
            EXPECT_TRUE(answers.back().empty() || answers.back().back().front() != "error:")
                << "the sound file: " << text << ": " << ::testing::PrintToString(answers.back());
        }
        d.make(file_);
        ks::sql::CloseKeptTables(queue_);
        int through_key = 0;
        for (std::size_t read = 0; read < std::size(kDamageReads); ++read) {
            const std::string text = DamageReadOf(kDamageReads[read], d);
            std::vector<Row> rows = Run(text);
            if (rows.empty()) {
                rows.push_back({"no rows"});
            }
            if (ThroughKey(text, d.key)) {
                ++through_key;
                EXPECT_THAT(rows.back(),
                            ElementsAre("error:", AllOf(HasSubstr(file_), HasSubstr(d.damage))))
                    << text;
            } else if (d.damage == kAnotherValueText) {
                EXPECT_EQ(rows, answers[read]) << text;
            } else {
                EXPECT_NE(rows.back().front(), "error:") << text;
            }
        }
        // Equality, IN lists and joins at least; ranges and order by an
        // INTEGER key too.
        EXPECT_GE(through_key, d.key == 4 ? 12 : 7);
    }
}
// Writes find their records through the same index by GnuCOBOL's own
// handler (the file open for writing), whose keyed reads and starts by a
// key of one part have the record they give held against the value asked
// for: an UPDATE by the unique key's moved value ends with the damage
// (after the rows before it), and changes no record through the entry.
TEST_F(MovedEntryReads, AnUpdateThroughAMovedEntryReportsIt) {
    const std::vector<std::string> sound = Trees();
    for (const IndexDamage& d : kDamages) {
        if (d.key != 2 || d.damage != kAnotherValueText) {
            continue;
        }
        SCOPED_TRACE(d.what);
        PutBack(sound);
        d.make(file_);
        ks::sql::CloseKeptTables(queue_);
        for (const char* update : {"UPDATE ITEMS SET TXT = 'w' WHERE {K} = {V}",
                                   "UPDATE ITEMS SET TXT = 'w' WHERE {K} IN ({O}, {V})"}) {
            const std::string text = DamageReadOf(update, d);
            const std::vector<Row> rows = Run(text);
            ASSERT_FALSE(rows.empty()) << text;
            EXPECT_THAT(rows.back(),
                        ElementsAre("error:", AllOf(HasSubstr(file_), HasSubstr(d.damage))))
                << text;
        }
        EXPECT_EQ(Run("SELECT ITEM_ID FROM ITEMS WHERE TXT = 'w'"), Rows({{"100"}}));
    }
}

// A file kept open for writing by a transaction: what its handler has not
// written out yet is not in the files, so a record it deleted, whose entry
// the files still hold, is not found again without an alarm.
TEST_F(MovedEntryReads, ARecordTheTransactionDeletedIsNoDamage) {
    Prepared by_code(queue_, handle_, "DELETE FROM ITEMS WHERE ITEM_CODE = 'K005'",
                     "Autocommit=Off");
    EXPECT_EQ(Execute(by_code.get()), Rows({{"1"}}));
    EXPECT_EQ(Execute(by_code.get()), Rows({{"0"}}));
    Prepared by_group(queue_, handle_, "DELETE FROM ITEMS WHERE ITEM_GRP = 6", "Autocommit=Off");
    EXPECT_EQ(Execute(by_group.get()), Rows({{"10"}}));
    EXPECT_EQ(Execute(by_group.get()), Rows({{"0"}}));
}

}  // namespace
}  // namespace ks::test
