// The SQL script of the fixture's tables generated against another
// database's types and run there: every statement runs, and the target's
// catalog then has the source's tables, columns, nullability and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generator/cobol/sqlscript.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/source_fixture.h"

namespace {

using namespace ks::cobolgen;
using ks::test::cobolgen::QueueText;

// The target of each source.
const std::map<std::string, std::string> kTargets = {
    {"sqlite", "mariadb"}, {"postgresql", "sqlite"}, {"mariadb", "postgresql"}};

// Columns ("name:nullable"), unique keys ("a,b") and the primary key of a
// table, as a catalog gives them.
struct TableShape {
    std::vector<std::string> columns;
    std::vector<std::string> unique_keys;
    std::string primary_key;
    bool operator==(const TableShape&) const = default;
    friend void PrintTo(const TableShape& shape, std::ostream* out) {
        for (const std::string& column : shape.columns) {
            *out << column << " ";
        }
        for (const std::string& key : shape.unique_keys) {
            *out << "UNIQUE(" << key << ") ";
        }
        *out << "PRIMARY KEY(" << shape.primary_key << ")";
    }
};

TableShape ShapeOf(DBCHANDLE queue, PDBSCONNECTION_S connection, const ObjectRow& table) {
    TableShape shape;
    ReadSourceColumns(
        queue, connection, table.catalog_name, table.schema_name, table.object_name,
        [&](const SourceColumn& column) {
            shape.columns.push_back(column.column_name + ":" + std::to_string(column.nullable));
            return 1;
        });
    std::map<std::string, std::string> keys;
    ReadSourceIndexes(queue, connection, table.catalog_name, table.schema_name, table.object_name,
                      [&](const SourceIndex& index) {
                          if (index.type != 0 && index.non_unique == 0) {
                              std::string& key = keys[index.index_name];
                              key += (key.empty() ? "" : ",") + index.column_name;
                              if (index.primary) {
                                  shape.primary_key = key;
                              }
                          }
                          return 1;
                      });
    for (const auto& [name, columns] : keys) {
        shape.unique_keys.push_back(columns);
    }
    std::sort(shape.unique_keys.begin(), shape.unique_keys.end());
    shape.unique_keys.erase(std::unique(shape.unique_keys.begin(), shape.unique_keys.end()),
                            shape.unique_keys.end());
    return shape;
}

// Runs each statement of `script` (statements end in ";" and a blank
// line) on `session`, every one expected to succeed; how many ran.
int RunScript(ks::test::repostore::OdbcSession& session, const std::string& script) {
    std::size_t at = 0;
    int statements = 0;
    for (std::size_t end; (end = script.find(";\n\n", at)) != std::string::npos; at = end + 3) {
        const std::string statement = script.substr(at, end - at);
        const ks::test::repostore::Outcome outcome = session.Run(statement);
        EXPECT_TRUE(outcome.ok()) << statement << "\n" << outcome.states;
        ++statements;
    }
    EXPECT_EQ(at, script.size()) << script;
    return statements;
}

using ScriptRunTest = ks::test::cobolgen::SourceTest;

TEST_P(ScriptRunTest, CreatesTheSourceTablesOnTheTarget) {
    const std::string target_name = kTargets.at(GetParam());
    ks::test::TestDatabase target_db = ks::test::FindTestDatabase(target_name);
    if (target_db.connection.empty()) {
        GTEST_SKIP() << target_db.why;
    }
    std::string target_connection = target_db.connection;
    if (target_name == "sqlite") {
        target_connection += ";Database=" + ks::test::HostPath(scratch_.File("target.db"));
    }
    ks::test::repostore::OdbcSession target_session(target_connection);
    ASSERT_TRUE(target_session.connected()) << target_session.error();
    for (const std::string& drop : ks::test::cobolgen::FixtureSchema(target_name)) {
        if (drop.starts_with("DROP")) {
            target_session.Run(drop);
        }
    }
    PDBSCONNECTION_S target =
        DBSConnectS(queue_, "", 0, target_connection.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(target, nullptr) << QueueText(queue_);

    const std::vector<ObjectRow> tables = AvailableObjects(source_, "qg%", "TABLE");
    ASSERT_EQ(tables.size(), 2u) << QueueText(queue_);
    // The Output page refuses Next when this fill fails: it must not.
    ASSERT_EQ(LoadTargetTypes(queue_, target), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    GeneratorSettings settings;
    settings.GenerateCreate = 1;
    settings.GenerateConstraints = 1;
    settings.GenerateCreateIndex = 1;
    settings.PrefixIndexNames = 1;
    const std::string script =
        SqlScriptText(queue_, source_, settings, TargetQuote(queue_, target), tables);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(script.find(kNoMatchingType), std::string::npos) << script;

    // The tables go into the target's own schema: the source's is not there.
    std::string unqualified_script = script;
    for (const ObjectRow& table : tables) {
        if (!table.schema_name.empty()) {
            const std::string q = TargetQuote(queue_, target);
            for (std::size_t at = 0;
                 (at = unqualified_script.find(QuotedName(table.schema_name, q) + ".", at)) !=
                 std::string::npos;) {
                unqualified_script.erase(at, QuotedName(table.schema_name, q).size() + 1);
            }
        }
    }
    // Two tables and their indexes but the ones their key constraints made.
    EXPECT_EQ(RunScript(target_session, unqualified_script), 2 + 2) << unqualified_script;

    const std::vector<ObjectRow> made = AvailableObjects(target, "qg%", "TABLE");
    ASSERT_EQ(made.size(), 2u) << QueueText(queue_);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].object_name);
        EXPECT_EQ(made[i].object_name, tables[i].object_name);
        EXPECT_EQ(ShapeOf(queue_, target, made[i]), ShapeOf(queue_, source_, tables[i]));
    }
    EXPECT_EQ(QueueText(queue_), "");
    DBSDisconnectS(queue_, target);
}

