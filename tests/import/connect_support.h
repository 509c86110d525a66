// What the tests of the repository connection share: a registry of their
// own in memory, a scratch directory, a queue, the values recorded for the
// current user, and a mark left in a repository to see that a later
// connect reaches the same tables and rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/repostore/driver_registration.h"
#include "tests/repostore/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/queue_records.h"

namespace ks::test::connect {

using ks::test::repostore::QueueText;

class ConnectTest : public ::testing::Test {
  protected:
    explicit ConnectTest(const char* scratch) : scratch_(scratch) {}
    ~ConnectTest() override {
        TLMDBSetConnectString(queue_, "", 0);
        DBCDestroyMsgQueueS(queue_);
    }

    std::string Recorded(const std::string& key, const std::string& name) {
        const auto read = registry_->QueryValue(ks::reg::Hive::kCurrentUser, key, name);
        return read.ok() ? read.value.AsString().value_or("(not text)") : "(none)";
    }
    // A SQLite database file of the scratch directory through the test
    // databases' driver; empty when the driver is missing.
    std::string SqliteConnection(const std::string& file) {
        const ks::test::TestDatabase db = ks::test::FindTestDatabase("sqlite");
        return db.connection.empty()
                   ? std::string()
                   : db.connection + ";Database=" + ks::test::HostPath(scratch_.File(file));
    }

    // Leaves the mark in the repository and closes the connection.
    void Mark(PDBSCONNECTION_S repository) {
        ASSERT_EQ(TLMDBSetAttributeValue(queue_, repository, "Marker", "kept", DBC_NTS),
                  DBC_SUCCESS)
            << QueueText(queue_);
        TLMDBDisconnect(queue_, repository);
    }
    // Finds the mark in the repository and closes the connection.
    void ExpectMarked(PDBSCONNECTION_S repository) {
        ASSERT_NE(repository, nullptr) << QueueText(queue_);
        KSCHAR_T value[256] = {};
        EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository, "Marker", value, sizeof value), 1)
            << QueueText(queue_);
        EXPECT_STREQ(value, "kept");
        TLMDBDisconnect(queue_, repository);
    }

    const std::string database_key_{ks::repository::kDatabaseKey};
    const std::string internal_key_ = database_key_ + "\\Internal";
    const std::string odbc_key_ = database_key_ + "\\ODBC";
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    ks::os::ScopedTempDirectory scratch_;
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

}  // namespace ks::test::connect
