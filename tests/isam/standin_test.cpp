// Conformance of the stand-in C-ISAM library: every call, start mode with
// partial keys, duplicates, variable-length records, the error numbers the
// back end tells apart and record locks between two open files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

using ks::test::kStandinRows;

// Twenty bytes a record: the id in bytes 0 to 3, the group in 4 and 5, and a name from byte 6 on.
constexpr int kReclen = ks::test::kStandinReclen;

// One bound library serves the whole suite, while each test builds its own file in a fresh
// temporary directory. The status variables (iserrno, isrecnum, isreclen) live in the library, not
// in an open file, so a test has to read them before its next call overwrites them.
class StandinTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Held by a static pointer because the suite's setup runs before there is a test object,
        // and the library has to outlive each of them.
        isam_ = new ks::test::StandinLibrary;
        ASSERT_TRUE(isam_->Bind(ks::test::StandinPath(KS_ISAM_MBP4K_FILE)))
            << isam_->library.error();
    }
    static void TearDownTestSuite() {
        delete isam_;
        isam_ = nullptr;
    }

    // Record numbers follow the order of the writes, not of the ids: 0003 is record 1, 0001 is 2,
    // 0005 is 3, 0002 is 4 and 0004 is 5. The tests below count on these numbers, and on
    // duplicates in the group index following the same order, so reordering the rows breaks them.
    void SetUp() override {
        name_ = dir_.File("cust");
        // Built with an exclusive lock because isaddindex refuses a file opened otherwise.
        int fd = isam_->isbuild(name_.data(), kReclen, &primary_, kInOut | kExclusiveLock);
        ASSERT_GE(fd, 0) << *isam_->iserrno;
        ASSERT_EQ(isam_->isaddindex(fd, &group_), 0) << *isam_->iserrno;
        for (const char* row : kStandinRows) {
            std::vector<char> record = Record(row, kReclen);
            ASSERT_EQ(isam_->iswrite(fd, record.data()), 0) << *isam_->iserrno;
        }
        // Left open, the exclusive lock would make the opens in the tests fail with kFileLocked.
        ASSERT_EQ(isam_->isclose(fd), 0);
    }

    // With manual locking, the default here, a read takes a lock when its mode carries kLockRead
    // and not otherwise. A failed open is recorded but still returned, so the calls after it run
    // on a negative descriptor.
    int Open(int mode = kInOut | kManualLock) {
        int fd = isam_->isopen(name_.data(), mode);
        EXPECT_GE(fd, 0) << *isam_->iserrno;
        return fd;
    }

    // The ids that reads of `mode` give until one fails; the last iserrno.
    std::string ReadIds(int fd, int mode, int* last_error = nullptr) {
        // The mode has to be one that moves, kNext or kPrevious: kFirst or kCurrent would succeed
        // again and again and never end the loop. If the first read fails, the result is the empty
        // string.
        std::string ids;
        std::vector<char> record(kReclen);
        while (isam_->isread(fd, record.data(), mode) == 0) {
            ids += (ids.empty() ? "" : " ") + std::string(record.data(), 4);
        }
        // Taken right after the read that failed, as a later call may change iserrno.
        if (last_error != nullptr) {
            *last_error = *isam_->iserrno;
        }
        return ids;
    }

    // Gives success and failure as one string, so a test compares a single value: "0003" for a
    // record, "error 107" for a failed read. The mode may have kLockRead added.
    std::string ReadOne(int fd, int mode) {
        std::vector<char> record(kReclen);
        if (isam_->isread(fd, record.data(), mode) != 0) {
            return "error " + std::to_string(*isam_->iserrno);
        }
        return std::string(record.data(), 4);
    }

    static ks::test::StandinLibrary* isam_;
    ks::os::ScopedTempDirectory dir_;
    std::string name_;
    // Offset and length of each key part: for "0004BBdave" this key is "0004" and the group key
    // below is "BB".
    keydesc primary_ = MakeKeyDesc({{0, 4}});
    // The last argument permits duplicates, without which the second row of group AB would be
    // refused.
    keydesc group_ = MakeKeyDesc({{4, 2}}, true);
};

ks::test::StandinLibrary* StandinTest::isam_ = nullptr;

