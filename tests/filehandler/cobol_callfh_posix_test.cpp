// GnuCOBOL programs reach sqlrecio32 as their external file handler
// (cobc -fcallfh=SQLRECIO32, and $SET CALLFH(SQLRECIO)) and get the statuses
// of the dispatch in their FILE STATUS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

using CobolCallfhTest = ks::test::CobolProgramTest;

TEST_F(CobolCallfhTest, ProgramSeesTheStatusesOfTheDispatch) {
    Write("sqlrecio.cfg", "[Files]\nCUSTFILE=TBL=public.cust;DSN=pg\n");
    SetEnv("TLM_DATA_DEFINITIONS", File(""));
    SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("fhprobe"), true), "fhprobe"), Expected("fhprobe"));
    const std::string prefix = "[KESTRUM][SQLRECIO]";
    // The driver manager's diagnostics come first; the reasons name the files.
    std::vector<std::string> reasons;
    for (const std::string& message : LogMessages()) {
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        if (message.starts_with(prefix)) {
            reasons.push_back(message);
        }
    }
    const std::string unconnected = "The data source cannot be connected: ";
    EXPECT_EQ(reasons,
              (std::vector<std::string>{prefix + unconnected + "TBL=dbo.CUST;DSN=Sales;PWD=*****",
                                        prefix + unconnected + "CUSTFILE"}));
    const std::vector<std::string> log = LogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(),
              "The file name stands for no file specification (no entry in section [Files] of " +
                  File("sqlrecio.cfg") +
                  "); the COBOL run time's own file handler takes the file: \"NOFILE\"");
}

TEST_F(CobolCallfhTest, DirectiveBindsTheShortName) {
    EXPECT_EQ(Run(Build(ks::test::ProgramSource("setfh"), false), "setfh"), Expected("setfh"));
}

}  // namespace
