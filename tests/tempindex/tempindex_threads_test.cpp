// Temporary files used from several threads: each on a file of its own, and
// all on one shared file through handles of their own.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::TempFile;

constexpr int kRecords = 2000;
constexpr const char* kThreadKeys = "{Offset=0;Length=6},{Offset=6;Length=6;Unique=No}";

// Writes the records of `first`, ..., `first` + `step` * (kRecords - 1), then
// moves each to a new key 2 by read random and rewrite. A record is the
// number twice, the second copy later replaced by its negation's digits.
void Work(DBCHANDLE queue, DBCHANDLE handle, int first, int step,
          std::vector<std::string>& errors) {
    auto text = [](int n) {
        std::string digits = std::to_string(n);
        return std::string(6 - digits.size(), '0') + digits;
    };
    for (int i = 0; i < kRecords; ++i) {
        std::string record = text(first + i * step) + text(first + i * step);
        if (TEMPWriteS(queue, handle, 0, 12, record.data()) != DBC_SUCCESS) {
            errors.push_back("write " + record);
        }
    }
    for (int i = 0; i < kRecords; ++i) {
        std::string record = text(first + i * step) + "      ";
        if (TEMPReadRandomS(queue, handle, 1, 0, nullptr, record.data()) != DBC_SUCCESS) {
            errors.push_back("read " + record);
            continue;
        }
        record.replace(6, 6, text(999999 - first - i * step));
        if (TEMPRewriteCurrentS(queue, handle, 12, record.data()) != DBC_SUCCESS) {
            errors.push_back("rewrite " + record);
        }
    }
}

// The records of key 2 must run from the greatest number down.
void ExpectMovedOrder(TempFile& file, std::size_t count) {
    std::vector<std::string> records = file.ReadAll(2);
    ASSERT_EQ(records.size(), count);
    for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_LT(records[i - 1].substr(6), records[i].substr(6));
        ASSERT_GT(records[i - 1].substr(0, 6), records[i].substr(0, 6));
    }
}

TEST(TempIndexThreads, TwoThreadsOnTwoFiles) {
    TempFile one(12, kThreadKeys);
    TempFile two(12, kThreadKeys);
    std::vector<std::string> errors_one, errors_two;
    DBCHANDLE queue_two = DBCCreateMsgQueueS(nullptr);
    std::thread other([&] { Work(queue_two, two.handle(), 0, 1, errors_two); });
    Work(one.queue(), one.handle(), 0, 1, errors_one);
    other.join();
    DBCDestroyMsgQueueS(queue_two);
    EXPECT_TRUE(errors_one.empty());
    EXPECT_TRUE(errors_two.empty());
    ExpectMovedOrder(one, kRecords);
    ExpectMovedOrder(two, kRecords);
}

TEST(TempIndexThreads, TwoThreadsOnOneFileEachWithItsHandle) {
    TempFile file(12, kThreadKeys);
    DBCHANDLE second = file.Open();
    std::vector<std::string> errors_one, errors_two;
    DBCHANDLE queue_two = DBCCreateMsgQueueS(nullptr);
    std::thread other([&] { Work(queue_two, second, 1, 2, errors_two); });
    Work(file.queue(), file.handle(), 0, 2, errors_one);
    other.join();
    DBCDestroyMsgQueueS(queue_two);
    EXPECT_TRUE(errors_one.empty());
    EXPECT_TRUE(errors_two.empty());
    ExpectMovedOrder(file, 2 * kRecords);
    EXPECT_EQ(file.ReadAll(1).size(), 2u * kRecords);
}

}  // namespace
