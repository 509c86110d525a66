// Writers of UPDATEs killed until one leaves an alternate key's entry moved
// away from its record's value, with autocommit on and inside a
// transaction: then every SELECT, UPDATE and DELETE by the value the record
// holds, each in a new process through a new connection, answers the
// damage and changes nothing, or has its whole effect on every record
// holding the value; none reports success having passed a record over.
// The file's trees are read here with Berkeley DB itself, as the truth.
// The writer's mark ("<file>.writing") made by hand, and by the guide's
// command that runs a program under the writers' lock, is held the same.
#include <db.h>
#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/base/platform/files/filelock.h"
#include "lib/sql/kepttable.h"
#include "tests/execution/berkeleydamage.h"
#include "tests/execution/execution_fixture.h"
#include "tests/execution/guidecommand.h"
#include "tests/execution/watchedchild_posix.h"
#include "tests/execution/writerturn.h"

extern char** environ;

// A writer killed at the moment its close syncs one of the file's trees:
// its pages are written out, those of the trees after it not. Berkeley DB
// syncs each tree's file as it closes it; these stand before the C
// library's own (the test program's definitions come first), and a
// writer of a test sets how many syncs it makes before it is killed.
namespace {

std::atomic<int> syncs_before_the_kill{0};

void KillAtTheSyncSet() {
    if (syncs_before_the_kill.load() > 0 && --syncs_before_the_kill == 0) {
        kill(getpid(), SIGKILL);
    }
}

template <typename Sync>
int SyncOfTheLibrary(const char* name, int descriptor) {
    KillAtTheSyncSet();
    const auto sync = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    return sync == nullptr ? -1 : sync(descriptor);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fdatasync(int descriptor) {
    return SyncOfTheLibrary<int (*)(int)>("fdatasync", descriptor);
}

extern "C" __attribute__((visibility("default"))) int fsync(int descriptor) {
    return SyncOfTheLibrary<int (*)(int)>("fsync", descriptor);
}

namespace ks::test {
namespace {

constexpr FileKind kUpdatedFiles{"MicroFocus", 1};
constexpr int kItems = 7500;
constexpr int kSuppliers = 100;  // ITEM_SUPP 400 to 499, 75 items each
constexpr const char* kTreeNames[] = {"", ".1", ".2"};

using ::testing::AllOf;
using ::testing::HasSubstr;

// An entry of an alternate key whose record holds another value: the
// record's key, the value the record holds.
struct MovedAway {
    int key = 0;  // 1 ITEM_CODE, 2 ITEM_SUPP
    std::string record_key;
    std::string held;  // the record's bytes at the key's place
};

struct KilledFacts {
    std::vector<MovedAway> moved;
    std::size_t entries_without_record = 0;
    std::size_t records = 0;
    std::size_t entries[3] = {0, 0, 0};
    // Per key, the records holding each value (its bytes), by record key.
    std::map<std::string, std::set<std::string>> holding[3];
};

class ReadTree {
  public:
    explicit ReadTree(const std::string& path) {
        if (db_create(&db_, nullptr, 0) != 0 ||
            db_->open(db_, nullptr, path.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0) != 0) {
            ADD_FAILURE() << "cannot read " << path;
        }
    }
    ~ReadTree() { db_->close(db_, 0); }
    ReadTree(const ReadTree&) = delete;
    ReadTree& operator=(const ReadTree&) = delete;
    // Each entry, in the tree's order.
    template <typename Each>
    void ForEach(Each each) {
        DBC* cursor = nullptr;
        if (db_->cursor(db_, nullptr, &cursor, 0) != 0) {
            ADD_FAILURE() << "no cursor";
            return;
        }
        DBT key{};
        DBT data{};
        while (cursor->get(cursor, &key, &data, DB_NEXT) == 0) {
            each(std::string(static_cast<const char*>(key.data), key.size),
                 std::string(static_cast<const char*>(data.data), data.size));
        }
        cursor->close(cursor);
    }

  private:
    DB* db_ = nullptr;
};

class KilledUpdate : public EngineTest {
  protected:
    void SetUp() override {
        if (!KindAvailable(kUpdatedFiles)) {
            GTEST_SKIP() << "no GnuCOBOL files in this build";
        }
        Start("", kUpdatedFiles);
        DigitsTable();
        // The shop's inventory: item n has the code 'K' and n's four digits,
        // and the supplier 400 + n % 100.
        Table(
            "CREATE TABLE ITEMS (ITEM_ID INTEGER, ITEM_CODE CHAR(12), ITEM_SUPP DECIMAL(5,0), "
            "ITEM_NOTE CHAR(40), PRIMARY KEY (ITEM_ID), UNIQUE (ITEM_CODE), "
            "DUPLICATE (ITEM_SUPP))");
        ASSERT_EQ(Run("INSERT INTO ITEMS SELECT A.N * 1000 + B.N * 100 + C.N * 10 + E.N, "
                      "CONCAT('K', CONCAT(A.D, CONCAT(B.D, CONCAT(C.D, E.D)))), "
                      "400 + C.N * 10 + E.N, 'x' FROM DIGITS A, DIGITS B, DIGITS C, DIGITS E "
                      "WHERE A.N < 7 OR (A.N = 7 AND B.N < 5)"),
                  Rows({{std::to_string(kItems)}}));
        const std::vector<std::filesystem::path> files = FilesOf("ITEMS");
        ASSERT_EQ(files.size(), 1u);
        file_ = files.front().string();
        ks::sql::CloseKeptTables(queue_);
        sound_ = Trees();
        LearnPlaces();
    }

    std::vector<std::string> Trees() const { return TreeBytes(file_, kTreeNames); }
    void PutBack(const std::vector<std::string>& trees) {
        ks::sql::CloseKeptTables(queue_);
        PutTreeBytes(file_, kTreeNames, trees);
    }
    std::string Mark() const { return file_ + ".writing"; }

    // Where each alternate key lies in the record (the place that holds
    // the entry's value in the records of the sound file's first entries),
    // and the SQL literal of each supplier's bytes.
    void LearnPlaces() {
        ReadTree records(file_);
        std::map<std::string, std::string> record_of;
        records.ForEach(
            [&](const std::string& key, const std::string& record) { record_of[key] = record; });
        for (int key = 1; key <= 2; ++key) {
            std::set<std::size_t> places;
            bool first = true;
            int looked_at = 0;
            ReadTree entries(file_ + kTreeNames[key]);
            entries.ForEach([&](const std::string& value, const std::string& data) {
                if (looked_at++ >= 20) {
                    return;
                }
                const std::string& record = record_of[data.substr(0, 4)];
                std::set<std::size_t> here;
                for (std::size_t at = record.find(value); at != std::string::npos;
                     at = record.find(value, at + 1)) {
                    here.insert(at);
                }
                if (first) {
                    places = here;
                    first = false;
                } else {
                    std::set<std::size_t> both;
                    std::set_intersection(places.begin(), places.end(), here.begin(), here.end(),
                                          std::inserter(both, both.begin()));
                    places = both;
                }
                length_[key] = value.size();
            });
            ASSERT_FALSE(places.empty()) << "key " << key;
            place_[key] = *places.begin();
        }
        for (const auto& [id, record] : record_of) {
            const std::int32_t number =
                static_cast<unsigned char>(id[0]) << 24 | static_cast<unsigned char>(id[1]) << 16 |
                static_cast<unsigned char>(id[2]) << 8 | static_cast<unsigned char>(id[3]);
            supplier_literal_[record.substr(place_[2], length_[2])] =
                std::to_string(400 + number % kSuppliers);
        }
        ASSERT_EQ(supplier_literal_.size(), static_cast<std::size_t>(kSuppliers));
    }

    // The trees as they are now, each entry held against its record.
    KilledFacts Facts() {
        KilledFacts facts;
        std::map<std::string, std::string> record_of;
        ReadTree(file_).ForEach([&](const std::string& key, const std::string& record) {
            record_of[key] = record;
            for (int k = 1; k <= 2; ++k) {
                facts.holding[k][record.substr(place_[k], length_[k])].insert(key);
            }
        });
        facts.records = record_of.size();
        for (int key = 1; key <= 2; ++key) {
            ReadTree(file_ + kTreeNames[key])
                .ForEach([&](const std::string& value, const std::string& data) {
                    ++facts.entries[key];
                    const auto record = record_of.find(data.substr(0, 4));
                    if (record == record_of.end()) {
                        ++facts.entries_without_record;
                    } else if (record->second.substr(place_[key], length_[key]) != value) {
                        facts.moved.push_back(
                            {key, record->first, record->second.substr(place_[key], length_[key])});
                    }
                });
        }
        return facts;
    }

    // The SQL literal of the value `held` of key `key`.
    std::string Literal(int key, const std::string& held) {
        if (key == 2) {
            const auto found = supplier_literal_.find(held);
            EXPECT_NE(found, supplier_literal_.end());
            return found == supplier_literal_.end() ? "-1" : found->second;
        }
        std::string text = held;
        text.erase(text.find_last_not_of(' ') + 1);
        return "'" + text + "'";
    }

    // `text` run in a new process through a new connection of the same
    // catalog: its rows, each row's cells joined by ",", or "error: " and
    // its messages.
    std::string AnswerOfAnotherProcess(const std::string& text) {
        WatchedChild child([&](int channel) {
            ScopedQueue inherited;
            ks::sql::CloseKeptTables(inherited.get());
            location_ = DSConnectS(queue_, "", 0, nullptr, 0);
            handle_ =
                location_ == nullptr
                    ? nullptr
                    : DSOpenCatalogS(queue_, location_, catalog_->Attributes("").c_str(), DBC_NTS);
            session_ = handle_ == nullptr ? nullptr : SQLGetSessionContextS(queue_);
            if (session_ == nullptr) {
                return 2;
            }
            session_->default_catalog = handle_;
            session_->user = DBCStrAllocS(queue_, session_->heap, "ALICE", DBC_NTS);
            std::string answer;
            for (const Row& row : Run(text)) {
                for (const std::string& cell : row) {
                    answer += cell + (row.front() == "error:" ? " " : ",");
                }
                answer += "\n";
            }
            const ssize_t written = write(channel, answer.data(), answer.size());
            return written == static_cast<ssize_t>(answer.size()) ? 0 : 1;
        });
        const std::string answer = child.ReadAll();
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << ": " << EndOf(status);
        return answer;
    }

    // Every statement by the value a moved entry's record holds, each in a
    // new process: the damage with nothing changed, or the whole effect on
    // the records the trees say hold it.
    void EveryStatementByTheHeldValue(const KilledFacts& facts, const MovedAway& moved) {
        const char* column = moved.key == 1 ? "ITEM_CODE" : "ITEM_SUPP";
        const std::string value = Literal(moved.key, moved.held);
        const std::set<std::string>& holding = facts.holding[moved.key].at(moved.held);
        SCOPED_TRACE(std::string(column) + " = " + value + ", held by " +
                     std::to_string(holding.size()) + " records");
        const std::string count = std::to_string(holding.size());
        std::string ids;
        for (const std::string& id : holding) {
            const std::int32_t number =
                static_cast<unsigned char>(id[0]) << 24 | static_cast<unsigned char>(id[1]) << 16 |
                static_cast<unsigned char>(id[2]) << 8 | static_cast<unsigned char>(id[3]);
            ids += std::to_string(number) + ",\n";
        }
        const std::string where = std::string(" WHERE ") + column;
        const struct {
            std::string text;
            std::string whole;  // the answer of the whole effect
        } statements[] = {
            {"SELECT COUNT(*) FROM ITEMS" + where + " = " + value, count + ",\n"},
            {"SELECT ITEM_ID FROM ITEMS" + where + " = " + value + " ORDER BY ITEM_ID", ids},
            {"SELECT COUNT(*) FROM ITEMS" + where + " BETWEEN " + value + " AND " + value,
             count + ",\n"},
            {"UPDATE ITEMS SET ITEM_NOTE = 'TOUCHED'" + where + " = " + value, count + ",\n"},
            {"DELETE FROM ITEMS" + where + " BETWEEN " + value + " AND " + value, count + ",\n"},
        };
        for (const auto& statement : statements) {
            const std::vector<std::string> before = Trees();
            const std::string answer = AnswerOfAnotherProcess(statement.text);
            if (answer.rfind("error:", 0) == 0) {
                EXPECT_THAT(answer, AllOf(HasSubstr(file_), HasSubstr("the file is damaged")))
                    << statement.text;
                EXPECT_TRUE(Trees() == before) << "changed, answering an error: " << statement.text;
            } else {
                EXPECT_EQ(answer, statement.whole) << statement.text;
            }
        }
    }

    // After `writer` (`what` tells its kill) was killed: whether it left an
    // entry moved, and then every statement by the values of the first
    // `most` such entries, each in a new process. The writer's mark stays.
    bool HeldAfterTheKill(WatchedChild& writer, const std::string& what, std::size_t most) {
        const int status = writer.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << EndOf(status);
        const KilledFacts facts = Facts();
        if (facts.moved.empty()) {
            return false;
        }
        std::cout << "[          ] " << what << ": " << facts.moved.size() << " entries moved\n";
        EXPECT_TRUE(std::filesystem::exists(Mark()));
        for (std::size_t i = 0; i < facts.moved.size() && i < most; ++i) {
            EveryStatementByTheHeldValue(facts, facts.moved[i]);
        }
        return true;
    }

    std::string file_;
    std::vector<std::string> sound_;
    std::size_t place_[3] = {0, 0, 0};
    std::size_t length_[3] = {0, 0, 0};
    std::map<std::string, std::string> supplier_literal_;
};

// The k-th UPDATE of a writer: item (k * 37) % kItems gets a new code and
// another supplier, both alternate keys changed.
std::string UpdateNumber(int k) {
    const int item = (k * 37) % kItems;
    return "UPDATE ITEMS SET ITEM_CODE = 'W" + std::to_string(k) + "-" + std::to_string(item) +
           "', ITEM_SUPP = " + std::to_string(400 + (item + 1 + k % 7) % kSuppliers) +
           " WHERE ITEM_ID = " + std::to_string(item);
}

// A writer of single-row UPDATEs with autocommit on, killed in the middle
// of one: while its close writes the trees out one after another, at the
// first sync of a tree, the second, and so on, until a kill leaves an
// entry moved.
TEST_F(KilledUpdate, AfterAKillMidUpdateNoStatementByTheRecordsValueSkipsIt) {
    constexpr int kMostSyncs = 8;
    for (int syncs = 1; syncs <= kMostSyncs; ++syncs) {
        PutBack(sound_);
        WatchedChild writer([&](int) {
            syncs_before_the_kill = syncs;
            for (int k = 0;; ++k) {
                if (Run(UpdateNumber(k)) != Rows({{"1"}})) {
                    return 2;
                }
            }
        });
        if (HeldAfterTheKill(writer, "killed at sync " + std::to_string(syncs), 8)) {
            return;
        }
    }
    FAIL() << "no kill at the first " << kMostSyncs << " syncs left an entry moved";
}

// A writer of a transaction (autocommit off: its prepared UPDATE keeps the
// file open with its turn from one execution to the next) moving 3,000
// items to the next supplier at each execution, killed while the
// transaction is open: GnuCOBOL's cache has written some of the changed
// pages out, the index's and the records' apart.
TEST_F(KilledUpdate, AfterAKillInsideATransactionNoStatementByTheRecordsValueSkipsIt) {
    for (const int executions : {1, 2, 4}) {
        PutBack(sound_);
        WatchedChild writer([&](int progress) {
            Prepared update(queue_, handle_,
                            "UPDATE ITEMS SET ITEM_SUPP = CASE WHEN ITEM_SUPP = 499 THEN 400 "
                            "ELSE ITEM_SUPP + 1 END WHERE ITEM_ID < 3000",
                            "Autocommit=Off");
            for (int k = 0; k < executions; ++k) {
                if (Execute(update.get()) != Rows({{"3000"}})) {
                    return 2;
                }
            }
            const char done = 1;
            if (write(progress, &done, 1) != 1) {
                return 3;
            }
            return pause();
        });
        char done = 0;
        ASSERT_EQ(writer.Read(&done, 1), 1u) << "the writer failed";
        writer.Kill();
        if (HeldAfterTheKill(writer, std::to_string(executions) + " executions", 1)) {
            return;
        }
    }
    FAIL() << "no transaction killed left an entry moved";
}

// The mark of a writer that died, made by hand over damage made on
// purpose: every statement is refused, a write changing nothing, the
// message naming the guide's salvage; a connection that kept the file open
// from a read before is refused at its next read by the key; once the
// trees are sound again the next statement takes the mark away. A mark
// whose writer holds its turn is that writer's: the file is read as it is.
TEST_F(KilledUpdate, TheMarkOfAWriterThatDiedHoldsTheFileBeforeAnyStatement) {
    usleep(100000);  // the file settled, so that the connection keeps its read handle
    EXPECT_EQ(Run("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479"), Rows({{"75"}}));
    EXPECT_FALSE(std::filesystem::exists(Mark())) << "a writer's mark stayed after its close";
    // Item 579's supplier entry moved from 479 to 468, its record keeping 479.
    MoveEntry(file_ + ".2", IntegerKeyBytes(579),
              EntryKeyNaming(file_ + ".2", IntegerKeyBytes(68)));
    const std::vector<std::string> damaged = Trees();
    {
        ks::os::FileLock alive;
        std::string error;
        ASSERT_EQ(alive.TryTake(file_ + ".lock", error), ks::os::FileLock::Outcome::kTaken);
        ASSERT_TRUE(WriteFileBytes(Mark(), ""));
        EXPECT_EQ(AnswerOfAnotherProcess("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 480"),
                  "75,\n");
        EXPECT_TRUE(std::filesystem::exists(Mark()));
    }
    // The kept handle of the read above, by the same key.
    EXPECT_THAT(Run("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479").back(),
                ::testing::ElementsAre("error:",
                                       AllOf(HasSubstr(file_), HasSubstr("the file is damaged"))));
    for (const char* statement : {"SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479",
                                  "SELECT ITEM_ID FROM ITEMS WHERE ITEM_ID = 5",
                                  "UPDATE ITEMS SET ITEM_NOTE = 'TOUCHED' WHERE ITEM_SUPP = 479",
                                  "DELETE FROM ITEMS WHERE ITEM_ID = 5",
                                  "INSERT INTO ITEMS VALUES (9999, 'N', 401, 'y')"}) {
        const std::string answer = AnswerOfAnotherProcess(statement);
        EXPECT_THAT(answer, AllOf(HasSubstr("Error opening file " + file_),
                                  HasSubstr("9/073: the file is damaged: an index entry leads to "
                                            "a record that holds another value. A writer of it "
                                            "died while it wrote: rebuild it with the salvage of "
                                            "\"A writer killed mid-write\" in "
                                            "docs/sql-over-cobol-files.md")))
            << statement;
        EXPECT_TRUE(Trees() == damaged) << statement;
        EXPECT_TRUE(std::filesystem::exists(Mark()));
    }
    PutBack(sound_);
    EXPECT_EQ(AnswerOfAnotherProcess("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479"), "75,\n");
    EXPECT_FALSE(std::filesystem::exists(Mark()));
}

// The guide's command that runs a program under the writers' lock with the
// writer's mark: its indented line that begins with "flock" in the section
// on a writer killed mid-write, for the file `file` and the program
// `program`.
std::string GuideMarkingCommand(const std::string& file, const std::string& program) {
    std::string line = GuideCommandLine("### A writer killed mid-write", "flock");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"/data/invoices.dat", file},
                                   {"./invprog", program}}) {
        for (std::size_t at = line.find(from); at != std::string::npos;
             at = line.find(from, at + to.size())) {
            line.replace(at, from.size(), to);
        }
    }
    return line;
}

// `command` run by the shell in a process group of its own; its id.
pid_t StartGroup(const std::string& command) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(failed, 0) << command;
    return failed == 0 ? pid : -1;
}

