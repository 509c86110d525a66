// An open file of the stand-in library reads again only the records that
// another process changed, as the data file's change board lists them, and
// the whole data file once the list no longer holds every change since its
// last look: either way it holds what an open of its own, loading the file
// whole, finds.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "standins/isam/isam_board.h"
#include "standins/isam/isam_format.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

constexpr int kReloadReclen = 24;
constexpr int kFirstRecords = 20;

// Record n: its id (4 digits), its group (2 letters, shared by several) and a text.
std::string RowOf(int id, const std::string& group, const std::string& text) {
    return std::to_string(10000 + id).substr(1) + group + text;
}

class StandinReloadTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(isam_.Bind(ks::test::StandinPath(KS_ISAM_MBP4K_FILE))) << isam_.library.error();
        isbegin_ = reinterpret_cast<int (*)()>(isam_.library.Symbol("isbegin"));
        isrollback_ = reinterpret_cast<int (*)()>(isam_.library.Symbol("isrollback"));
        ASSERT_NE(isbegin_, nullptr);
        ASSERT_NE(isrollback_, nullptr);
        name_ = dir_.File("orders");
        int fd = isam_.isbuild(name_.data(), kReloadReclen, &primary_, kInOut | kExclusiveLock);
        ASSERT_GE(fd, 0) << *isam_.iserrno;
        ASSERT_EQ(isam_.isaddindex(fd, &group_), 0) << *isam_.iserrno;
        for (int id = 1; id <= kFirstRecords; ++id) {
            std::vector<char> record =
                Record(RowOf(id, id % 3 == 0 ? "AA" : "BB", "first"), kReloadReclen);
            ASSERT_EQ(isam_.iswrite(fd, record.data()), 0) << *isam_.iserrno;
        }
        ASSERT_EQ(isam_.isclose(fd), 0);
    }

    int Open() {
        int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
        EXPECT_GE(fd, 0) << *isam_.iserrno;
        return fd;
    }

    // Every record in the order of each index, with its record number; or
    // the error that stopped the reading.
    std::string Dump(int fd) {
        std::string dump;
        for (keydesc* key : {&primary_, &group_}) {
            std::vector<char> record(kReloadReclen, '\0');
            if (isam_.isstart(fd, key, 0, record.data(), kFirst) != 0) {
                return "start: error " + std::to_string(*isam_.iserrno);
            }
            while (isam_.isread(fd, record.data(), kNext) == 0) {
                dump += std::to_string(*isam_.isrecnum) + ":" +
                        std::string(record.data(), kReloadReclen).c_str() + "\n";
            }
            if (*isam_.iserrno != kEndOfFile) {
                return dump + "read: error " + std::to_string(*isam_.iserrno);
            }
            dump += "--\n";
        }
        return dump;
    }

    // Runs `changes` in a forked process on an open file of its own.
    void InAnotherProcess(const std::function<bool(int fd)>& changes) {
        pid_t pid = fork();
        if (pid == 0) {
            int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
            const bool done = fd >= 0 && changes(fd);
            _exit(done && isam_.isclose(fd) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    bool Write(int fd, const std::string& row) {
        std::vector<char> record = Record(row, kReloadReclen);
        return isam_.iswrite(fd, record.data()) == 0;
    }
    bool Rewrite(int fd, const std::string& row) {
        std::vector<char> record = Record(row, kReloadReclen);
        return isam_.isrewrite(fd, record.data()) == 0;
    }
    bool Delete(int fd, int id) {
        std::vector<char> record = Record(RowOf(id, "", ""), kReloadReclen);
        return isam_.isdelete(fd, record.data()) == 0;
    }

    // Spoils the checksum of record `recnum` in the data file: a load of the
    // whole file fails on it (File Status 105), a read of other records
    // alone does not.
    void Damage(std::uint32_t recnum) {
        ks::isam::Layout layout;
        layout.maxreclen = layout.minreclen = kReloadReclen;
        std::fstream data(name_ + ".dat", std::ios::in | std::ios::out | std::ios::binary);
        data.seekp(static_cast<std::streamoff>(ks::isam::SlotOffset(layout, recnum) +
                                               ks::isam::kSlotHeaderSize));
        data.put('#');
        ASSERT_TRUE(data.flush());
    }

    ks::test::StandinLibrary isam_;
    int (*isbegin_)() = nullptr;
    int (*isrollback_)() = nullptr;
    ks::os::ScopedTempDirectory dir_;
    std::string name_;
    keydesc primary_ = MakeKeyDesc({{0, 4}});
    keydesc group_ = MakeKeyDesc({{4, 2}}, true);
};

struct ReloadCase {
    const char* what;
    std::function<bool(StandinReloadTest&, int fd)> changes;
};

TEST_F(StandinReloadTest, WhatAnOpenFileReadsAfterAnotherProcessChangedItIsWhatALoadFinds) {
    const int many = static_cast<int>(ks::isam::kBoardListSize) + 5;
    const ReloadCase cases[] = {
        {"writes",
         [](StandinReloadTest& t, int fd) {
             return t.Write(fd, RowOf(21, "AA", "new")) && t.Write(fd, RowOf(22, "CC", "new"));
         }},
        {"rewrites of the key the index orders by, and of the same record twice",
         [](StandinReloadTest& t, int fd) {
             return t.Rewrite(fd, RowOf(2, "AA", "moved")) &&
                    t.Rewrite(fd, RowOf(3, "CC", "moved")) &&
                    t.Rewrite(fd, RowOf(3, "AB", "again"));
         }},
        {"deletes, one record written again after",
         [](StandinReloadTest& t, int fd) {
             return t.Delete(fd, 4) && t.Delete(fd, 5) && t.Write(fd, RowOf(5, "BB", "back"));
         }},
        {"more changes than the list holds",
         [many](StandinReloadTest& t, int fd) {
             for (int i = 0; i < many; ++i) {
                 if (!t.Rewrite(fd, RowOf(1 + i % 3, i % 2 == 0 ? "AA" : "BB",
                                          "turn " + std::to_string(i)))) {
                     return false;
                 }
             }
             return t.Write(fd, RowOf(30, "ZZ", "last"));
         }},
        {"a rollback of several records in one change",
         [](StandinReloadTest& t, int fd) {
             return t.isbegin_() == 0 && t.Rewrite(fd, RowOf(6, "ZZ", "rolled")) &&
                    t.Write(fd, RowOf(40, "ZZ", "rolled")) && t.Delete(fd, 7) &&
                    t.isrollback_() == 0 && t.Rewrite(fd, RowOf(8, "CC", "kept"));
         }},
    };
    int fd = Open();
    ASSERT_GE(fd, 0);
    for (const ReloadCase& change : cases) {
        SCOPED_TRACE(change.what);
        const std::string before = Dump(fd);
        InAnotherProcess([&](int other) { return change.changes(*this, other); });
        const std::string seen = Dump(fd);
        EXPECT_NE(seen, before);
        // Closed, the file is loaded whole at the next open.
        ASSERT_EQ(isam_.isclose(fd), 0);
        fd = Open();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(seen, Dump(fd));
    }
    isam_.isclose(fd);
}

// A record damaged on the disk after the open file loaded it is not read
// again while the list names the records changed since; once it no longer
// holds every change, the file is read whole and the damage found.
TEST_F(StandinReloadTest, OnlyTheRecordsTheListNamesAreReadUntilItOverflows) {
    int fd = Open();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Dump(fd).find("error"), std::string::npos);
    Damage(kFirstRecords);
    InAnotherProcess([&](int other) {
        return Rewrite(other, RowOf(2, "AA", "changed")) && Write(other, RowOf(21, "CC", "new"));
    });
    const std::string seen = Dump(fd);
    EXPECT_EQ(seen.find("error"), std::string::npos) << seen;
    EXPECT_NE(seen.find("0002AAchanged"), std::string::npos) << seen;
    EXPECT_NE(seen.find("0021CCnew"), std::string::npos) << seen;
    InAnotherProcess([&](int other) {
        for (std::size_t i = 0; i <= ks::isam::kBoardListSize; ++i) {
            if (!Rewrite(other, RowOf(3, "AA", "turn " + std::to_string(i)))) {
                return false;
            }
        }
        return true;
    });
    std::vector<char> record = Record(RowOf(3, "", ""), kReloadReclen);
    EXPECT_NE(isam_.isread(fd, record.data(), kEqual), 0);
    EXPECT_EQ(*isam_.iserrno, kBadFile);
    isam_.isclose(fd);
}

// The open files of one data file in a process share what they hold: a
// change through one is not read from the file by the others (its records
// damaged on the disk after it are not met), nor lost to a read going on.
TEST_F(StandinReloadTest, AChangeThroughOneOpenFileReachesTheOthersOfTheProcessWithoutALoad) {
    int writer = Open();
    int reader = Open();
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    std::vector<char> record(kReloadReclen, '\0');
    ASSERT_EQ(isam_.isstart(reader, &primary_, 0, record.data(), kFirst), 0);
    ASSERT_EQ(isam_.isread(reader, record.data(), kNext), 0);
    ASSERT_TRUE(Rewrite(writer, RowOf(2, "CC", "changed")));
    ASSERT_TRUE(Delete(writer, 3));
    ASSERT_TRUE(Write(writer, RowOf(21, "AA", "new")));
    // Read from the file, the records written would fail.
    Damage(2);
    Damage(21);
    ASSERT_EQ(isam_.isread(reader, record.data(), kNext), 0) << *isam_.iserrno;
    EXPECT_EQ(std::string(record.data()), RowOf(2, "CC", "changed"));
    ASSERT_EQ(isam_.isread(reader, record.data(), kNext), 0) << *isam_.iserrno;
    EXPECT_EQ(std::string(record.data(), 4), "0004");
    const std::string seen = Dump(reader);
    EXPECT_EQ(seen.find("error"), std::string::npos) << seen;
    EXPECT_NE(seen.find("0021AAnew"), std::string::npos) << seen;
    EXPECT_EQ(seen, Dump(writer));
    isam_.isclose(writer);
    isam_.isclose(reader);
}

}  // namespace
