// The ODBC repository chosen on the connection page, connected without the
// page: the choice recorded for the current user, the repository tables
// created in a database that has none and kept in one that has them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "generator/library/connect/remembered.h"
#include "generator/library/connect/repositoryconnect.h"
#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/registry_memory.h"
#include "lib/base/tempfile.h"
#include "tests/repostore/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::repostore::QueueText;

class RepositoryConnect : public ::testing::Test {
  protected:
    ~RepositoryConnect() override {
        TLMDBSetConnectString(queue_, "", 0);
        DBCDestroyMsgQueueS(queue_);
    }

    std::string Recorded(const std::string& key, const std::string& name) {
        const auto read =
            registry_->QueryValue(ks::reg::Hive::kCurrentUser, key, name);
        return read.ok() ? read.value.AsString().value_or("(not text)") : "(none)";
    }

    const std::string database_key_{ks::repository::kDatabaseKey};
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    ks::os::ScopedTempDirectory scratch_{"repoconnect"};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

TEST_F(RepositoryConnect, AnEmptyDatabaseGetsTheRepositoryTablesOnce) {
    const ks::test::TestDatabase db = ks::test::FindTestDatabase("sqlite");
    if (db.connection.empty()) {
        GTEST_SKIP() << db.why;
    }
    const std::string connection =
        db.connection + ";Database=" + ks::test::HostPath(scratch_.File("repository.db"));
    PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(queue_, connection);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(Recorded(database_key_, "Type"), "ODBC");
    EXPECT_EQ(Recorded(database_key_ + "\\ODBC", "ConnectString"), connection);
    ASSERT_EQ(TLMDBSetAttributeValue(queue_, repository, "Marker", "kept", DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDBDisconnect(queue_, repository);

    // Connected again, the tables are there and not made anew.
    repository = ks::library::ConnectOdbcRepository(queue_, connection);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    KSCHAR_T value[256] = {};
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository, "Marker", value, sizeof value), 1)
        << QueueText(queue_);
    EXPECT_STREQ(value, "kept");
    TLMDBDisconnect(queue_, repository);
    ks::test::repostore::OdbcSession session(connection);
    ASSERT_TRUE(session.connected()) << session.error();
    EXPECT_EQ(ks::test::repostore::RowsText(session.Run("SELECT COUNT(*) FROM \"TLM_FILES\"")), "0");
}

TEST_F(RepositoryConnect, AnEmptyStringIsRefusedAndNothingRecorded) {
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
    EXPECT_EQ(Recorded(database_key_ + "\\ODBC", "ConnectString"), connection);
}

TEST_F(RepositoryConnect, PasswordsStayInMemoryOnly) {
    const ks::test::TestDatabase db = ks::test::FindTestDatabase("sqlite");
    if (db.connection.empty()) {
        GTEST_SKIP() << db.why;
    }
    const std::string bare =
        db.connection + ";Database=" + ks::test::HostPath(scratch_.File("repository.db"));
    // The driver takes no password: it ignores both pairs, as the repository
    // would need them on a server.
    for (const std::string& completed : {std::string(), bare + ";PWD=typed"}) {
        PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(
            queue_, bare + ";UID=joe;Password=secret", completed);
        ASSERT_NE(repository, nullptr) << QueueText(queue_);
        TLMDBDisconnect(queue_, repository);
        EXPECT_EQ(Recorded(database_key_ + "\\ODBC", "ConnectString"), bare + ";UID=joe");
    }
}

TEST_F(RepositoryConnect, AnEarlierChoiceDoesNotStandInForAnUnreachableOne) {
    const ks::test::TestDatabase db = ks::test::FindTestDatabase("sqlite");
    if (db.connection.empty()) {
        GTEST_SKIP() << db.why;
    }
    PDBSCONNECTION_S repository = ks::library::ConnectOdbcRepository(
        queue_, db.connection + ";Database=" + ks::test::HostPath(scratch_.File("a.db")));
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    TLMDBDisconnect(queue_, repository);
    EXPECT_EQ(ks::library::ConnectOdbcRepository(queue_, "DRIVER={No Such Driver};KSDBPrompt=No"),
              nullptr);
    EXPECT_NE(QueueText(queue_), "");
}

TEST(RememberedCompletion, TheShownTextStandsForTheWholeStringItCameFrom) {
    EXPECT_EQ(ks::library::RememberCompletion("DSN=a;UID=u;PWD=p"), "DSN=a;UID=u");
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=u"), "DSN=a;UID=u;PWD=p");
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=v"), std::nullopt);
    EXPECT_EQ(ks::library::RememberCompletion("DSN=b"), "DSN=b");
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=a;UID=u"), std::nullopt);
    EXPECT_EQ(ks::library::RememberedCompletion("DSN=b"), "DSN=b");
}

}  // namespace
