// The ODBC repository chosen on the connection page, connected without the
// page: the choice recorded for the current user, the repository tables
// created in a database that has none and kept in one that has them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "generator/library/connect/remembered.h"
#include "generator/library/connect/repositoryconnect.h"
#include "tests/import/connect_support.h"

namespace {

using ks::test::connect::QueueText;

// Most tests here call ConnectOdbcRepository and check the returned handle, the text left on the
// queue and the values recorded under database_key_ and odbc_key_. Those that need a real database
// build a SQLite string first and skip when it comes back empty. The last test needs no database:
// it checks how a string shown without its password leads back to the complete one held in memory.
class RepositoryConnect : public ks::test::connect::ConnectTest {
  protected:
    RepositoryConnect() : ConnectTest("repoconnect") {}
};

TEST_F(RepositoryConnect, AnEmptyDatabaseGetsTheRepositoryTablesOnce) {
    const std::string connection = SqliteConnection("repository.db");
    if (connection.empty()) {
        GTEST_SKIP() << "no SQLite driver";
    }
    PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(queue_, connection);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(Recorded(database_key_, "Type"), "ODBC");
    EXPECT_EQ(Recorded(odbc_key_, "ConnectString"), connection);
    // The mark set through this first connection is looked for through the second; tables made
    // anew would have lost it.
    Mark(repository);

    // Connected again, the tables are there and not made anew.
    ExpectMarked(ks::library::ConnectOdbcRepository(queue_, connection));
    ks::test::repostore::OdbcSession session(connection);
    ASSERT_TRUE(session.connected()) << session.error();
    EXPECT_EQ(ks::test::repostore::RowsText(session.Run("SELECT COUNT(*) FROM \"TLM_FILES\"")), "0");
}

TEST_F(RepositoryConnect, AnEmptyStringIsRefusedAndNothingRecorded) {
    // A string of blanks counts as empty. Each round expects exactly one message, so nothing from
    // the first may still be queued in the second.
    for (const char* connection : {"", "   "}) {
        EXPECT_EQ(ks::library::ConnectOdbcRepository(queue_, connection), nullptr);
        EXPECT_EQ(QueueText(queue_), "HY000 Please specify a valid ODBC connect string.\n");
        EXPECT_EQ(Recorded(database_key_, "Type"), "(none)");
    }
}

TEST_F(RepositoryConnect, AnUnreachableDatabaseIsRecordedAndReported) {
    const std::string connection = "DRIVER={No Such Driver};KSDBPrompt=No";
    EXPECT_EQ(ks::library::ConnectOdbcRepository(queue_, connection), nullptr);
    EXPECT_NE(QueueText(queue_), "");
    // Unlike a blank string, one that was tried is recorded unchanged even though the connection
    // failed.
    EXPECT_EQ(Recorded(odbc_key_, "ConnectString"), connection);
}

TEST_F(RepositoryConnect, PasswordsStayInMemoryOnly) {
    const std::string bare = SqliteConnection("repository.db");
    if (bare.empty()) {
        GTEST_SKIP() << "no SQLite driver";
    }
    // The driver takes no password: it ignores both pairs, as the repository
    // would need them on a server.
    // SQLite's driver completes a string that no longer names it.
    const std::string nameless =
        "DSN=;Database=" + ks::test::HostPath(scratch_.File("repository.db")) + ";PWD=";
    // Three forms of the completed string: none, one with a typed password, and one without a
    // driver name whose password is empty. The recorded text must be the same for all three.
    for (const std::string& completed : {std::string(), bare + ";PWD=typed", nameless}) {
        PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(
            queue_, bare + ";UID=joe;Password=secret", completed);
        ASSERT_NE(repository, nullptr) << QueueText(queue_);
        TLMDBDisconnect(queue_, repository);
        // Password=secret is dropped and UID=joe stays; the PWD of the completed string must not
        // turn up here either.
        EXPECT_EQ(Recorded(odbc_key_, "ConnectString"), bare + ";UID=joe");
    }
}

TEST_F(RepositoryConnect, AnEarlierChoiceDoesNotStandInForAnUnreachableOne) {
    const std::string connection = SqliteConnection("a.db");
    if (connection.empty()) {
        GTEST_SKIP() << "no SQLite driver";
    }
    PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(queue_, connection);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    TLMDBDisconnect(queue_, repository);
    // a.db was connected and let go just before, so a null handle shows that the failed string
    // does not fall back on it.
    EXPECT_EQ(ks::library::ConnectOdbcRepository(queue_, "DRIVER={No Such Driver};KSDBPrompt=No"),
              nullptr);
    EXPECT_NE(QueueText(queue_), "");
}

TEST(RememberedCompletion, TheShownTextStandsForTheWholeStringItCameFrom) {
    EXPECT_EQ(ks::library::RememberCompletion("DSN=a;UID=u;PWD=p"), "DSN=a;UID=u");
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=u"), "DSN=a;UID=u;PWD=p");
    // The lookup compares the whole shown text: another UID finds nothing, even with the same DSN.
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=v"), std::nullopt);
    EXPECT_EQ(ks::library::RememberCompletion("DSN=b"), "DSN=b");
    // Only the latest string is held: remembering DSN=b has displaced the entry for DSN=a.
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=u"), std::nullopt);
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=b"), "DSN=b");
}

}  // namespace
