// A source database of the test run (SQLite in a file of the test,
// PostgreSQL, MariaDB) holding the fixture schema: a customer table, an
// order table with a key of two columns, a unique and a non-unique index,
// and a view; with the work tables open beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "tests/cobolgen/work_fixture.h"
#include "tests/repostore/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"

namespace ks::test::cobolgen {

inline const char* const kSources[] = {"sqlite", "postgresql", "mariadb"};

inline bool HaveCobc() {
    return std::system("cobc --version > /dev/null 2>&1") == 0;
}

// The fixture schema in the dialect of `source`.
inline std::vector<std::string> FixtureSchema(const std::string& source) {
    const std::string stamp = source == "mariadb" ? "DATETIME" : "TIMESTAMP";
    return {
        "DROP VIEW IF EXISTS qg_names",
        "DROP TABLE IF EXISTS qg_types",   // of one test only
        "DROP TABLE IF EXISTS qg_binary",  // of one test only
        "DROP TABLE IF EXISTS qg_small",   // of one test only
        "DROP TABLE IF EXISTS qg_clash",   // of the colliding names' tests
        "DROP TABLE IF EXISTS qg_clash_status",
        "DROP TABLE IF EXISTS qg_dec",  // of one test only
        "DROP TABLE IF EXISTS qg_orders",
        "DROP TABLE IF EXISTS qg_cust",
        "CREATE TABLE qg_cust (cust_no INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20) NOT NULL, "
        "region CHAR(2) NOT NULL, created DATE NOT NULL, changed " +
            stamp +
            " NOT NULL, "
            "credit NUMERIC(9,2) NOT NULL, note VARCHAR(30))",
        "CREATE TABLE qg_orders (cust_no INTEGER NOT NULL, order_no INTEGER NOT NULL, "
        "item VARCHAR(10) NOT NULL, qty SMALLINT, PRIMARY KEY (cust_no, order_no))",
        "CREATE UNIQUE INDEX qg_orders_item ON qg_orders (item, order_no)",
        "CREATE INDEX qg_orders_qty ON qg_orders (qty)",
        "CREATE VIEW qg_names AS SELECT cust_no, name FROM qg_cust",
    };
}

// A table whose column and index names are the names the writers make of
// its own name (QG-CLASH, QG-CLASH-STATUS, -RECORD, -FILE-NAME, -DESC,
// -KEY-1, the sample sections' INSERT-QG-CLASH), their fixed names
// (BYTE-1, OPEN-FILES, KSCOBFH-STATUS, SQLCODE), a reserved word, and a
// column named like another's null indicator. The two-column index
// "file_name" would be the key QG-CLASH-FILE-NAME. Beside it the table
// qg_clash_status, whose file would be QG-CLASH-STATUS too.
inline std::vector<std::string> ClashTable() {
    return {
        "DROP TABLE IF EXISTS qg_clash",
        "DROP TABLE IF EXISTS qg_clash_status",
        "CREATE TABLE qg_clash_status (k INTEGER NOT NULL PRIMARY KEY, v CHAR(1) NOT NULL)",
        "CREATE TABLE qg_clash (k INTEGER NOT NULL PRIMARY KEY, qg_clash_status CHAR(1) NOT NULL, "
        "qg_clash_record CHAR(2) NOT NULL, qg_clash_file_name CHAR(3), qg_clash INTEGER, "
        "byte_1 SMALLINT, open_files CHAR(1), qg_clash_desc CHAR(1), qg_clash_key_1 CHAR(1), "
        "kscobfh_status CHAR(1), sqlcode INTEGER, insert_qg_clash CHAR(1), status CHAR(1), "
        "n VARCHAR(4), n_ind CHAR(1))",
        "CREATE UNIQUE INDEX file_name ON qg_clash (qg_clash_status, k)",
    };
}

// A table whose primary key (name) is not its first unique index in the
// catalog's order, which lists indexes by name; a user's unique index
// repeats the columns of the email constraint.
inline std::vector<std::string> PrimaryKeyTable() {
    return {
        "DROP TABLE IF EXISTS kq_keys",
        "CREATE TABLE kq_keys (name VARCHAR(20) NOT NULL PRIMARY KEY, "
        "email VARCHAR(30) NOT NULL UNIQUE, code INTEGER NOT NULL)",
        "CREATE UNIQUE INDEX a_kq_keys ON kq_keys (email, name)",
        "CREATE UNIQUE INDEX a_kq_email ON kq_keys (email)",
    };
}

// How often `text` holds `part`.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
        ++found;
    }
    return found;
}