// A program run by the guide's command: it holds the writers' turn and the
// mark while it runs; one that ends well leaves neither, one killed
// leaves the mark, and the next statement holds the file as after a
// writer of the system that died: a damaged file refused, a sound one
// read and its mark taken away.
TEST_F(KilledUpdate, AProgramRunByTheGuidesCommandLeavesTheMarkWhenKilled) {
    ASSERT_FALSE(GuideMarkingCommand(file_, "true").empty())
        << "no flock command in " KS_SQL_OVER_COBOL_FILES_DOC;
    int status = -1;
    const pid_t ended = StartGroup(GuideMarkingCommand(file_, "true"));
    ASSERT_EQ(waitpid(ended, &status, 0), ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status);
    EXPECT_FALSE(std::filesystem::exists(Mark()));

    const pid_t killed = StartGroup(GuideMarkingCommand(file_, "sleep 120"));
    while (!std::filesystem::exists(Mark()) && waitpid(killed, &status, WNOHANG) == 0) {
        usleep(10000);
    }
    ASSERT_TRUE(std::filesystem::exists(Mark())) << EndOf(status);
    EXPECT_TRUE(WriterTurnHeld(file_));
    kill(-killed, SIGKILL);
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    // The program and `flock` hold the lock until the last of them is gone.
    for (int wait = 0; wait < 1000 && WriterTurnHeld(file_); ++wait) {
        usleep(10000);
    }
    EXPECT_FALSE(WriterTurnHeld(file_));
    EXPECT_TRUE(std::filesystem::exists(Mark()));

    MoveEntry(file_ + ".2", IntegerKeyBytes(579),
              EntryKeyNaming(file_ + ".2", IntegerKeyBytes(68)));
    EXPECT_THAT(AnswerOfAnotherProcess("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479"),
                AllOf(HasSubstr("Error opening file " + file_),
                      HasSubstr("an index entry leads to a record that holds another value")));
    PutBack(sound_);
    EXPECT_EQ(AnswerOfAnotherProcess("SELECT COUNT(*) FROM ITEMS WHERE ITEM_SUPP = 479"), "75,\n");
    EXPECT_FALSE(std::filesystem::exists(Mark()));
}

}  // namespace
}  // namespace ks::test
