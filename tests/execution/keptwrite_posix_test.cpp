// Statements writing a GnuCOBOL file with autocommit off keep its handle,
// with the file's writers' turn, until the session's transaction ends: the
// changes reach the disk once, at the commit. Every other statement that
// opens the file, and CREATE or DROP TABLE, first writes them, so nothing
// reads the file stale; a process killed before its commit leaves a file
// that reads.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "lib/base/filelock.h"
#include "tests/execution/execution_fixture.h"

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
    bool Held() {
        ks::os::FileLock lock;
        std::string error;
        const auto outcome = lock.TryTake(file_ + ".lock", error);
        EXPECT_NE(outcome, ks::os::FileLock::Outcome::kFailed) << error;
        return outcome == ks::os::FileLock::Outcome::kBusy;
    }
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prepared copy(queue_, handle_,
                      "INSERT INTO KEPT SELECT 100 + A.N * 1000 + B.N * 100 + C.N * 10 + E.N, 0, "
                      "'x' FROM DIGITS A, DIGITS B, DIGITS C, DIGITS E",
                      "Autocommit=Off");
        Execute(copy.get());
        Prepared add(queue_, handle_, "UPDATE KEPT SET QTY = QTY + 1 WHERE ID = 1",
                     "Autocommit=Off");
        Execute(add.get());
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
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