// Each case starts on an index, then reads until a read fails. The start mode chooses the place
// alone: an equal start on 0003 still reads on to 0004 and 0005, past the value asked for.
TEST_F(StandinTest, EveryStartModeWithWholeAndPartialKeys) {
    struct Case {
        bool by_group;
        // Counts the leading key bytes compared; 0 stands for the whole key.
        int keylen;
        int mode;
        const char* value;
        int read_mode;
        const char* ids;  // or "error N" when the start fails
    };
    // With 3 bytes of "000" the five ids are equal, so an equal start lands on 0001 while a
    // greater one finds nothing (111). In the group index AB gives 0003 before 0002, since equal
    // keys stand in the order written, and AC, which no row has, leads on to BA with
    // greater-or-equal.
    const Case cases[] = {
        {false, 0, kFirst, "", kNext, "0001 0002 0003 0004 0005"},
        {false, 0, kLast, "", kPrevious, "0005 0004 0003 0002 0001"},
        {false, 0, kEqual, "0003", kNext, "0003 0004 0005"},
        {false, 0, kEqual, "0003", kPrevious, "0003 0002 0001"},
        {false, 0, kEqual, "0009", kNext, "error 111"},
        {false, 0, kGreater, "0003", kNext, "0004 0005"},
        {false, 0, kGreaterOrEqual, "00025", kNext, "0002 0003 0004 0005"},  // 4 bytes count
        {false, 3, kEqual, "000", kNext, "0001 0002 0003 0004 0005"},
        {false, 3, kGreater, "000", kNext, "error 111"},
        {false, 2, kGreaterOrEqual, "01", kNext, "error 111"},
        {false, 4, kGreater, "0005", kNext, "error 111"},
        {true, 0, kEqual, "AB", kNext, "0003 0002 0005 0004"},
        {true, 0, kFirst, "", kNext, "0001 0003 0002 0005 0004"},
        {true, 0, kLast, "", kPrevious, "0004 0005 0002 0003 0001"},
        {true, 1, kEqual, "B", kNext, "0005 0004"},
        {true, 1, kGreater, "A", kNext, "0005 0004"},
        {true, 2, kGreaterOrEqual, "AC", kNext, "0005 0004"},
        {true, 0, kEqual, "AC", kNext, "error 111"},
    };
    int fd = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.by_group ? "group " : "id ") + c.value + " mode " +
                     std::to_string(c.mode) + " length " + std::to_string(c.keylen));
        // The start takes its value from a record image, so a group value is moved behind four
        // blanks to bytes 4 and 5, where the group key lies.
        std::vector<char> record =
            Record(c.by_group ? "    " + std::string(c.value) : c.value, kReclen);
        int result =
            isam_->isstart(fd, c.by_group ? &group_ : &primary_, c.keylen, record.data(), c.mode);
        std::string got =
            result == 0 ? ReadIds(fd, c.read_mode) : "error " + std::to_string(*isam_->iserrno);
        EXPECT_EQ(got, c.ids);
    }
    isam_->isclose(fd);
}

// Follows a single position through the primary index, so the order of the reads matters: each
// expected id depends on where the read before it stopped.
TEST_F(StandinTest, ReadsByModeAndTheirErrors) {
    int fd = Open();
    EXPECT_EQ(ReadOne(fd, kCurrent), "error 112") << "nothing read yet";
    EXPECT_EQ(ReadOne(fd, kNext), "0001") << "an open file reads from the primary key's start";
    EXPECT_EQ(ReadOne(fd, kCurrent), "0001");
    // Id 0001 was the second row written, hence record number 2.
    EXPECT_EQ(*isam_->isrecnum, 2);
    EXPECT_EQ(*isam_->isreclen, kReclen);
    EXPECT_EQ(ReadOne(fd, kLast), "0005");
    int error = 0;
    // A next from the last record fails at once, giving no ids and kEndOfFile. The position does
    // not step behind 0005, which is why the previous read below gives 0004 and not 0005.
    EXPECT_EQ(ReadIds(fd, kNext, &error), "");
    EXPECT_EQ(error, kEndOfFile);
    EXPECT_EQ(*isam_->isstat1, '1');
    EXPECT_EQ(ReadOne(fd, kPrevious), "0004") << "the position stays on the last record";
    EXPECT_EQ(ReadOne(fd, kFirst), "0001");
    EXPECT_EQ(ReadIds(fd, kPrevious, &error), "");
    EXPECT_EQ(error, kEndOfFile);
    std::vector<char> key = Record("0004", kReclen);
    EXPECT_EQ(isam_->isread(fd, key.data(), kEqual), 0);
    EXPECT_EQ(std::string(key.data(), 10), std::string("0004BBdave"));
    // Built anew because the read before it filled the buffer with the whole record it found.
    key = Record("0004", kReclen);
    EXPECT_EQ(isam_->isread(fd, key.data(), kGreater), 0);
    EXPECT_EQ(std::string(key.data(), 4), "0005");
    key = Record("0006", kReclen);
    // A read by key beyond the highest id, 0005, reports kNoRecord; kEndOfFile is kept for next
    // and previous running off an end.
    EXPECT_EQ(isam_->isread(fd, key.data(), kGreaterOrEqual), -1);
    EXPECT_EQ(*isam_->iserrno, kNoRecord);
    isam_->isclose(fd);
}

