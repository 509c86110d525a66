// A GnuCOBOL program opens a table of an SQLite database through sqlrecio32
// (cobc -fcallfh=SQLRECIO32): OPEN OUTPUT empties it, OPEN INPUT and I-O
// open it again, CLOSE closes it, and a record that does not fit the table
// is refused with "39", also when the OPEN is tried again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

using CobolTablesTest = ks::test::CobolProgramTest;

TEST_F(CobolTablesTest, ProgramOpensAndClosesATable) {
    ASSERT_TRUE(UseWay("sqlite", {{"CUSTFILE", "CUST"}})) << skipped_;
    EXPECT_EQ(RunProgram("fhtables", "sqlite"), Expected("fhtables"));
    EXPECT_EQ(db_.Count("CUST"), 0);
    std::vector<std::string> log = LogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(),
              "File record length 14 and table row size 21 are different: \"CUSTFILE\"");
}

}  // namespace
