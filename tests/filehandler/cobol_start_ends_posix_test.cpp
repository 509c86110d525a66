// START FIRST and START LAST (GnuCOBOL's own operation codes) position on
// the first and the last record by the key, as with GnuCOBOL's own indexed
// file, also after a START on an alternate key.
#include <gtest/gtest.h>

#include <string>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolStartEndsTest : public ks::test::CobolProgramTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolStartEndsTest, StartFirstAndLastPositionByTheKey) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"STARTENDS\"");
    ASSERT_TRUE(db_.Exec(
        "CREATE TABLE \"STARTENDS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"CITY\" CHAR(10))"));
    ASSERT_TRUE(db_.Exec("CREATE INDEX \"STARTENDS_CITY\" ON \"STARTENDS\" (\"CITY\")"));
    Write("startends.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "CITY=\"Column=CITY;Offset=4;Length=10;Type=1\"\n");
    Write("sqlrecio.cfg", "[Files]\nSFILE='TBL=STARTENDS;RDF=startends.rdf;" + connection + "'\n");
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("STARTEND"), true), "STARTEND"),
              Expected("STARTEND"))
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolStartEndsTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
