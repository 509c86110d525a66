// The stand-in library between processes: an open file's next call sees
// what another process changed, record and file locks conflict with another
// process, and a writer killed in the middle of its writes leaves every
// record it completed intact.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

constexpr int kProcessReclen = 32;

// The record the killed writer writes as its n-th (n below 10000).
std::string ChildRecord(int n) {
    std::string text =
        std::to_string(10000 + n).substr(1) + " written by the child " + std::to_string(n);
    text.resize(kProcessReclen, ' ');
    return text;
}

class StandinProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(isam_.Bind(ks::test::StandinPath(KS_ISAM_MBP4K_FILE))) << isam_.library.error();
        name_ = dir_.File("shared");
        int fd = isam_.isbuild(name_.data(), kProcessReclen, &key_, kInOut | kExclusiveLock);
        ASSERT_GE(fd, 0) << *isam_.iserrno;
        std::vector<char> record = Record("0001first", kProcessReclen);
        ASSERT_EQ(isam_.iswrite(fd, record.data()), 0);
        isam_.isclose(fd);
    }

    // Runs `child` in a forked process and answers its exit status.
    template <typename Child>
    int InChild(Child child) {
        pid_t pid = fork();
        if (pid == 0) {
            _exit(child());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ks::test::StandinLibrary isam_;
    ks::os::ScopedTempDirectory dir_;
    std::string name_;
    keydesc key_ = MakeKeyDesc({{0, 4}});
};

TEST_F(StandinProcessTest, TheNextCallSeesWhatAnotherProcessChanged) {
    int fd = isam_.isopen(name_.data(), kInput | kManualLock);
    ASSERT_GE(fd, 0);
    std::vector<char> record = Record("0001", kProcessReclen);
    ASSERT_EQ(isam_.isread(fd, record.data(), kEqual), 0);
    // Each change is made by a process of its own while this open file
    // stays open; the read after it must find the record as changed.
    struct Change {
        const char* change;  // iswrite, isrewrite or isdelete of `text`
        const char* text;
        const char* read;  // the record a keyed read of its first 4 bytes finds, or null
    };
    const Change steps[] = {
        {"iswrite", "0002second", "0002second"},
        {"isrewrite", "0002changed", "0002changed"},
        {"isrewrite", "0001first again", "0001first again"},
        {"isdelete", "0002", nullptr},
        {"iswrite", "0002back", "0002back"},
    };
    for (const Change& step : steps) {
        SCOPED_TRACE(std::string(step.change) + " " + step.text);
        EXPECT_EQ(InChild([&] {
                      int other = isam_.isopen(name_.data(), kInOut | kManualLock);
                      std::vector<char> changed = Record(step.text, kProcessReclen);
                      const std::string how = step.change;
                      int result = how == "iswrite"     ? isam_.iswrite(other, changed.data())
                                   : how == "isrewrite" ? isam_.isrewrite(other, changed.data())
                                                        : isam_.isdelete(other, changed.data());
                      isam_.isclose(other);
                      return result == 0 ? 0 : 1;
                  }),
                  0);
        std::vector<char> found = Record(std::string_view(step.text, 4), kProcessReclen);
        int result = isam_.isread(fd, found.data(), kEqual);
        if (step.read == nullptr) {
            EXPECT_NE(result, 0);
            EXPECT_EQ(*isam_.iserrno, kNoRecord);
        } else {
            ASSERT_EQ(result, 0) << *isam_.iserrno;
            EXPECT_EQ(std::string(found.data(), kProcessReclen),
                      std::string(Record(step.read, kProcessReclen).data(), kProcessReclen));
        }
    }
    isam_.isclose(fd);
}

TEST_F(StandinProcessTest, AKeysRunCountsWhatAnotherProcessChanged) {
    using ReadRun = int (*)(int, char*, int, unsigned int*);
    const auto read_run = reinterpret_cast<ReadRun>(isam_.library.Symbol("isreadrun"));
    ASSERT_NE(read_run, nullptr);
    int fd = isam_.isopen(name_.data(), kInput | kManualLock);
    ASSERT_GE(fd, 0);
    // The run of "00" from the record of "0001": what it passes and the
    // record it delivers last, after a change by a process of its own.
    struct RunStep {
        bool write;  // else a delete
        const char* text;
        const char* run;  // "<passed> <first 4 bytes delivered>"
    };
    const RunStep steps[] = {
        {true, "0002second", "1 0002"}, {true, "0003third", "2 0003"},
        {true, "0104other", "2 0003"},  {false, "0002", "1 0003"},
        {false, "0003", "0 0104"},
    };
    for (const RunStep& step : steps) {
        SCOPED_TRACE(std::string(step.write ? "write " : "delete ") + step.text);
        std::vector<char> record = Record("0001", kProcessReclen);
        ASSERT_EQ(isam_.isread(fd, record.data(), kEqual), 0) << *isam_.iserrno;
        // Between the read and the run.
        ASSERT_EQ(InChild([&] {
                      int other = isam_.isopen(name_.data(), kInOut | kManualLock);
                      std::vector<char> changed = Record(step.text, kProcessReclen);
                      int result = step.write ? isam_.iswrite(other, changed.data())
                                              : isam_.isdelete(other, changed.data());
                      isam_.isclose(other);
                      return result == 0 ? 0 : 1;
                  }),
                  0);
        unsigned int passed = 0;
        ASSERT_EQ(read_run(fd, record.data(), 2, &passed), 0) << *isam_.iserrno;
        EXPECT_EQ(std::to_string(passed) + " " + std::string(record.data(), 4), step.run);
    }
    isam_.isclose(fd);
}

TEST_F(StandinProcessTest, RecordAndFileLocksConflictWithAnotherProcess) {
    int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
    ASSERT_GE(fd, 0);
    std::vector<char> record = Record("0001", kProcessReclen);
    ASSERT_EQ(isam_.isread(fd, record.data(), kEqual | kLockRead), 0);
    auto try_lock = [&] {
        int other = isam_.isopen(name_.data(), kInOut | kManualLock);
        std::vector<char> key = Record("0001", kProcessReclen);
        int result = isam_.isread(other, key.data(), kEqual | kLockRead);
        return result == 0 ? 0 : *isam_.iserrno;
    };
    EXPECT_EQ(InChild(try_lock), kLocked);
    isam_.isrelease(fd);
    EXPECT_EQ(InChild(try_lock), 0);
    isam_.isclose(fd);

    fd = isam_.isopen(name_.data(), kInOut | kExclusiveLock);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(InChild([&] { return isam_.isopen(name_.data(), kInput) >= 0 ? 0 : *isam_.iserrno; }),
              kFileLocked);
    isam_.isclose(fd);
}

TEST_F(StandinProcessTest, AWriterKilledMidwayLeavesEveryCompletedRecord) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
        for (int n = 2;; ++n) {
            std::string text = ChildRecord(n);
            if (n >= 10000 || isam_.iswrite(fd, text.data()) != 0 ||
                write(pipe_ends[1], &n, sizeof n) != sizeof n) {
                _exit(1);
            }
        }
    }
    close(pipe_ends[1]);
    int done = 0;
    for (int n = 0; done < 1500 && read(pipe_ends[0], &n, sizeof n) == sizeof n;) {
        done = n;
    }
    kill(pid, SIGKILL);
    for (int n = 0; read(pipe_ends[0], &n, sizeof n) == sizeof n;) {
        done = n;
    }
    close(pipe_ends[0]);
    waitpid(pid, nullptr, 0);
    ASSERT_GE(done, 1500);

    int fd = isam_.isopen(name_.data(), kInput | kManualLock);
    ASSERT_GE(fd, 0) << *isam_.iserrno;
    for (int n = 2; n <= done; ++n) {
        std::string expected = ChildRecord(n);
        std::vector<char> record = Record(expected.substr(0, 4), kProcessReclen);
        ASSERT_EQ(isam_.isread(fd, record.data(), kEqual), 0) << n;
        ASSERT_EQ(std::string(record.data(), kProcessReclen), expected);
    }
    isam_.isclose(fd);
}

