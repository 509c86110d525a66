// A shared object exports exactly the entries of its exports list: the
// foundation inside it stays private, so deliverables never bind to each
// other's copy.
#include <gtest/gtest.h>

#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/process.h"

namespace {

std::string ProbePath() {
    std::string program = ks::os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + KS_PROBE_FILE_NAME;
}

TEST(SharedObjectExports, OnlyTheListedEntriesLeaveTheObject) {
    ks::os::DynamicLibrary probe;
    ASSERT_TRUE(probe.Load(ProbePath())) << probe.error();
    EXPECT_NE(probe.Symbol("Probe_probe_isamdrv32"), nullptr) << probe.error();
    for (const char* hidden : {"DBCRegisterMsgS", "DBCCreateMsgQueueS", "ks_hpalloc", "ks_lscreate",
                               "_ZN2ks3dbc16kMessagePrefixesE"}) {
        EXPECT_EQ(probe.Symbol(hidden), nullptr) << hidden;
    }
}

}  // namespace
