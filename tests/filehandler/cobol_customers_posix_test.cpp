// The sample customer program (samples/customers) runs through sqlrecio32
// against each test database and prints, status for status and record for
// record, what it prints on GnuCOBOL's own indexed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

const std::string kSamples = KS_SAMPLES_DIR;

class CobolCustomersTest : public ks::test::CobolProgramTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolCustomersTest, SampleProgramMatchesGnuCobolsOwnIndexedFile) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"CUSTOMER\"");
    std::string source = ks::test::ReadFileBytes(kSamples + "/customers/CUSTOMERS.cbl");
    Write("CUSTOMER.CRE", ks::test::ReadFileBytes(kSamples + "/customers/CUSTOMER.CRE"));
    Write("customer.rdf", ks::test::ReadFileBytes(kSamples + "/customers/customer.rdf"));
    Write("sqlrecio.cfg", "[Files]\nCUSTOMER='TBL=CUSTOMER;RDF=customer.rdf;" + connection + "'\n");

    std::vector<std::string> own = CompileAndRun("own", source, "");
    std::vector<std::string> sql = CompileAndRun("sql", source, "-fcallfh=SQLRECIO32");
    ASSERT_EQ(own.size(), 23u) << ::testing::PrintToString(own);
    // What the main job (samples/customers/run) holds the program's lines to.
    EXPECT_EQ(own, ks::test::ReadFileLines(kSamples + "/customers/CUSTOMERS.expected"));
    EXPECT_EQ(sql, own) << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("CUSTOMER"), 4);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolCustomersTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
