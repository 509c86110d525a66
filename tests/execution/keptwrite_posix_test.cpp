// Statements writing a GnuCOBOL file with autocommit off keep its handle,
// with the file's writers' turn, until the session's transaction ends: the
// changes reach the disk once, at the commit. Every other statement that
// opens the file, and CREATE or DROP TABLE, first writes them, so nothing
// reads the file stale; a process killed before its commit leaves a file
// that reads.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/execution/execution_fixture.h"
#include "tests/execution/watchedchild_posix.h"
#include "tests/execution/writerturn.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr FileKind kMicroFocus{"MicroFocus", 1};

class KeptWrite : public EngineTest {
  protected:
    void SetUp() override {
        if (!KindAvailable(kMicroFocus)) {
            GTEST_SKIP() << "no Micro Focus files in this build";
        }
        Start("", kMicroFocus);
        Table("CREATE TABLE KEPT (ID INTEGER, QTY INTEGER, NAME CHAR(200), PRIMARY KEY (ID))",
              {"INSERT INTO KEPT VALUES (1, 0, 'a')"});
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "KEPT", DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << Dump();
        file_ = table->filename;
        DSFreeTableS(queue_, table);
    }
    // Whether a writer of KEPT's file holds the file's turn.
    bool Held() { return WriterTurnHeld(file_); }
    void Commit() { EXPECT_EQ(SQLEndTransactionS(queue_, session_), DBC_SUCCESS) << Dump(); }

    std::string file_;
};

struct KeptCase {
    const char* statement;
    const char* autocommit;
    bool kept;
};

TEST_F(KeptWrite, AWriteHandleStaysOpenUntilTheCommit) {
    const KeptCase cases[] = {
        {"INSERT INTO KEPT VALUES (2, 0, 'b')", "Off", true},
        {"UPDATE KEPT SET QTY = QTY + 1 WHERE ID = 1", "Off", true},
        {"DELETE FROM KEPT WHERE ID = 2", "Off", true},
        {"SELECT ID FROM KEPT FOR UPDATE OF QTY", "Off", true},
        {"INSERT INTO KEPT VALUES (3, 0, 'c')", "On", false},
        {"UPDATE KEPT SET QTY = QTY + 1 WHERE ID = 1", "On", false},
        // A second handle of the file in the statement would not see what
        // the first keeps unwritten.
        {"INSERT INTO KEPT SELECT ID + 10, QTY, NAME FROM KEPT", "Off", false},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " with autocommit " + c.autocommit);
        Prepared statement(queue_, handle_, c.statement, std::string("Autocommit=") + c.autocommit);
        ASSERT_NE(statement.get(), nullptr) << Dump();
        const std::vector<Row> rows = Execute(statement.get());
        ASSERT_FALSE(rows.empty());
        EXPECT_NE(rows.back().front(), "error:") << ::testing::PrintToString(rows);
        EXPECT_EQ(Held(), c.kept);
        Commit();
        EXPECT_FALSE(Held());
    }
    EXPECT_EQ(Run("SELECT ID, QTY, NAME FROM KEPT ORDER BY ID"),
              Rows({{"1", "2", "a"}, {"3", "0", "c"}, {"11", "2", "a"}, {"13", "0", "c"}}));
}

// Executions of one statement share the handle; a statement of the session
// that opens the file reads what they wrote, and the next execution opens
// the file again.
TEST_F(KeptWrite, OtherStatementsReadWhatTheTransactionWrote) {
    Prepared add(queue_, handle_, "UPDATE KEPT SET QTY = QTY + 1 WHERE ID = 1", "Autocommit=Off");
    ASSERT_NE(add.get(), nullptr) << Dump();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    }
    EXPECT_TRUE(Held());
    EXPECT_EQ(Run("SELECT QTY FROM KEPT"), Rows({{"3"}}));
    EXPECT_FALSE(Held());
    EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    EXPECT_EQ(Run("INSERT INTO KEPT VALUES (2, 0, 'b')", "Autocommit=Off"), Rows({{"1"}}));
    EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    Commit();
    EXPECT_EQ(Run("SELECT ID, QTY FROM KEPT ORDER BY ID"), Rows({{"1", "5"}, {"2", "0"}}));
    // A statement failing half way writes what it changed before the
    // failure, and nothing after it.
    Prepared grow(queue_, handle_, "UPDATE KEPT SET QTY = 2147483647 / (2 - ID)", "Autocommit=Off");
    EXPECT_THAT(Execute(grow.get()),
                ElementsAre(Row{"1"}, ElementsAre("error:", HasSubstr("22012"))));
    EXPECT_FALSE(Held());
    EXPECT_EQ(Run("SELECT ID, QTY FROM KEPT ORDER BY ID"), Rows({{"1", "2147483647"}, {"2", "0"}}));
}

