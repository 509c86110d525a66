// A request of several statements on one table answers as its statements
// sent one at a time, in order, on temporary, D-ISAM and GnuCOBOL files: a
// SELECT's rows, fetched after the whole request ran, are those it read
// before a later statement changed them; a statement reads what the ones
// before it wrote; two writes of one GnuCOBOL file in one request return;
// a write that another holder of the file's writers' turn keeps waiting
// ends after the statement's time-out.
#include <chrono>

#include "lib/base/platform/files/filelock.h"
#include "tests/inprocstatement/requestrun.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr const char* kRequestTable =
    "CREATE TABLE TW (ID CHAR(6), QTY INTEGER, PRIMARY KEY (ID), FILENAME 'tw.dat')";
constexpr const char* kAllRows = "SELECT ID, QTY FROM TW ORDER BY ID";

class Requests : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
        ASSERT_NE(db.Open(), nullptr);
        db.CreateTable(kRequestTable);
        Restart();
    }
    // The table's three rows, written one statement at a time.
    void Restart() {
        db.Do("DELETE FROM TW");
        for (const char* row : {"('a', 1)", "('b', 1)", "('c', 1)"}) {
            db.Do(std::string("INSERT INTO TW VALUES ") + row);
        }
    }
    std::vector<std::string> Contents() { return RunOneByOne(db, kAllRows); }

    EngineCatalog db{GetParam()};
};

struct RequestCase {
    const char* request;
    std::vector<std::string> results;
    std::vector<std::string> contents;  // the table after it
};

// Each request answers as the expected transcript, and as its statements
// sent one at a time do on a table of the same rows, with autocommit on
// and off.
TEST_P(Requests, AnswerAsTheirStatementsSentOneAtATime) {
    const RequestCase cases[] = {
        {"SELECT ID, QTY FROM TW WHERE ID = 'b'; UPDATE TW SET QTY = 7 WHERE ID = 'b'; "
         "SELECT ID, QTY FROM TW WHERE ID = 'b'",
         {"rows(0) b|1", "count 1", "rows(0) b|7"},
         {"rows(0) a|1 b|7 c|1"}},
        {"SELECT ID, QTY FROM TW ORDER BY ID; INSERT INTO TW VALUES ('e', 3); "
         "SELECT ID, QTY FROM TW ORDER BY ID",
         {"rows(0) a|1 b|1 c|1", "count 1", "rows(0) a|1 b|1 c|1 e|3"},
         {"rows(0) a|1 b|1 c|1 e|3"}},
        {"SELECT ID, QTY FROM TW; UPDATE TW SET QTY = QTY + 1; SELECT ID, QTY FROM TW",
         {"rows(0) a|1 b|1 c|1", "count 3", "rows(0) a|2 b|2 c|2"},
         {"rows(0) a|2 b|2 c|2"}},
        {"SELECT COUNT(*) FROM TW; DELETE FROM TW WHERE ID < 'c'; SELECT COUNT(*) FROM TW",
         {"rows(0) 3", "count 2", "rows(0) 1"},
         {"rows(0) c|1"}},
        {"INSERT INTO TW VALUES ('e', 3); INSERT INTO TW VALUES ('f', 4)",
         {"count 1", "count 1"},
         {"rows(0) a|1 b|1 c|1 e|3 f|4"}},
        {"INSERT INTO TW VALUES ('e', 3); UPDATE TW SET QTY = 5 WHERE ID = 'e'; "
         "SELECT ID, QTY FROM TW WHERE ID >= 'c'",
         {"count 1", "count 1", "rows(0) c|1 e|5"},
         {"rows(0) a|1 b|1 c|1 e|5"}},
        {"DELETE FROM TW WHERE ID = 'a'; INSERT INTO TW VALUES ('a', 9); UPDATE TW SET QTY = "
         "QTY * 2 WHERE ID = 'a'",
         {"count 1", "count 1", "count 1"},
         {"rows(0) a|18 b|1 c|1"}},
    };
    // In a transaction too, whose writes keep GnuCOBOL's files open.
    for (const std::string attributes : {"", "Autocommit=Off"}) {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.request + std::string(" ") + attributes);
            for (auto run : {RunAsOne, RunOneByOne}) {
                Restart();
                EXPECT_THAT(run(db, c.request, attributes), ElementsAreArray(c.results));
                EXPECT_THAT(Contents(), ElementsAreArray(c.contents));
            }
        }
    }
}

