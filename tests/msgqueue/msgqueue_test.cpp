/*
 * Checks a message queue that keeps three things side by side: a set of return codes, a list of
 * text records, and a pending out-of-memory condition. Registering a message sets a code and may
 * append a record; a bare code is set without a record. The code query reports the highest-ranking
 * code in the set, while a record query removes the oldest record and leaves the codes alone.
 * Freeing, moving and copying treat the three parts differently, so most tests look at the code
 * first and then drain the records.
 */
#include "lib/dbc/messages/msgqueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/queue_records.h"

namespace {

using ks::test::DrainQueue;
using ks::test::PopRecord;
using ks::test::ScopedQueue;

// This test program is built with three message prefixes of its own.
const std::string kPrefixes = "[KESTRUM][Test][Queue]";
const std::string kOutOfMemory = "[KESTRUM][Test][Queue]Not enough memory";

// Puts a code into the queue's code set the way the library does: 1 only by
// a message, the others as bare codes.
void SetCode(DBCHANDLE queue, DBCRETURN code) {
    // A bare DBC_SUCCESS_WITH_INFO is ignored by the queue, so this code has to come from a real
    // message, which also leaves a record behind.
    if (code == DBC_SUCCESS_WITH_INFO) {
        DBCRegisterMsgS(queue, "01000", 0, code, "info");
    } else {
        DBCRegisterMsgCodeS(queue, code);
    }
}

// What a query gives when there is nothing to report.
void ExpectNothing(const ks::test::QueueRecord& r) {
    // The result of the query and the code it hands out are separate: the call returns DBC_NO_DATA
    // while the code output is set to DBC_SUCCESS.
    EXPECT_EQ(r.result, DBC_NO_DATA);
    EXPECT_EQ(r.code, DBC_SUCCESS);
    EXPECT_EQ(r.state, "00000");
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.native, -7777) << "the native number is left alone";
}

// Leaves the length unchecked, because the out-of-memory report counts it differently from stored
// records; tests that care about it compare it themselves.
void ExpectRecord(const ks::test::QueueRecord& r, DBCRETURN code, const std::string& state,
                  std::int32_t native, const std::string& text) {
    EXPECT_EQ(r.result, DBC_SUCCESS);
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(r.state, state);
    EXPECT_EQ(r.native, native);
    EXPECT_EQ(r.text, text);
}

TEST(MsgQueue, FreshQueueReportsNothing) {
    ScopedQueue queue;
    ASSERT_NE(queue.get(), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    ExpectNothing(PopRecord(queue));
}

// A null queue makes the registering, moving and freeing calls do nothing, and the two queries
// answer as they would for an empty queue. Callers can therefore report a message without first
// testing their handle.
TEST(MsgQueue, NullQueueIsAcceptedEverywhere) {
    DBCRegisterMsgS(nullptr, "HY000", 0, DBC_ERROR, "x");
    DBCRegisterMsgNoPrefixS(nullptr, "HY000", 0, DBC_ERROR, "x");
    DBCRegisterMsgCodeS(nullptr, DBC_NO_DATA);
    DBCResetMsgCodeS(nullptr, DBC_NO_DATA);
    DBCMoveMessagesS(nullptr, nullptr);
    DBCCopyMessagesS(nullptr, nullptr);
    DBCFreeMsgsS(nullptr);
    DBCDestroyMsgQueueS(nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(nullptr), DBC_SUCCESS);
    ExpectNothing(PopRecord(nullptr));
}

// Every pair of codes: the one earlier in the priority order wins.
TEST(MsgQueue, CodeOfEveryPairFollowsPriority) {
    // Highest rank first. The loops below rely on this order, so a new code has to be inserted at
    // its proper rank.
    const DBCRETURN priority[] = {DBC_INVALID_HANDLE, DBC_ERROR,           DBC_NO_DATA,
                                  DBC_NEED_DATA,      DBC_STILL_EXECUTING, DBC_SUCCESS_WITH_INFO};
    for (DBCRETURN high : priority) {
        // Turns true once the inner loop passes the outer code itself, so only lower-ranking codes
        // are paired with it. For DBC_NEED_DATA the first three codes are skipped, and
        // DBC_STILL_EXECUTING and DBC_SUCCESS_WITH_INFO are tried. Six codes give 15 pairs.
        bool below = false;
        for (DBCRETURN low : priority) {
            if (low == high) {
                below = true;
                continue;
            }
            if (!below) {
                continue;
            }
            // Both orders of arrival must give the same answer, which shows that rank decides and
            // not the latest call.
            for (bool high_first : {true, false}) {
                ScopedQueue queue;
                SetCode(queue, high_first ? high : low);
                SetCode(queue, high_first ? low : high);
                EXPECT_EQ(DBCGetMsgCodeS(queue), high) << "pair " << high << ", " << low;
            }
        }
        ScopedQueue alone;
        SetCode(alone, high);
        EXPECT_EQ(DBCGetMsgCodeS(alone), high);
    }
}

// Registers and then resets the same code on a fresh queue. DBC_SUCCESS_WITH_INFO, DBC_SUCCESS and
// unknown values such as 5 and -3 must have no effect when registered bare; the other five must
// show up and then be cleared.
TEST(MsgQueue, BareCodesAreSetAndClearedOnlyForTheirFiveValues) {
    struct Case {
        DBCRETURN code;
        DBCRETURN after_register;
    } cases[] = {{DBC_INVALID_HANDLE, DBC_INVALID_HANDLE},
                 {DBC_ERROR, DBC_ERROR},
                 {DBC_STILL_EXECUTING, DBC_STILL_EXECUTING},
                 {DBC_NEED_DATA, DBC_NEED_DATA},
                 {DBC_NO_DATA, DBC_NO_DATA},
                 {DBC_SUCCESS_WITH_INFO, DBC_SUCCESS},
                 {DBC_SUCCESS, DBC_SUCCESS},
                 {5, DBC_SUCCESS},
                 {-3, DBC_SUCCESS}};
    for (const Case& c : cases) {
        ScopedQueue queue;
        DBCRegisterMsgCodeS(queue, c.code);
        EXPECT_EQ(DBCGetMsgCodeS(queue), c.after_register) << c.code;
        DBCResetMsgCodeS(queue, c.code);
        EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS) << c.code;
        EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA) << "no record for a bare code";
    }
}

