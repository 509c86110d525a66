// The ISAM back end's checks on open, and its waits for locked records with
// a counting clock: "Timeout" budgets, "RetryTimeout" counts, a waiting file
// that lets other files of its instance run, and read locks under
// ReadCommitted; on local files and on a test file server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/backend_fixture.h"

namespace {

using ks::test::BoundInstance;
using ks::test::FilePlace;
using ks::test::PathCase;

// Runs each test on every path of kPaths, against a file of three records written in SetUp. Two
// opens of that file in the same thread play holder and waiter: one locks a record, the other
// tries to read it. The installed pause function only adds up seconds, so a wait of 50 seconds
// takes no real time and its length can be compared exactly. That function and its counter are
// shared by all tests, so SetUp resets them and TearDown puts the former function back.
constexpr const char* kAttrs =
    "MaxRecLen=20;Keys={{Unique=Yes;Components={{Offset=0;Length=4}}},{Unique=No;Offset=4;"
    "Length=2}}";

// Counts the pauses instead of sleeping, and runs `on_pause` at each.
struct CountingClock {
    // A sum of seconds, not a number of calls.
    static inline int pauses = 0;
    static inline std::function<void(int)> on_pause;
    static void Pause(int seconds) {
        // Added before the hook runs, so the hook sees a total that includes the present pause.
        pauses += seconds;
        if (on_pause) {
            on_pause(pauses);
        }
    }
};

class IsamBackEndLocks : public ::testing::TestWithParam<PathCase> {
  protected:
    void SetUp() override {
        // Keeps the former pause function, which TearDown needs to restore.
        previous_ = ks::files::SetIsamPause(CountingClock::Pause);
        CountingClock::pauses = 0;
        CountingClock::on_pause = nullptr;
        ASSERT_EQ(be_->create_file(be_.queue(), name_.c_str(), kAttrs), DBC_SUCCESS);
        DBCHANDLE file = Open("Mode=IO");
        // By kAttrs, "0001AAone" has the unique first key "0001" in bytes 0 to 3 and the second
        // key "AA" in bytes 4 and 5. The second key sorts the rows AA, AB, BB.
        for (const char* row : {"0001AAone", "0002ABtwo", "0003BBthree"}) {
            std::vector<char> record = ks::test::Record(row, 20);
            be_->write(be_.queue(), file, 0, 20, record.data());
        }
        be_->close_file(be_.queue(), file);
    }
    void TearDown() override {
        // A hook may hold references to a test's local variables, which are gone by now, so it
        // must not outlive the test.
        CountingClock::on_pause = nullptr;
        ks::files::SetIsamPause(previous_);
    }

    DBCHANDLE Open(const std::string& mode, const char* attrs = kAttrs) {
        return be_->open_file(be_.queue(), name_.c_str(), mode.c_str(), attrs);
    }
    // Locks record `id` through `file`.
    DBCRETURN ReadLocked(DBCHANDLE file, const char* id, int lock = 1) {
        // The id lies at offset 0, where key 1 is, so the buffer serves as the search key.
        std::vector<char> record = ks::test::Record(id, 20);
        std::uint32_t length = 0;
        return be_->read_random(be_.queue(), file, 1, lock, &length, record.data());
    }

