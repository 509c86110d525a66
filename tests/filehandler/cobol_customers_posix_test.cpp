// The sample customer program (samples/customers) runs through sqlrecio32
// against each test database and prints, status for status and record for
// record, what it prints on GnuCOBOL's own indexed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/filehandler/odbc_session.h"
#include "tests/support/databases/test_databases.h"

namespace {

const std::string kSamples = KS_SAMPLES_DIR;

class CobolCustomersTest : public ks::test::CobolProgramTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolCustomersTest, SampleProgramMatchesGnuCobolsOwnIndexedFile) {
    ks::test::TestDatabase database = ks::test::FindTestDatabase(GetParam());
    if (database.connection.empty()) {
        GTEST_SKIP() << database.why;
    }
    std::string connection = database.connection;
    if (std::string(GetParam()) == "sqlite") {
        connection += ";Database=" + File("customers.db");
    }
    ks::test::OdbcSession db;
    ASSERT_TRUE(db.Connect(connection));
    if (std::string(GetParam()) == "mariadb") {
        ASSERT_TRUE(db.Exec("SET sql_mode = 'ANSI_QUOTES'"));
    }
    db.Exec("DROP TABLE \"CUSTOMER\"");
    std::string source = ks::test::ReadFileBytes(kSamples + "/customers/CUSTOMERS.cbl");
    Write("CUSTOMER.CRE", ks::test::ReadFileBytes(kSamples + "/customers/CUSTOMER.CRE"));
    Write("customer.rdf", ks::test::ReadFileBytes(kSamples + "/customers/customer.rdf"));
    Write("sqlrecio.cfg", "[Files]\nCUSTOMER='TBL=CUSTOMER;RDF=customer.rdf;" + connection + "'\n");
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));

    std::vector<std::string> own = CompileAndRun("own", source, "");
    std::vector<std::string> sql = CompileAndRun("sql", source, "-fcallfh=SQLRECIO32");
    ASSERT_EQ(own.size(), 23u) << ::testing::PrintToString(own);
    EXPECT_EQ(sql, own) << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db.Count("CUSTOMER"), 4);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolCustomersTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