TEST_F(KeptWrite, DropAndCreateTableWriteTheKeptChangesFirst) {
    Prepared add(queue_, handle_, "INSERT INTO KEPT VALUES (2, 0, 'b')", "Autocommit=Off");
    EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    EXPECT_TRUE(Held());
    EXPECT_EQ(Run("DROP TABLE KEPT"), std::vector<Row>{});
    EXPECT_EQ(Run("CREATE TABLE KEPT (ID INTEGER, PRIMARY KEY (ID), FILENAME '" +
                  file_.substr(file_.find_last_of('/') + 1) + "', FILETYPE 'MF')"),
              std::vector<Row>{});
    EXPECT_EQ(Run("INSERT INTO KEPT VALUES (7)"), Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT ID FROM KEPT"), Rows({{"7"}}));
}

// A GnuCOBOL program of its own reads the record of `id` of `file`: the
// record's name, "READ 23" when there is none; empty when there is no
// GnuCOBOL here.
class CobolReader {
  public:
    std::string Read(const std::string& file, int id) {
#if !defined(KS_COBC) || !defined(KS_KEPTREADER_SOURCE)
        (void)file, (void)id;
        return "";
#else
        if (program_.empty()) {
            program_ = dir_.File("keptreader");
            const std::string compile = std::string(KS_COBC) + " -x -free -o '" + program_ +
                                        "' '" KS_KEPTREADER_SOURCE "' > '" + dir_.File("cobc.out") +
                                        "' 2>&1";
            EXPECT_EQ(std::system(compile.c_str()), 0) << Text(dir_.File("cobc.out"));
        }
        const std::string out = dir_.File("read.out");
        const std::string run = "'" + program_ + "' '" + file + "' " + std::to_string(id) + " > '" +
                                out + "' 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << Text(out);
        std::string text = Text(out);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
#endif
    }

  private:
    static std::string Text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ks::os::ScopedTempDirectory dir_{"kscobolread"};
    std::string program_;
};

struct VisibleCase {
    const char* statement;
    const char* autocommit;
    int id;
    const char* read;  // what the program reads once the write is committed
};

// Every committed change is in the file for a GnuCOBOL program at once,
// while the session that wrote it stays open: with autocommit on when the
// statement returns, with autocommit off when the transaction is committed.
TEST_F(KeptWrite, AGnuCobolProgramReadsEveryCommittedChangeWhileTheSessionStaysOpen) {
    Table("CREATE TABLE SHOP (ID DECIMAL(6,0), NAME CHAR(8), PRIMARY KEY (ID))",
          {"INSERT INTO SHOP VALUES (1, 'first')"});
    PDSTABLE_S table =
        DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "SHOP", DBC_NTS, nullptr, 0);
    ASSERT_NE(table, nullptr) << Dump();
    const std::string file = table->filename;
    DSFreeTableS(queue_, table);
    CobolReader reader;
    if (reader.Read(file, 1).empty()) {
        GTEST_SKIP() << "no GnuCOBOL here";
    }
    const VisibleCase cases[] = {
        {"INSERT INTO SHOP VALUES (2, 'inserted')", "On", 2, "inserted"},
        {"UPDATE SHOP SET NAME = 'updated' WHERE ID = 2", "On", 2, "updated"},
        {"DELETE FROM SHOP WHERE ID = 2", "On", 2, "READ 23"},
        {"INSERT INTO SHOP VALUES (3, 'tx')", "Off", 3, "tx"},
        {"UPDATE SHOP SET NAME = 'tx2' WHERE ID = 3", "Off", 3, "tx2"},
        {"DELETE FROM SHOP WHERE ID = 3", "Off", 3, "READ 23"},
        {"UPDATE SHOP SET NAME = 'last' WHERE ID = 1", "Off", 1, "last"},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " with autocommit " + c.autocommit);
        EXPECT_EQ(Run(c.statement, std::string("Autocommit=") + c.autocommit), Rows({{"1"}}));
        if (std::string_view(c.autocommit) == "Off") {
            Commit();
        }
        EXPECT_EQ(reader.Read(file, c.id), c.read);
    }
    EXPECT_EQ(reader.Read(file, 1), "last");
}