// What a script of PrimaryKeyTable() must say (`q` its quote): PRIMARY KEY
// for name alone, and the key over email made once, as a constraint or as
// an index statement.
inline void ExpectPrimaryKeyTableScript(const std::string& script, const std::string& q) {
    EXPECT_EQ(Occurrences(script, "PRIMARY KEY(" + q + "name" + q + ")"), 1u) << script;
    EXPECT_EQ(Occurrences(script, "PRIMARY KEY("), 1u) << script;
    const std::string email = q + "email" + q;
    EXPECT_EQ(Occurrences(script, "UNIQUE(" + email + ")") +
                  Occurrences(script, "(\n  " + email + "\n);"),
              1u)
        << script;
}

class SourceTest : public WorkTablesTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        WorkTablesTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::string name = GetParam();
        TestDatabase db = FindTestDatabase(name);
        if (db.connection.empty()) {
            GTEST_SKIP() << db.why;
        }
        connection_ = db.connection;
        if (name == "sqlite") {
            connection_ += ";SyncPragma=OFF;Database=" + HostPath(scratch_.File("source.db"));
        }
        session_ = std::make_unique<ks::test::repostore::OdbcSession>(connection_);
        ASSERT_TRUE(session_->connected()) << session_->error();
        for (const std::string& sql : FixtureSchema(name)) {
            ks::test::repostore::Outcome outcome = session_->Run(sql);
            ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.states;
        }
        source_ = DBSConnectS(queue_, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
        ASSERT_NE(source_, nullptr) << QueueText(queue_);
    }
    void TearDown() override {
        if (source_ != nullptr) {
            DBSDisconnectS(queue_, source_);
        }
        WorkTablesTest::TearDown();
    }

    // The objects `connection`'s catalog offers under the name and type
    // filters, through AVAILABLE_OBJECTS.
    std::vector<ks::cobolgen::ObjectRow> AvailableObjects(PDBSCONNECTION_S connection,
                                                          const std::string& name,
                                                          const std::string& type) {
        std::vector<ks::cobolgen::ObjectRow> objects;
        EXPECT_EQ(ks::cobolgen::LoadAvailableObjects(queue_, connection, "", "", name, type),
                  DBC_SUCCESS)
            << QueueText(queue_);
        ks::cobolgen::ListAvailableObjects(queue_, work_, [&](const ks::cobolgen::ObjectRow& row) {
            objects.push_back(row);
            return 1;
        });
        return objects;
    }

    // Settings of a program written to `output` in the test's directory,
    // naming the data source "qg_source".
    ks::cobolgen::GeneratorSettings ProgramSettings(const std::string& output) {
        ks::cobolgen::GeneratorSettings settings;
        settings.ConnectString = "DSN=qg_source";
        settings.CobolFunctionsOuputFileName = scratch_.File(output);
        return settings;
    }

    // `text` written to <name>.cbl and compiled with `cobc -x -std=mf` and
    // `options`: the executable, or empty with the compiler's words as a
    // failure.
    std::string CompileProgram(const std::string& name, const std::string& text,
                               const std::string& options) {
        const std::string executable = scratch_.File(name);
        EXPECT_TRUE(WriteFileBytes(executable + ".cbl", text));
        const std::string compile = "cobc -x -std=mf -o '" + executable + "' '" + executable +
                                    ".cbl' " + options + " > '" + executable + ".cobc' 2>&1";
        if (std::system(compile.c_str()) != 0) {
            ADD_FAILURE() << ReadFileBytes(executable + ".cobc") << text;
            return {};
        }
        return executable;
    }

    // What `executable` prints, run after the shell words `environment`.
    std::string RunProgram(const std::string& executable, const std::string& environment) {
        if (executable.empty()) {
            return {};
        }
        const std::string run =
            environment + " '" + executable + "' > '" + executable + ".out' 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0);
        return ReadFileBytes(executable + ".out");
    }

    ks::os::ScopedTempDirectory scratch_{"cobolgen"};
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    std::string connection_;
    std::unique_ptr<ks::test::repostore::OdbcSession> session_;
    PDBSCONNECTION_S source_ = nullptr;
};

}  // namespace ks::test::cobolgen
