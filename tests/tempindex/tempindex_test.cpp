/*
 * Drives the TEMP calls on small keyed files and compares the return codes, the queued messages
 * and the records read back in slot order (key 0) and by each key. Most tests work through a
 * TempFile, which supplies the queue, the file name and a first handle, while some create, open
 * and delete files by direct calls. Handles on one file share its records but each has its own
 * place in them, and a delete or rewrite acts on the record its handle read last. A test therefore
 * reads by key before it changes a record, and takes the queued messages before it checks the next
 * failure.
 */
#include "lib/files/tempindex/tempindex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;
using ks::test::TempFile;
using ks::test::UniqueTempName;
using Texts = std::vector<std::string>;

// Key 1: bytes 0-3, unique; key 2: bytes 4-7, duplicates allowed.
constexpr const char* kTwoKeys = "{Offset=0;Length=4},{Offset=4;Length=4;Unique=No}";

// Besides the return code, the reads by slot and by key 2 show that the refused write left no
// record behind: "0001cccc" appears only after the deletion has freed its value.
TEST(TempIndex, SecondWriteOfAUniqueValueIsRefusedAndTheDeletedSlotIsReused) {
    TempFile file(8, kTwoKeys);
    EXPECT_EQ(file.Write("0001aaaa"), DBC_SUCCESS);
    EXPECT_EQ(file.Write("0002bbbb"), DBC_SUCCESS);
    EXPECT_EQ(file.Write("0001cccc"), DBC_ERROR);
    EXPECT_EQ(file.Messages(),
              (Texts{"23000 A record with this key value already exists " + file.name()}));
    // Delete the first record, then write its key value again.
    std::string probe = file.Record("0001");
    // Finding the record by key 1 makes it the current one, which is what the delete below
    // removes.
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
              DBC_SUCCESS);
    ASSERT_EQ(TEMPDeleteCurrentS(file.queue(), file.handle(), 8, nullptr), DBC_SUCCESS);
    EXPECT_EQ(file.ReadAll(0), (Texts{"0002bbbb"}));
    EXPECT_EQ(file.Write("0001cccc"), DBC_SUCCESS);
    // Slot order shows the reuse: the new record sits in the first slot and
    // no third slot was made.
    EXPECT_EQ(file.ReadAll(0), (Texts{"0001cccc", "0002bbbb"}));
    // Key 2 follows the new value of the reused slot, not the deleted one's.
    EXPECT_EQ(file.ReadAll(2), (Texts{"0002bbbb", "0001cccc"}));
    EXPECT_EQ(file.Write("0003aaaa"), DBC_SUCCESS);
    // Key 2 has been read by now, so this write must enter an order already in use: "aaaa" goes
    // ahead of "bbbb" and "cccc" although its record was written last.
    EXPECT_EQ(file.ReadAll(2), (Texts{"0003aaaa", "0002bbbb", "0001cccc"}));
}

