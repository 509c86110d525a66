// GnuCOBOL files after a writer was killed, and files damaged as a killed
// writer can leave them: every read ends, with its rows or with an error
// naming the file and the damage, and never goes round in a loop. Readers
// and writers run in processes of their own under a watchdog
// (watchedchild_posix.h) that fails the test when they do not end.
#include <db.h>
#include <gtest/gtest-spi.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>

#include "tests/execution/berkeleydamage.h"
#include "tests/execution/execution_fixture.h"
#include "tests/execution/watchedchild_posix.h"

namespace ks::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

constexpr FileKind kMicroFocusFiles{"MicroFocus", 1};
constexpr int kRecords = 7500;

// What one read answered: its row count, or "error:" and its messages.
struct Answer {
    std::string text;
    long rows = -1;
};

// The reads every file must answer: through it by the record key, by the
// alternate key, and counted.
const char* const kReads[] = {
    "SELECT COUNT(*) FROM ITEMS",
    "SELECT ID FROM ITEMS ORDER BY ID",
    "SELECT ID FROM ITEMS WHERE GRP >= 0",
};

class KilledWriter : public EngineTest {
  protected:
    void SetUp() override {
        if (!KindAvailable(kMicroFocusFiles)) {
            GTEST_SKIP() << "no Micro Focus files in this build";
        }
        Start("", kMicroFocusFiles);
        kind_ = {"Temp", 11};
        Table("CREATE TABLE DIGITS (N INTEGER)");
        for (int n = 0; n < 10; ++n) {
            ASSERT_EQ(Run("INSERT INTO DIGITS VALUES (" + std::to_string(n) + ")"), Rows({{"1"}}));
        }
        kind_ = kMicroFocusFiles;
        Table(
            "CREATE TABLE ITEMS (ID INTEGER, GRP INTEGER, TXT CHAR(60), PRIMARY KEY (ID), "
            "DUPLICATE (GRP))");
        ASSERT_EQ(Run("INSERT INTO ITEMS SELECT A.N * 1000 + B.N * 100 + C.N * 10 + E.N, "
                      "C.N * 10 + E.N, 'x' FROM DIGITS A, DIGITS B, DIGITS C, DIGITS E "
                      "WHERE A.N < 7 OR (A.N = 7 AND B.N < 5)"),
                  Rows({{std::to_string(kRecords)}}));
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "ITEMS", DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << Dump();
        file_ = table->filename;
        DSFreeTableS(queue_, table);
    }

    // The answers of `reads` (kReads where none are given), read in a child
    // process; a failure when it crashed or has not ended within the
    // watchdog's time.
    std::vector<Answer> ReadAll(const std::vector<std::string>& reads = {std::begin(kReads),
                                                                         std::end(kReads)}) {
        WatchedChild reader([&](int channel) {
            std::string report;
            for (const std::string& read : reads) {
                const std::vector<Row> rows = Run(read);
                if (!rows.empty() && rows.back().front() == "error:") {
                    std::string text;
                    for (const std::string& part : rows.back()) {
                        text += part + " ";
                    }
                    report += text + "\n";
                } else if (read.find("COUNT") != std::string::npos && !rows.empty()) {
                    report += "rows " + rows.front().front() + "\n";
                } else {
                    report += "rows " + std::to_string(rows.size()) + "\n";
                }
            }
            const ssize_t written = write(channel, report.data(), report.size());
            return written == static_cast<ssize_t>(report.size()) ? 0 : 1;
        });
        const std::string report = reader.ReadAll();
        const int status = reader.Wait();
        hung_ = hung_ || reader.hung();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the reads " << EndOf(status) << "\n"
            << report;
        std::vector<Answer> answers;
        std::size_t at = 0;
        for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
            Answer answer{report.substr(at, end - at)};
            if (answer.text.rfind("rows ", 0) == 0) {
                answer.rows = std::stol(answer.text.substr(5));
            }
            answers.push_back(answer);
        }
        EXPECT_EQ(answers.size(), reads.size()) << report;
        return answers;
    }

    // Every answer has its rows or names the file and its damage; the
    // count and the read by record key agree, at least `least`; the read by
    // the alternate key finds no more (a killed writer may leave records
    // out of an alternate index, which no read can tell). True when the
    // file read whole.
    bool Sound(const std::vector<Answer>& answers, long least) {
        bool whole = true;
        for (const Answer& answer : answers) {
            if (answer.rows < 0) {
                whole = false;
                EXPECT_THAT(answer.text, AllOf(HasSubstr(file_), HasSubstr("the file is damaged")));
            }
        }
        if (whole && answers.size() == std::size(kReads)) {
            EXPECT_EQ(answers[1].rows, answers[0].rows);
            EXPECT_GE(answers[0].rows, least);
            EXPECT_LE(answers[2].rows, answers[0].rows);
            if (answers[2].rows < answers[0].rows) {
                std::cout << "[          ] " << answers[0].rows - answers[2].rows
                          << " records missing from the alternate index\n";
            }
        }
        return whole;
    }

    std::string file_;
    bool hung_ = false;  // a read the watchdog had to kill: the next would wait as long
};