TEST_F(StandinTest, ReadsGoOnFromThePositionAfterAnotherOpenFileChangedTheRecords) {
    int fd = Open();
    int other = Open();
    // Changes go through the second open file, so the position of the first is never touched by a
    // call of its own. A delete needs no more than the id, as isdelete finds the record by its
    // primary key.
    auto change = [&](const char* how, const char* row) {
        std::vector<char> record = Record(row, kReclen);
        return std::string(how) == "write" ? isam_->iswrite(other, record.data())
                                           : isam_->isdelete(other, record.data());
    };
    struct Read {
        const char* how;  // the other file's change before the read, if any
        const char* row;
        int mode;
        const char* found;
    };
    // The rows form one sequence and can't be reordered. From 0003, with 0002 deleted, previous
    // goes to 0001; once 0002 is written again, next finds it. Deleted while current, it gives 111
    // for a current read, yet its place remains and next goes on to 0003.
    const Read reads[] = {
        {nullptr, nullptr, kFirst, "0001"},     {"delete", "0002", kNext, "0003"},
        {"delete", "0004", kPrevious, "0001"},  {"write", "0002AAnew", kNext, "0002"},
        {nullptr, nullptr, kCurrent, "0002"},   {"delete", "0002", kCurrent, "error 111"},
        {nullptr, nullptr, kNext, "0003"},      {"write", "0004BBdave", kNext, "0004"},
        {"delete", "0005", kNext, "error 110"},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(std::string(read.how != nullptr ? read.how : "-") + " then mode " +
                     std::to_string(read.mode));
        if (read.how != nullptr) {
            ASSERT_EQ(change(read.how, read.row), 0) << *isam_->iserrno;
        }
        EXPECT_EQ(ReadOne(fd, read.mode), read.found);
    }
    isam_->isclose(other);
    isam_->isclose(fd);
}

