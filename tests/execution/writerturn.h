// Whether a writer, of the system or under the `flock` command, holds the
// writers' turn of a GnuCOBOL file: the lock on "<file>.lock".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/base/platform/files/filelock.h"

namespace ks::test {

inline bool WriterTurnHeld(const std::string& file) {
    ks::os::FileLock lock;
    std::string error;
    const auto outcome = lock.TryTake(file + ".lock", error);
    EXPECT_NE(outcome, ks::os::FileLock::Outcome::kFailed) << error;
    return outcome == ks::os::FileLock::Outcome::kBusy;
}

}  // namespace ks::test
