// The stand-in library under files put in place of an open file's: a copy
// written over the data file (as `cp` does: cut to nothing, then written
// from the start) faults no process and never gives an answer that mixes
// the two versions; a data file renamed into place is not written through
// an open file of the one it replaced.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

constexpr int kReplacedReclen = 24;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the first `count` bytes of `bytes` over `path` as `cp` does: the
// file is cut to nothing, then written from its start.
bool WriteOver(const std::string& path, const std::string& bytes, std::size_t count) {
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    if (out == nullptr) {
        return false;
    }
    const bool cut = ::ftruncate(fileno(out), 0) == 0;
    const bool written = std::fwrite(bytes.data(), 1, count, out) == count;
    return std::fclose(out) == 0 && cut && written;
}

class StandinReplacedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(isam_.Bind(ks::test::StandinPath(KS_ISAM_DISAM_FILE))) << isam_.library.error();
        name_ = dir_.File("stock");
        int fd = isam_.isbuild(name_.data(), kReplacedReclen, &key_, kInOut | kManualLock);
        ASSERT_GE(fd, 0) << *isam_.iserrno;
        isam_.isclose(fd);
    }

    // The records in key order, one after the other, or null where a call
    // failed.
    std::optional<std::string> Scan(int fd) {
        std::vector<char> record(kReplacedReclen);
        if (isam_.isstart(fd, &key_, 0, record.data(), kFirst) != 0) {
            return std::nullopt;
        }
        std::string all;
        while (isam_.isread(fd, record.data(), kNext) == 0) {
            all.append(record.data(), record.size());
        }
        if (*isam_.iserrno != kEndOfFile) {
            return std::nullopt;
        }
        return all;
    }

    // Writes records `first` to `last` holding `text`, rewriting those there.
    bool Put(int fd, int first, int last, const std::string& text) {
        for (int n = first; n <= last; ++n) {
            std::vector<char> record =
                Record(std::to_string(1000 + n).substr(1) + " " + text, kReplacedReclen);
            if (isam_.isrewrite(fd, record.data()) != 0 && isam_.iswrite(fd, record.data()) != 0) {
                return false;
            }
        }
        return true;
    }

    std::string DataPath() const { return name_ + ".dat"; }

    ks::test::StandinLibrary isam_;
    ks::os::ScopedTempDirectory dir_;
    std::string name_;
    keydesc key_ = MakeKeyDesc({{0, 3}});
};

// A reader holding the newer version while an older copy is written over
// it, cut at each moment a copy passes: every scan gives one version whole
// or fails, and once the copy is whole and the head is looked at again, the
// reader gives the copy.
TEST_F(StandinReplacedTest, ACopyWrittenOverAnOpenFileFaultsNoOneAndMixesNoVersions) {
    int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Put(fd, 1, 40, "old"));
    const std::string old_bytes = FileBytes(DataPath());
    const std::optional<std::string> old_rows = Scan(fd);
    ASSERT_TRUE(Put(fd, 1, 25, "new"));
    for (int n = 26; n <= 40; ++n) {
        std::vector<char> record = Record(std::to_string(1000 + n).substr(1), kReplacedReclen);
        ASSERT_EQ(isam_.isdelete(fd, record.data()), 0);
    }
    const std::string new_bytes = FileBytes(DataPath());
    const std::optional<std::string> new_rows = Scan(fd);
    isam_.isclose(fd);
    ASSERT_TRUE(old_rows && new_rows && *old_rows != *new_rows);
    ASSERT_EQ(old_bytes.size(), new_bytes.size());

    const std::size_t moments[] = {0, 64, 64 + 3 * 40, old_bytes.size() / 2, old_bytes.size()};
    for (std::size_t copied : moments) {
        SCOPED_TRACE("bytes copied: " + std::to_string(copied));
        {
            std::ofstream back(DataPath(), std::ios::binary | std::ios::trunc);
            back.write(new_bytes.data(), static_cast<std::streamsize>(new_bytes.size()));
        }
        // The reader lives in a process of its own: a fault ends it alone.
        // It exits 0, 2 for a scan of neither version, 3 for a whole copy
        // never read.
        const pid_t pid = fork();
        if (pid == 0) {
            const int reader = isam_.isopen(name_.data(), kInput | kManualLock);
            if (reader < 0 || Scan(reader) != new_rows ||
                !WriteOver(DataPath(), old_bytes, copied)) {
                _exit(1);
            }
            bool old_seen = false;
            for (int look = 0; look < 4; ++look) {
                const std::optional<std::string> rows = Scan(reader);
                if (rows && rows != old_rows && rows != new_rows) {
                    _exit(2);
                }
                old_seen |= rows == old_rows;
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            _exit(copied == old_bytes.size() && !old_seen ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
}

// A writer whose data file was replaced by another renamed into place: its
// writes fail rather than go to a file no one reads, its reads fail once
// the new file is opened, and the new file holds what it held.
TEST_F(StandinReplacedTest, AnOpenFileNeitherWritesNorReadsADataFileRenamedAway) {
    int fd = isam_.isopen(name_.data(), kInOut | kManualLock);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Put(fd, 1, 3, "before"));
    const std::string copy = DataPath() + ".new";
    std::filesystem::copy_file(DataPath(), copy);
    ASSERT_TRUE(Put(fd, 4, 4, "kept"));
    std::filesystem::rename(copy, DataPath());

    std::vector<char> record = Record("005 lost", kReplacedReclen);
    EXPECT_NE(isam_.iswrite(fd, record.data()), 0);
    EXPECT_EQ(*isam_.iserrno, kBadFile);

    const int renamed = isam_.isopen(name_.data(), kInOut | kManualLock);
    ASSERT_GE(renamed, 0);
    const std::optional<std::string> rows = Scan(renamed);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 3u * kReplacedReclen);
    EXPECT_FALSE(Scan(fd));
    EXPECT_EQ(*isam_.iserrno, kBadFile);
    EXPECT_TRUE(Put(renamed, 5, 5, "written"));
    EXPECT_EQ(Scan(renamed)->size(), 4u * kReplacedReclen);
    isam_.isclose(renamed);
    isam_.isclose(fd);
}

}  // namespace
