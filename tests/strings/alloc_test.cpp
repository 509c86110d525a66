/*
 * Checks the heap string functions that return a fresh copy of one string, or of two strings
 * joined. A fixture gives each test its own message queue and a heap created on that queue. Most
 * tests are tables of source, length and expected text, where a null expectation means that no
 * string comes back. After the calls the queue is drained, to tell an empty result, which leaves
 * no record, from a failed allocation, which leaves one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;

class StringAlloc : public testing::Test {
  protected:
    void SetUp() override { heap_ = DBCCreateHeapS(queue_, 1024); }
    void TearDown() override { DBCDestroyHeapS(heap_); }

    // The heap is created on this queue, so the queue must outlive it: TearDown destroys the heap
    // before the members are destroyed.
    ScopedQueue queue_;
    KSHEAP heap_ = nullptr;
};

TEST_F(StringAlloc, CopiesLessTrailingBlanksAndNuls) {
    struct Case {
        const char* source;
        DBCLEN length;
        const char* expected;  // null: no string
    };
    // Length 5 of the second source takes in the NUL and the blank after it but not the X, and the
    // trailing run is then dropped, leaving "AB".
    const Case cases[] = {
        {"AB  ", DBC_NTS, "AB"}, {"AB \0 X", 5, "AB"},      {" A B", DBC_NTS, " A B"},
        {"ABCD", 2, "AB"},       {"   ", DBC_NTS, nullptr}, {"", DBC_NTS, nullptr},
        {nullptr, 4, nullptr},   {"AB", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source ? c.source : "(null)");
        char* copy = DBCStrAllocS(queue_, heap_, c.source, c.length);
        if (c.expected == nullptr) {
            EXPECT_EQ(copy, nullptr);
        } else {
            ASSERT_NE(copy, nullptr);
            EXPECT_STREQ(copy, c.expected);
            EXPECT_NE(copy, c.source);
        }
    }
    EXPECT_TRUE(DrainQueue(queue_).empty()) << "an empty result is not an error";
}

TEST_F(StringAlloc, CatAllocKeepsTheBlanksBetweenTheParts) {
    struct Case {
        const char* target;
        const char* source;
        const char* expected;
    };
    // With two non-empty parts nothing is trimmed, not even the end of the second.
    const Case cases[] = {
        {"AB  ", "C", "AB  C"},   {"AB  ", "C  ", "AB  C  "}, {"AB  ", "", "AB"},
        {"", "C  ", "C"},         {nullptr, "C", "C"},        {"", "", nullptr},
        {"  ", nullptr, nullptr},  // a single part loses its trailing blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.target ? c.target : "(null)") << "|"
                                        << (c.source ? c.source : "(null)"));
        char* joined = DBCStrCatAllocS(queue_, heap_, c.target, DBC_NTS, c.source, DBC_NTS);
        if (c.expected == nullptr) {
            EXPECT_EQ(joined, nullptr);
        } else {
            ASSERT_NE(joined, nullptr);
            EXPECT_STREQ(joined, c.expected);
        }
    }
}

TEST_F(StringAlloc, AFailedAllocationReportsNoMemory) {
    EXPECT_EQ(DBCStrAllocS(queue_, nullptr, "AB", DBC_NTS), nullptr);
    EXPECT_EQ(DBCStrCatAllocS(queue_, nullptr, "AB", DBC_NTS, "C", DBC_NTS), nullptr);
    auto records = DrainQueue(queue_);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].state, "HY001");
}

// Sizes around and far beyond what 16 bits hold: each copy is whole, and the
// heap hands out the next block without overlapping it.
TEST_F(StringAlloc, LongStringsAreCopiedWhole) {
    // A length kept in 16 bits would turn 65536 into 0 and 131077 into 5.
    for (std::size_t length : {65534u, 65535u, 65536u, 70000u, 131077u}) {
        SCOPED_TRACE(length);
        std::string source(length, 'x');
        source[0] = 'A';
        source[length - 1] = 'Z';
        char* copy = DBCStrAllocS(queue_, heap_, source.c_str(), DBC_NTS);
        ASSERT_NE(copy, nullptr);
        // Allocated before the first copy is compared, so that an overlapping block would spoil
        // one of the two texts.
        char* next = DBCStrAllocS(queue_, heap_, "next", DBC_NTS);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::strlen(copy), length);
        EXPECT_EQ(std::string(copy), source);
        EXPECT_STREQ(next, "next");

        std::string half(length / 2, 'y');
        char* joined = DBCStrCatAllocS(queue_, heap_, source.c_str(), DBC_NTS, half.c_str(),
                                       static_cast<DBCLEN>(half.size()));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(std::string(joined), source + half);
        DBCFreeS(copy);
        DBCFreeS(next);
        DBCFreeS(joined);
    }
    EXPECT_TRUE(DrainQueue(queue_).empty());
}

}  // namespace
