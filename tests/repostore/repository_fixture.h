// A repository on each kind of store: SQLite (a file per test), the
// PostgreSQL and MariaDB servers of the run, and our own driver's data
// sources. The connection goes through TLMDBConnect, the registry saying
// which kind and the override naming the database. The Windows build
// reaches the host's drivers of the databases through Wine's odbc32 and our
// own driver's DLL through the stand-in driver manager.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "generator/repository/catalog/tables.h"
#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/repostore/driver_registration.h"
#include "tests/repostore/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/queue_records.h"

namespace ks::test::repostore {

// A data source of our own driver on `directory`: temporary files (a
// virtual directory) or D-ISAM files.
inline std::string WorkConnection(const std::string& directory,
                                  const std::string& file_type = "Temp") {
    return "DRIVER=KESTRUM Data Dictionary;DBQ=" + directory + ";Qualifier=" + directory +
           ";Layout=Version3;FileType=" + file_type;
}

// Fills a character field of a record, cut to fit with its terminator.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::strncpy(field, text.c_str(), N - 1);
}

// The internal repository: "kestrum" on temporary files, "disam" on D-ISAM
// files in a directory.
inline const char* const kStores[] = {"sqlite", "postgresql", "mariadb", "kestrum", "disam"};

// The queue's records as "STATE text" lines, empty when it holds none; the
// queue is empty afterwards, its codes cleared.
inline std::string QueueText(DBCHANDLE queue) {
    std::string text;
    for (const QueueRecord& record : DrainQueue(queue)) {
        text += record.state + " " + record.text + "\n";
    }
    DBCFreeMsgsS(queue);
    return text;
}

// A file of the process for a SQLite repository that tests share.
inline const std::string& SharedSqliteFile() {
    static const ks::os::ScopedTempDirectory dir("repostore");
    static const std::string file = dir.File("shared.db");
    return file;
}

// Makes the data dictionary of our own driver on D-ISAM files in
// `directory`: a repository's catalog of tables is made there by the
// user's own tools before a connection.
inline std::string CreateDisamDictionary(const std::string& directory) {
    const std::string attributes = "Qualifier=" + directory + ";FileType=D-ISAM;Layout=Version3";
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    BNCreateCatalogS(queue, "", 0, nullptr, 0, attributes.c_str(), DBC_NTS);
    std::string text = QueueText(queue);
    DBCDestroyMsgQueueS(queue);
    return text;
}

// A directory of the process for a D-ISAM repository that tests share,
// with its data dictionary.
inline const std::string& SharedDisamDirectory() {
    static const ks::os::ScopedTempDirectory dir("repostore-disam");
    static const std::string made = CreateDisamDictionary(dir.path());
    return dir.path();
}

// Each test on an empty database of its own (`kOwnDatabase`), or on the
// catalog that the tests of the process share, created where it is
// missing and emptied before each test (`kSharedCatalog`): creating 25
// tables costs seconds on some servers.
enum class Catalog { kOwnDatabase, kSharedCatalog };

class RepositoryTest : public ::testing::TestWithParam<const char*> {
  protected:
    explicit RepositoryTest(Catalog catalog = Catalog::kOwnDatabase) : catalog_(catalog) {}

    void SetUp() override {
        const std::string store = GetParam();
        const bool shared = catalog_ == Catalog::kSharedCatalog;
        if (store == "kestrum") {
            connection_ = WorkConnection(
                "/kestrum-virtual/repository/" +
                (shared ? std::string("shared")
                        : ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        } else if (store == "disam") {
            if (!shared) {
                ASSERT_EQ(CreateDisamDictionary(scratch_.path()), "");
            }
            connection_ =
                WorkConnection(shared ? SharedDisamDirectory() : scratch_.path(), "D-ISAM");
        } else {
            TestDatabase db = FindTestDatabase(store);
            if (db.connection.empty()) {
                GTEST_SKIP() << db.why;
            }
            connection_ = db.connection;
            if (store == "mariadb") {
                // Several statements in one text, as the drop of the catalog
                // sends them (the connector's multi-statement option).
                connection_ += ";OPTION=67108864";
            }
            if (store == "sqlite") {
                connection_ +=
                    ";SyncPragma=OFF;Database=" +
                    HostPath(shared ? SharedSqliteFile() : scratch_.File("repository.db"));
            }
        }
        registry_->SetValue(ks::reg::Hive::kCurrentUser, ks::repository::kDatabaseKey,
                            ks::reg::Value::String("Type", "ODBC"));
        TLMDBSetConnectString(queue_, connection_.c_str(), DBC_NTS);
        repository_ = TLMDBConnect(queue_);
        ASSERT_NE(repository_, nullptr) << QueueText(queue_);
        session_ = std::make_unique<OdbcSession>(connection_);
        ASSERT_TRUE(session_->connected()) << session_->error();
        if (store == "mariadb") {
            session_->Run("SET sql_mode = 'ANSI_QUOTES'");
        }
        if (shared) {
            ASSERT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
            EmptyEveryTable();
        } else {
            DropEveryTable();
        }
        ASSERT_EQ(QueueText(queue_), "");
    }
    void TearDown() override {
        if (session_ != nullptr && catalog_ == Catalog::kOwnDatabase) {
            DropEveryTable();
        }
        session_.reset();
        if (repository_ != nullptr) {
            TLMDBDisconnect(queue_, repository_);
        }
        TLMDBSetConnectString(queue_, "", 0);
        DBCDestroyMsgQueueS(queue_);
    }

    // The interface ORDERIO mapping table shop.ORDERS, with one column of
    // it mapped to a field.
    void MapOrdersTable() {
        ASSERT_EQ(Query("INSERT INTO \"TLM_INTERFACE_TABLE_MAPPING\" VALUES ('ORDERIO', 'shop', "
                        "'ORDERS', 1)"),
                  "");
        ASSERT_EQ(Query("INSERT INTO \"TLM_COLUMN_FIELD_MAPPING\" VALUES ('ORDERIO', 1, 1, "
                        "'ORDER-REC', 1)"),
                  "");
    }

    void DropEveryTable() { ForEveryTable("DROP TABLE \""); }
    void EmptyEveryTable() { ForEveryTable("DELETE FROM \""); }
    void ForEveryTable(const std::string& statement) {
        for (const TLMDB_TABLE_DESCRIPTOR_S* table = ks::repository::kTables;
             table->name != nullptr; ++table) {
            session_->Run(statement + table->name + "\"");
        }
    }

    // The rows of `sql` on the test's own connection ("a|b; c|d"), or its
    // error.
    std::string Query(const std::string& sql) { return RowsText(session_->Run(sql)); }

    Catalog catalog_;
    ks::os::ScopedTempDirectory scratch_{"repostore"};
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    std::string connection_;
    PDBSCONNECTION_S repository_ = nullptr;
    std::unique_ptr<OdbcSession> session_;
};

}  // namespace ks::test::repostore