// The script run on the database it was read from, once its tables are
// dropped, with and without key constraints and prefixed index names: every
// statement runs (no index name the database keeps for itself, no index its
// CREATE TABLE made already), and the tables come back with their columns
// and keys.
TEST_P(ScriptRunTest, RunsOnTheDatabaseItWasReadFrom) {
    const std::vector<ObjectRow> tables = AvailableObjects(source_, "qg%", "TABLE");
    ASSERT_EQ(tables.size(), 2u) << QueueText(queue_);
    std::vector<TableShape> shapes;
    for (const ObjectRow& table : tables) {
        shapes.push_back(ShapeOf(queue_, source_, table));
    }
    ASSERT_EQ(LoadTargetTypes(queue_, source_), DBC_SUCCESS) << QueueText(queue_);
    // The scripts, all read from the fixture's own tables.
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& [constraints, prefix] : {std::pair{1u, 0u}, {0u, 0u}, {1u, 1u}}) {
        GeneratorSettings settings;
        settings.GenerateCreate = 1;
        settings.GenerateCreateIndex = 1;
        settings.GenerateConstraints = constraints;
        settings.PrefixIndexNames = prefix;
        scripts.emplace_back(
            "constraints " + std::to_string(constraints) + ", prefix " + std::to_string(prefix),
            SqlScriptText(queue_, source_, settings, TargetQuote(queue_, source_), tables));
        ASSERT_EQ(QueueText(queue_), "");
    }
    for (const auto& [options, script] : scripts) {
        SCOPED_TRACE(options);
        for (const std::string& drop : ks::test::cobolgen::FixtureSchema(GetParam())) {
            if (drop.starts_with("DROP")) {
                ASSERT_TRUE(session_->Run(drop).ok()) << drop;
            }
        }
        EXPECT_GE(RunScript(*session_, script), 2 + 2);
        const std::vector<ObjectRow> made = AvailableObjects(source_, "qg%", "TABLE");
        ASSERT_EQ(made.size(), 2u) << QueueText(queue_);
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(made[i].object_name);
            TableShape made_shape = ShapeOf(queue_, source_, made[i]);
            TableShape expected = shapes[i];
            // Without constraints the script makes no primary key (a database
            // may still take a unique index over NOT NULL columns as one).
            if (options.starts_with("constraints 0")) {
                made_shape.primary_key.clear();
                expected.primary_key.clear();
            }
            EXPECT_EQ(made_shape, expected);
        }
        EXPECT_EQ(QueueText(queue_), "");
    }
}

// A table whose primary key is not its first unique index in the catalog's
// order (indexes come by name): PRIMARY KEY goes to the key the driver
// names, each unique key is made once (a user's index over a constraint's
// columns not again), and the script run back gives the same keys.
TEST_P(ScriptRunTest, PrimaryKeyIsTheOneTheDriverNames) {
    for (const std::string& sql : ks::test::cobolgen::PrimaryKeyTable()) {
        ASSERT_TRUE(session_->Run(sql).ok()) << sql;
    }
    const std::vector<ObjectRow> tables = AvailableObjects(source_, "kq_keys", "TABLE");
    ASSERT_EQ(tables.size(), 1u) << QueueText(queue_);
    const TableShape shape = ShapeOf(queue_, source_, tables[0]);
    EXPECT_EQ(shape.primary_key, "name");
    ASSERT_EQ(LoadTargetTypes(queue_, source_), DBC_SUCCESS) << QueueText(queue_);
    const std::string q = TargetQuote(queue_, source_);
    GeneratorSettings settings;
    settings.GenerateCreate = 1;
    settings.GenerateCreateIndex = 1;
    settings.GenerateConstraints = 1;
    const std::string script = SqlScriptText(queue_, source_, settings, q, tables);
    ASSERT_EQ(QueueText(queue_), "");
    ks::test::cobolgen::ExpectPrimaryKeyTableScript(script, q);
    ASSERT_TRUE(session_->Run("DROP TABLE kq_keys").ok());
    RunScript(*session_, script);
    const std::vector<ObjectRow> made = AvailableObjects(source_, "kq_keys", "TABLE");
    ASSERT_EQ(made.size(), 1u) << QueueText(queue_);
    EXPECT_EQ(ShapeOf(queue_, source_, made[0]), shape) << script;
    EXPECT_EQ(QueueText(queue_), "");
    session_->Run("DROP TABLE kq_keys");
}

INSTANTIATE_TEST_SUITE_P(Sources, ScriptRunTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
