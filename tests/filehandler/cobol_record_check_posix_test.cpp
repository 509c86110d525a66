// A record-definition file is checked against the program's record at
// OPEN: a record length that differs, a field outside the record or over
// another, a length or offset out of range or an unknown type code makes
// the OPEN fail with "39" and a logged reason naming the file and the field,
// where the handler would otherwise lose bytes of every record or touch
// memory that is not the record's.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

// The three valid entries follow one another without a gap: ID takes bytes 0 to 3, NAME 4 to 33
// and AMOUNT 34 to 41, 42 bytes in all. Cases replace one or two of them and keep the rest, so a
// changed offset or length here shifts what every case tests.
constexpr const char* kCheckedId = "ID=\"Column=ID;Offset=0;Length=4;Type=9\"\n";
constexpr const char* kCheckedName = "NAME=\"Column=NAME;Offset=4;Length=30;Type=1\"\n";
constexpr const char* kCheckedAmount =
    "AMOUNT=\"Column=AMOUNT;Offset=34;Length=8;Type=12;Scale=2\"\n";

// `reason` also selects the branch of the test, so it must be an empty string, not null, where the
// OPEN is to succeed.
struct RecordCheck {
    const char* what;
    std::string definitions;  // the record-definition file
    const char* reason;       // in the logged line; empty: the OPEN succeeds
};

// Most refused cases break one thing. The shorter record is consistent in itself (4 + 28 + 8 =
// 40), so only the program's record contradicts it. Offset 4294967330 is 2^32 + 34: cut to 32 bits
// it would become 34, the right place, and pass unnoticed. In the overlap case AMOUNT starts at 30
// while NAME runs to 33, so they share four bytes.
const RecordCheck kRecordChecks[] = {
    {"fits",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId + kCheckedName + kCheckedAmount,
     ""},
    {"fits without MaxRecLen",
     std::string("[Fields]\n") + kCheckedId + kCheckedName + kCheckedAmount, ""},
    {"shorter record",
     std::string("[File]\nMaxRecLen=40\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=4;Length=28;Type=1\"\n"
         "AMOUNT=\"Column=AMOUNT;Offset=32;Length=8;Type=12;Scale=2\"\n",
     "record length 40"},
    {"longer record",
     std::string("[File]\nMaxRecLen=44\n[Fields]\n") + kCheckedId + kCheckedName +
         "AMOUNT=\"Column=AMOUNT;Offset=34;Length=10;Type=12;Scale=2\"\n",
     "table row size 44"},
    {"MaxRecLen -1",
     std::string("[File]\nMaxRecLen=-1\n[Fields]\n") + kCheckedId + kCheckedName + kCheckedAmount,
     "MaxRecLen"},
    {"MaxRecLen 1000",
     std::string("[File]\nMaxRecLen=1000\n[Fields]\n") + kCheckedId + kCheckedName + kCheckedAmount,
     "record length 1000"},
    {"field far outside",
     std::string("[Fields]\n") + kCheckedId + kCheckedName + kCheckedAmount +
         "FAR=\"Column=FAR;Offset=30000;Length=4;Type=1\"\n",
     "FAR"},
    {"negative offset",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=-4;Length=30;Type=1\"\n" + kCheckedAmount,
     "NAME"},
    {"offset beyond 32 bits",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId + kCheckedName +
         "AMOUNT=\"Column=AMOUNT;Offset=4294967330;Length=8;Type=12;Scale=2\"\n",
     "AMOUNT"},
    {"negative length",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=4;Length=-1;Type=1\"\n" + kCheckedAmount,
     "NAME"},
    {"huge length",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=4;Length=99999999;Type=1\"\n" + kCheckedAmount,
     "NAME"},
    {"zero length",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=4;Length=0;Type=1\"\n" + kCheckedAmount,
     "NAME"},
    {"unknown type code",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId +
         "NAME=\"Column=NAME;Offset=4;Length=30;Type=99\"\n" + kCheckedAmount,
     "NAME"},
    {"overlapping fields",
     std::string("[File]\nMaxRecLen=42\n[Fields]\n") + kCheckedId + kCheckedName +
         "AMOUNT=\"Column=AMOUNT;Offset=30;Length=8;Type=12;Scale=2\"\n",
     "AMOUNT"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `RecordCheck`; without it a failure would show the struct as raw bytes.
void PrintTo(const RecordCheck& check, std::ostream* out) {
    *out << check.what;
}

class CobolRecordCheckTest : public ks::test::CobolProgramTest,
                             public ::testing::WithParamInterface<RecordCheck> {};

TEST_P(CobolRecordCheckTest, OpenRefusesADefinitionThatDoesNotFitTheRecord) {
    const RecordCheck& check = GetParam();
    std::string connection = UseDatabase("sqlite");
    // The table has a FAR column although most definitions leave it out, so the case that maps FAR
    // is not refused merely for a missing column.
    ASSERT_TRUE(
        db_.Exec("CREATE TABLE \"CHECKS\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, "
                 "\"NAME\" CHAR(30), \"AMOUNT\" DECIMAL(8,2), \"FAR\" CHAR(4))"));
    Write("checks.rdf", check.definitions);
    Write("sqlrecio.cfg", "[Files]\nCFILE='TBL=CHECKS;RDF=checks.rdf;" + connection + "'\n");
    // The executable is built once per process and shared by the cases; only the definition file
    // differs between them.
    std::vector<std::string> output =
        Run(Build(ks::test::ProgramSource("RECCHECK"), true), "RECCHECK");
    std::vector<std::string> log = LogMessages();
    if (std::string(check.reason).empty()) {
        EXPECT_EQ(output, Expected("RECCHECK")) << ::testing::PrintToString(log);
        return;
    }
    // Comparing the whole output also shows that the program prints nothing after the failed OPEN.
    EXPECT_EQ(output, std::vector<std::string>{"OPEN     39"});
    EXPECT_EQ(db_.Count("CHECKS"), 0);
    // This has to stop the test, since `log.back()` below is undefined on an empty log.
    ASSERT_FALSE(log.empty());
    // The reason may stand in any line, but the last one must end with the quoted file name.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(check.reason) != std::string::npos;
    })) << ::testing::PrintToString(log);
    EXPECT_TRUE(log.back().ends_with("\"CFILE\"")) << log.back();
}

INSTANTIATE_TEST_SUITE_P(Definitions, CobolRecordCheckTest, ::testing::ValuesIn(kRecordChecks),
                         [](const ::testing::TestParamInfo<RecordCheck>& param_info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "MaxRecLen -1" becomes "MaxRecLen__1". Labels that differ only in
                             // punctuation would collide.
                             std::string name;
                             for (char c : std::string(param_info.param.what)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