TEST(MsgQueue, InformationBitIsClearedOnlyByFreeing) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, "note");
    // A reset ignores this code even though it is set here. It tells of a message, so it goes away
    // only together with the messages.
    DBCResetMsgCodeS(queue, DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS_WITH_INFO);
    DBCFreeMsgsS(queue);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA);
}

TEST(MsgQueue, NoDataGivesWayToAnError) {
    ScopedQueue queue;
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "failed");
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
}

// Two messages are read back in the order they were registered, although the later one has the
// higher-ranking code. Once both are gone the queue still answers DBC_ERROR, since reading does
// not touch the code set.
TEST(MsgQueue, RecordsComeOutOldestFirstAndCodesSurviveReading) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "01004", 1, DBC_SUCCESS_WITH_INFO, "Data truncated ");
    DBCRegisterMsgS(queue, "42000", 17, DBC_ERROR, "Syntax ", "near ", "FROM");
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);

    ExpectRecord(PopRecord(queue), DBC_SUCCESS_WITH_INFO, "01004", 1,
                 kPrefixes + "Data truncated ");
    ExpectRecord(PopRecord(queue), DBC_ERROR, "42000", 17, kPrefixes + "Syntax near FROM");

    EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
}

// The message call accepts fewer codes than the bare-code call: DBC_NO_DATA given with a text sets
// no code and stores no record, while DBCRegisterMsgCodeS would have set it.
TEST(MsgQueue, OnlyErrorAndInformationMessagesAreRecorded) {
    for (DBCRETURN code :
         {DBC_SUCCESS, DBC_NO_DATA, DBC_STILL_EXECUTING, DBC_NEED_DATA, DBC_INVALID_HANDLE}) {
        ScopedQueue queue;
        DBCRegisterMsgS(queue, "HY000", 0, code, "text");
        EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS) << code;
        EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA) << code;
    }
}

// A null part counts as empty text wherever it stands. With all three null a record is still
// stored, holding just the prefixes, or nothing at all in the call without prefixes.
TEST(MsgQueue, PartsAreJoinedWithoutSeparatorsAndAbsentOnesSkipped) {
    struct Case {
        const char* part1;
        const char* part2;
        const char* part3;
        std::string joined;
    } cases[] = {{"a ", "b", "c", "a bc"},
                 {nullptr, "b", nullptr, "b"},
                 {"a", nullptr, "c", "ac"},
                 {nullptr, nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        ScopedQueue queue;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, c.part1, c.part2, c.part3);
        DBCRegisterMsgNoPrefixS(queue, "HY000", 0, DBC_ERROR, c.part1, c.part2, c.part3);
        auto records = DrainQueue(queue);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].text, kPrefixes + c.joined);
        EXPECT_EQ(records[1].text, c.joined);
    }
}