// A write of new records: a record whose value of the named key is held
// by a live record is left out with code 100 and no message; the keys,
// also those that take records late, hold every record written.
TEST(TempIndex, WriteNewLeavesOutAHeldValueQuietly) {
    // One call of a case and the code it must return; 100 is the answer of a write left out
    // because its value is held, and unlike DBC_ERROR it comes without a message.
    struct Step {
        int key;  // 0: a plain write; -1: delete the record of this text by key 1
        const char* record;
        DBCRETURN code;
    };
    // The steps, then what the file must hold in slot order and by each key. An empty by_key2
    // means that key 2 is not read, as in the case whose file has only one key.
    struct Case {
        const char* name;
        const char* keys;
        std::vector<Step> steps;
        Texts by_slot, by_key1, by_key2, messages;
    };
    // In the first case "0002a" is left out since "0002b" holds key value 0002, so key 2 sees only
    // b, c and a and delivers 0003a, 0002b, 0001c. In the fourth the search goes by key 2:
    // "0002aaaa" is left out quietly, while "0001bbbb" passes that search and then fails on the
    // unique key 1 with an error and a message.
    const Case cases[] = {
        {"unique key, a late key beside it",
         kTwoKeys,
         {{1, "0002b", 0}, {1, "0001c", 0}, {1, "0002a", 100}, {1, "0003a", 0}},
         {"0002b", "0001c", "0003a"},
         {"0001c", "0002b", "0003a"},
         {"0003a", "0002b", "0001c"},
         {}},
        {"key with equal values, plain writes between",
         "{Offset=0;Length=4;Unique=No}",
         {{1, "0002", 0},
          {1, "0002", 100},
          {0, "0002", 0},
          {0, "0001", 0},
          {1, "0001", 100},
          {1, "0000", 0}},
         {"0002", "0002", "0001", "0000"},
         {"0000", "0001", "0002", "0002"},
         {},
         {}},
        {"deleted records: a deleted value is free",
         kTwoKeys,
         {{1, "0001a", 0}, {1, "0002b", 0}, {-1, "0002", 0}, {1, "0002c", 0}, {1, "0001d", 100}},
         {"0001a", "0002c"},
         {"0001a", "0002c"},
         {"0001a", "0002c"},
         {}},
        {"by the late key, the unique key still refuses",
         kTwoKeys,
         {{2, "0001aaaa", 0}, {2, "0002aaaa", 100}, {2, "0001bbbb", DBC_ERROR}, {2, "0003cccc", 0}},
         {"0001aaaa", "0003cccc"},
         {"0001aaaa", "0003cccc"},
         {"0001aaaa", "0003cccc"},
         {"23000 A record with this key value already exists "}},
        {"a key the file lacks",
         kTwoKeys,
         {{3, "0001", DBC_ERROR}},
         {},
         {},
         {},
         {"HY000 Invalid file key 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(8, c.keys);
        // Gathered over all steps of the case, so a message from a step that should be quiet shows
        // up in the comparison at the end.
        Texts messages;
        for (const Step& step : c.steps) {
            std::string record = file.Record(step.record);
            DBCRETURN code;
            if (step.key > 0) {
                code = TEMPWriteNewS(file.queue(), file.handle(),
                                     static_cast<std::uint32_t>(step.key), record.data());
            } else if (step.key == 0) {
                code = file.Write(step.record);
            } else {
                // The delete needs a current record, so the step first reads the one with this key
                // 1 value; its text only has to give the first four bytes.
                ASSERT_EQ(
                    TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, record.data()),
                    DBC_SUCCESS);
                code = TEMPDeleteCurrentS(file.queue(), file.handle(), 8, nullptr);
            }
            EXPECT_EQ(code, step.code) << step.record;
            // A write left out returns DBC_NO_DATA, so that code is reset before the next step
            // uses the same queue.
            DBCResetMsgCodeS(file.queue(), DBC_NO_DATA);
            for (const std::string& m : file.Messages()) {
                // The file name differs from run to run, so it is cut from the end of a message
                // and the table can hold fixed text. The message about an unknown key ends in the
                // key's number and stays whole.
                const bool named = m.ends_with(file.name());
                messages.push_back(m.substr(0, m.size() - (named ? file.name().size() : 0)));
            }
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(file.ReadAll(0), c.by_slot);
        EXPECT_EQ(file.ReadAll(1), c.by_key1);
        if (!c.by_key2.empty()) {
            EXPECT_EQ(file.ReadAll(2), c.by_key2);
        }
    }
}

// Records over several blocks of the store, some across a block's end: each
// value held is found again by the write's search wherever its record lies.
TEST(TempIndex, WriteNewFindsHeldValuesInEveryBlock) {
    constexpr int kValues = 6000;  // 9-byte slots: 54,000 bytes
    TempFile file(8, "{Offset=0;Length=6}");
    auto value = [](int i) {
        // 7919 and 6000 share no factor, so i from 0 to 5999 gives each value once, in scattered
        // order: 0, 1919, 3838, 5757, 1676 and so on. Neighbours in key order thus lie far apart
        // in the store. The largest product, about 47.5 million, still fits an int.
        std::string text = std::to_string(100000 + (i * 7919) % kValues);
        return text + "xy";
    };
    // The first round writes every value; the second offers the same ones again and must find each
    // held, whichever block its record lies in.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kValues; ++i) {
            std::string record = file.Record(value(i));
            ASSERT_EQ(TEMPWriteNewS(file.queue(), file.handle(), 1, record.data()),
                      round == 0 ? DBC_SUCCESS : DBC_NO_DATA)
                << value(i) << " round " << round;
            DBCResetMsgCodeS(file.queue(), DBC_NO_DATA);
        }
    }
    // All values have six digits, so their byte order is their numeric order and the expected list
    // can be built by counting. A record added by the second round would make the read longer than
    // this list.
    Texts expected;
    for (int i = 0; i < kValues; ++i) {
        expected.push_back(std::to_string(100000 + i) + "xy");
    }
    EXPECT_EQ(file.ReadAll(1), expected);
    EXPECT_EQ(file.Messages(), Texts{});
}