// Two sessions (two connections of one process) writing one file in
// transactions of their own, each with a prepared statement that keeps the
// file open: each statement of one first writes out what the other keeps,
// so neither loses the other's changes, and the commits end the turn.
TEST_F(KeptWrite, TwoSessionsWritingOneFileLoseNothing) {
    SQL_SESSION_CONTEXT_S* first = session_;
    SQL_SESSION_CONTEXT_S* second = SQLGetSessionContextS(queue_);
    ASSERT_NE(second, nullptr);
    second->default_catalog = handle_;
    second->user = DBCStrAllocS(queue_, second->heap, "ALICE", DBC_NTS);
    Prepared one(queue_, handle_, "UPDATE KEPT SET QTY = QTY + 1 WHERE ID >= 10", "Autocommit=Off");
    Prepared ten(queue_, handle_, "UPDATE KEPT SET QTY = QTY + 10 WHERE ID >= 10",
                 "Autocommit=Off");
    ASSERT_NE(one.get(), nullptr) << Dump();
    ASSERT_NE(ten.get(), nullptr) << Dump();
    auto in = [&](SQL_SESSION_CONTEXT_S* session, auto run) {
        session_ = session;
        std::vector<Row> rows = run();
        session_ = first;
        return rows;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string a = std::to_string(10 + round * 2);
        const std::string b = std::to_string(11 + round * 2);
        const std::vector<Row> changed = Rows({{std::to_string(round * 2 + 2)}});
        EXPECT_EQ(in(first, [&] { return Run("INSERT INTO KEPT VALUES (" + a + ", 0, 'a')",
                                             "Autocommit=Off"); }),
                  Rows({{"1"}}));
        EXPECT_EQ(in(second, [&] { return Run("INSERT INTO KEPT VALUES (" + b + ", 0, 'b')",
                                              "Autocommit=Off"); }),
                  Rows({{"1"}}));
        EXPECT_EQ(in(first, [&] { return Execute(one.get()); }), changed);
        EXPECT_TRUE(Held());
        EXPECT_EQ(in(second, [&] { return Execute(ten.get()); }), changed);
        EXPECT_TRUE(Held());
        EXPECT_EQ(SQLEndTransactionS(queue_, round % 2 == 0 ? first : second), DBC_SUCCESS)
            << Dump();
        EXPECT_EQ(SQLEndTransactionS(queue_, round % 2 == 0 ? second : first), DBC_SUCCESS)
            << Dump();
        EXPECT_FALSE(Held());
    }
    EXPECT_EQ(SQLFreeSessionContextS(queue_, second), DBC_SUCCESS) << Dump();
    // Each row got eleven from each round from its own on.
    EXPECT_EQ(Run("SELECT ID, QTY, NAME FROM KEPT ORDER BY ID"),
              Rows({{"1", "0", "a"},
                    {"10", "33", "a"},
                    {"11", "33", "b"},
                    {"12", "22", "a"},
                    {"13", "22", "b"},
                    {"14", "11", "a"},
                    {"15", "11", "b"}}));
}

// A process killed in the middle of a transaction larger than GnuCOBOL's
// cache of the file: the file opens and reads in key order, and the records
// from before the transaction are there.
TEST_F(KeptWrite, AProcessKilledBeforeItsCommitLeavesAFileThatReads) {
    // Ten digits on a temporary file, whose four-fold join makes the rows.
    kind_ = {"Temp", 11};
    Table("CREATE TABLE DIGITS (N INTEGER)");
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(Run("INSERT INTO DIGITS VALUES (" + std::to_string(n) + ")"), Rows({{"1"}}));
    }
    WatchedChild child([&](int) {
        Prepared copy(queue_, handle_,
                      "INSERT INTO KEPT SELECT 100 + A.N * 1000 + B.N * 100 + C.N * 10 + E.N, 0, "
                      "'x' FROM DIGITS A, DIGITS B, DIGITS C, DIGITS E",
                      "Autocommit=Off");
        Execute(copy.get());
        Prepared add(queue_, handle_, "UPDATE KEPT SET QTY = QTY + 1 WHERE ID = 1",
                     "Autocommit=Off");
        Execute(add.get());
        raise(SIGKILL);
        return 1;
    });
    const int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << EndOf(status);
    EXPECT_FALSE(Held());
    const std::vector<Row> count = Run("SELECT COUNT(*) FROM KEPT");
    ASSERT_EQ(count.size(), 1u) << ::testing::PrintToString(count);
    const std::vector<Row> keys = Run("SELECT ID FROM KEPT ORDER BY ID");
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(keys.back().front(), "error:") << ::testing::PrintToString(keys.back());
    EXPECT_EQ(std::to_string(keys.size()), count[0][0]);
    EXPECT_EQ(keys.front(), Row{"1"});
    EXPECT_EQ(Run("SELECT NAME FROM KEPT WHERE ID = 1"), Rows({{"a"}}));
}

}  // namespace
}  // namespace ks::test
