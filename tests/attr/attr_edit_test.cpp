// Looking up, replacing and removing keywords, and comparing parsed lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/attr/attr_support.h"

namespace {

using ks::test::DrainQueue;
using ks::test::QueueRecord;
using ks::test::ScopedQueue;

// The outcome of one call: result, output text and the states queued.
struct Outcome {
    DBCRETURN result;
    std::string text;
    std::vector<std::string> states;
    // Compares result, text and queued states together, so a single EXPECT_EQ also catches a stray
    // or missing message. It is what lets the tables below hold whole outcomes.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints both outcomes with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "{" << o.result << ", \"" << o.text << "\", [";
    for (const auto& s : o.states) {
        out << s << " ";
    }
    return out << "]}";
}

// Gives the call a queue and a buffer of its own, then gathers what it left in both. The wrappers
// below differ only in the function they pass in, and the call must take its arguments as queue,
// buffer and capacity.
template <typename Call>
Outcome Run(DBCLEN capacity, Call call) {
    ScopedQueue queue;
    // A capacity of 0 still gets one byte, so the call receives a real pointer. The filler shows
    // up in the text if the call leaves the buffer unwritten.
    std::string buffer(capacity > 0 ? capacity : 1, 'X');
    // The call runs inside this initializer, so the buffer and the queue are read only after it
    // has returned.
    Outcome outcome{call(queue.get(), buffer.data(), capacity), "", {}};
    // With no capacity nothing may be written, and the filler byte must not count as output.
    outcome.text = capacity > 0 ? buffer.c_str() : "";
    for (const QueueRecord& r : DrainQueue(queue)) {
        outcome.states.push_back(r.state);
    }
    return outcome;
}

// The capacity includes the terminator: a capacity of 3 leaves room for two characters of "TCP".
Outcome Get(const std::string& attributes, const std::string& name, DBCLEN capacity = 64) {
    return Run(capacity, [&](DBCHANDLE q, char* out, DBCLEN max) {
        return DBCGetAttributeValueS(q, attributes.c_str(), DBC_NTS, name.c_str(), DBC_NTS, out,
                                     max);
    });
}

Outcome Replace(const std::string& in, const std::string& name, const std::string& value,
                DBCLEN capacity = 128) {
    return Run(capacity, [&](DBCHANDLE q, char* out, DBCLEN max) {
        return DBCReplaceAttributeValueS(q, in.c_str(), DBC_NTS, out, max, name.c_str(), DBC_NTS,
                                         value.c_str(), DBC_NTS);
    });
}

Outcome Remove(const std::string& in, const std::string& name, DBCLEN capacity = 128) {
    return Run(capacity, [&](DBCHANDLE q, char* out, DBCLEN max) {
        return DBCRemoveAttributeS(q, in.c_str(), DBC_NTS, out, max, name.c_str(), DBC_NTS);
    });
}

// The empty state list is part of the expectation: success with a message queued does not match.
Outcome Ok(std::string text) {
    return {DBC_SUCCESS, std::move(text), {}};
}
// Truncation must leave exactly one "01004" record next to the shortened text.
Outcome Cut(std::string text) {
    return {DBC_SUCCESS_WITH_INFO, std::move(text), {"01004"}};
}

// Case and leading blanks of a name count, trailing blanks do not. A missing keyword and one
// without a value both give success with an empty text, so a caller cannot tell them apart by the
// outcome.
TEST(AttributeValues, GetTakesTheFirstEqualKeyword) {
    struct Case {
        std::string attributes, name;
        DBCLEN capacity;
        Outcome expected;
    } cases[] = {
        {"Protocol=TCP", "Protocol", 64, Ok("TCP")},
        {"Protocol=TCP", "protocol", 64, Ok("")},
        {"Protocol=TCP", "Protocol", 3, Cut("TC")},
        {"Protocol=TCP", "Protocol   ", 64, Ok("TCP")},
        {"A=1;A=2", "A", 64, Ok("1")},
        // The first keyword decides even when it has no value: the lookup
        // reads like the parser, not like the iterator.
        {"A;A=1", "A", 64, Ok("")},
        {"Connect={Protocol=TCP;Port=2000};Host=h", "Connect", 64, Ok("Protocol=TCP;Port=2000")},
        {" Port =2000", " Port", 64, Ok("2000")},
        {"X=1", "Protocol", 64, Ok("")},
        {"", "Protocol", 64, Ok("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes + " / " + c.name);
        EXPECT_EQ(Get(c.attributes, c.name, c.capacity), c.expected);
    }
}

// The output is rebuilt from the pairs that have a value, so a bare keyword is lost even when
// another one is replaced: "Protocol=TCP;Host;Port=1" comes back without Host. In "Host;Port="
// neither has a value, so Port is appended as if it were missing. A repeated keyword gets the new
// value at each place, as "A=1;B=2;A=3" shows.
TEST(AttributeValues, ReplaceRewritesPairsWithValueAndAppendsAMissingKeyword) {
    struct Case {
        std::string in, name, value, out;
    } cases[] = {
        {"Protocol=TCP;Port=2000", "Port", "1;2", "Protocol=TCP;Port={1;2}"},
        {"Protocol=TCP", "Port", "2000", "Protocol=TCP;Port=2000"},
        {"Protocol=TCP;Host;Port=1", "Port", "2", "Protocol=TCP;Port=2"},
        {"Host;Port=", "Port", "2", "Port=2"},
        {"", "Port", "2000", "Port=2000"},
        {"A=1;B=2;A=3", "A", "x", "A=x;B=2;A=x"},
        {"a=1", "A", "2", "a=1;A=2"},
        {"Port=1", "Port  ", "2", "Port=2"},
        {" Port =1", " Port", "2", " Port=2"},
        // Values are wrapped whenever they hold a separator or a brace.
        {"Connect={P=T;Q=1}", "A", "1", "Connect={P=T;Q=1};A=1"},
        {"A={x{y}z}", "B", "1", "A={x{y}z};B=1"},
        {"A=1", "A", "{x}", "A={{x}}"},
        {"A=1", "B", "a=b", "A=1;B={a=b}"},
        {"A=1", "B", "{x}", "A=1;B={{x}}"},
        {"A=1", "B", "", "A=1;B="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " / " + c.name + " / " + c.value);
        EXPECT_EQ(Replace(c.in, c.name, c.value), Ok(c.out));
    }
}

// The three inputs put the new value in different places: appended to nothing, in front of another
// pair, and between two pairs. A wrongly quoted value would therefore also damage its neighbours L
// and M, which are compared too.
TEST(AttributeValues, EveryWrittenValueReadsBackUnchanged) {
    // The one brace rule of the writer: whatever a value holds, as long as
    // its braces pair up, reading the result gives exactly that value.
    const std::string values[] = {"plain", "a;b",    "a=b",   "{x}", "x{y}z",  "{a;b}",
                                  " lead", "{;}{=}", "}{x}{", "{",   "a{b;c}d"};
    const std::string inputs[] = {"", "K=old;L={1;2}", "L=1;K={o;ld};M=2"};
    for (const auto& value : values) {
        for (const auto& in : inputs) {
            SCOPED_TRACE(in + " / " + value);
            Outcome replaced = Replace(in, "K", value);
            // Pairing depends on order, not on the count alone: "}{x}{" has two braces of each
            // kind but starts with a closing one.
            if (value == "}{x}{" || value == "{") {
                EXPECT_EQ(replaced.result, DBC_ERROR) << "unpaired braces are refused";
                continue;
            }
            // Reading back makes sense only after a successful replace, so a failure here ends the
            // whole test, including the remaining values.
            ASSERT_EQ(replaced.result, DBC_SUCCESS) << replaced;
            EXPECT_EQ(Get(replaced.text, "K"), Ok(value));
            // Where the input has no L or M, both sides are empty texts, which also shows that the
            // new value did not create such a pair.
            EXPECT_EQ(Get(replaced.text, "L").text, Get(in, "L").text);
            EXPECT_EQ(Get(replaced.text, "M").text, Get(in, "M").text);
        }
    }
}

TEST(AttributeValues, AValueWithUnpairedBracesIsRefusedNotMangled) {
    // Written in braces, "x};Host=evil" would read back as "x" followed by a
    // pair of its own.
    ScopedQueue queue;
    // The old content makes the later check meaningful: an empty string can only come from the
    // call itself.
    char out[64] = "untouched";
    EXPECT_EQ(DBCReplaceAttributeValueS(queue, "Host=db;PWD=old", DBC_NTS, out, sizeof out, "PWD",
                                        DBC_NTS, "x};Host=evil", DBC_NTS),
              DBC_ERROR);
    EXPECT_STREQ(out, "");
    auto records = DrainQueue(queue);
    // The checks below index the first record, so the test has to stop when there is none.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].native, 0);
    // The message names the keyword only, which keeps a password out of the queue.
    EXPECT_EQ(records[0].text, "Invalid function argument PWD");
    EXPECT_EQ(records[0].text.find("evil"), std::string::npos) << "the value is not shown";
}

// As with replacing, the rest is written anew: removing A from "A=1;B;A=2;C={x;y}" also drops the
// bare B, and C gets its braces back because its value holds a separator. Removing the last pair
// gives an empty text and still succeeds.
TEST(AttributeValues, RemoveLeavesOutEveryPairOfTheKeyword) {
    struct Case {
        std::string in, name, out;
    } cases[] = {
        {"A=1;B=2;C=3", "A", "B=2;C=3"},
        {"A=1;B=2;C=3", "B", "A=1;C=3"},
        {"A=1;B=2;C=3", "C", "A=1;B=2"},
        {"A=1;B;A=2;C={x;y}", "A", "C={x;y}"},
        {"A=1;B=2", "X", "A=1;B=2"},
        {"a=1;A=2", "A", "a=1"},
        {"A=1", "A", ""},
        {"Q={a{b}c};A=1", "A", "Q={a{b}c}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " / " + c.name);
        EXPECT_EQ(Remove(c.in, c.name), Ok(c.out));
    }
}

// The full result "Protocol=TCP;Port=2000" has 22 characters. With its terminator it fits into 23
// bytes, while 22 bytes lose the last digit. The cut goes by length alone and may fall inside a
// pair, as "Protocol=" shows.
TEST(AttributeValues, ATooSmallOutputIsCutWithOneWarning) {
    EXPECT_EQ(Replace("Protocol=TCP", "Port", "2000", 10), Cut("Protocol="));
    EXPECT_EQ(Remove("A=1;B=2;C=3", "B", 4), Cut("A=1"));
    EXPECT_EQ(Replace("Protocol=TCP", "Port", "2000", 23), Ok("Protocol=TCP;Port=2000"));
    EXPECT_EQ(Replace("Protocol=TCP", "Port", "2000", 22), Cut("Protocol=TCP;Port=200"));
}

// A null buffer and a capacity of 0 both count as no output, and both report success without
// queuing a message.
TEST(AttributeValues, NoOutputBufferMeansNothingIsDone) {
    ScopedQueue queue;
    EXPECT_EQ(
        DBCReplaceAttributeValueS(queue, "A=1", DBC_NTS, nullptr, 10, "A", DBC_NTS, "2", DBC_NTS),
        DBC_SUCCESS);
    // With capacity 0 not even a terminator may be written, so the old text has to survive.
    char out[4] = "abc";
    EXPECT_EQ(DBCRemoveAttributeS(queue, "A=1", DBC_NTS, out, 0, "A", DBC_NTS), DBC_SUCCESS);
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(DrainQueue(queue).empty());
}

// Trailing blanks are ignored, and a blank value equals none. For "A=1;A=1" against "A=1;A=2" both
// left pairs meet the right list's first A=1, so the lists count as equal. In "A=1;A=2" against
// "A=2;A=1" the left A=1 already meets A=2 and fails.
TEST(AttributeLists, EqualityIgnoresOrderButNotCaseOrCount) {
    struct Case {
        std::string left, right;
        DBCBOOL equal;
    } cases[] = {
        {"A=1;B=2", "B=2;A=1", 1},
        {"A=1", "a=1", 0},
        {"A=x", "A=X", 0},
        {"A=1;B=", "A=1", 0},
        {"A=1;B=", "B;A=1", 1},
        {"A=1;B={ }", "B;A=1", 1},
        {"A=1  ", "A=1", 1},
        {"A=1;B=2", "A=1;C=2", 0},
        {"A=1;B=2", "A=1;B=3", 0},
        // Each pair of the left list is held against the first pair of the
        // right one with its keyword.
        {"A=1;A=2", "A=2;A=1", 0},
        {"A=1;A=1", "A=1;A=2", 1},
        {"", "", 1},
        {"Protocol=TCP;Host=srv;Port=2000", "Port=2000;Protocol=TCP;Host=srv", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + " / " + c.right);
        // Each list lives in the heap of its Parsed object, so both objects must outlast the
        // comparison.
        ks::test::Parsed left, right;
        DBCParseAttributeStringS(nullptr, left.heap(), left.list(), c.left.c_str(), DBC_NTS);
        DBCParseAttributeStringS(nullptr, right.heap(), right.list(), c.right.c_str(), DBC_NTS);
        EXPECT_EQ(DBCEqualAttributeListsS(left.list(), right.list()), c.equal);
    }
}

}  // namespace
