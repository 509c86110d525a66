// The fixture of the tests that generate: a repository of each store with
// the work data source open, the writers' text read back from files, the
// scripts run on the target and its catalog read.
#pragma once

#include <string>
#include <vector>

#include "generator/library/tlmgen.h"
#include "generator/repository/lookup.h"
#include "generator/schema/defgen/defgen.h"
#include "lib/remote/filestream.h"
#include "tests/import/import_support.h"
#include "tests/support/scratch_files.h"

namespace ks::test::import {

using ks::test::repostore::QueueText;

using Writer = DBCRETURN (*)(DBCHANDLE, PDBSCONNECTION_S, KSHANDLE, const KSCHAR_T*,
                             const KSCHAR_T*);

// The bytes of a text file the writers wrote, with the line ends of the
// Windows build's text files as "\n".
inline std::string TextFileBytes(const std::string& path) {
    std::string text = ks::test::ReadFileBytes(path);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

class GenerationTest : public ImportTest {
  public:
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        work_ = DefGenOpenWorkDataSource(queue_);
        ASSERT_NE(work_, nullptr) << QueueText(queue_);
    }
    void TearDown() override {
        if (work_ != nullptr) {
            EXPECT_EQ(DefGenCloseWorkDataSource(queue_, work_), DBC_SUCCESS) << QueueText(queue_);
        }
        ImportTest::TearDown();
    }

    // What `writer` writes for the table, read back from its file.
    std::string Written(Writer writer, const std::string& table, const std::string& schema = "",
                        DBCRETURN expected = DBC_SUCCESS) {
        const std::string path = scratch_.File(table + ".out");
        KSHANDLE stream = ks_stfile_s(nullptr, path.c_str(), "w");
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(writer(queue_, repository_, stream, schema.c_str(), table.c_str()), expected)
            << QueueText(queue_);
        ks_stclose_s(stream);
        return TextFileBytes(path);
    }

    // Gives the field of cust.cbl's CUST-REC the column name the editor
    // would store as its preference, and imports cust.cbl again.
    void RenameColumn(const std::string& field, const std::string& column) {
        SetAttribute("UseColumnName", "YES");
        Import(FixturePath("cust.cbl"));
        TLMDB_FIELD_S name{};
        ks::test::repostore::Put(name.FILE_DESCRIPTOR, "CUST-FILE");
        ks::test::repostore::Put(name.RECORD, "CUST-REC");
        ks::test::repostore::Put(name.FIELD_NAME, field);
        ks::test::repostore::Put(name.QUALIFIER, "CUST-REC");
        ASSERT_EQ(TLMDBGetFieldPreferences(queue_, repository_, &name), DBC_SUCCESS)
            << ks::test::repostore::QueueText(queue_);
        ks::test::repostore::Put(name.COLUMN_NAME, column);
        ASSERT_EQ(TLMDBSetFieldPreferences(queue_, repository_, &name), DBC_SUCCESS);
        Import(FixturePath("cust.cbl"));
    }

    // The column names of the table in the repository, in order.
    std::vector<std::string> StoredColumns(const std::string& table) {
        TLMDB_TABLE_S record{};
        ks::test::repostore::Put(record.TABLE_NAME, table);
        std::vector<TLMDB_COLUMN_S> columns;
        EXPECT_EQ(TLMDBSelectColumns(queue_, repository_, &record,
                                     ks::repository::CollectRow<TLMDB_COLUMN_S>, &columns),
                  DBC_SUCCESS);
        std::vector<std::string> names;
        for (const TLMDB_COLUMN_S& column : columns) {
            names.push_back(column.COLUMN_NAME);
        }
        return names;
    }

    PDBSCONNECTION_S work_ = nullptr;
};

// The same with the built-in type names as the target.
class DefaultTargetTest : public GenerationTest {
  protected:
    void SetUp() override {
        GenerationTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(TLMGENSetDefaultTarget(queue_), DBC_SUCCESS) << QueueText(queue_);
    }
};

// The CREATE script of a record of every usage, in the type names of the
// target database, runs there; the catalog's columns are the record's.
class TargetGenerationTest : public GenerationTest {
  public:
    std::string CatalogColumns(const std::string& table) {
        const std::string store = GetParam();
        if (store == "sqlite") {
            return Query("SELECT name || ' ' || lower(type) FROM pragma_table_info('" + table +
                         "') ORDER BY cid");
        }
        const std::string concat = store == "mariadb"
                                       ? "CONCAT(column_name, ' ', LOWER(column_type))"
                                       : "column_name || ' ' || udt_name";
        return Query("SELECT " + concat + " FROM information_schema.columns WHERE table_name = '" +
                     table + "' ORDER BY ordinal_position");
    }

    // Runs every statement of a script on the test's own connection.
    void RunScript(const std::string& script) {
        std::size_t start = 0;
        for (std::size_t end; (end = script.find(';', start)) != std::string::npos;
             start = end + 1) {
            const std::string statement = script.substr(start, end - start);
            if (statement.find_first_not_of(" \n") != std::string::npos) {
                EXPECT_EQ(Query(statement), "") << statement;
            }
        }
    }
};

}  // namespace ks::test::import