// Two processes add to one record of a file of many, each reading it with
// its lock before the rewrite as the back end does (a locked read is tried
// again on the current record): the read always finds the record, also
// when the other process changed the file while the lock was taken, and the
// record ends with every increment.
TEST_F(StandinProcessTest, ALockedReadAlwaysFindsTheRecordTheOtherProcessChanged) {
    constexpr int kRecords = 1000;
    constexpr int kIncrements = 2000;
    {
        int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
        ASSERT_GE(fd, 0);
        for (int n = 2; n <= kRecords; ++n) {
            std::string text = std::to_string(10000 + n).substr(1) + "00000000";
            std::vector<char> record = Record(text, kProcessReclen);
            ASSERT_EQ(isam_.iswrite(fd, record.data()), 0) << n;
        }
        isam_.isclose(fd);
    }
    // The increments one process made, or -1 for a read that found nothing.
    auto add = [&] {
        int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
        if (fd < 0) {
            return -1;
        }
        for (int i = 0; i < kIncrements; ++i) {
            std::vector<char> record = Record("0002", kProcessReclen);
            int result = isam_.isstart(fd, &key_, 0, record.data(), kEqual);
            if (result == 0) {
                result = isam_.isread(fd, record.data(), kNext | kLockRead);
                while (result != 0 && *isam_.iserrno == kLocked) {
                    result = isam_.isread(fd, record.data(), kCurrent | kLockRead);
                }
            }
            if (result != 0 || std::string(record.data(), 4) != "0002") {
                isam_.isclose(fd);
                return -1;
            }
            const int count = std::stoi(std::string(record.data() + 4, 8)) + 1;
            const std::string text = "0002" + std::to_string(100000000 + count).substr(1);
            std::memcpy(record.data(), text.data(), text.size());
            if (isam_.isrewcurr(fd, record.data()) != 0 || isam_.isrelease(fd) != 0) {
                isam_.isclose(fd);
                return -1;
            }
        }
        isam_.isclose(fd);
        return 0;
    };
    pid_t pid = fork();
    if (pid == 0) {
        _exit(add() == 0 ? 0 : 1);
    }
    EXPECT_EQ(add(), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int fd = isam_.isopen(name_.data(), kInput | kManualLock);
    ASSERT_GE(fd, 0);
    std::vector<char> record = Record("0002", kProcessReclen);
    ASSERT_EQ(isam_.isread(fd, record.data(), kEqual), 0);
    EXPECT_EQ(std::string(record.data(), 12),
              "0002" + std::to_string(100000000 + 2 * kIncrements).substr(1));
    isam_.isclose(fd);
}

}  // namespace