// No read or start comes before the first read next on this handle. It then goes by slot, not by
// key 1: 0003 was written first and is delivered first.
TEST(TempIndex, ReadNextOfAFreshHandleStartsWithTheFirstRecord) {
    TempFile file(8, kTwoKeys);
    for (const char* r : {"0003xxxx", "0001yyyy", "0002zzzz"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    DBCHANDLE fresh = file.Open();
    EXPECT_EQ(file.ReadRest(fresh), (Texts{"0003xxxx", "0001yyyy", "0002zzzz"}));
}

// The third slot, 0004a, is deleted before the reads, so each order must step over the gap. The
// later part turns round in the middle and at the end of a read.
TEST(TempIndex, ReadsInSlotOrderOrKeyOrderSkippingDeletedRecords) {
    TempFile file(8, kTwoKeys);
    for (const char* r : {"0003b", "0001c", "0004a", "0002b"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    std::string probe = file.Record("0004");
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
              DBC_SUCCESS);
    ASSERT_EQ(TEMPDeleteCurrentS(file.queue(), file.handle(), 8, nullptr), DBC_SUCCESS);
    EXPECT_EQ(file.ReadAll(0), (Texts{"0003b", "0001c", "0002b"}));
    EXPECT_EQ(file.ReadAll(1), (Texts{"0001c", "0002b", "0003b"}));
    // Duplicates of key 2 keep their write order.
    EXPECT_EQ(file.ReadAll(2), (Texts{"0003b", "0002b", "0001c"}));
    // Backwards from the end of key 1.
    ASSERT_EQ(file.ReadAll(1).size(), 3u);
    std::string last = file.Record("9999");
    // Relation 1 stands on the last record below the value, here 0003b for 9999. The start only
    // sets the place: the read next after it delivers that record itself, and reading back goes on
    // from there to 0002b.
    ASSERT_EQ(TEMPStartS(file.queue(), file.handle(), 1, 0, 1, last.data()), DBC_SUCCESS);
    ASSERT_EQ(TEMPReadNextS(file.queue(), file.handle(), 0, nullptr, last.data()), DBC_SUCCESS);
    EXPECT_EQ(TempFile::Trimmed(last), "0003b");
    EXPECT_EQ(file.ReadRest(nullptr, false), (Texts{"0002b", "0001c"}));
    // Past the end both orders turn back from the last record.
    EXPECT_EQ(file.ReadAll(1).size(), 3u);
    // A read that ran off the end still counts 0003b as the record it stands on, so the first one
    // back is 0002b. The slot order below behaves alike: after 0003b, 0001c, 0002b it turns back
    // to 0001c.
    EXPECT_EQ(file.ReadRest(nullptr, false), (Texts{"0002b", "0001c"}));
    EXPECT_EQ(file.ReadAll(0).size(), 3u);
    EXPECT_EQ(file.ReadRest(nullptr, false), (Texts{"0001c", "0003b"}));
    // A deleted record is not found by its key.
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
              DBC_NO_DATA);
    EXPECT_TRUE(file.Messages().empty());
}

// A start by key 1 and the reads after it. A keylen of 0 asks for the whole key, and 3 for its
// first three bytes only; an empty expected list also means that the start itself must return
// DBC_NO_DATA.
struct StartCase {
    int relation;
    const char* value;
    std::uint32_t keylen;
    std::vector<std::string> expected;  // what read next delivers from there on
};

// Emptying leaves a file as a new one for every handle, whatever came
// before (records, nothing, another emptying): reads find nothing, a unique
// value written before is free again, the keys order the new records alone
// and a start finds them.
TEST(TempIndex, EmptyingRemovesEveryRecordForEveryHandle) {
    // The cases differ in what the file held and how often it is emptied; the checks after that
    // are the same for all, since an emptied file may not show its past.
    const struct {
        const char* what;
        std::vector<const char*> before;
        int empties;
    } cases[] = {
        {"records", {"0003b", "0001c", "0002b"}, 1},
        {"a new file", {}, 1},
        {"a new file emptied twice", {}, 2},
        {"records, emptied twice", {"0001y", "0004x"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file(8, kTwoKeys);
        for (const char* r : c.before) {
            ASSERT_EQ(file.Write(r), DBC_SUCCESS);
        }
        // Another handle stands on a record by key 2 when the file is emptied.
        DBCHANDLE other = file.Open();
        std::string record(8, '\0');
        // With records before, this puts the other handle on one that the emptying then removes;
        // without any, the read itself already finds nothing.
        EXPECT_EQ(TEMPReadFirstS(file.queue(), other, 2, 0, nullptr, record.data()),
                  c.before.empty() ? DBC_NO_DATA : DBC_SUCCESS);
        DBCResetMsgCodeS(file.queue(), DBC_NO_DATA);
        for (int i = 0; i < c.empties; ++i) {
            ASSERT_EQ(TEMPEmptyFileS(file.queue(), file.handle()), DBC_SUCCESS);
        }
        EXPECT_EQ(file.ReadAll(0), Texts{});
        EXPECT_EQ(file.ReadAll(1), Texts{});
        // This handle stood on a removed record, or on none. Reading on from there must end at
        // once and not reach old data.
        EXPECT_EQ(file.ReadRest(other), Texts{});
        EXPECT_EQ(file.ReadAll(2, other), Texts{});
        // The new records go in through the other handle, so the checks below also show that both
        // handles still work on one file. 0001 was held in two of the cases and must be free
        // again.
        for (const char* r : {"0001z", "0004a", "0003a"}) {
            ASSERT_EQ(file.Write(r, other), DBC_SUCCESS);
        }
        // Written through the first handle, against a value the other one wrote: uniqueness
        // belongs to the file, not to the handle.
        EXPECT_EQ(file.Write("0001q"), DBC_ERROR);
        EXPECT_EQ(file.Messages().size(), 1u);
        EXPECT_EQ(file.ReadAll(0), (Texts{"0001z", "0004a", "0003a"}));
        EXPECT_EQ(file.ReadAll(1, other), (Texts{"0001z", "0003a", "0004a"}));
        // 0004a and 0003a share the key 2 value "a" and keep their write order, which puts 0004a
        // first although its key 1 is higher.
        EXPECT_EQ(file.ReadAll(2), (Texts{"0004a", "0003a", "0001z"}));
        std::string probe = file.Record("0003");
        // The length of 4 covers all of key 1, so relation 0 asks for exactly 0003, and the reads
        // go on from it to 0004a.
        EXPECT_EQ(TEMPStartS(file.queue(), other, 1, 4, 0, probe.data()), DBC_SUCCESS);
        EXPECT_EQ(file.ReadRest(other), (Texts{"0003a", "0004a"}));
        EXPECT_EQ(file.Messages(), Texts{});
    }
}

// `n` as a record of 8 digits.
std::string Numbered(int n) {
    // Pads with zeros on the left, so 42 becomes 00000042. `n` must not be negative or longer than
    // eight digits, since the count of zeros would wrap round; the test stays at 5000 or below.
    std::string digits = std::to_string(n);
    return std::string(8 - digits.size(), '0') + digits;
}

// A file without keys reads its records in slot order, before and after it
// is emptied, however many it holds.
TEST(TempIndex, AFileWithoutKeysKeepsItsRecordsInSlotOrder) {
    for (int count : {1, 3, 5000}) {
        SCOPED_TRACE(count);
        ScopedQueue queue;
        const std::string name = UniqueTempName();
        // The attributes name no keys, so key 0, the slot order, is the one order in which the
        // records can be read.
        ASSERT_EQ(TEMPCreateFileS(queue, name.c_str(), "MaxRecLen=8;Type=Memory"), DBC_SUCCESS);
        DBCHANDLE h = TEMPOpenFileS(queue, name.c_str(), "", "MaxRecLen=8;Type=Memory");
        ASSERT_NE(h, nullptr);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < count; ++i) {
                // Adding the round shifts the contents: the second round starts with 00000001
                // where the first had 00000000, so a record left over from before the emptying
                // would not match.
                std::string record = Numbered(i + round);
                ASSERT_EQ(TEMPWriteS(queue, h, 0, 8, record.data()), DBC_SUCCESS);
            }
            std::string record(8, '\0');
            int read = 0;
            // The read first sets slot order for the reads after it, and the loop ends on the
            // first code other than success, normally DBC_NO_DATA past the last record.
            for (DBCRETURN rc = TEMPReadFirstS(queue, h, 0, 0, nullptr, record.data());
                 rc == DBC_SUCCESS; rc = TEMPReadNextS(queue, h, 0, nullptr, record.data())) {
                ASSERT_EQ(record, Numbered(read + round));
                ++read;
            }
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            // The loop checks only records that arrive, so an early end would pass unseen without
            // this count.
            EXPECT_EQ(read, count);
            ASSERT_EQ(TEMPEmptyFileS(queue, h), DBC_SUCCESS);
        }
        // The handle has to be closed first, because a file that is still open cannot be deleted.
        EXPECT_EQ(TEMPCloseFileS(queue, h), DBC_SUCCESS);
        EXPECT_EQ(TEMPDeleteFileS(queue, name.c_str()), DBC_SUCCESS);
        EXPECT_TRUE(DrainQueue(queue).empty());
    }
}

TEST(TempIndex, StartPositionsByEachRelation) {
    TempFile file(8, kTwoKeys);
    for (const char* r : {"0010", "0020", "0030", "0040", "0025"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    // A deleted record never qualifies.
    std::string gone = file.Record("0025");
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, gone.data()),
              DBC_SUCCESS);
    ASSERT_EQ(TEMPDeleteCurrentS(file.queue(), file.handle(), 8, nullptr), DBC_SUCCESS);
    // Relations: 0 equal, 1 below, 2 at or below, 3 above, 4 at or above; 5 finds nothing.
    // Relations 1 and 2 take the last record that fits, 3 and 4 the first. So 2 with 0026 lands on
    // 0020, because 0025 is deleted, and 3 with the three bytes "002" passes 0020, which is equal
    // over those bytes, and lands on 0030.
    const StartCase cases[] = {
        {0, "0020", 0, {"0020", "0030", "0040"}},
        {0, "0025", 0, {}},
        {0, "0015", 0, {}},
        {0, "003", 3, {"0030", "0040"}},
        {1, "0030", 0, {"0020", "0030", "0040"}},
        {1, "0010", 0, {}},
        {2, "0030", 0, {"0030", "0040"}},
        {2, "0026", 0, {"0020", "0030", "0040"}},
        {2, "0005", 0, {}},
        {3, "0020", 0, {"0030", "0040"}},
        {3, "0040", 0, {}},
        {3, "002", 3, {"0030", "0040"}},
        {4, "0021", 0, {"0030", "0040"}},
        {4, "0020", 0, {"0020", "0030", "0040"}},
        {4, "0041", 0, {}},
        {4, "0000", 0, {"0010", "0020", "0030", "0040"}},
        {5, "0020", 0, {}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.relation) + " " + c.value);
        std::string probe = file.Record(c.value);
        DBCRETURN rc =
            TEMPStartS(file.queue(), file.handle(), 1, c.keylen, c.relation, probe.data());
        EXPECT_EQ(rc, c.expected.empty() ? DBC_NO_DATA : DBC_SUCCESS);
        // A start that finds nothing must leave nothing to read, so the same list serves for both
        // outcomes; otherwise the first record read is the one the start chose.
        EXPECT_EQ(file.ReadRest(), c.expected);
        EXPECT_TRUE(file.Messages().empty()) << "no message, also for relation 5";
    }
}

// The three keys lie over the same two bytes, so any difference between the orders comes from the
// data type and the direction alone.
TEST(TempIndex, DescendingAndIntegerKeysOrderByValue) {
    // Key 1: a two-byte integer, least significant byte first; key 2 the
    // same bytes in descending order; key 3 the same bytes read most
    // significant first.
    TempFile file(4,
                  "{Offset=0;Length=2;DataType=Integer},"
                  "{Components={{Offset=0;Length=2;DataType=Integer;Order=Desc}};Unique=No},"
                  "{Offset=0;Length=2;DataType=BigEndianInteger;Unique=No}");
    for (std::string r :
         {std::string("\x01\x00zz", 4), std::string("\xFF\xFFzz", 4), std::string("\x00\x01zz", 4),
          std::string("\x80\x00zz", 4), std::string("\x7F\xFFzz", 4)}) {
        // The values contain NUL bytes, so the strings above are built with an explicit length and
        // the write is given 4 as the record's length.
        ASSERT_EQ(TEMPWriteS(file.queue(), file.handle(), 0, 4, r.data()), DBC_SUCCESS);
    }
    // Least significant first: -129, -1, 1, 128, 256.
    const Texts ascending = {std::string("\x7F\xFFzz", 4), std::string("\xFF\xFFzz", 4),
                             std::string("\x01\x00zz", 4), std::string("\x80\x00zz", 4),
                             std::string("\x00\x01zz", 4)};
    // The second byte is the high one: 7F FF reads as FF7F, which is -129 in two's complement,
    // while 80 00 reads as 0080, which is 128, and 00 01 as 256. A comparison of plain bytes would
    // put 00 01 first.
    EXPECT_EQ(file.ReadAll(1), ascending);
    EXPECT_EQ(file.ReadAll(2), (Texts{ascending.rbegin(), ascending.rend()}));
    // Most significant first: -32768, -1, 1, 256, 32767.
    EXPECT_EQ(file.ReadAll(3), (Texts{std::string("\x80\x00zz", 4), std::string("\xFF\xFFzz", 4),
                                      std::string("\x00\x01zz", 4), std::string("\x01\x00zz", 4),
                                      std::string("\x7F\xFFzz", 4)}));
}

// Both keys cover the same four bytes, the first as text and the second as binary. Text order puts
// "B" between "a" and "c"; byte order puts it first, as capitals have lower codes than small
// letters. "a" comes before "a  x" in both, since it is filled up with spaces.
TEST(TempIndex, CharKeysFollowTheCollation) {
    TempFile file(4, "{Offset=0;Length=4;DataType=Char;Unique=No},{Offset=0;Length=4}");
    for (const char* r : {"c", "B", "a", "a  x"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    EXPECT_EQ(file.ReadAll(1), (Texts{"a", "a  x", "B", "c"}));
    EXPECT_EQ(file.ReadAll(2), (Texts{"B", "a", "a  x", "c"})) << "Binary: byte order";
}

// Rewrites change both keys, try a taken key 1 value, and then change key 2 alone; the reads after
// each step show whether every order has followed.
TEST(TempIndex, KeysFollowARewriteThatChangesThem) {
    TempFile file(8, kTwoKeys);
    for (const char* r : {"0001d", "0002c", "0003b", "0004a"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    // Walk key 2 and rewrite each record to move it around both keys.
    std::string record(8, ' ');
    // Key 2 begins with "a", so this makes 0004a, the record written last, the current one.
    ASSERT_EQ(TEMPReadFirstS(file.queue(), file.handle(), 2, 0, nullptr, record.data()),
              DBC_SUCCESS);
    EXPECT_EQ(TempFile::Trimmed(record), "0004a");
    std::string changed = file.Record("0009z");
    // Both values change at once: the record goes from 0004 to 0009 at the end of key 1, and from
    // first to last in key 2.
    ASSERT_EQ(TEMPRewriteCurrentS(file.queue(), file.handle(), 8, changed.data()), DBC_SUCCESS);
    EXPECT_EQ(file.ReadAll(1), (Texts{"0001d", "0002c", "0003b", "0009z"}));
    EXPECT_EQ(file.ReadAll(2), (Texts{"0003b", "0002c", "0001d", "0009z"}));
    // A rewrite onto another record's unique value is refused, and changes nothing.
    std::string probe = file.Record("0002");
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
              DBC_SUCCESS);
    std::string clash = file.Record("0003q");
    EXPECT_EQ(TEMPRewriteCurrentS(file.queue(), file.handle(), 8, clash.data()), DBC_ERROR);
    EXPECT_EQ(file.Messages(),
              (Texts{"23000 A record with this key value already exists " + file.name()}));
    // The same key value with another key 2 is fine.
    std::string same = file.Record("0002a");
    // No read comes in between, so this also shows that the refused rewrite left 0002 as the
    // current record. Its own key 1 value does not count as taken.
    EXPECT_EQ(TEMPRewriteCurrentS(file.queue(), file.handle(), 8, same.data()), DBC_SUCCESS);
    EXPECT_EQ(file.ReadAll(1), (Texts{"0001d", "0002a", "0003b", "0009z"}));
    EXPECT_EQ(file.ReadAll(2), (Texts{"0002a", "0003b", "0001d", "0009z"}));
    // A rewrite keeps the record in its slot: 0009z stands fourth, where 0004a was written, and
    // 0002a second.
    EXPECT_EQ(file.ReadAll(0), (Texts{"0001d", "0002a", "0003b", "0009z"}));
}

// The reader's place belongs to the record and not to the position that record had. Once 0002 has
// become 0007, reading on ends at once, and 0003 and 0004, which used to follow, are not
// delivered.
TEST(TempIndex, AnotherHandleWalksOnAfterTheRecordUnderItMoved) {
    TempFile file(8, kTwoKeys);
    for (const char* r : {"0001", "0002", "0003", "0004"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    DBCHANDLE reader = file.Open();
    std::string record(8, ' ');
    // Two reads by key 1 leave the reader on 0002, with two records still ahead of it.
    ASSERT_EQ(TEMPReadFirstS(file.queue(), reader, 1, 0, nullptr, record.data()), DBC_SUCCESS);
    ASSERT_EQ(TEMPReadNextS(file.queue(), reader, 0, nullptr, record.data()), DBC_SUCCESS);
    EXPECT_EQ(TempFile::Trimmed(record), "0002");
    // The writer moves the reader's current record to the end of key 1.
    std::string probe = file.Record("0002");
    ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
              DBC_SUCCESS);
    std::string moved = file.Record("0007");
    // The rewrite goes through the file's own handle; the reader is not told of it and makes no
    // call between the move and its next read.
    ASSERT_EQ(TEMPRewriteCurrentS(file.queue(), file.handle(), 8, moved.data()), DBC_SUCCESS);
    EXPECT_EQ(file.ReadRest(reader), Texts{}) << "the reader stands on the moved record, last";
    EXPECT_EQ(file.ReadAll(1, reader), (Texts{"0001", "0003", "0004", "0007"}));
}

// One failing call and the whole text it must leave on the queue: the state, the message, and the
// name or key number it concerns. The call is stored as a function, so it runs in the loop and not
// while the table is built.
struct MessageCase {
    const char* what;
    std::function<DBCRETURN()> call;
    std::string message;
};

TEST(TempIndex, FailuresNameTheirCause) {
    TempFile file(8, kTwoKeys);
    ASSERT_EQ(file.Write("0001"), DBC_SUCCESS);
    DBCHANDLE q = file.queue();
    std::string record = file.Record("0001");
    // The same keys with a record length of 9 against the file's 8: the file exists, but this text
    // does not describe it.
    const std::string bigger = "MaxRecLen=9;Keys={" + std::string(kTwoKeys) + "}";
    const std::string name = file.name();
    // Each call fails for one cause. The key outside the record takes three bytes from offset 2
    // and so ends at 5 in a record of 4. Deleting by the file's own name is refused because its
    // handle is still open. The last two use a newly opened handle, which has no current record
    // although the file holds one.
    const MessageCase cases[] = {
        {"create again",
         [&] { return TEMPCreateFileS(q, name.c_str(), file.attributes().c_str()); },
         "HY000 File already exists " + name},
        {"create blank", [&] { return TEMPCreateFileS(q, "  ", file.attributes().c_str()); },
         "HY000 Invalid file name "},
        {"create outside the record",
         [&] { return TEMPCreateFileS(q, "x", "MaxRecLen=4;Keys={{Offset=2;Length=3}}"); },
         "HY000 Invalid file attributes x"},
        {"delete blank", [&] { return TEMPDeleteFileS(q, ""); }, "HY000 Invalid file name "},
        {"delete missing", [&] { return TEMPDeleteFileS(q, "no such temp"); },
         "HY000 File not found no such temp"},
        {"delete open", [&] { return TEMPDeleteFileS(q, name.c_str()); },
         "HY000 Access denied " + name},
        {"open other length",
         [&] {
             // An open returns a handle and not a code, so a null handle is turned into the code
             // the queue holds, which lets this case share the check with the others.
             DBCHANDLE h = TEMPOpenFileS(q, name.c_str(), "", bigger.c_str());
             return h == nullptr ? DBCGetMsgCodeS(q) : DBC_SUCCESS;
         },
         "HY000 Invalid file attributes " + name},
        {"start key 0", [&] { return TEMPStartS(q, file.handle(), 0, 0, 0, record.data()); },
         "HY000 Invalid file key 0"},
        {"random key 3",
         [&] { return TEMPReadRandomS(q, file.handle(), 3, 0, nullptr, record.data()); },
         "HY000 Invalid file key 3"},
        {"read first key 3",
         [&] { return TEMPReadFirstS(q, file.handle(), 3, 0, nullptr, record.data()); },
         "HY000 Invalid file key 3"},
        {"null handle", [&] { return TEMPReadNextS(q, nullptr, 0, nullptr, record.data()); },
         "HY000 Invalid file handle "},
        {"rewrite without current",
         [&] { return TEMPRewriteCurrentS(q, file.Open(), 8, record.data()); },
         "HY000 Error writing a record to file "},
        {"delete without current",
         [&] { return TEMPDeleteCurrentS(q, file.Open(), 8, record.data()); },
         "HY000 Error deleting a record from file "},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), DBC_ERROR);
        // Exactly one message is expected for each call, and taking it here leaves the queue empty
        // for the next case.
        EXPECT_EQ(file.Messages(), Texts{c.message});
    }
}

// An open takes any text that describes the file as created: the same text
// again, and others that differ only in what does not shape it, more of
// them than the file remembers; one that shapes it otherwise is refused,
// also after the others were taken.
TEST(TempIndex, OpensTakeEveryTextThatDescribesTheFile) {
    TempFile file(8, kTwoKeys);
    DBCHANDLE q = file.queue();
    const std::string name = file.name();
    // Tries one open and closes the handle at once, so the many opens below do not add up.
    auto opens = [&](const std::string& text) {
        DBCHANDLE h = TEMPOpenFileS(q, name.c_str(), "", text.c_str());
        if (h != nullptr) {
            TEMPCloseFileS(q, h);
        }
        return h != nullptr;
    };
    std::vector<std::string> texts = {file.attributes(), file.attributes()};
    // Six heap sizes give six different texts for one and the same file, as the heap size does not
    // shape it.
    for (int heap = 1; heap <= 6; ++heap) {
        texts.push_back("HeapSize=" + std::to_string(heap * 1000) + ";" + file.attributes());
    }
    for (const std::string& text : texts) {
        EXPECT_TRUE(opens(text)) << text;
        // The second open of a text may be answered from what the first one left remembered, and
        // must come out the same.
        EXPECT_TRUE(opens(text)) << text << " again";
    }
    EXPECT_TRUE(file.Messages().empty());
    EXPECT_FALSE(opens("MaxRecLen=9;Keys={" + std::string(kTwoKeys) + "}"));
    // Same length and same key bytes, but read as an integer, which would order the records
    // differently; that is enough for a refusal.
    EXPECT_FALSE(opens("MaxRecLen=8;Keys={{Offset=0;Length=4;DataType=Integer}}"));
    EXPECT_EQ(file.Messages(), (Texts{"HY000 Invalid file attributes " + name,
                                      "HY000 Invalid file attributes " + name}));
}

// How an attribute text is read: the first keyword of a name decides, with
// or without a value, in any order and at every level of the keys; a
// number that is none, or a key outside the record, refuses the text.
TEST(TempIndex, AttributesAreReadByTheirFirstKeyword) {
    // In a record of 8, a key with Offset=0, Length=4 and then Offset=6 ends at 4 and is valid,
    // while with Offset=6 first it would end at 10 and is refused. A bare MaxRecLen counts as the
    // first of its name, so the value after it comes too late. Where a key has Components, they
    // decide: the last case is valid although its own Offset and Length end at 9.
    const struct {
        const char* attributes;
        bool valid;
    } cases[] = {
        {"MaxRecLen=8", true},
        {"MaxRecLen=8;MaxRecLen=0", true},
        {"MaxRecLen=0;MaxRecLen=8", false},
        {"MaxRecLen;MaxRecLen=8", false},
        {"Keys={{Offset=0;Length=4}};MaxRecLen=8", true},
        {"MaxRecLen=8;Keys={{Length=4;Offset=6}}", false},
        {"MaxRecLen=8;Keys={{Offset=0;Length=4;Offset=6}}", true},
        {"MaxRecLen=8;Keys={{Offset=6;Length=4;Offset=0}}", false},
        {"MaxRecLen=8;Keys={{Offset=0;Length=x}}", false},
        {"MaxRecLen=8;HeapSize=abc", false},
        {"MaxRecLen=8;HeapSize=2000;HeapSize=abc", true},
        {"MaxRecLen=8;Keys={{Offset=0;Length=4;DataType=Double}}", false},
        {"MaxRecLen=8;Keys={{Offset=0;Length=8;DataType=Double;DataType=Integer}}", true},
        {"MaxRecLen=8;Type=File;Keys={{Components={{Offset=0;Length=2},{Offset=4;Length=2}};"
         "Unique=No}}",
         true},
        {"MaxRecLen=8;Keys={{Components={{Offset=0;Length=2},{Offset=7;Length=2}}}}", false},
        {"MaxRecLen=8;Keys={{Offset=7;Length=2;Components={{Offset=0;Length=2}}}}", true},
    };
    DBCHANDLE q = DBCCreateMsgQueueS(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A new name for each case, so that a create can be refused only for its attributes and
        // not because the file exists.
        const std::string name = ks::test::UniqueTempName();
        EXPECT_EQ(TEMPCreateFileS(q, name.c_str(), c.attributes),
                  c.valid ? DBC_SUCCESS : DBC_ERROR);
        if (c.valid) {
            EXPECT_EQ(TEMPDeleteFileS(q, name.c_str()), DBC_SUCCESS);
        }
        // Refused texts leave messages on the queue; they are freed here, since only the code is
        // compared.
        DBCFreeMsgsS(q);
    }
    DBCDestroyMsgQueueS(q);
}

TEST(TempIndex, AFileIsDeletedAfterItsLastHandleClosed) {
    DBCHANDLE q = DBCCreateMsgQueueS(nullptr);
    const char* attributes = "MaxRecLen=4;Keys={{Offset=0;Length=4}}";
    std::string name = ks::test::UniqueTempName();
    ASSERT_EQ(TEMPCreateFileS(q, name.c_str(), attributes), DBC_SUCCESS);
    DBCHANDLE first = TEMPOpenFileS(q, name.c_str(), "", attributes);
    // The memory kind and heap size are not compared.
    std::string other = "Type=File;HeapSize=1000;" + std::string(attributes);
    // The text names another kind of storage and a heap size, but the same record length and key,
    // so it opens the file that `first` already has.
    DBCHANDLE second = TEMPOpenFileS(q, name.c_str(), "", other.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both handles see one file.
    ASSERT_EQ(TEMPWriteS(q, first, 0, 4, const_cast<char*>("abcd")), DBC_SUCCESS);
    // Just the four bytes of a record with no room for a terminator, hence the explicit length
    // when it is turned into a string below.
    char record[4] = {};
    EXPECT_EQ(TEMPReadFirstS(q, second, 1, 0, nullptr, record), DBC_SUCCESS);
    EXPECT_EQ(std::string(record, 4), "abcd");
    EXPECT_EQ(TEMPCloseFileS(q, first), DBC_SUCCESS);
    // One of the two handles is still open, which is enough to refuse the delete; it succeeds once
    // the second is closed.
    EXPECT_EQ(TEMPDeleteFileS(q, name.c_str()), DBC_ERROR);
    DBCFreeMsgsS(q);
    EXPECT_EQ(TEMPCloseFileS(q, second), DBC_SUCCESS);
    EXPECT_EQ(TEMPDeleteFileS(q, name.c_str()), DBC_SUCCESS);
    // The name no longer leads to a file, and an open does not make one: it returns null.
    EXPECT_EQ(TEMPOpenFileS(q, name.c_str(), "", attributes), nullptr);
    DBCDestroyMsgQueueS(q);
}

// The same keys and calls with Type=File in place of memory; the records must come back in key
// order just the same.
TEST(TempIndex, AFileKeptInATemporaryFileWorksAlike) {
    TempFile file(8, kTwoKeys, ";Type=File;HeapSize=4096");
    for (const char* r : {"0002b", "0001a"}) {
        ASSERT_EQ(file.Write(r), DBC_SUCCESS);
    }
    EXPECT_EQ(file.ReadAll(1), (Texts{"0001a", "0002b"}));
}

}  // namespace

namespace {

// The pair that tells whether a file may read otherwise than before: `serial` differs between
// files, even under one name, and `changes` moves within one file. Neither is enough alone.
struct Stamp {
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
};

// A name without a file fails the running test here; the stamp is returned all the same, so the
// caller goes on to its own checks.
Stamp StampOf(const std::string& name) {
    Stamp stamp;
    EXPECT_TRUE(TEMPStampFileS(name.c_str(), stamp.serial, stamp.changes)) << name;
    return stamp;
}

// The stamp an open handle of the file gives: the one its name gives.
void ExpectHandleStamp(DBCHANDLE handle, const Stamp& by_name) {
    Stamp stamp;
    ASSERT_TRUE(TEMPStampHandleS(handle, stamp.serial, stamp.changes));
    EXPECT_EQ(stamp.serial, by_name.serial);
    EXPECT_EQ(stamp.changes, by_name.changes);
}

// Reads the record of `key` by key 1: the handle's current record.
void MakeCurrent(TempFile& f, const char* key) {
    std::string record = f.Record(key);
    ASSERT_EQ(TEMPReadRandomS(f.queue(), f.handle(), 1, 0, nullptr, record.data()), DBC_SUCCESS);
}

// The stamp tells a reader whether the file of a name may read otherwise
// than when it looked last: every kind of change raises the count, reads
// leave it, and a file made again under the name has another number.
TEST(TempIndex, TheStampMovesWithEveryChangeAndEveryNewFile) {
    struct Case {
        const char* change;
        std::function<void(TempFile&)> run;
        bool changes;
    };
    // A refused write counts as a change too, though the records stay as they were. A reader that
    // trusts the stamp may then read again for nothing, but does not miss a change.
    const Case cases[] = {
        {"read", [](TempFile& f) { f.ReadAll(1); }, false},
        {"write", [](TempFile& f) { EXPECT_EQ(f.Write("0009zzzz"), DBC_SUCCESS); }, true},
        {"refused write",
         [](TempFile& f) {
             EXPECT_EQ(f.Write("0001zzzz"), DBC_ERROR);
             f.Messages();
         },
         true},
        {"write new",
         [](TempFile& f) {
             std::string record = f.Record("0008yyyy");
             EXPECT_EQ(TEMPWriteNewS(f.queue(), f.handle(), 1, record.data()), DBC_SUCCESS);
         },
         true},
        {"rewrite",
         [](TempFile& f) {
             MakeCurrent(f, "0001");
             std::string record = f.Record("0001bbbb");
             EXPECT_EQ(TEMPRewriteCurrentS(f.queue(), f.handle(), 8, record.data()), DBC_SUCCESS);
         },
         true},
        {"delete",
         [](TempFile& f) {
             MakeCurrent(f, "0001");
             EXPECT_EQ(TEMPDeleteCurrentS(f.queue(), f.handle(), 8, nullptr), DBC_SUCCESS);
         },
         true},
        {"empty",
         [](TempFile& f) { EXPECT_EQ(TEMPEmptyFileS(f.queue(), f.handle()), DBC_SUCCESS); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TempFile file(8, kTwoKeys);
        // One record, so that the refused write has a value to clash with, and the rewrite and
        // delete have something to act on.
        ASSERT_EQ(file.Write("0001aaaa"), DBC_SUCCESS);
        const Stamp before = StampOf(file.name());
        c.run(file);
        const Stamp after = StampOf(file.name());
        ExpectHandleStamp(file.handle(), after);
        EXPECT_EQ(after.serial, before.serial);
        // Only whether the count moved is compared, not by how much; the read that makes a record
        // current before a rewrite or delete plays no part in the result.
        EXPECT_EQ(after.changes != before.changes, c.changes);
    }
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    // An unknown name, an empty one and a null handle give false, with no queue involved that
    // could take a message.
    EXPECT_FALSE(TEMPStampFileS("tempindex-test-no-such-file", serial, changes));
    EXPECT_FALSE(TEMPStampFileS("", serial, changes));
    EXPECT_FALSE(TEMPStampHandleS(nullptr, serial, changes));

    // The same name made again, as empty as before: another file.
    TempFile first(8, kTwoKeys);
    const Stamp made = StampOf(first.name());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // The delete below is refused while a handle is open, so the file's own one is closed first.
    first.Close(first.handle());
    ASSERT_EQ(TEMPDeleteFileS(queue, first.name().c_str()), DBC_SUCCESS);
    const std::string attributes = "MaxRecLen=8;Keys={" + std::string(kTwoKeys) + "}";
    ASSERT_EQ(TEMPCreateFileS(queue, first.name().c_str(), attributes.c_str()), DBC_SUCCESS);
    const Stamp again = StampOf(first.name());
    EXPECT_NE(again.serial, made.serial);
    // Neither file was written to, so their counts agree; a reader that compared the count alone
    // would take the new file for the old one.
    EXPECT_EQ(again.changes, made.changes);
    DBCDestroyMsgQueueS(queue);
}

}  // namespace