    BoundInstance be_{GetParam().instance};
    FilePlace place_{GetParam()};
    // Built from place_, which must stay declared before it.
    std::string name_ = place_.File("locks.dat");
    ks::files::IsamPause previous_ = nullptr;
};

TEST_P(IsamBackEndLocks, KeyAndLengthChecksOnOpen) {
    struct Case {
        const char* mode;
        const char* attrs;
        bool opens;
    };
    // The file has records of 20 bytes and two keys. One key instead of two, or a first key of 3
    // bytes instead of 4, is refused, and CheckKeys=No lets the missing key pass. Lengths of 30
    // and 10 are both refused; CheckReclen=No lets the shorter 10 pass but still not 30.
    const Case cases[] = {
        {"", kAttrs, true},
        {"", "MaxRecLen=20;Keys={{Offset=0;Length=4}}", false},
        {"CheckKeys=No", "MaxRecLen=20;Keys={{Offset=0;Length=4}}", true},
        {"", "MaxRecLen=20;Keys={{Offset=0;Length=3},{Offset=4;Length=2}}", false},
        {"", "MaxRecLen=30;Keys={{Offset=0;Length=4},{Offset=4;Length=2}}", false},
        {"", "MaxRecLen=10;Keys={{Offset=0;Length=4},{Offset=4;Length=2}}", false},
        {"CheckReclen=No", "MaxRecLen=10;Keys={{Offset=0;Length=4},{Offset=4;Length=2}}", true},
        {"CheckReclen=No", "MaxRecLen=30;Keys={{Offset=0;Length=4},{Offset=4;Length=2}}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.attrs);
        DBCHANDLE file = Open(c.mode, c.attrs);
        // Open returns just a handle, so the code is taken from the queue. Outcome also empties
        // the queue, which keeps one case's message out of the next.
        std::string outcome = be_.Outcome(DBCGetMsgCodeS(be_.queue()));
        if (c.opens) {
            EXPECT_NE(file, nullptr);
            EXPECT_EQ(outcome, "0");
            be_->close_file(be_.queue(), file);
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(outcome, "-1 HY000 Error opening file " + name_ + ", File Status: 39|");
        }
    }
}

TEST_P(IsamBackEndLocks, RetryTimeoutEndsTheWaitWithCodeTwo) {
    DBCHANDLE holder = Open("Mode=IO;Lock=Manual");
    // With Timeout=0 the wait is bounded by RetryTimeout alone, here 5 counted seconds.
    DBCHANDLE waiter = Open("Mode=IO;Lock=Manual;Timeout=0;RetryTimeout=5");
    ASSERT_EQ(ReadLocked(holder, "0002"), DBC_SUCCESS);
    EXPECT_EQ(be_.Outcome(ReadLocked(waiter, "0002")),
              "-1 HY000 Error reading a record of file " + name_ + ", File Status: 107, 0|")
        << "a keyed read reports the lock";
    EXPECT_EQ(CountingClock::pauses, 5);
    DBCFreeMsgsS(be_.queue());
    // Starts the count afresh, so the next wait is measured by itself.
    CountingClock::pauses = 0;
    std::vector<char> record(20);
    std::uint32_t length = 0;
    // Reads by the second key, whose order begins with AA, the record 0001, which nobody holds.
    DBCRETURN code = be_->read_first(be_.queue(), waiter, 2, 1, &length, record.data());
    EXPECT_EQ(be_.Outcome(code), "0") << "AA is free";
    EXPECT_EQ(be_.Outcome(be_->read_next(be_.queue(), waiter, 1, &length, record.data())), "2")
        << "AB stays locked: code 2 without a message";
    EXPECT_EQ(CountingClock::pauses, 5);
    be_->release(be_.queue(), holder);
    // Giving up did not move the file's position: the same read now delivers 0002 and does not go
    // on to 0003.
    ASSERT_EQ(be_->read_next(be_.queue(), waiter, 1, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(std::string(record.data(), 4), "0002") << "the record it gave up on, once free";
    be_->close_file(be_.queue(), waiter);
    be_->close_file(be_.queue(), holder);
}

TEST_P(IsamBackEndLocks, TimeoutIsABudgetRefilledAfterAFailure) {
    DBCHANDLE holder = Open("Mode=IO;Lock=Manual");
    // No RetryTimeout here: the 50 seconds of Timeout are what ends the wait, with state HYT00 in
    // place of a file status.
    DBCHANDLE waiter = Open("Mode=IO;Lock=Manual;Timeout=50");
    ASSERT_EQ(ReadLocked(holder, "0001"), DBC_SUCCESS);
    std::vector<char> record(20);
    std::uint32_t length = 0;
    EXPECT_EQ(be_.Outcome(be_->read_first(be_.queue(), waiter, 1, 1, &length, record.data())),
              "-1 HYT00 Timeout expired when accessing the file " + name_ + "|");
    EXPECT_EQ(CountingClock::pauses, 50);
    CountingClock::pauses = 0;
    // Only 0001 is locked, so a second timeout also shows that the failed read_first did not pass
    // over it. The 50 counted anew show that the failure restored the whole budget.
    EXPECT_EQ(be_.Outcome(be_->read_next(be_.queue(), waiter, 1, &length, record.data())),
              "-1 HYT00 Timeout expired when accessing the file " + name_ + "|")
        << "the full budget again";
    EXPECT_EQ(CountingClock::pauses, 50);
    be_->close_file(be_.queue(), waiter);
    be_->close_file(be_.queue(), holder);
}

TEST_P(IsamBackEndLocks, AWaitingFileLetsTheHolderOfItsInstanceRelease) {
    DBCHANDLE holder = Open("Mode=IO;Lock=Manual");
    // Neither timeout is given, so the hook below is what ends this wait.
    DBCHANDLE waiter = Open("Mode=IO;Lock=Manual");
    ASSERT_EQ(ReadLocked(holder, "0003"), DBC_SUCCESS);
    // The holder releases while the waiter pauses: the pause must not keep
    // the instance's mutex.
    CountingClock::on_pause = [&](int pauses) {
        if (pauses == 3) {
            be_->release(be_.queue(), holder);
        }
    };
    EXPECT_EQ(ReadLocked(waiter, "0003"), DBC_SUCCESS);
    // Released during the third second, the record is read at the next try without a further
    // pause.
    EXPECT_EQ(CountingClock::pauses, 3);
    be_->close_file(be_.queue(), waiter);
    be_->close_file(be_.queue(), holder);
}

TEST_P(IsamBackEndLocks, ALockedReadUnderReadCommittedKeepsItsLock) {
    DBCHANDLE holder = Open("Mode=IO;Lock=Manual;IsolationLevel=ReadCommitted");
    DBCHANDLE waiter = Open("Mode=IO;Lock=Manual;RetryTimeout=1");
    ASSERT_EQ(ReadLocked(holder, "0001", 1), DBC_SUCCESS);
    EXPECT_NE(ReadLocked(waiter, "0001"), DBC_SUCCESS) << "Lock=1 with ReadCommitted locks";
    DBCFreeMsgsS(be_.queue());
    // Lock 0 in place of 1: under ReadCommitted such a read leaves no lock behind, so the waiter
    // gets 0002 although the holder has not called release.
    ASSERT_EQ(ReadLocked(holder, "0002", 0), DBC_SUCCESS);
    EXPECT_EQ(ReadLocked(waiter, "0002"), DBC_SUCCESS) << "a read without Lock lets go";
    be_->close_file(be_.queue(), waiter);
    be_->close_file(be_.queue(), holder);
}

TEST_P(IsamBackEndLocks, VariableLengthRecordsThroughTheBackEnd) {
    if (!GetParam().remote && GetParam().instance.type != FH_DISAM) {
        GTEST_SKIP() << "the local mbp libraries report no record length";
    }
    std::string name = place_.File("var.dat");
    const char* attrs =
        "RecordingMode=Variable;MaxRecLen=30;MinRecLen=8;Keys={{Offset=0;Length=4}}";
    ASSERT_EQ(be_.Outcome(be_->create_file(be_.queue(), name.c_str(), attrs)), "0");
    DBCHANDLE file = be_->open_file(be_.queue(), name.c_str(), "Mode=IO", attrs);
    ASSERT_NE(file, nullptr) << be_.Outcome(-1);
    std::vector<char> record = ks::test::Record("0001twelve..", 30);
    // The buffer has 30 bytes but the record is 12 long: four of key, "twelve" and two dots. That
    // lies between MinRecLen 8 and MaxRecLen 30.
    ASSERT_EQ(be_->write(be_.queue(), file, 0, 12, record.data()), DBC_SUCCESS);
    std::uint32_t length = 0;
    ASSERT_EQ(be_->read_first(be_.queue(), file, 0, 0, &length, record.data()), DBC_SUCCESS);
    // length was set to 0 before, so the 12 must come from the read.
    EXPECT_EQ(length, 12u);
    be_->close_file(be_.queue(), file);
    char info[256] = "";
    // Passed by address: it tells the call how much room info has.
    int capacity = sizeof info;
    ASSERT_EQ(be_->get_file_info(be_.queue(), name.c_str(), info, &capacity), DBC_SUCCESS);
    // The description is written out in full: the key was given without Unique and comes back as
    // Unique=Yes, with its part under Components.
    EXPECT_EQ(std::string(info),
              "Organization=Indexed;RecordingMode=Variable;MaxRecLen=30;MinRecLen=8;"
              "Keys={{Unique=Yes;Components={{Offset=0;Length=4}}}}");
    EXPECT_EQ(be_->get_record_count(be_.queue(), name.c_str(), attrs), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, IsamBackEndLocks, ::testing::ValuesIn(ks::test::kPaths),
                         [](const auto& param_info) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // so "C-ISAM on a server" becomes "CISAM_on_a_server".
                             std::string name = param_info.param.label;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             // std::remove only moves the kept characters forward; erase then cuts
                             // off the rest.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