// One long sequence in which each step relies on the records left by those before; at its end both
// indexes have to list the same three records.
TEST_F(StandinTest, WritesRewritesAndDeletesKeepEveryIndex) {
    int fd = Open();
    std::vector<char> record = Record("0003ZZcarol", kReclen);
    EXPECT_EQ(isam_->iswrite(fd, record.data()), -1) << "duplicate primary key";
    EXPECT_EQ(*isam_->iserrno, kDuplicateKey);
    // The row refused as a write is accepted as a rewrite: 0003 is found by its id, keeps record
    // number 1 and moves from group AB to ZZ.
    EXPECT_EQ(isam_->isrewrite(fd, record.data()), 0) << "rewrite by primary key";
    EXPECT_EQ(*isam_->isrecnum, 1);
    record = Record("0006ABfrank", kReclen);
    EXPECT_EQ(isam_->iswrite(fd, record.data()), 0);
    EXPECT_EQ(*isam_->isrecnum, 6);
    record = Record("0002", kReclen);
    EXPECT_EQ(isam_->isdelete(fd, record.data()), 0);
    EXPECT_EQ(*isam_->isrecnum, 4);
    EXPECT_EQ(isam_->isdelete(fd, record.data()), -1);
    EXPECT_EQ(*isam_->iserrno, kNoRecord);

    // Group AB now holds 0006 alone: 0003 went to ZZ and 0002 is deleted.
    record = Record("    AB", kReclen);
    ASSERT_EQ(isam_->isstart(fd, &group_, 0, record.data(), kEqual), 0);
    EXPECT_EQ(isam_->isdelcurr(fd), -1) << "a start makes no current record";
    EXPECT_EQ(*isam_->iserrno, kNoCurrent);
    EXPECT_EQ(ReadOne(fd, kNext), "0006");
    // Moves the current record from AB to AA, behind 0001. Had the position stayed at AB's old
    // place the next read would give 0005 too, so what is pinned here is that it is neither lost
    // nor sent back.
    record = Record("0006AAfrank", kReclen);
    EXPECT_EQ(isam_->isrewcurr(fd, record.data()), 0) << "the key moves, the position with it";
    EXPECT_EQ(ReadOne(fd, kNext), "0005") << "from AA on: the next group is BA";
    EXPECT_EQ(isam_->isdelcurr(fd), 0);
    EXPECT_EQ(ReadOne(fd, kNext), "0004") << "read next goes on after a deleted record";
    record = Record("0001AAalicia", kReclen);
    // Record 2 is 0001. Changing it by number does not make it current: 0004, record 5, was read
    // last, and deleting that by number is what leaves the isrewcurr below without a current
    // record.
    EXPECT_EQ(isam_->isrewrec(fd, 2, record.data()), 0);
    EXPECT_EQ(isam_->isdelrec(fd, 5), 0);
    EXPECT_EQ(isam_->isdelrec(fd, 5), -1);
    EXPECT_EQ(*isam_->iserrno, kNoRecord);
    EXPECT_EQ(isam_->isrewcurr(fd, record.data()), -1) << "the current record is gone";
    EXPECT_EQ(*isam_->iserrno, kNoCurrent);
    EXPECT_EQ(ReadOne(fd, kFirst), "0001");
    // The current record is 0001, so this would give it the id that 0006 already has.
    record = Record("0006AAx", kReclen);
    EXPECT_EQ(isam_->isrewcurr(fd, record.data()), -1) << "would duplicate the primary key";
    EXPECT_EQ(*isam_->iserrno, kDuplicateKey);

    // Five rows and one written, less 0002, 0005 and 0004, leave three. By group they run AA, AA,
    // ZZ, and 0001 (record 2) comes before 0006 (record 6).
    ASSERT_EQ(isam_->isstart(fd, &group_, 0, record.data(), kFirst), 0);
    EXPECT_EQ(ReadIds(fd, kNext), "0001 0006 0003");
    ASSERT_EQ(isam_->isstart(fd, &primary_, 0, record.data(), kFirst), 0);
    EXPECT_EQ(ReadIds(fd, kNext), "0001 0003 0006");
    isam_->isclose(fd);
}

// Changes made under an exclusive lock have to be found by files opened after the close, and those
// shared files then have to see each other's changes while open.
TEST_F(StandinTest, ChangesOfAnExclusiveFileReachTheOpenFilesAfterIt) {
    int exclusive = Open(kInOut | kExclusiveLock);
    std::vector<char> record = Record("0006ABfrank", kReclen);
    ASSERT_EQ(isam_->iswrite(exclusive, record.data()), 0);
    record = Record("0002", kReclen);
    ASSERT_EQ(isam_->isdelete(exclusive, record.data()), 0);
    isam_->isclose(exclusive);

    int reader = Open(kInput | kManualLock);
    int writer = Open();
    EXPECT_EQ(ReadIds(reader, kNext), "0001 0003 0004 0005 0006");
    record = Record("0000AAzoe", kReclen);
    // The reader has already run to the end of the file, so this checks that it does not go on
    // answering from what it read before.
    ASSERT_EQ(isam_->iswrite(writer, record.data()), 0);
    EXPECT_EQ(ReadOne(reader, kFirst), "0000") << "a shared open file sees another's change";
    isam_->isclose(writer);
    isam_->isclose(reader);
}

