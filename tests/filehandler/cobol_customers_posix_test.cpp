// The sample customer program (samples/customers) runs through sqlrecio32
// against each test database and prints, status for status and record for
// record, what it prints on GnuCOBOL's own indexed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/support/scratch_files.h"

namespace {

const std::string kSample = std::string(KS_SAMPLES_DIR) + "/customers/";

class CobolCustomersTest : public ks::test::CobolProgramTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolCustomersTest, SampleProgramMatchesGnuCobolsOwnIndexedFile) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"CUSTOMER\"");
    Write("CUSTOMER.CRE", ks::test::ReadFileBytes(kSample + "CUSTOMER.CRE"));
    Write("customer.rdf", ks::test::ReadFileBytes(kSample + "customer.rdf"));
    Write("sqlrecio.cfg", "[Files]\nCUSTOMER='TBL=CUSTOMER;RDF=customer.rdf;" + connection + "'\n");

    std::string source = kSample + "CUSTOMERS.cbl";
    // What the main job (samples/customers/run) holds the program to.
    std::vector<std::string> expected = ks::test::ReadFileLines(kSample + "CUSTOMERS.expected");
    ASSERT_EQ(expected.size(), 23u);
    EXPECT_EQ(Run(Build(source, false), "own"), expected);
    EXPECT_EQ(Run(Build(source, true), "sql"), expected) << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("CUSTOMER"), 4);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolCustomersTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