struct Moment {
    const char* autocommit;
    int statements;  // acknowledged by the writer before the kill
};

constexpr int kRowsPerStatement = 1000;

// A writer of INSERTs of a thousand rows each, killed at several moments
// while its next statement runs, with autocommit on (each statement closes
// the file) and off (the transaction keeps it open, its changes partly
// written out by GnuCOBOL's cache).
TEST_F(KilledWriter, ReadsEndAfterAWriterKilledAtAnyMoment) {
    const Moment moments[] = {{"Off", 1}, {"Off", 9}, {"Off", 17}, {"On", 1}, {"On", 5}};
    int next_id = 100000;
    int damaged = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(std::string("autocommit ") + moment.autocommit + ", killed after " +
                     std::to_string(moment.statements) + " statements");
        const auto before = ReadAll();
        ASSERT_FALSE(hung_);
        ASSERT_TRUE(Sound(before, kRecords)) << "the file was damaged before the writer ran";
        const int first = next_id;
        WatchedChild writer([&](int progress) {
            for (int base = first;; base += kRowsPerStatement) {
                const auto rows = Run("INSERT INTO ITEMS SELECT " + std::to_string(base) +
                                          " + A.N * 100 + B.N * 10 + C.N, C.N * 10 + B.N, 'y' "
                                          "FROM DIGITS A, DIGITS B, DIGITS C",
                                      std::string("Autocommit=") + moment.autocommit);
                if (rows != std::vector<Row>{{std::to_string(kRowsPerStatement)}}) {
                    return 2;
                }
                const char done = 1;
                if (write(progress, &done, 1) != 1) {
                    return 3;
                }
            }
        });
        int acknowledged = 0;
        char done = 0;
        while (acknowledged < moment.statements && writer.Read(&done, 1) == 1) {
            ++acknowledged;
        }
        writer.Kill();
        const int status = writer.Wait();
        ASSERT_FALSE(writer.hung());
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer " << EndOf(status);
        ASSERT_EQ(acknowledged, moment.statements);
        next_id += (moment.statements + 1) * kRowsPerStatement;
        // With autocommit on, every statement acknowledged was written
        // whole before the kill.
        const long least =
            kRecords +
            (std::string(moment.autocommit) == "On" ? acknowledged * kRowsPerStatement : 0);
        const auto after = ReadAll();
        ASSERT_FALSE(hung_);
        if (!Sound(after, least)) {
            ++damaged;
            // The next writer starts from a file that reads.
            TearDown();
            SetUp();
            next_id = 100000;
        }
    }
    std::cout << "[          ] " << damaged << " of " << std::size(moments)
              << " kills left a damaged file\n";
}

// A child that crashes with GnuCOBOL's files open ends once the run time's
// handler closed them (it exits with the signal's number, running the exit
// routines); one that never ends is killed by the watchdog, which fails the
// test instead of holding up the run.
TEST_F(KilledWriter, AChildThatCrashesOrHangsEnds) {
    for (const int signal : {SIGSEGV, SIGBUS}) {
        WatchedChild crashed([&](int) {
            Cursor open(queue_, handle_, session_, "SELECT ID FROM ITEMS ORDER BY ID", "");
            open.Fetch();  // the file open, part read
            raise(signal);
            return 0;
        });
        const int status = crashed.Wait();
        EXPECT_FALSE(crashed.hung());
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << EndOf(status);
    }
    EXPECT_NONFATAL_FAILURE(
        {
            WatchedChild hanging([](int) { return pause(); }, std::chrono::seconds(1));
            hanging.Wait();
        },
        "did not end within the watchdog's time");
}

TEST_F(KilledWriter, AnIndexThatLeadsBackEndsTheReadWithAnError) {
    MakeLeavesLoop(file_);
    const auto answers = ReadAll();
    ASSERT_EQ(answers.size(), std::size(kReads));
    // Through the file by its record key: the loop is met.
    EXPECT_THAT(answers[0].text,
                AllOf(HasSubstr(file_), HasSubstr("its index leads back to records read before")));
    EXPECT_THAT(answers[1].text,
                AllOf(HasSubstr(file_), HasSubstr("its index leads back to records read before")));
}