TEST(MsgQueue, MessagesUpTo512CharactersAreStoredLongerOnesDropped) {
    // The limit applies to the joined text, prefixes included. They take 22 characters here, so
    // 490 more fit in one part, or 100 + 100 + 290 in three. Computing the rows from the size
    // keeps them on the limit if the prefixes change.
    const auto prefixes = static_cast<int>(kPrefixes.size());
    struct Case {
        bool prefixed;
        int part1, part2, part3;
        bool stored;
    } cases[] = {
        {false, 512, 0, 0, true},
        {false, 513, 0, 0, false},
        {false, 200, 200, 112, true},
        {false, 200, 200, 113, false},
        {true, 512 - prefixes, 0, 0, true},
        {true, 513 - prefixes, 0, 0, false},
        {true, 100, 100, 312 - prefixes, true},
        {true, 100, 100, 313 - prefixes, false},
    };
    for (const Case& c : cases) {
        std::string a(c.part1, 'a'), b(c.part2, 'b'), d(c.part3, 'd');
        ScopedQueue queue;
        if (c.prefixed) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, a.c_str(), b.c_str(), d.c_str());
        } else {
            DBCRegisterMsgNoPrefixS(queue, "HY000", 0, DBC_ERROR, a.c_str(), b.c_str(), d.c_str());
        }
        // Checked for both outcomes: a message too long to store loses its text but still sets its
        // code, so the caller learns of the error.
        EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
        auto records = DrainQueue(queue);
        if (c.stored) {
            ASSERT_EQ(records.size(), 1u) << c.part1 << "+" << c.part2 << "+" << c.part3;
            EXPECT_EQ(records[0].text, (c.prefixed ? kPrefixes : "") + a + b + d);
            // Holds because the stored rows are all built to reach the limit exactly.
            EXPECT_EQ(records[0].text.size(), 512u);
        } else {
            EXPECT_TRUE(records.empty()) << c.part1 << "+" << c.part2 << "+" << c.part3;
        }
    }
}

// Registering HY001 with this text marks a condition instead of storing a record. While it is
// pending, later messages lose their records but still set their codes. The condition is reported
// once, after the records stored before it, and the queue then takes records again.
TEST(MsgQueue, OutOfMemoryIsReportedOnceAfterTheStoredRecords) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 3, DBC_ERROR, "before");
    DBCRegisterMsgS(queue, "HY001", 9, DBC_ERROR, "Not enough memory");
    DBCRegisterMsgS(queue, "HY000", 4, DBC_ERROR, "while pending");
    DBCRegisterMsgS(queue, "01000", 5, DBC_SUCCESS_WITH_INFO, "info while pending");
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);

    auto before = PopRecord(queue);
    EXPECT_EQ(before.text, kPrefixes + "before");
    auto oom = PopRecord(queue);
    // The native number is 0 and not the 9 given above, because the report is made from the
    // condition and does not keep the caller's number.
    ExpectRecord(oom, DBC_ERROR, "HY001", 0, kOutOfMemory);
    // The plain size, 22 characters of prefixes plus 17 of text, gives 39; a stored record of the
    // same text would report 40.
    EXPECT_EQ(oom.length, static_cast<DBCLEN>(kOutOfMemory.size()));  // no one added
    EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA);
    // The information bit of the dropped record is still set.
    DBCResetMsgCodeS(queue, DBC_ERROR);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS_WITH_INFO);

    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "after");
    auto after = DrainQueue(queue);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, kPrefixes + "after");
}

// Freeing clears codes and records but not the condition, so the code query answers DBC_SUCCESS
// while a record query still has the HY001 report to give.
TEST(MsgQueue, FreeingKeepsAPendingOutOfMemoryCondition) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Not enough memory");
    DBCFreeMsgsS(queue);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    auto oom = PopRecord(queue);
    EXPECT_EQ(oom.result, DBC_SUCCESS);
    EXPECT_EQ(oom.state, "HY001");
    EXPECT_EQ(PopRecord(queue).result, DBC_NO_DATA);
}