TEST_F(StandinTest, IndexInformationAddIndexAndErase) {
    int fd = Open();
    dictinfo info{};
    // Number 0 asks for the description of the file, in a dictinfo; from 1 on the number picks an
    // index and the answer is a keydesc. The primary key is 1 and the group index 2, so 3 is out
    // of range.
    ASSERT_EQ(isam_->isindexinfo(fd, &info, 0), 0);
    EXPECT_EQ(info.di_nkeys, 2);
    EXPECT_EQ(info.di_recsize, kReclen);
    EXPECT_EQ(info.di_nrecords, 5);
    keydesc key{};
    ASSERT_EQ(isam_->isindexinfo(fd, &key, 2), 0);
    EXPECT_EQ(key.k_flags, kDuplicates);
    EXPECT_EQ(key.k_nparts, 1);
    EXPECT_EQ(key.k_part[0].kp_start, 4);
    EXPECT_EQ(key.k_len, 2);
    EXPECT_EQ(isam_->isindexinfo(fd, &key, 3), -1);
    EXPECT_EQ(*isam_->iserrno, kBadArgument);
    keydesc name = MakeKeyDesc({{6, 3}});
    EXPECT_EQ(isam_->isaddindex(fd, &name), -1) << "only an exclusive open adds keys";
    EXPECT_EQ(*isam_->iserrno, kNotExclusive);
    isam_->isclose(fd);

    fd = Open(kInOut | kExclusiveLock);
    EXPECT_EQ(isam_->isaddindex(fd, &group_), -1);
    EXPECT_EQ(*isam_->iserrno, kKeyExists);
    // Starts at byte 18 and would end at 22, past the 20 bytes of a record.
    keydesc beyond = MakeKeyDesc({{18, 4}});
    EXPECT_EQ(isam_->isaddindex(fd, &beyond), -1);
    EXPECT_EQ(*isam_->iserrno, kBadKey);
    // Byte 4 alone, the first letter of the group, with no duplicates permitted: the rows already
    // in the file break that, so adding the index fails.
    keydesc dup_name = MakeKeyDesc({{4, 1}});
    EXPECT_EQ(isam_->isaddindex(fd, &dup_name), -1) << "A, A, B, A, B are not unique";
    EXPECT_EQ(*isam_->iserrno, kDuplicateKey);
    isam_->isclose(fd);

    EXPECT_EQ(isam_->iserase(name_.data()), 0);
    EXPECT_EQ(isam_->isopen(name_.data(), kInput), -1);
    // This is the operating system's own number (ENOENT), passed on in iserrno, not one of the
    // library's codes.
    EXPECT_EQ(*isam_->iserrno, 2) << "no such file";
    EXPECT_EQ(isam_->iserase(name_.data()), -1);
}

// Writing through a file opened for input gives kNotOpen, the same number as a closed or negative
// descriptor. Exclusive opens are tried both ways round: refused while another is open, and
// refusing others while held.
TEST_F(StandinTest, OpenModesAreEnforced) {
    int input = Open(kInput | kManualLock);
    std::vector<char> record = Record("0007", kReclen);
    EXPECT_EQ(isam_->iswrite(input, record.data()), -1);
    EXPECT_EQ(*isam_->iserrno, kNotOpen);
    EXPECT_EQ(isam_->isopen(name_.data(), kInOut | kVariableLength), -1)
        << "a fixed-length file does not open as variable";
    EXPECT_EQ(*isam_->iserrno, kBadArgument);
    EXPECT_EQ(isam_->isopen(name_.data(), kInOut | kExclusiveLock), -1)
        << "exclusive while another is open";
    EXPECT_EQ(*isam_->iserrno, kFileLocked);
    isam_->isclose(input);
    EXPECT_EQ(isam_->isclose(input), -1);
    EXPECT_EQ(*isam_->iserrno, kNotOpen);
    EXPECT_EQ(isam_->isread(-1, record.data(), kNext), -1);
    EXPECT_EQ(*isam_->iserrno, kNotOpen);
    int exclusive = Open(kInOut | kExclusiveLock);
    EXPECT_EQ(isam_->isopen(name_.data(), kInput), -1);
    EXPECT_EQ(*isam_->iserrno, kFileLocked);
    isam_->isclose(exclusive);
}

// The locks belong to the open file, not to the process: the two descriptors here conflict
// although one process holds both.
TEST_F(StandinTest, ManualLocksConflictBetweenTwoOpenFilesUntilReleased) {
    int first = Open();
    int second = Open();
    std::vector<char> record = Record("0003", kReclen);
    ASSERT_EQ(isam_->isread(first, record.data(), kEqual | kLockRead), 0);
    record = Record("0003", kReclen);
    EXPECT_EQ(isam_->isread(second, record.data(), kEqual | kLockRead), -1);
    EXPECT_EQ(*isam_->iserrno, kLocked);
    EXPECT_EQ(*isam_->isrecnum, 1) << "the locked record becomes current";
    EXPECT_EQ(ReadOne(second, kCurrent), "0003") << "a read without lock is not held up";
    record = Record("0003XXcarol", kReclen);
    EXPECT_EQ(isam_->isrewrite(second, record.data()), -1);
    EXPECT_EQ(*isam_->iserrno, kLocked);
    // Fails with kLocked and not kNoCurrent, which shows that the read refused above did make 0003
    // current for the second file.
    EXPECT_EQ(isam_->isdelcurr(second), -1);
    EXPECT_EQ(*isam_->iserrno, kLocked);
    EXPECT_EQ(isam_->isrewrite(first, record.data()), 0) << "the holder may change it";
    EXPECT_EQ(ReadOne(second, kCurrent | kLockRead), "error 107");
    EXPECT_EQ(isam_->isrelease(first), 0);
    EXPECT_EQ(ReadOne(second, kCurrent | kLockRead), "0003");
    EXPECT_EQ(ReadOne(first, kCurrent | kLockRead), "error 107");
    isam_->isclose(second);
    EXPECT_EQ(ReadOne(first, kCurrent | kLockRead), "0003") << "close drops the locks";
    isam_->isclose(first);
}