// Leaves that lead back to the first leaf, from near and from far: a get
// of many records at once that meets the first leaf again may find none,
// as at the end of the file; the reads through the file by its record key
// end with the damage error all the same, never with the records before.
TEST_F(KilledWriter, LeavesThatLeadBackToTheFirstEndTheReadWithAnError) {
    const std::string sound = ReadFileBytes(file_);
    for (const std::size_t from : {1, 2, 3, 4, 9, 20}) {
        SCOPED_TRACE("leaf " + std::to_string(from) + " leads back to the first");
        ASSERT_TRUE(WriteFileBytes(file_, sound));
        MakeLeafLeadBack(file_, LoopedLeaves::kTree, from, 0);
        const auto answers = ReadAll();
        ASSERT_EQ(answers.size(), std::size(kReads));
        for (std::size_t read = 0; read < 2; ++read) {
            EXPECT_THAT(
                answers[read].text,
                AllOf(HasSubstr(file_), HasSubstr("its index leads back to records read before")))
                << kReads[read];
        }
    }
}

TEST_F(KilledWriter, AnIndexEntryWithoutItsRecordEndsTheReadWithAnError) {
    RemoveRecordOnly(file_, 4321);
    const auto answers = ReadAll();
    ASSERT_EQ(answers.size(), std::size(kReads));
    EXPECT_EQ(answers[0].rows, kRecords - 1);
    EXPECT_EQ(answers[1].rows, kRecords - 1);
    EXPECT_THAT(answers[2].text,
                AllOf(HasSubstr(file_), HasSubstr("an index entry has no record")));
}

// A page of zeros in one of the file's trees, as a writer killed after it
// wrote a later page leaves one: every read and write of the table ends,
// with the rows it answers on the whole file or with an error naming the
// file and its damage; those that go through the page end with the error.
struct ZeroedCase {
    const char* what;
    const char* tree;  // the suffix of its file
    ZeroedPage page;
    std::vector<std::size_t> meeting;  // the statements certain to go through it
};

TEST_F(KilledWriter, APageOfZerosEndsTheReadsThatMeetItWithAnError) {
    const std::vector<std::string> statements = {
        "SELECT TXT FROM ITEMS WHERE ID = 4321",
        "SELECT ID FROM ITEMS WHERE GRP = 21",
        "SELECT ID, TXT FROM ITEMS",
        "SELECT COUNT(*) FROM ITEMS",
        "INSERT INTO ITEMS VALUES (99999, 21, 'z')",
        "UPDATE ITEMS SET TXT = 'w' WHERE ID = 4321",
    };
    const ZeroedCase cases[] = {
        {"the root of the record tree", "", ZeroedPage::kRoot, {0, 1, 2, 3, 4, 5}},
        {"a leaf of the record tree", "", ZeroedPage::kMiddleLeaf, {2, 3}},
        {"the last page of the record tree", "", ZeroedPage::kLast, {}},
        {"the root of the alternate key's tree", ".1", ZeroedPage::kRoot, {1, 4}},
        {"a leaf of the alternate key's tree", ".1", ZeroedPage::kMiddleLeaf, {}},
        {"the last page of the alternate key's tree", ".1", ZeroedPage::kLast, {}},
    };
    const std::string records = ReadFileBytes(file_);
    const std::string keys = ReadFileBytes(file_ + ".1");
    ASSERT_FALSE(records.empty());
    ASSERT_FALSE(keys.empty());
    const auto whole = ReadAll(statements);
    ASSERT_FALSE(hung_);
    const std::vector<long> expected = {1, 75, kRecords, kRecords, 1, 1};
    ASSERT_EQ(whole.size(), expected.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_EQ(whole[i].rows, expected[i]) << statements[i] << ": " << whole[i].text;
    }
    for (const ZeroedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(file_, records));
        ASSERT_TRUE(WriteFileBytes(file_ + ".1", keys));
        const std::uint32_t page = ZeroPage(file_ + c.tree, c.page);
        ASSERT_NE(page, 0u);
        const auto answers = ReadAll(statements);
        ASSERT_FALSE(hung_) << "page " << page;
        ASSERT_EQ(answers.size(), statements.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const bool met = std::find(c.meeting.begin(), c.meeting.end(), i) != c.meeting.end();
            if (met || answers[i].rows < 0) {
                EXPECT_THAT(
                    answers[i].text,
                    AllOf(HasSubstr("Error opening file " + file_),
                          HasSubstr("the file is damaged: \"" + file_ + c.tree +
                                    "\" has a page of zeros: page " + std::to_string(page))))
                    << statements[i];
            } else {
                EXPECT_EQ(answers[i].rows, expected[i]) << statements[i];
            }
        }
    }
}

}  // namespace
}  // namespace ks::test