// The reported length is that of the stored text without trailing blanks, plus one, whatever the
// buffer holds. Thirty characters give 31 even when a capacity of 10 cuts them to nine and a
// terminator. "abc   " arrives with its blanks but counts as 3 + 1 = 4, and a text of blanks alone
// counts as 1. A caller can compare the length with its capacity to see whether the text was cut.
TEST(MsgQueue, QueryCutsTheTextAndCountsItsLengthWithoutTrailingBlanks) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string thirty_blank = "abcdefghijklmnopqrstuvwxyz012 ";
    const std::string blanks = "abc   ";
    struct Case {
        std::string text;
        DBCLEN capacity;
        std::string received;
        DBCLEN length;
    } cases[] = {
        {thirty, 10, "abcdefghi", 31},
        {thirty_blank, 10, "abcdefghi", 30},
        {thirty, 31, thirty, 31},
        {thirty, 30, thirty.substr(0, 29), 31},
        {blanks, 100, blanks, 4},
        {"      ", 100, "      ", 1},
        {thirty, 1, "", 31},
        {thirty, 0, "X", 31},  // capacity 0: the buffer is not touched
    };
    for (const Case& c : cases) {
        ScopedQueue queue;
        DBCRegisterMsgNoPrefixS(queue, "HY000", 0, DBC_ERROR, c.text.c_str());
        auto r = PopRecord(queue, c.capacity);
        EXPECT_EQ(r.result, DBC_SUCCESS);
        EXPECT_EQ(r.text, c.received) << c.text << " into " << c.capacity;
        EXPECT_EQ(r.length, c.length) << c.text << " into " << c.capacity;
    }
}

TEST(MsgQueue, QueryWritesOnlyTheOutputsGiven) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "first");
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "second");
    // Even a query without any outputs uses up a record, so "first" is gone after this call.
    EXPECT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 0, nullptr), DBC_SUCCESS);
    DBCLEN length = 0;
    EXPECT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 100, &length), DBC_SUCCESS);
    // With no buffer the length is still given: 22 for the prefixes, 6 for "second" and 1 more
    // make 29.
    EXPECT_EQ(length, static_cast<DBCLEN>(kPrefixes.size() + 7));
    EXPECT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 0, nullptr), DBC_NO_DATA);
}

// A longer state is cut to its first five characters, and a null one becomes HY000.
TEST(MsgQueue, StateKeepsFiveCharacters) {
    struct Case {
        const char* given;
        std::string stored;
    } cases[] = {{"42S02", "42S02"}, {"42S02X", "42S02"}, {nullptr, "HY000"}};
    for (const Case& c : cases) {
        ScopedQueue queue;
        DBCRegisterMsgS(queue, c.given, 0, DBC_ERROR, "x");
        EXPECT_EQ(PopRecord(queue).state, c.stored);
    }
}

TEST(MsgQueue, MoveTakesRecordsWithoutASecondSetOfPrefixes) {
    ScopedQueue source, target;
    DBCRegisterMsgS(target, "01000", 2, DBC_SUCCESS_WITH_INFO, "target's own");
    DBCRegisterMsgS(source, "01004", 1, DBC_SUCCESS_WITH_INFO, "Data truncated ");
    DBCRegisterMsgS(source, "42S02", 7, DBC_ERROR, "Table not found: ", "T1");
    DBCRegisterMsgCodeS(source, DBC_NO_DATA);

    DBCMoveMessagesS(target, source);

    // The move empties the source completely, its bare DBC_NO_DATA included.
    EXPECT_EQ(DBCGetMsgCodeS(source), DBC_SUCCESS);
    EXPECT_EQ(PopRecord(source).result, DBC_NO_DATA);
    // The target had only an information message before; its new code comes from the error record
    // it received.
    EXPECT_EQ(DBCGetMsgCodeS(target), DBC_ERROR);
    auto moved = DrainQueue(target);
    // Moved records go behind the target's own and keep their order, codes and native numbers.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].text, kPrefixes + "target's own");
    ExpectRecord(moved[1], DBC_SUCCESS_WITH_INFO, "01004", 1, kPrefixes + "Data truncated ");
    ExpectRecord(moved[2], DBC_ERROR, "42S02", 7, kPrefixes + "Table not found: T1");
    // The bare code of the source is not carried over.
    DBCResetMsgCodeS(target, DBC_ERROR);
    // DBC_NO_DATA outranks DBC_SUCCESS_WITH_INFO, so it would appear here had it come along with
    // the records.
    EXPECT_EQ(DBCGetMsgCodeS(target), DBC_SUCCESS_WITH_INFO);
}