// An automatically locking file locks each record it reads and lets go of the one before, with no
// kLockRead in the mode.
TEST_F(StandinTest, AutomaticLocksFollowTheRecordRead) {
    int first = Open(kInOut | kAutoLock);
    int second = Open(kInOut | kManualLock);
    EXPECT_EQ(ReadOne(first, kFirst), "0001");
    EXPECT_EQ(ReadOne(second, kFirst | kLockRead), "error 107");
    EXPECT_EQ(ReadOne(first, kNext), "0002");
    // Current is 0001 although the second file's read of it was refused, so the same record can be
    // tried again. This time the lock is granted, and it is what stops the first file's step back
    // from 0002.
    EXPECT_EQ(ReadOne(second, kCurrent | kLockRead), "0001") << "the next read let it go";
    EXPECT_EQ(ReadOne(first, kPrevious), "error 107");
    isam_->isclose(second);
    isam_->isclose(first);
}

// isreclen works in both directions: set before isbuild it is the minimum length, set before
// iswrite the length of that record, and after a read or isindexinfo it holds the library's
// answer. It has to be set anew before each write.
TEST_F(StandinTest, VariableLengthRecordsKeepTheirLength) {
    std::string name = dir_.File("var");
    keydesc key = MakeKeyDesc({{0, 4}});
    *isam_->isreclen = 8;
    int fd = isam_->isbuild(name.data(), 30, &key, kInOut | kVariableLength | kExclusiveLock);
    ASSERT_GE(fd, 0) << *isam_->iserrno;
    std::vector<char> record = Record("0001short", 30);
    *isam_->isreclen = 9;
    EXPECT_EQ(isam_->iswrite(fd, record.data()), 0);
    record = Record("0002 a record of thirty bytes.", 30);
    *isam_->isreclen = 30;
    EXPECT_EQ(isam_->iswrite(fd, record.data()), 0);
    *isam_->isreclen = 7;
    EXPECT_EQ(isam_->iswrite(fd, record.data()), -1) << "below the minimum";
    // The buffer still holds 0002, which is in the file, but the error is about the length and not
    // a duplicate key: the length is checked first.
    EXPECT_EQ(*isam_->iserrno, kBadArgument);
    *isam_->isreclen = 31;
    EXPECT_EQ(isam_->iswrite(fd, record.data()), -1) << "above the maximum";
    dictinfo info{};
    ASSERT_EQ(isam_->isindexinfo(fd, &info, 0), 0);
    // The low 16 bits join the number of keys, 1, with the flag for variable length, so the count
    // can't be compared by itself.
    EXPECT_EQ(info.di_nkeys & 0xffff, 1 | kVariableKeys);
    EXPECT_EQ(info.di_recsize, 30);
    EXPECT_EQ(*isam_->isreclen, 8) << "the minimum length";
    // Filled with a mark so that bytes the read leaves alone can be told: the record has 9 bytes,
    // and the tenth is still '#'.
    std::vector<char> read(30, '#');
    ASSERT_EQ(isam_->isread(fd, read.data(), kFirst), 0);
    EXPECT_EQ(*isam_->isreclen, 9);
    EXPECT_EQ(std::string(read.data(), 10), "0001short#") << "bytes past the length untouched";
    isam_->isclose(fd);
    EXPECT_EQ(isam_->isopen(name.data(), kInOut), -1) << "a variable file needs the flag";
    fd = isam_->isopen(name.data(), kInOut | kVariableLength);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(isam_->isread(fd, read.data(), kLast), 0);
    EXPECT_EQ(*isam_->isreclen, 30);
    isam_->isclose(fd);
}