// A scrollable request: the first SELECT's rows, scrolled after the
// request ran, are still those it read.
TEST_P(Requests, ScrollingAnEarlierResultShowsTheRowsItRead) {
    HangWatch watch("scrolled request", kRequestSeconds);
    Stmt request = db.Run("SELECT ID, QTY FROM TW; UPDATE TW SET QTY = 4 WHERE ID = 'a'", {},
                          "Scrollable=Yes");
    ASSERT_GE(DBCGetMsgCodeS(db.queue()), 0) << ::testing::PrintToString(Drain(db.queue()));
    EXPECT_THAT(db.Rows(request.get()), ElementsAre("a|1", "b|1", "c|1"));
    ASSERT_EQ(BNSetCursorPositionS(db.queue(), request.get(), 1), DBC_SUCCESS)
        << ::testing::PrintToString(Drain(db.queue()));
    EXPECT_THAT(db.Rows(request.get()), ElementsAre("b|1", "c|1"));
    EXPECT_EQ(BNNextResultS(db.queue(), request.get()), DBC_SUCCESS);
    EXPECT_EQ(BNRowCountS(db.queue(), request.get()), 1);
}

// A statement that fails does not stop the ones after it, which run as
// they would alone.
TEST_P(Requests, GoOnAfterAStatementThatFails) {
    const std::vector<std::string> lines =
        RunAsOne(db,
                 "UPDATE TW SET QTY = 2 WHERE ID = 'a'; INSERT INTO TW VALUES ('b', 5); "
                 "UPDATE TW SET QTY = 3 WHERE ID = 'c'; SELECT ID, QTY FROM TW");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(lines[0], HasSubstr("failed"));
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
                ElementsAre("count 1", "count 0", "count 1", "rows(0) a|2 b|1 c|3"));
    EXPECT_THAT(Contents(), ElementsAre("rows(0) a|2 b|1 c|3"));
}

// A request answers with the error of a statement that failed, and its
// results are not read then: each statement that was done is named with
// its row count beside the error, so that the client knows what was
// written.
TEST_P(Requests, AFailureNamesTheStatementsThatWereDone) {
    struct Case {
        const char* request;
        std::vector<std::string> done;
        const char* contents;
    };
    const Case cases[] = {
        {"INSERT INTO TW VALUES ('e', 3); INSERT INTO TW VALUES ('a', 5)",
         {"Statement 1 of the request was done, rows: 1"},
         "rows(0) a|1 b|1 c|1 e|3"},
        {"INSERT INTO TW VALUES ('a', 5); UPDATE TW SET QTY = 2; SELECT ID FROM TW",
         {"Statement 2 of the request was done, rows: 3", "Statement 3 of the request was done"},
         "rows(0) a|2 b|2 c|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Restart();
        Stmt request = db.Run(c.request);
        EXPECT_LT(DBCGetMsgCodeS(db.queue()), 0);
        std::vector<std::string> done;
        for (const std::string& message : Drain(db.queue())) {
            if (message.starts_with("01000")) {
                done.push_back(message.substr(message.find("Statement")));
            }
        }
        EXPECT_THAT(done, ElementsAreArray(c.done));
        EXPECT_THAT(Contents(), ElementsAre(c.contents));
    }
    // A request that fails as a whole, or a single statement, names none.
    Restart();
    Stmt single = db.Run("INSERT INTO TW VALUES ('a', 5)");
    for (const std::string& message : Drain(db.queue())) {
        EXPECT_THAT(message, ::testing::Not(HasSubstr("was done"))) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, Requests, LocalFileKinds(), FileKindLabel);

// A GnuCOBOL file whose writers' turn another holder keeps (a program, or
// the `flock` command, on "<file>.lock"): a write of a request waits for it
// no longer than the statement's time-out, then fails with "HYT00".
TEST(RequestLocks, AWriteWaitsForAnotherWriterOnlyItsTimeOut) {
    const FileKind files{"MicroFocus", 1};
    if (!ks::test::KindAvailable(files)) {
        GTEST_SKIP() << "no Micro Focus files here";
    }
    EngineCatalog db(files);
    ASSERT_NE(db.Open(), nullptr);
    db.CreateTable(kRequestTable);
    ks::os::FileLock turn;
    std::string error;
    ASSERT_EQ(turn.TryTake(db.Directory() + "/tw.dat.lock", error),
              ks::os::FileLock::Outcome::kTaken)
        << error;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines =
        RunAsOne(db, "SELECT COUNT(*) FROM TW; INSERT INTO TW VALUES ('e', 3)", "Timeout=1");
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], HasSubstr("HYT00"));
    EXPECT_THAT(lines[0], HasSubstr("Timeout expired when accessing the file"));
    EXPECT_LT(waited, std::chrono::seconds(20));
    turn.Release();
    EXPECT_THAT(RunAsOne(db, "INSERT INTO TW VALUES ('e', 3); SELECT ID, QTY FROM TW", "Timeout=1"),
                ElementsAre("count 1", "rows(0) e|3"));
}

}  // namespace
}  // namespace ks::brisant::testing
