// The ISAM call layer called from several threads at once: a caller holding
// the instance's lock finds its own call's status in the public variables.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "lib/isam/isam_calls.h"
#include "tests/isam/standin_library.h"

namespace {

constexpr int kThreadRecordSize = 12;
constexpr int kCallsPerThread = 2000;

// A file of one record "0001...", built and opened by the caller's thread.
int OpenFileOfOneRecord(std::string name) {
    auto key = ks::test::MakeKeyDesc<ks::cisam::disam_keydesc>({{0, 4}});
    int file = ks_disam_isbuild(name.data(), kThreadRecordSize, &key,
                                ks::cisam::kInOut | ks::cisam::kManualLock);
    if (file < 0) {
        return -1;
    }
    std::vector<char> record = ks::test::Record("0001 record", kThreadRecordSize);
    return ks_disam_iswrite(file, record.data()) == 0 ? file : -1;
}

// Reads of `key` on `file`, each with its status read under the call
// layer's lock: how many found a status not their own.
int ReadsWithOtherStatus(int file, const char* key, int expected_result, int expected_iserrno) {
    std::vector<char> record(kThreadRecordSize, ' ');
    int wrong = 0;
    for (int i = 0; i < kCallsPerThread; ++i) {
        std::copy_n(key, 4, record.begin());
        std::lock_guard<ks::os::CriticalSection> hold(ks_disam_lock());
        const int result = ks_disam_isread(file, record.data(), ks::cisam::kEqual);
        if (result != expected_result || ks_disam_iserrno != expected_iserrno) {
            ++wrong;
        }
    }
    return wrong;
}

// Reads of a missing key by a caller that takes no lock of its own.
void ReadsOfAMissingKey(int file) {
    std::vector<char> record = ks::test::Record("0002", kThreadRecordSize);
    for (int i = 0; i < kCallsPerThread; ++i) {
        ks_disam_isread(file, record.data(), ks::cisam::kEqual);
    }
}

TEST(CallLayerThreadsTest, AHolderOfTheLockReadsItsOwnCallsStatus) {
    ks::os::ScopedTempDirectory dir;
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_WRAP32", ks::test::StandinPath(KS_ISAM_DISAM_FILE));
    ks::test::Initialised init(ks_disam_init, ks_disam_term);
    ASSERT_EQ(init.result(), 1);
    const int found_file = OpenFileOfOneRecord(dir.File("found"));
    const int missing_file = OpenFileOfOneRecord(dir.File("missing"));
    ASSERT_GT(found_file, 0);
    ASSERT_GT(missing_file, 0);
    // One thread finds its record every time, holding the lock; the other
    // never finds its own, without the lock: a status the other thread's
    // call published in between would show.
    int wrong = 0;
    std::thread finder([&] { wrong = ReadsWithOtherStatus(found_file, "0001", 0, 0); });
    std::thread misser([&] { ReadsOfAMissingKey(missing_file); });
    finder.join();
    misser.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ReadsWithOtherStatus(missing_file, "0002", -1, ks::cisam::kNoRecord), 0);
    EXPECT_EQ(ks_disam_isclose(found_file), 0);
    EXPECT_EQ(ks_disam_isclose(missing_file), 0);
}

}  // namespace
