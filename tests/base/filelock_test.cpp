/*
 * Exercises a file lock that is tried without waiting and answers taken, busy or failed. Several
 * lock objects in one process compete for one path, so a busy answer is seen without starting a
 * second process. Files live in a scratch directory made by each test.
 */
#include "lib/base/platform/files/filelock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "lib/base/platform/files/tempfile.h"

namespace {

using Outcome = ks::os::FileLock::Outcome;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileLock, TwoLocksOfOneProcessTakeTurnsAsTwoProcessesWould) {
    ks::os::ScopedTempDirectory dir;
    const std::string path = dir.File("data.lock");
    ks::os::FileLock first;
    ks::os::FileLock second;
    std::string error;
    ASSERT_EQ(first.TryTake(path, error), Outcome::kTaken) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(second.TryTake(path, error), Outcome::kBusy);
    EXPECT_FALSE(second.held());
    // Ownership travels with the move: first holds nothing afterwards, yet the file stays locked
    // until moved releases it.
    ks::os::FileLock moved = std::move(first);
    EXPECT_FALSE(first.held());
    EXPECT_EQ(second.TryTake(path, error), Outcome::kBusy) << "the move let the lock go";
    moved.Release();
    EXPECT_EQ(second.TryTake(path, error), Outcome::kTaken) << error;
    {
        ks::os::FileLock third;
        EXPECT_EQ(third.TryTake(path, error), Outcome::kBusy);
    }
    // Assigning an empty lock over second must let go of what it held, so that first, emptied by
    // the move, can take the path again.
    second = ks::os::FileLock();
    EXPECT_EQ(first.TryTake(path, error), Outcome::kTaken) << "assignment kept the lock";
}

TEST(FileLock, AnExistingFileIsLockedAsItIs) {
    ks::os::ScopedTempDirectory dir;
    const std::string path = dir.File("kept.lock");
    // The temporary stream closes at the end of this statement, so the contents are written before
    // the lock opens the file.
    std::ofstream(path, std::ios::binary) << "contents";
    ks::os::FileLock lock;
    std::string error;
    ASSERT_EQ(lock.TryTake(path, error), Outcome::kTaken) << error;
    lock.Release();
    EXPECT_EQ(Contents(path), "contents");
}

TEST(FileLock, AFileThatCannotBeMadeFailsWithTheReason) {
    ks::os::ScopedTempDirectory dir;
    ks::os::FileLock lock;
    std::string error;
    EXPECT_EQ(lock.TryTake(dir.File("missing") + "/x.lock", error), Outcome::kFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(lock.held());
}

}  // namespace