TEST_F(StandinTest, AFileWithoutPrimaryKeyReadsInRecordNumberOrder) {
    std::string name = dir_.File("plain");
    // A description with no parts builds a file without a primary key; the same empty description
    // then selects record number order in isstart.
    keydesc none{};
    int fd = isam_->isbuild(name.data(), 8, &none, kInOut | kExclusiveLock);
    ASSERT_GE(fd, 0) << *isam_->iserrno;
    for (const char* row : {"zz", "aa", "mm"}) {
        std::vector<char> record = Record(row, 8);
        ASSERT_EQ(isam_->iswrite(fd, record.data()), 0);
    }
    std::vector<char> record(8);
    ASSERT_EQ(isam_->isstart(fd, &none, 0, record.data(), kFirst), 0);
    std::string rows;
    while (isam_->isread(fd, record.data(), kNext) == 0) {
        rows += std::string(record.data(), 2);
    }
    EXPECT_EQ(rows, "zzaamm");
    *isam_->isrecnum = 2;
    // With no key to compare, an equal start takes its target from isrecnum: 2 is the second row
    // written, "aa".
    ASSERT_EQ(isam_->isstart(fd, &none, 0, record.data(), kEqual), 0);
    ASSERT_EQ(isam_->isread(fd, record.data(), kNext), 0);
    EXPECT_EQ(std::string(record.data(), 2), "aa");
    isam_->isclose(fd);
}

TEST_F(StandinTest, TheStatusVariablesOfEachLibraryAreItsOwn) {
    ks::test::StandinLibrary other;
    ASSERT_TRUE(other.Bind(ks::test::StandinPath(KS_ISAM_MBP1K_FILE))) << other.library.error();
    *other.iserrno = 0;
    std::vector<char> record(kReclen);
    EXPECT_EQ(isam_->isread(99, record.data(), kNext), -1);
    EXPECT_EQ(*isam_->iserrno, kNotOpen);
    EXPECT_EQ(*other.iserrno, 0);
    // Different addresses rule out that the loader bound both libraries to one shared variable,
    // which the values alone might not show.
    EXPECT_NE(isam_->iserrno, other.iserrno);
}

TEST_F(StandinTest, DisamKeyDescriptionsHoldTwentyParts) {
    ks::test::StandinLibrary disam;
    ASSERT_TRUE(disam.Bind(ks::test::StandinPath(KS_ISAM_DISAM_FILE))) << disam.library.error();
    // Twelve parts of one byte each cover the 12-byte record, so the key length has to come back
    // as 12 and the last part, at index 11, as starting at byte 11.
    std::vector<std::pair<int, int>> parts;
    for (int i = 0; i < 12; ++i) {
        parts.emplace_back(i, 1);
    }
    // The description has to be of this library's own type, because it goes through a plain
    // pointer and caller and library must agree on its layout.
    auto key = MakeKeyDesc<disam_keydesc>(parts);
    std::string name = dir_.File("wide");
    int fd = disam.isbuild(name.data(), 12, &key, kInOut | kExclusiveLock);
    ASSERT_GE(fd, 0) << *disam.iserrno;
    disam_keydesc back{};
    ASSERT_EQ(disam.isindexinfo(fd, &back, 1), 0);
    EXPECT_EQ(back.k_nparts, 12);
    EXPECT_EQ(back.k_part[11].kp_start, 11);
    EXPECT_EQ(back.k_len, 12);
    disam.isclose(fd);
}

TEST(StandinPartial, LacksTheNamesThatMbpLibrariesLack) {
    // Loaded directly and asked for names one by one, so that an absent name shows up as a null
    // symbol.
    ks::os::DynamicLibrary library;
    ASSERT_TRUE(library.Load(ks::test::StandinPath(KS_ISAM_PARTIAL_FILE))) << library.error();
    for (const char* missing : {"isdelrec", "isflush", "islock", "isrewrec", "isunlock", "isreclen",
                                "isstat3", "isstat4", "isreadrun"}) {
        EXPECT_EQ(library.Symbol(missing), nullptr) << missing;
    }
    // A few names that must resolve, so that the nulls above can't come from a lookup that finds
    // nothing at all.
    for (const char* present : {"isopen", "isread", "iserrno", "isstat2"}) {
        EXPECT_NE(library.Symbol(present), nullptr) << present;
    }
}

}  // namespace
