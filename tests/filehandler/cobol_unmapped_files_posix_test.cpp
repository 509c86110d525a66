// With -fcallfh every file of a program reaches the file handler; the files
// the file specification does not map stay GnuCOBOL's own: a program with a
// mapped indexed file, a line-sequential report, a relative file and a
// variable-length sequential file runs as it does without the handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/support/scratch_files.h"

namespace {

using CobolUnmappedFilesTest = ks::test::CobolProgramTest;

TEST_F(CobolUnmappedFilesTest, UnmappedFilesKeepGnuCobolsOwnHandling) {
    std::string connection = UseDatabase("sqlite");
    ASSERT_TRUE(db_.Exec(
        "CREATE TABLE \"MIXED\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"NAME\" CHAR(10))"));
    Write("mixed.rdf",
          "[File]\nMaxRecLen=14\n[Fields]\n"
          "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
          "NAME=\"Column=NAME;Offset=4;Length=10;Type=1\"\n");
    Write("sqlrecio.cfg", "[Files]\nMFILE='TBL=MIXED;RDF=mixed.rdf;" + connection + "'\n");
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("MIXED"), true), "MIXED"), Expected("MIXED"))
        << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("MIXED"), 1);
    EXPECT_FALSE(std::filesystem::exists(File("MFILE")));
    EXPECT_EQ(ks::test::ReadFileBytes(File("mixed.txt")), "written: first\n");
    EXPECT_TRUE(std::filesystem::exists(File("mixed.rel")));
}

}  // namespace
