// Table and column names that hold the database's identifier quote reach
// the statements of every operation as the names of their own table and
// columns: a name cannot end the identifier early, comment out the rest of
// a statement, or bring a subquery into it. `%` in a name below stands for
// the connection's quote character (` on MariaDB, " elsewhere).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

struct HostileNames {
    const char* table;
    const char* column;
};

constexpr HostileNames kHostileNames[] = {
    // Before the fix: read the decoy table, its WHERE commented out.
    {"HOSTILE% --", "NAME"},
    {"HOSTILE", "NA%ME"},
    // Before the fix: a subquery on the decoy table in the select list.
    {"HOSTILE", "NAME%,(SELECT MAX(NAME) FROM DECOY) AS %X"},
    {"%; DELETE FROM DECOY; --", "%%"},
};

std::string WithQuote(std::string name, char quote) {
    for (char& c : name) {
        c = c == '%' ? quote : c;
    }
    return name;
}

class CobolHostileNamesTest
    : public ks::test::CobolProgramTest,
      public ::testing::WithParamInterface<std::tuple<const char*, HostileNames>> {};

TEST_P(CobolHostileNamesTest, EveryStatementReachesTheNamedTableOnly) {
    auto [database, names] = GetParam();
    std::string connection = UseDatabase(database);
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    char quote = std::string(database) == "mariadb" ? '`' : '"';
    std::string table = WithQuote(names.table, quote);
    std::string column = WithQuote(names.column, quote);
    db_.Exec("DROP TABLE " + ks::test::OdbcSession::Quoted(table));
    db_.Exec("DROP TABLE \"DECOY\"");
    ASSERT_TRUE(db_.Exec(
        "CREATE TABLE \"DECOY\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"NAME\" CHAR(10))"));
    ASSERT_TRUE(db_.Exec("INSERT INTO \"DECOY\" VALUES (1, 'decoy')"));
    ASSERT_TRUE(db_.Exec("INSERT INTO \"DECOY\" VALUES (3, 'decoy')"));
    ASSERT_TRUE(db_.Exec("CREATE TABLE " + ks::test::OdbcSession::Quoted(table) +
                         " (\"ID\" INTEGER NOT NULL PRIMARY KEY, " +
                         ks::test::OdbcSession::Quoted(column) + " CHAR(10))"));
    ASSERT_TRUE(
        db_.Exec("INSERT INTO " + ks::test::OdbcSession::Quoted(table) + " VALUES (1, 'quoted')"));
    ASSERT_TRUE(
        db_.Exec("INSERT INTO " + ks::test::OdbcSession::Quoted(table) + " VALUES (3, 'gone')"));
    Write("hostile.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "NAME='Column={" +
              column + "};Offset=4;Length=10;Type=1'\n");
    Write("sqlrecio.cfg",
          "[Files]\nHFILE='TBL={" + table + "};RDF=hostile.rdf;" + connection + "'\n");
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("HOSTILE"), true), "HOSTILE"), Expected("HOSTILE"))
        << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("DECOY"), 2);
    EXPECT_EQ(db_.Count(table), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolHostileNamesTest,
                         ::testing::Combine(::testing::Values("sqlite", "postgresql", "mariadb"),
                                            ::testing::ValuesIn(kHostileNames)));

}  // namespace
