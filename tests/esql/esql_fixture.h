// A clean run-time state for each test: an in-memory registry holding the
// run time's settings, no process environment before or after the test,
// and a private directory for SQLite databases.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "runtime/esql/entries/entry.h"
#include "runtime/esql/process/settings.h"
#include "tests/esql/esql_harness.h"
#include "tests/support/databases/test_databases.h"

namespace ks::test {

class EsqlTest : public ::testing::Test {
  protected:
    EsqlTest() : store_(std::make_shared<reg::MemoryStore>()), scoped_(store_), dir_("ksesql") {
        KSSQLEXITPROC();
    }
    ~EsqlTest() override { KSSQLEXITPROC(); }

    // A DWORD value of the run time's key; read when the environment is made.
    void SetSetting(const std::string& name, std::uint32_t value) {
        store_->SetValue(reg::Hive::kLocalMachine, esql::kEsqlSettingsKey,
                         reg::Value::Dword(name, value));
    }
    void SetTextSetting(const std::string& name, const std::string& value) {
        store_->SetValue(reg::Hive::kLocalMachine, esql::kEsqlSettingsKey,
                         reg::Value::String(name, value));
    }
    // The connection string of a database, SQLite in a private file.
    std::string ConnectionString(const std::string& database) {
        TestDatabase db = FindTestDatabase(database);
        if (db.connection.empty()) {
            return {};
        }
        if (database == "sqlite") {
            return db.connection + ";Database=" + HostPath(dir_.File("esql.db"));
        }
        return db.connection;
    }
    std::string File(const std::string& name) const { return dir_.File(name); }
    // Connects the program to the database as MAIN; false when the
    // database cannot be had (the test skips) or the CONNECT failed.
    bool ConnectTo(EsqlProgram& program, const std::string& database) {
        std::string connection = ConnectionString(database);
        if (connection.empty()) {
            return false;
        }
        program.Exec("CONNECT TO '" + connection + "' AS MAIN");
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return program.code() == 0;
    }
    // A statement that must not fail.
    void Run(EsqlProgram& program, const std::string& sql) {
        program.Exec(sql);
        ASSERT_GE(program.code(), 0) << sql << ": " << program.Outcome();
    }

  private:
    std::shared_ptr<reg::Store> store_;
    reg::ScopedStore scoped_;
    os::ScopedTempDirectory dir_;
};

}  // namespace ks::test
