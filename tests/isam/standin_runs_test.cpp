// The stand-in library's read of a key's run (isreadrun): what it counts and
// delivers is what reads next from the same place would read, the value is
// the record's given, the place it leaves is the last record delivered, and
// it sees what another open file changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

constexpr int kRunReclen = ks::test::kStandinReclen;

using ReadRunEntry = int (*)(int, char*, int, unsigned int*);

class StandinRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(isam_.Bind(ks::test::StandinPath(KS_ISAM_MBP4K_FILE))) << isam_.library.error();
        read_run_ = reinterpret_cast<ReadRunEntry>(isam_.library.Symbol("isreadrun"));
        ASSERT_NE(read_run_, nullptr);
        name_ = dir_.File("runs");
        int fd = isam_.isbuild(name_.data(), kRunReclen, &primary_, kInOut | kExclusiveLock);
        ASSERT_GE(fd, 0) << *isam_.iserrno;
        ASSERT_EQ(isam_.isaddindex(fd, &group_), 0) << *isam_.iserrno;
        for (const char* row : ks::test::kStandinRows) {
            std::vector<char> record = Record(row, kRunReclen);
            ASSERT_EQ(isam_.iswrite(fd, record.data()), 0) << *isam_.iserrno;
        }
        ASSERT_EQ(isam_.isclose(fd), 0);
    }

    int Open(int mode = kInOut | kManualLock) {
        int fd = isam_.isopen(name_.data(), mode);
        EXPECT_GE(fd, 0) << *isam_.iserrno;
        return fd;
    }

    // Places `fd` on the group index at the first record of `group`.
    std::string StartOnGroup(int fd, const char* group) {
        std::vector<char> record = Record(std::string("    ") + group, kRunReclen);
        if (isam_.isstart(fd, &group_, 0, record.data(), kEqual) != 0 ||
            isam_.isread(fd, record.data(), kNext) != 0) {
            return "error " + std::to_string(*isam_.iserrno);
        }
        return std::string(record.data(), 4);
    }

    // "<passed> <id delivered>", or "<passed> error <iserrno>", of a read of
    // the run of the first `keylen` key bytes of `value` (a record's first
    // bytes), with the record number and length it reports.
    std::string Run(int fd, const std::string& value, int keylen) {
        std::vector<char> record = Record(value, kRunReclen);
        unsigned int passed = 99;
        const int result = read_run_(fd, record.data(), keylen, &passed);
        std::string out = std::to_string(passed) + " ";
        if (result != 0) {
            return out + "error " + std::to_string(*isam_.iserrno);
        }
        return out + std::string(record.data(), 4) + " #" + std::to_string(*isam_.isrecnum) + " " +
               std::to_string(*isam_.isreclen);
    }

    std::string ReadOne(int fd, int mode) {
        std::vector<char> record(kRunReclen);
        if (isam_.isread(fd, record.data(), mode) != 0) {
            return "error " + std::to_string(*isam_.iserrno);
        }
        return std::string(record.data(), 4);
    }

    ks::test::StandinLibrary isam_;
    ReadRunEntry read_run_ = nullptr;
    ks::os::ScopedTempDirectory dir_;
    std::string name_;
    keydesc primary_ = MakeKeyDesc({{0, 4}});
    keydesc group_ = MakeKeyDesc({{4, 2}}, true);
};

TEST_F(StandinRunTest, ARunIsWhatReadsNextWouldReadAndItsLastRecordIsCurrent) {
    struct Case {
        const char* start;  // the group started on and read first
        const char* value;  // the record whose key the run is of
        int keylen;
        const char* run;   // what the read of the run gives
        const char* next;  // a read next after it
    };
    const Case cases[] = {
        {"AB", "0003AB", 2, "1 0002 #4 20", "0005"},
        {"AB", "0003AB", 1, "1 0002 #4 20", "0005"},
        {"AA", "0001AA", 1, "2 0002 #4 20", "0005"},
        {"AA", "0001AA", 2, "0 0003 #1 20", "0002"},  // the next is of another value
        {"BA", "0005BA", 1, "1 0004 #5 20", "error 110"},
        {"BB", "0004BB", 2, "0 error 110", "error 110"},  // none after it
        {"AA", "0001AB", 2, "2 0002 #4 20", "0005"},      // the value given, not the current
        {"AA", "0001ZZ", 2, "0 0003 #1 20", "0002"},
    };
    int fd = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " then the run of " + c.value + " over " +
                     std::to_string(c.keylen));
        ASSERT_NE(StartOnGroup(fd, c.start).substr(0, 5), "error");
        EXPECT_EQ(Run(fd, std::string("    ") + (c.value + 4), c.keylen), c.run);
        EXPECT_EQ(ReadOne(fd, kNext), c.next);
    }
    // A run read on from where the last left off, and the current record.
    ASSERT_EQ(StartOnGroup(fd, "AA"), "0001");
    EXPECT_EQ(Run(fd, "    AB", 2), "2 0002 #4 20");
    EXPECT_EQ(ReadOne(fd, kCurrent), "0002");
    EXPECT_EQ(Run(fd, "    AB", 2), "0 0005 #3 20");
    EXPECT_EQ(ReadOne(fd, kPrevious), "0002");
    // On the primary key, right after a start (nothing read yet).
    std::vector<char> key = Record("0002", kRunReclen);
    ASSERT_EQ(isam_.isstart(fd, &primary_, 0, key.data(), kEqual), 0);
    EXPECT_EQ(Run(fd, "00", 2), "4 0005 #3 20");
    isam_.isclose(fd);
}

TEST_F(StandinRunTest, ArgumentsAndModesItRefuses) {
    int fd = Open();
    ASSERT_EQ(StartOnGroup(fd, "AA"), "0001");
    EXPECT_EQ(Run(fd, "    AA", 0), "0 error 102");
    EXPECT_EQ(Run(fd, "    AA", 3), "0 error 102") << "longer than the key";
    EXPECT_EQ(ReadOne(fd, kCurrent), "0001") << "the place is kept";
    isam_.isclose(fd);
    EXPECT_EQ(Run(fd, "    AA", 2), "0 error 101");
    // Each record read of an automatically locking file would be locked.
    int locking = Open(kInOut | kAutoLock);
    ASSERT_EQ(StartOnGroup(locking, "AB"), "0003");
    EXPECT_EQ(Run(locking, "    AB", 2), "0 error 102");
    isam_.isclose(locking);
}

TEST_F(StandinRunTest, ItCountsWhatAnotherOpenFileChanged) {
    int fd = Open();
    int other = Open();
    auto change = [&](bool write, const char* row) {
        std::vector<char> record = Record(row, kRunReclen);
        return write ? isam_.iswrite(other, record.data()) : isam_.isdelete(other, record.data());
    };
    ASSERT_EQ(StartOnGroup(fd, "AB"), "0003");
    ASSERT_EQ(change(true, "0006ABfrank"), 0);
    ASSERT_EQ(change(true, "0007AAgrace"), 0);  // before the place: not in the run
    EXPECT_EQ(Run(fd, "    AB", 2), "2 0006 #6 20");
    ASSERT_EQ(StartOnGroup(fd, "AB"), "0003");
    ASSERT_EQ(change(false, "0002"), 0);
    ASSERT_EQ(change(false, "0006"), 0);
    EXPECT_EQ(Run(fd, "    AB", 2), "0 0005 #3 20");
    isam_.isclose(other);
    isam_.isclose(fd);
}

}  // namespace