TEST(MsgQueue, CopyLeavesTheSourceUntouched) {
    ScopedQueue source, target;
    DBCRegisterMsgS(source, "HY000", 0, DBC_ERROR, "one");
    DBCRegisterMsgS(source, "HY000", 0, DBC_ERROR, "two");
    DBCCopyMessagesS(target, source);
    // A second copy appends again without looking for duplicates, so the target holds one, two,
    // one, two.
    DBCCopyMessagesS(target, source);
    EXPECT_EQ(DBCGetMsgCodeS(source), DBC_ERROR);
    auto copied = DrainQueue(target);
    ASSERT_EQ(copied.size(), 4u);
    EXPECT_EQ(copied[0].text, kPrefixes + "one");
    EXPECT_EQ(copied[3].text, kPrefixes + "two");
    auto kept = DrainQueue(source);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].text, kPrefixes + "two");
}

TEST(MsgQueue, OutOfMemoryConditionsStayWithTheirQueue) {
    ScopedQueue source, target;
    DBCRegisterMsgS(source, "HY000", 0, DBC_ERROR, "stored");
    DBCRegisterMsgS(source, "HY001", 0, DBC_ERROR, "Not enough memory");
    DBCMoveMessagesS(target, source);
    auto moved = DrainQueue(target);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].state, "HY000");
    // The source still owes its out-of-memory report.
    EXPECT_EQ(PopRecord(source).state, "HY001");

    // A target with a pending condition takes no further records.
    DBCRegisterMsgS(target, "HY001", 0, DBC_ERROR, "Not enough memory");
    // The source can store this record because its own condition was reported just above.
    DBCRegisterMsgS(source, "HY000", 0, DBC_ERROR, "refused");
    DBCCopyMessagesS(target, source);
    auto after = DrainQueue(target);
    // Only the target's own report comes out; the copied record was dropped, not held back until
    // after it.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].state, "HY001");
}

TEST(MsgQueue, MovingIntoItselfKeepsTheRecordsAndCopyingDoublesThem) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "one");
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "two");
    // With source and target the same, emptying the source after the transfer would lose the
    // records, so this case has to leave the queue as it was.
    DBCMoveMessagesS(queue, queue);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
    // Copies just the records present at the start. Following the list while appending to it would
    // never reach an end.
    DBCCopyMessagesS(queue, queue);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].text, kPrefixes + "one");
    EXPECT_EQ(records[3].text, kPrefixes + "two");
}

// A record whose text another layer left in wide characters is handed out
// in the ANSI code page, with the buffer zero-filled behind it.
TEST(MsgQueue, WideRecordsAreReadAsAnsiText) {
    ScopedQueue queue;
    auto* q = static_cast<PMSGQUEUE>(queue.get());
    // Nine characters and a terminator, the last character being a blank.
    const char16_t wide[] = u"Caf\u00e9 \u20ac \u4e00 ";
    // Text and record are taken from the queue's own heap, and the test frees neither of them
    // itself.
    auto* text = static_cast<KSTCHAR_T*>(ks_hpalloc(q->heap, sizeof(wide)));
    std::memcpy(text, wide, sizeof(wide));
    auto* record = static_cast<PSQLERR>(ks_hpalloc(q->heap, sizeof(SQLERR)));
    *record = {DBC_ERROR, "HY000", 5, text, 1};
    // Linked into the list directly, past the registering calls, so no prefixes are put before the
    // text.
    ASSERT_NE(ks_lsinsert(q->errors, KS_LS_TAIL, record), 0);

    char buffer[20];
    // Filled with a visible character, so that bytes the query leaves alone can be told from the
    // zeros it writes.
    std::memset(buffer, 'X', sizeof(buffer));
    DBCLEN length = 0;
    ASSERT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, buffer, 20, &length), DBC_SUCCESS);
    // In code page 1252 the accented letter is E9 and the euro sign 80; the Chinese character has
    // no counterpart and becomes a question mark.
    EXPECT_EQ(std::string(buffer), "Caf\xe9 \x80 ? ");
    // Eight characters without the trailing blank, plus one.
    EXPECT_EQ(length, 9);
    // The text fills positions 0 to 8 and its terminator 9, so the zero fill is checked from 10
    // on.
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(buffer[i], '\0') << i;
    }
}

}  // namespace
