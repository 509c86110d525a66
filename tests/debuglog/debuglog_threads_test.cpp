/*
 * Four threads write long lines to one log while a fifth reads the configuration again and again,
 * which opens the same output anew. After all have been joined, the lines in the file are counted
 * and compared with those that were sent.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/threads/thread.h"
#include "lib/dbc/config/debuglog.h"
#include "tests/support/scratch_files.h"

namespace {

// Threads log long lines while another thread reads the configuration again
// and again: every line arrives whole, and none is lost.
TEST(DebugLogThreads, LinesNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 100;
    ks::os::ScopedTempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    std::string log = dir.File("threads.log");
    ASSERT_TRUE(ks::test::WriteFileBytes(dir.File("debug.ini"),
                                         "[Flags]\nWorker=ON\n[Output]\nFile=" + log + "\n"));
    ks::os::ScopedEnv windir("KESTRUM_WINDIR", dir.path());
    ks::os::ScopedEnv config("KSDEBUGCONF", "debug.ini");
    DBCDebugLogInitializeS();

    // Long lines, so that a line written in pieces would show.
    auto line_text = [](int thread, int line) {
        // Each thread fills its lines with its own letter, 'a' to 'd', so a mixed line would match
        // no expected one. With "Worker:\t" a line has at most 1525 characters and stays below the
        // cut at 2047.
        return "thread " + std::to_string(thread) + " line " + std::to_string(line) + " " +
               std::string(1500, static_cast<char>('a' + thread));
    };
    std::vector<ks::os::Thread> workers(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // The number is captured by value because the loop goes on changing it while the thread
        // runs.
        ASSERT_TRUE(workers[t].Start([t, &line_text] {
            for (int i = 0; i < kLinesPerThread; ++i) {
                std::string text = line_text(t, i);
                // Even lines take the way through the categories, odd ones go straight to the
                // output. The prefix is added by hand there, so both ways give the same form.
                if (i % 2 == 0) {
                    DBCDebugLogS("Worker", text.c_str());
                } else {
                    ks_dbglog(("Worker:\t" + text).c_str());
                }
            }
        }));
    }
    ks::os::Thread reinit;
    ASSERT_TRUE(reinit.Start([] {
        for (int i = 0; i < 20; ++i) {
            DBCDebugLogInitializeS();
        }
    }));
    for (ks::os::Thread& worker : workers) {
        ASSERT_TRUE(worker.Join());
    }
    ASSERT_TRUE(reinit.Join());
    // The log is closed only after the last writer has ended, and before it is read.
    ks::debug::SetDebugOutput({});

    std::map<std::string, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            ++expected["Worker:\t" + line_text(t, i)];
        }
    }
    std::map<std::string, int> seen;
    for (const std::string& line : ks::test::ReadFileLines(log)) {
        ++seen[line];
    }
    EXPECT_EQ(seen.size(), expected.size());
    // The maps hold counts, so a line written twice fails as well as a missing one, even when the
    // number of different lines is right.
    EXPECT_TRUE(seen == expected) << "lines were mixed, lost or repeated";
}

}  // namespace
