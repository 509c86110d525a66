// Values at the edges of their COBOL fields go through a table and come
// back unchanged: written, read by key and rewritten, read again in key
// order, on every database. The program's output is the one GnuCOBOL's own
// indexed file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

struct RoundTripColumn {
    const char* name;
    const char* layout;  // the record-definition entry after "Column=<name>;"
    const char* sql_type;
};

// The fields of ROUNDTRIP.cbl in record order: usage, place and the column
// type each is kept in.
constexpr RoundTripColumn kRoundTripColumns[] = {
    {"ID", "Offset=0;Length=4;Type=9", "INTEGER NOT NULL PRIMARY KEY"},  // S9(9) COMP-5
    {"PACKED", "Offset=4;Length=5;Type=7;Scale=2", "DECIMAL(9,2)"},      // S9(7)V99 COMP-3
    {"WIDE", "Offset=9;Length=5;Type=7;Scale=2", "DECIMAL(15,2)"},       // S9(7)V99 COMP-3
    {"ZONED", "Offset=14;Length=9;Type=12;Scale=2", "DECIMAL(9,2)"},     // S9(7)V99
    {"BIG", "Offset=23;Length=8;Type=9", "BIGINT"},                      // S9(18) COMP-5
    {"LONGNUM", "Offset=31;Length=9;Type=7", "DECIMAL(17,0)"},           // S9(17) COMP-3
    {"TEXT", "Offset=40;Length=20;Type=1", "CHAR(20)"},                  // X(20)
    {"SMALL", "Offset=60;Length=2;Type=9", "SMALLINT"},                  // S9(4) COMP-5
    {"UPACKED", "Offset=62;Length=4;Type=19;Scale=2", "DECIMAL(7,2)"},   // 9(5)V99 COMP-3
};

class CobolRoundTripTest : public ks::test::CobolProgramTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolRoundTripTest, EveryValueComesBackAsWritten) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP TABLE \"ROUNDTRIP\"");
    std::string create = "CREATE TABLE \"ROUNDTRIP\" (";
    std::string fields;
    for (const RoundTripColumn& column : kRoundTripColumns) {
        create += "\"" + std::string(column.name) + "\" " + column.sql_type + ",";
        fields +=
            std::string(column.name) + "=\"Column=" + column.name + ";" + column.layout + "\"\n";
    }
    create.back() = ')';
    ASSERT_TRUE(db_.Exec(create));
    Write("roundtrip.rdf", "[File]\nMaxRecLen=66\n[Fields]\n" + fields);
    Write("sqlrecio.cfg", "[Files]\nRTFILE='TBL=ROUNDTRIP;RDF=roundtrip.rdf;" + connection + "'\n");
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("ROUNDTRIP"), true), "ROUNDTRIP"),
              Expected("ROUNDTRIP"))
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolRoundTripTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
