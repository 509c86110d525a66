/*
 * Checks two outputs of the debug log, the standard error stream and a file that cannot be opened,
 * including that text is discarded once no output is set.
 */
#include "lib/dbc/config/debugsink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

// The standard error stream as output: its descriptor is pointed at a file
// for the time of the test.
TEST(DebugSinkPosix, StandardErrorReceivesWholeLines) {
    ks::os::ScopedTempDirectory dir;
    std::string captured = dir.File("stderr.txt");
    std::FILE* file = std::fopen(captured.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Text buffered earlier must leave before the descriptor is switched, or it would end up in
    // the captured file.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(fileno(file), STDERR_FILENO), 0);

    EXPECT_TRUE(ks::debug::SetDebugOutput(ks::debug::kStandardError));
    ks_dbglog("to stderr;Password=x");
    EXPECT_TRUE(ks::debug::SetDebugOutput({}));
    ks_dbglog("discarded");

    // Flushed while the descriptor still points at the file; only then is the saved one put back.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(file);
    EXPECT_EQ(ks::test::ReadFileBytes(captured), "to stderr;Password=*****\n");
}

TEST(DebugSinkPosix, UnwritableFileDiscards) {
    // After the failed call the next line must simply vanish.
    EXPECT_FALSE(ks::debug::SetDebugOutput("/nonexistent-dir/debug.log"));
    ks_dbglog("nowhere");
    EXPECT_TRUE(ks::debug::SetDebugOutput({}));
}

}  // namespace
