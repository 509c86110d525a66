/*
 * Checks how the copying, appending, quoting and soundex functions read lengths, cut what does not
 * fit, and report it. Tables pair a call with the bytes expected in the target, and a runner gives
 * each truncation case a fresh queue and an 8-byte target filled with '#'. The result code, the
 * whole target and the queued records are then compared. One group of cases must leave exactly one
 * truncation warning, the other none. Further tests queue an error beforehand or let source and
 * target overlap.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "lib/dbc/strings/dbcstring.h"
#include "tests/support/queue_records.h"

namespace {

using namespace std::string_literals;
using ks::test::DrainQueue;
using ks::test::ScopedQueue;

const KSBYTE_T* Bytes(const char* text) {
    return reinterpret_cast<const KSBYTE_T*>(text);
}
KSBYTE_T* Bytes(char* text) {
    return reinterpret_cast<KSBYTE_T*>(text);
}

// Every way of passing one source, and the text it stands for.
struct SourceForm {
    const char* text;
    DBCLEN length;
    std::string meaning;
};

const std::vector<SourceForm>& SourceForms() {
    // A length counts bytes, DBC_NTS means up to the NUL, and zero or another negative number
    // means no text. INT32_MIN is there because negating it overflows.
    static const std::vector<SourceForm> forms = {
        {"ABC", DBC_NTS, "ABC"}, {"ABCDE", 3, "ABC"}, {"AB C ", 5, "AB C "},
        {"ABC", 0, ""},          {"ABC", -1, ""},     {"ABC", -4, ""},
        {"ABC", INT32_MIN, ""},  {nullptr, 5, ""},    {nullptr, DBC_NTS, ""},
    };
    return forms;
}

TEST(LengthConvention, CopiesAndAppendsTakeWhatTheLengthSays) {
    for (const SourceForm& form : SourceForms()) {
        SCOPED_TRACE(testing::Message()
                     << (form.text ? form.text : "(null)") << " " << form.length);
        ScopedQueue queue;
        char text[16];
        std::fill(std::begin(text), std::end(text), '#');
        EXPECT_EQ(DBCStrCpyS(queue, text, sizeof(text), form.text, form.length), DBC_SUCCESS);
        EXPECT_EQ(std::string(text), form.meaning);

        char appended[16] = "xy";
        // The DBC_NTS after the capacity is the length of the text already in the target, so the
        // append starts after "xy".
        EXPECT_EQ(DBCStrCatS(queue, appended, sizeof(appended), DBC_NTS, form.text, form.length),
                  DBC_SUCCESS);
        EXPECT_EQ(std::string(appended), "xy" + form.meaning);

        char bytes[16];
        std::fill(std::begin(bytes), std::end(bytes), '#');
        EXPECT_EQ(DBCBinCpyS(queue, Bytes(bytes), sizeof(bytes), Bytes(form.text), form.length),
                  DBC_SUCCESS);
        // One byte more than the text is compared: it must still be '#', because a byte copy adds
        // no terminator.
        EXPECT_EQ(std::string(bytes, form.meaning.size() + 1), form.meaning + "#");

        // The target's length is given as 4, but its trailing zero bytes do not count. The append
        // starts at index 2, so "ABC" gives "xyABC".
        char joined[16] = {'x', 'y', 0, 0};
        EXPECT_EQ(
            DBCBinCatS(queue, Bytes(joined), sizeof(joined), 4, Bytes(form.text), form.length),
            DBC_SUCCESS);
        EXPECT_EQ(std::string(joined, form.meaning.size() + 2), "xy" + form.meaning);

        EXPECT_EQ(DBCStrCmpS(form.text, form.length, form.meaning.c_str(), DBC_NTS), 0);
        // The calls above share one queue, so this shows that none of them left a record.
        EXPECT_TRUE(DrainQueue(queue).empty());
    }
}

// An operation on an 8-byte target filled with '#' before, and the target's
// bytes afterwards.
struct TargetCase {
    const char* name;
    std::function<DBCRETURN(DBCHANDLE, char*)> operation;
    std::string expected;
};

// Runs a case on a fresh queue: checks the result and the target, and
// returns the records the operation left.
std::vector<ks::test::QueueRecord> RunOnTarget(const TargetCase& c, DBCRETURN expected_result) {
    ScopedQueue queue;
    char target[8];
    std::fill(std::begin(target), std::end(target), '#');
    EXPECT_EQ(c.operation(queue, target), expected_result);
    // All 8 bytes are compared, including those beyond the capacity passed to the operation, which
    // must still hold '#'.
    EXPECT_EQ(std::string(target, 8), c.expected);
    // The records are taken out before the queue goes out of scope.
    return DrainQueue(queue);
}

// One truncation, one warning: "01004", native 1, code 1, the catalog text.
const std::vector<TargetCase>& TruncationCases() {
    // A string target needs room for its NUL, so even an empty copy into 0 bytes counts as
    // truncated, and so does an empty append where length and capacity are both 3. Quoting "ab"
    // takes five bytes with the NUL; with 4, just the closing quote is lost, and that still warns.
    static const std::vector<TargetCase> cases = {
        {"copy into 5", [](DBCHANDLE q, char* t) { return DBCStrCpyS(q, t, 5, "HELLO", DBC_NTS); },
         "HELL\0###"s},
        {"copy into 1", [](DBCHANDLE q, char* t) { return DBCStrCpyS(q, t, 1, "HELLO", 2); },
         "\0#######"s},
        {"copy into 0", [](DBCHANDLE q, char* t) { return DBCStrCpyS(q, t, 0, "HELLO", DBC_NTS); },
         "########"},
        {"empty copy into 0", [](DBCHANDLE q, char* t) { return DBCStrCpyS(q, t, 0, "", DBC_NTS); },
         "########"},
        {"copy into null",
         [](DBCHANDLE q, char*) { return DBCStrCpyS(q, nullptr, 5, "HELLO", DBC_NTS); },
         "########"},
        {"append",
         [](DBCHANDLE q, char* t) {
             // This copy only prepares the target. It must fit and stay silent, or the case would
             // leave more than its one record.
             DBCStrCpyS(q, t, 8, "Hel", DBC_NTS);
             return DBCStrCatS(q, t, 5, DBC_NTS, "lo", DBC_NTS);
         },
         "Hell\0###"s},
        {"append to a full target",
         [](DBCHANDLE q, char* t) { return DBCStrCatS(q, t, 3, 3, "", DBC_NTS); }, "########"},
        {"append to null",
         [](DBCHANDLE q, char*) { return DBCStrCatS(q, nullptr, 5, DBC_NTS, "x", DBC_NTS); },
         "########"},
        {"byte copy",
         [](DBCHANDLE q, char* t) {
             // The first three of four bytes are kept. The zero among them is data and does not
             // end the copy, and no byte is given up for a terminator.
             return DBCBinCpyS(q, Bytes(t), 3, Bytes("\x01\0\x02\x03"), 4);
         },
         "\x01\0\x02#####"s},
        {"byte append over zero bytes",
         [](DBCHANDLE q, char* t) {
             // Of the three bytes in use, the two trailing zeros do not count, so the append
             // starts at index 1. Bytes 2 and 3 fill the capacity and 4 is cut.
             t[0] = 1;
             t[1] = t[2] = 0;
             return DBCBinCatS(q, Bytes(t), 3, 3, Bytes("\x02\x03\x04"), 3);
         },
         "\x01\x02\x03#####"s},
        {"byte append to null",
         [](DBCHANDLE q, char*) { return DBCBinCatS(q, nullptr, 3, 0, Bytes("\x02"), 1); },
         "########"},
        {"soundex into 4",
         [](DBCHANDLE q, char* t) { return DBCSoundexS(q, "Robert", DBC_NTS, t, 4); },
         "R16\0####"s},
        {"quoted into 4",
         [](DBCHANDLE q, char* t) { return DBCGetQuotedStringS(q, "abc", DBC_NTS, t, 4); },
         "\"ab\0####"s},
        {"quoted into 2",  // the text and the closing quote are both cut: still one warning
         [](DBCHANDLE q, char* t) { return DBCGetQuotedStringS(q, "abc", DBC_NTS, t, 2); },
         "\"\0######"s},
        {"quoted without the closing quote",
         [](DBCHANDLE q, char* t) { return DBCGetQuotedStringS(q, "ab", DBC_NTS, t, 4); },
         "\"ab\0####"s},
        {"quoted into 0",
         [](DBCHANDLE q, char* t) { return DBCGetQuotedStringS(q, "", DBC_NTS, t, 0); },
         "########"},
    };
    return cases;
}

TEST(Truncation, RegistersExactlyOneWarningAndKeepsWhatFits) {
    for (const TargetCase& c : TruncationCases()) {
        SCOPED_TRACE(c.name);
        auto records = RunOnTarget(c, DBC_SUCCESS_WITH_INFO);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, "01004");
        EXPECT_EQ(records[0].native, 1);
        EXPECT_EQ(records[0].code, DBC_SUCCESS_WITH_INFO);
        EXPECT_EQ(records[0].text, "Data truncated ");
    }
}

TEST(Truncation, AWorseCodeInTheQueueIsTheResult) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    char target[8];
    // The copy itself merely truncates, but the result is the worst code in the queue, here the
    // earlier error. The warning is still added, which makes two records.
    EXPECT_EQ(DBCStrCpyS(queue, target, 5, "HELLO", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(DrainQueue(queue).size(), 2u);
}

// What fits is copied without a word, whatever the queue holds.
TEST(Truncation, NoWarningWhereNothingIsCut) {
    // "HELLO" fits 6 bytes exactly with its NUL. A target length above the capacity, such as 5
    // against 3, ends the append silently, unlike a length equal to it. A byte copy into 0 bytes
    // is silent too, unlike a string copy. In the quoted case the opening quote, three characters,
    // closing quote and NUL make 6 bytes, so a quote inside the text is not doubled.
    const TargetCase cases[] = {
        {"exact fit", [](DBCHANDLE q, char* t) { return DBCStrCpyS(q, t, 6, "HELLO", DBC_NTS); },
         "HELLO\0##"s},
        {"append that fits",
         [](DBCHANDLE q, char* t) {
             DBCStrCpyS(q, t, 8, "Hel", DBC_NTS);
             return DBCStrCatS(q, t, 6, DBC_NTS, "lo", DBC_NTS);
         },
         "Hello\0##"s},
        {"target longer than its capacity",  // nothing appended, nothing reported
         [](DBCHANDLE q, char* t) { return DBCStrCatS(q, t, 3, 5, "xyz", DBC_NTS); }, "########"},
        {"byte copy into 0",
         [](DBCHANDLE q, char* t) { return DBCBinCpyS(q, Bytes(t), 0, Bytes("ab"), 2); },
         "########"},
        {"byte copy of exactly the capacity",
         [](DBCHANDLE q, char* t) { return DBCBinCpyS(q, Bytes(t), 2, Bytes("ab"), 2); },
         "ab######"},
        {"byte append beyond the capacity",
         [](DBCHANDLE q, char* t) { return DBCBinCatS(q, Bytes(t), 3, 5, Bytes("ab"), 2); },
         "########"},
        {"quoted",
         [](DBCHANDLE q, char* t) { return DBCGetQuotedStringS(q, "ab\"", DBC_NTS, t, 6); },
         "\"ab\"\"\0##"s},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RunOnTarget(c, DBC_SUCCESS).empty());
    }
}

TEST(Truncation, AnEmptyCopyEndsAtOnceWhateverTheQueueHolds) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    char target[10] = "old";
    // The queued error does not turn into the result here, in contrast to a copy that truncates,
    // yet the old text is still replaced by an empty one.
    EXPECT_EQ(DBCStrCpyS(queue, target, sizeof(target), "", DBC_NTS), DBC_SUCCESS);
    EXPECT_STREQ(target, "");
    EXPECT_EQ(DBCBinCpyS(queue, Bytes(target), 0, Bytes("ab"), 2), DBC_SUCCESS);
}

TEST(Copies, OverlappingSourceAndTargetAreSafe) {
    ScopedQueue queue;
    char text[16] = "abcdef";
    // Source and target share bytes, so the copy has to behave like memmove.
    EXPECT_EQ(DBCStrCpyS(queue, text, sizeof(text), text + 2, DBC_NTS), DBC_SUCCESS);
    EXPECT_STREQ(text, "cdef");
    // The source is the target itself. Its length must be settled before the append overwrites the
    // NUL that ends it, or the copy would run on into its own output.
    EXPECT_EQ(DBCStrCatS(queue, text, sizeof(text), DBC_NTS, text, DBC_NTS), DBC_SUCCESS);
    EXPECT_STREQ(text, "cdefcdef");
}

}  // namespace
