// The Micro Focus back end over the test-double handler: the mode and
// attribute strings, lock waits, the file query and the statuses GnuCOBOL's
// handler never gives.

#include "lib/files/backends/mf_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/keyblock.h"
#include "tests/mf/double_fixture.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"

namespace {

using ks::files::mf::MfFile;
using ::testing::HasSubstr;

// The first key uses the short form with one offset and length. The second allows duplicates and
// has two parts that do not touch (8 to 11 and 20 to 21), so they stay two components.
constexpr const char* kIndexed =
    "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=8},"
    "{Unique=No;Components={{Offset=8;Length=4},{Offset=20;Length=2}}}}";
constexpr const char* kSequential = "Organization=Sequential;MaxRecLen=10";

class MicroFocusBackEnd : public ks::test::DoubleHandlerTest {
  protected:
    const ks::files::BackEnd& be = ks::files::kMicroFocusBackEnd;
    ks::test::ScopedQueue queue;

    DBCHANDLE Open(const char* name, const char* mode, const char* attributes) {
        return be.open_file(queue, name, mode, attributes);
    }
    // The handle is the address of the MfFile itself, so the cast needs no lookup. It must not be
    // null, which is why the tests assert on the open before they call this.
    static MfFile& File(DBCHANDLE handle) { return *static_cast<MfFile*>(handle); }
    // The queue's messages, after which it is empty and its code 0.
    std::string Messages() {
        // Calling this changes the queue, so a test that needs the texts twice has to keep the
        // result. After a << it runs just when the assertion fails, so a passing assertion leaves
        // the queue as it was.
        std::string texts;
        for (const auto& record : ks::test::DrainQueue(queue)) {
            texts += record.state + ":" + record.text + "\n";
        }
        DBCFreeMsgsS(queue);
        // The codes are reset one by one, apart from the messages, so that a code from an expected
        // failure does not stay behind for the next call.
        for (DBCRETURN code : {DBC_ERROR, DBC_NO_DATA, DBC_STILL_EXECUTING}) {
            DBCResetMsgCodeS(queue, code);
        }
        return texts;
    }
    DBCHANDLE CreateAndOpen(const char* name, const char* mode, const char* attributes) {
        // This check does not end the test: a failed create is reported with its messages and the
        // open is still tried, so callers assert on the handle they get.
        EXPECT_EQ(be.create_file(queue, name, attributes), DBC_SUCCESS) << Messages();
        return Open(name, mode, attributes);
    }
    // The record is taken by value because the back end wants a pointer to writable characters.
    // Callers can pass literals, and their own strings stay unchanged. The length written is the
    // string's length, without a terminator.
    DBCRETURN Write(DBCHANDLE file, std::string record) {
        return be.write(queue, file, 0, static_cast<std::uint32_t>(record.size()), record.data());
    }
};

struct LockCase {
    const char* mode;
    KSBYTE_T lockmode;
    KSBYTE_T otherflags;
};

TEST_F(MicroFocusBackEnd, ModeStringsSetTheLockFields) {
    // Lock=Exclusive gives 0x04 for an input file but 0x02 for an IO file, so the lock byte
    // depends on the open mode too, even where Mode comes last in the string. Without a Lock
    // setting, Autocommit=Off alone turns 0x04 into 0x84.
    const LockCase cases[] = {
        {"Mode=Input;Lock=Exclusive", 0x04, 0x20},
        {"Lock=Exclusive;Autocommit=On;Mode=IO", 0x02, 0x20},
        {"Mode=IO;Lock=Manual", 0x14, 0x20},
        {"Mode=IO;Autocommit=Off;Lock=Automatic", 0x12, 0x20},
        {"Mode=IO;Autocommit=Off", 0x84, 0x20},
        // The flag is set, not added up.
        {"Mode=IO;IsolationLevel=ReadUncommitted;IsolationLevel=ReadUncommitted", 0x04, 0x24},
    };
    // Opening for output makes the sequential file, so that the Input and IO opens below find one.
    DBCHANDLE created = Open("locks.dat", "Mode=Output", kSequential);
    ASSERT_NE(created, nullptr) << Messages();
    be.close_file(queue, created);
    for (const LockCase& c : cases) {
        DBCHANDLE file = Open("locks.dat", c.mode, kSequential);
        ASSERT_NE(file, nullptr) << c.mode << Messages();
        EXPECT_EQ(File(file).fcd()->lockmode, c.lockmode) << c.mode;
        // 0x20 is there in all cases, and ReadUncommitted sets 0x04 beside it. Given twice it must
        // stay 0x24, where adding would give 0x20 + 4 + 4 = 0x28.
        EXPECT_EQ(File(file).fcd()->otherflags, c.otherflags) << c.mode;
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS);
    }
}

// A mode string's settings are read once and kept: strings alike but for a
// value, met in turn and again, each give their own open code, access
// mode, waits, autocommit and isolation, and a setting a string leaves out
// keeps its default.
TEST_F(MicroFocusBackEnd, EachModeStringMetAgainGivesItsOwnSettings) {
    struct ModeCase {
        const char* mode;
        std::uint16_t opcode;
        KSBYTE_T access;
        int timeout;
        int retry_timeout;
        int autocommit;
        KSBYTE_T configflags;
    };
    namespace op = ks::mf::op;
    // Defaults show where a setting is left out: both waits 0, autocommit 1, configflags 1 and,
    // for IO, access 0x08. The first two strings differ just in their last characters, and in the
    // last one the later IsolationLevel wins, giving 1 and not 0.
    const ModeCase cases[] = {
        {"Mode=IO;Timeout=5;RetryTimeout=2;Autocommit=Off", op::kOpenInputOutput, 0x08, 5, 2, 0, 1},
        {"Mode=IO;Timeout=5;RetryTimeout=2;Autocommit=On", op::kOpenInputOutput, 0x08, 5, 2, 1, 1},
        {"Mode=IO;Timeout=7", op::kOpenInputOutput, 0x08, 7, 0, 1, 1},
        {"Mode=IO;Access=Random", op::kOpenInputOutput, 0x04, 0, 0, 1, 1},
        {"Mode=Input;Access=Sequential;Timeout=1", op::kOpenInput, 0x00, 1, 0, 1, 1},
        {"Mode=IO;IsolationLevel=ReadCommitted", op::kOpenInputOutput, 0x08, 0, 0, 1, 0},
        {"Mode=IO;IsolationLevel=ReadCommitted;IsolationLevel=ReadUncommitted",
         op::kOpenInputOutput, 0x08, 0, 0, 1, 1},
    };
    DBCHANDLE created = CreateAndOpen("modes.dat", "Mode=IO", kIndexed);
    ASSERT_NE(created, nullptr) << Messages();
    be.close_file(queue, created);
    // The first round meets the seven strings as new. The later two meet each again after six
    // others, when a setting kept under the wrong string would show up as another case's value.
    for (int round = 0; round < 3; ++round) {
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(c.mode);
            DBCHANDLE file = Open("modes.dat", c.mode, kIndexed);
            ASSERT_NE(file, nullptr) << Messages();
            EXPECT_EQ(File(file).opcode, c.opcode);
            EXPECT_EQ(File(file).view().accessmode(), c.access);
            EXPECT_EQ(File(file).timeout, c.timeout);
            EXPECT_EQ(File(file).retry_timeout, c.retry_timeout);
            EXPECT_EQ(File(file).autocommit, c.autocommit);
            EXPECT_EQ(File(file).view().configflags(), c.configflags);
            EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS);
        }
    }
}

TEST_F(MicroFocusBackEnd, IndexedFileWithoutKeysIsNotHandedToTheHandler) {
    EXPECT_EQ(Open("nokeys.dat", "Mode=Output", "Organization=Indexed;MaxRecLen=10"), nullptr);
    // No call was counted, so status 9/043 comes from the back end's own check and not from the
    // handler.
    EXPECT_EQ(Counters().calls, 0);
    EXPECT_THAT(Messages(), HasSubstr("Error opening file nokeys.dat, File Status: 9/043"));
}

// A File Control Description holds record lengths of 16 bits: a longer
// record is refused with its reason before the handler is called, never
// cut to its low bits.
TEST_F(MicroFocusBackEnd, RecordLengthsBeyondSixteenBitsAreRefused) {
    struct Case {
        const char* attributes;
        bool taken;
    };
    // Cut to 16 bits, 65536 would become 0, 100004 would become 34468 and -1 would become 65535,
    // all of them lengths that look valid. 65535 itself is the largest one taken.
    const Case cases[] = {
        {"Organization=Sequential;MaxRecLen=65535", true},
        {"Organization=Sequential;MaxRecLen=65536", false},
        {"Organization=Sequential;MaxRecLen=100004", false},
        {"Organization=Sequential;MaxRecLen=10;MinRecLen=65536", false},
        {"Organization=Sequential;MaxRecLen=-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const int calls = Counters().calls;
        EXPECT_EQ(be.create_file(queue, "long.dat", c.attributes) == DBC_SUCCESS, c.taken);
        // The texts are kept in a variable because Messages empties the queue and both branches
        // look at them.
        const std::string messages = Messages();
        if (c.taken) {
            EXPECT_EQ(messages, "");
            EXPECT_EQ(be.delete_file(queue, "long.dat", c.attributes), DBC_SUCCESS) << Messages();
        } else {
            EXPECT_THAT(messages,
                        HasSubstr("Record length out of range (0 to 65535) for file long.dat"));
            EXPECT_EQ(Counters().calls, calls);
            // Opening applies the same check as creating. Mode=Output would make the file, so the
            // refusal cannot come from a missing one.
            EXPECT_EQ(Open("long.dat", "Mode=Output", c.attributes), nullptr);
            EXPECT_THAT(Messages(), HasSubstr("Record length out of range"));
        }
    }
}

// GnuCOBOL keeps the record key unique whatever its flags say: a file whose
// first key allows duplicates is refused with its reason before the handler
// makes it; after a unique first key, duplicates are kept.
TEST_F(MicroFocusBackEnd, AFirstKeyWithDuplicatesIsRefusedAtCreate) {
    const int calls = Counters().calls;
    EXPECT_EQ(be.create_file(queue, "dups.dat",
                             "Organization=Indexed;MaxRecLen=30;Keys={{Unique=No;Offset=0;Length=8},"
                             "{Offset=8;Length=4}}"),
              DBC_ERROR);
    EXPECT_THAT(Messages(), HasSubstr("Error creating file dups.dat: the first key of this file "
                                      "type is its record key, which holds each value once"));
    EXPECT_EQ(Counters().calls, calls);
    // The same name can be created straight away, so the refused attempt left no file behind. Here
    // the duplicates are on the second key, which is allowed.
    EXPECT_EQ(be.create_file(queue, "dups.dat", kIndexed), DBC_SUCCESS) << Messages();
}

TEST_F(MicroFocusBackEnd, AMissingFileAndANameWithABlank) {
    EXPECT_EQ(Open("no such.dat", "Mode=Input", kSequential), nullptr);
    EXPECT_THAT(Messages(), HasSubstr("File does not exist no such.dat, File Status: 35"));
    // The name that gets located is in quotes because of its blank, while the message above shows
    // it bare.
    EXPECT_EQ(LocatedName(), "\"no such.dat\"");
}

TEST_F(MicroFocusBackEnd, ABusyHandlerIsAskedAgainASecondLater) {
    // The second number sets busy answers, the first lock conflicts. One busy answer makes two
    // calls: the refused one and the repeat that succeeds. The wait needs no Timeout in the mode
    // string.
    SetConflicts(0, 1);
    DBCHANDLE file = Open("busy.dat", "Mode=Output", kSequential);
    ASSERT_NE(file, nullptr) << Messages();
    EXPECT_EQ(Counters().calls, 2);
    be.close_file(queue, file);
}

TEST_F(MicroFocusBackEnd, ALockHeldPastTheTimeoutGivesHyt00AndTheBudgetComesBack) {
    DBCHANDLE file = CreateAndOpen("locked.dat", "Mode=IO;Timeout=2", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    // The record is written before the conflicts are set, so the write goes through and it is the
    // read that has to wait.
    ASSERT_EQ(Write(file, std::string(30, 'a')), DBC_SUCCESS);
    SetConflicts(10, 0);
    const int before = Counters().calls;
    char record[30] = {};
    std::uint32_t length = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(be.read_random(queue, file, 1, 1, &length, record), DBC_ERROR);
    // Two waits of about a second are expected. The bound is 1900 rather than 2000 milliseconds to
    // leave room for timers that end a little early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    // Timeout=2 gives three calls: one at once, then one after each of the two seconds. Ten
    // conflicts are more than that, so the lock is never released in time.
    EXPECT_EQ(Counters().calls - before, 3);
    EXPECT_THAT(Messages(), HasSubstr("HYT00:"));
    // The waiting time used up belongs to that one operation. The full 2 seconds are back
    // afterwards, so a later call does not start with nothing left.
    EXPECT_EQ(File(file).remaining_time, 2);
    // The conflicts not used up are dropped so that they do not reach later calls.
    SetConflicts(0, 0);
    be.close_file(queue, file);
}

TEST_F(MicroFocusBackEnd, AnOpenForWritingWaitsForAFileHeldAsForALockedRecord) {
    DBCHANDLE file = CreateAndOpen("held.dat", "Mode=IO", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    be.close_file(queue, file);
    SetConflicts(10, 0);
    int before = Counters().calls;
    file = Open("held.dat", "Mode=Input", kIndexed);
    ASSERT_NE(file, nullptr) << "a reader waited: " << Messages();
    // With ten conflicts pending, the input open still succeeds at its first call: conflicts hold
    // up opens for writing.
    EXPECT_EQ(Counters().calls - before, 1);
    be.close_file(queue, file);

    before = Counters().calls;
    EXPECT_EQ(Open("held.dat", "Mode=IO;Timeout=1", kIndexed), nullptr);
    // Timeout=1 allows the first call and one more a second later, then the open gives up with
    // HYT00 and a null handle.
    EXPECT_EQ(Counters().calls - before, 2);
    EXPECT_THAT(Messages(), HasSubstr("HYT00:Timeout expired when accessing the file held.dat"));
    // With a single conflict the same mode string succeeds: the second call, made within the one
    // second, finds the file free.
    SetConflicts(1, 0);
    file = Open("held.dat", "Mode=IO;Timeout=1", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    SetConflicts(0, 0);
    be.close_file(queue, file);
}

TEST_F(MicroFocusBackEnd, TheRetryCountEndsALockWaitWithCodeTwoAndNoMessage) {
    DBCHANDLE file = CreateAndOpen("retry.dat", "Mode=IO;RetryTimeout=1", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    ASSERT_EQ(Write(file, std::string(30, 'b')), DBC_SUCCESS);
    SetConflicts(10, 0);
    const int before = Counters().calls;
    char record[30] = {};
    std::uint32_t length = 0;
    // RetryTimeout=1 also means two calls, but the outcome differs from Timeout: the caller gets
    // DBC_STILL_EXECUTING to try again itself, and no HYT00 is queued.
    EXPECT_EQ(be.read_next(queue, file, 1, &length, record), DBC_STILL_EXECUTING);
    EXPECT_EQ(Counters().calls - before, 2);
    EXPECT_EQ(Messages(), "");
    SetConflicts(0, 0);
    be.close_file(queue, file);
}

TEST_F(MicroFocusBackEnd, ReadFirstOpensASequentialInputFileAgain) {
    DBCHANDLE out = Open("seq.dat", "Mode=Output", kSequential);
    ASSERT_NE(out, nullptr);
    for (const char* record : {"first.....", "second....", "third....."}) {
        ASSERT_EQ(Write(out, record), DBC_SUCCESS);
    }
    // Reading first from a file opened for output would empty it: refused.
    char record[11] = {};
    std::uint32_t length = 0;
    EXPECT_EQ(be.read_first(queue, out, 0, 0, &length, record), DBC_ERROR);
    EXPECT_THAT(Messages(), HasSubstr("Error reading a record from file seq.dat"));
    be.close_file(queue, out);
    // The count of 3 shows that the refused read_first did not empty the file. It is taken after
    // the close, by name.
    EXPECT_EQ(be.get_record_count(queue, "seq.dat", kSequential), 3);

    DBCHANDLE in = Open("seq.dat", "Mode=Input", kSequential);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(be.read_next(queue, in, 0, &length, record), DBC_SUCCESS);
    ASSERT_EQ(be.read_next(queue, in, 0, &length, record), DBC_SUCCESS);
    EXPECT_STREQ(record, "second....");
    // After two reads the file stands behind the second record. read_first gets back to the start
    // by opening the file again, which keeps the contents since the mode is input.
    ASSERT_EQ(be.read_first(queue, in, 0, 0, &length, record), DBC_SUCCESS) << Messages();
    EXPECT_STREQ(record, "first.....");
    EXPECT_EQ(length, 10u);
    be.close_file(queue, in);
}

TEST_F(MicroFocusBackEnd, MissingKeysAndEndsGiveNoData) {
    DBCHANDLE file = CreateAndOpen("keys.dat", "Mode=IO", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    std::string record(30, ' ');
    record.replace(0, 8, "KEY00001");
    ASSERT_EQ(Write(file, record), DBC_SUCCESS);
    std::string buffer(30, ' ');
    buffer.replace(0, 8, "KEY00009");
    std::uint32_t length = 0;
    // KEY00009 is not stored, and no greater key follows it, as KEY00001 is the one record. So the
    // read and both starts find nothing.
    EXPECT_EQ(be.read_random(queue, file, 1, 0, &length, buffer.data()), DBC_NO_DATA);
    EXPECT_EQ(be.start(queue, file, 1, 0, 7, buffer.data()), DBC_NO_DATA);
    EXPECT_EQ(be.start(queue, file, 1, 0, 3, buffer.data()), DBC_NO_DATA);
    // Finding nothing is a normal outcome, told by the return code alone: no message is queued for
    // it.
    EXPECT_EQ(Messages(), "");
    // Writing the same record again repeats the unique first key. This is an error, with status 22
    // reported under state 23000.
    EXPECT_EQ(Write(file, record), DBC_ERROR);
    EXPECT_THAT(Messages(),
                HasSubstr("23000:Error writing a record to file keys.dat, File Status: 22"));
    be.close_file(queue, file);
}

struct KeysCase {
    const char* keys;
    std::vector<ks::mf::KeyDefinition> expected;
};

// Parts that follow each other in the record are one part for the handler,
// which positions a key of several parts by its first part only.
TEST_F(MicroFocusBackEnd, EveryComponentOfTheKeysGoesIntoTheKeyBlockAdjacentOnesJoined) {
    // Parts are joined when one ends where the next in the list begins: {0,4},{4,2} becomes {0,6},
    // and {9,1},{10,3} becomes {9,4}. In the third case {6,2} would continue {0,6} but comes later
    // in the list, so it stays apart, as moving it would change the key's order. Joining also
    // stops at the key's end: {0,4} in one key and {4,2} in the next stay separate.
    const KeysCase cases[] = {
        {"{{Offset=0;Length=8}}", {{true, {{0, 8}}}}},
        {"{{Unique=Yes;Components={{Offset=0;Length=4},{Offset=4;Length=2}}}}",
         {{true, {{0, 6}}}}},
        {"{{Components={{Offset=0;Length=4},{Offset=4;Length=2},{Offset=9;Length=1},"
         "{Offset=10;Length=3},{Offset=6;Length=2}}}}",
         {{true, {{0, 6}, {9, 4}, {6, 2}}}}},
        {"{{Components={{Offset=20;Length=2},{Offset=0;Length=4},{Offset=9;Length=1}}},"
         "{Unique=No;Offset=4;Length=2}}",
         {{true, {{20, 2}, {0, 4}, {9, 1}}}, {false, {{4, 2}}}}},
    };
    for (const KeysCase& c : cases) {
        const std::string attributes =
            std::string("Organization=Indexed;MaxRecLen=30;Keys=") + c.keys;
        DBCHANDLE file = Open("parts.dat", "Mode=Output", attributes.c_str());
        ASSERT_NE(file, nullptr) << c.keys << Messages();
        const auto keys = ks::mf::ReadKeyBlock(File(file).keys().data(), File(file).keys().size());
        // The counts are asserted here and per key below, since the loops index both lists and
        // must not run past the shorter one.
        ASSERT_EQ(keys.size(), c.expected.size()) << c.keys;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            EXPECT_EQ(keys[k].unique, c.expected[k].unique) << c.keys;
            ASSERT_EQ(keys[k].components.size(), c.expected[k].components.size()) << c.keys;
            for (std::size_t p = 0; p < keys[k].components.size(); ++p) {
                EXPECT_EQ(keys[k].components[p].offset, c.expected[k].components[p].offset)
                    << c.keys << " key " << k << " part " << p;
                EXPECT_EQ(keys[k].components[p].length, c.expected[k].components[p].length)
                    << c.keys << " key " << k << " part " << p;
            }
        }
        be.close_file(queue, file);
    }
}

// An attribute string's layout is read once and kept: each of more strings
// than are kept, some alike but for their last characters, gives its own
// record lengths, organization and keys whenever it comes again.
TEST_F(MicroFocusBackEnd, EachAttributeStringMetAgainGivesItsOwnLayout) {
    struct Case {
        std::string attributes;
        KSBYTE_T organization;
        std::uint16_t maxreclength;
        std::uint16_t minreclength;
        std::vector<std::uint32_t> key_lengths;
    };
    const std::string indexed = "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=";
    // A missing MinRecLen takes the value of MaxRecLen, as in 30 and 30, while MinRecLen=12 after
    // the keys is still picked up. The organization byte is 0 for line sequential, 1 for
    // sequential and 2 for indexed.
    std::vector<Case> cases = {
        {indexed + "8}}", 2, 30, 30, {8}},
        {indexed + "9}}", 2, 30, 30, {9}},
        {indexed + "8},{Unique=No;Offset=8;Length=4}}", 2, 30, 30, {8, 4}},
        {indexed + "8}};MinRecLen=12", 2, 30, 12, {8}},
        {"Organization=Sequential;MaxRecLen=10", 1, 10, 10, {}},
        {"Organization=Sequential;MaxRecLen=100", 1, 100, 100, {}},
        {"Organization=LineSequential;MaxRecLen=10", 0, 10, 10, {}},
    };
    // Six more sequential layouts, with lengths 11 to 16, bring the list to 13. Their strings
    // differ in the last digit alone.
    for (std::uint16_t length = 11; length <= 16; ++length) {
        cases.push_back(
            {"Organization=Sequential;MaxRecLen=" + std::to_string(length), 1, length, length, {}});
    }
    // The first seven twice (all kept at once), then the rest, which push
    // them out, then every one again.
    std::vector<std::size_t> order;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < 7; ++i) {
            order.push_back(i);
        }
    }
    for (std::size_t i = 7; i < cases.size(); ++i) {
        order.push_back(i);
    }
    // This last pass meets strings that were pushed out and must be read afresh, so a layout must
    // come out the same whether it was kept or not.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        order.push_back(i);
    }
    for (const std::size_t i : order) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.attributes);
        // Mode=Output makes the file anew at each open, so one name can serve layouts that do not
        // match.
        DBCHANDLE file = Open("layout.dat", "Mode=Output", c.attributes.c_str());
        ASSERT_NE(file, nullptr) << Messages();
        EXPECT_EQ(File(file).view().organization(), c.organization);
        EXPECT_EQ(File(file).view().maxreclength(), c.maxreclength);
        EXPECT_EQ(File(file).view().minreclength(), c.minreclength);
        const auto keys = ks::mf::ReadKeyBlock(File(file).keys().data(), File(file).keys().size());
        ASSERT_EQ(keys.size(), c.key_lengths.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            ASSERT_EQ(keys[k].components.size(), 1U);
            EXPECT_EQ(keys[k].components[0].length, c.key_lengths[k]);
        }
        be.close_file(queue, file);
    }
}

TEST_F(MicroFocusBackEnd, RelativeFilesAreWrittenAndReadByNumber) {
    // An IO open does not make a missing relative file. It has to be created first, and Messages
    // then clears the error so that the later checks start from an empty queue.
    DBCHANDLE file = Open("rel.dat", "Mode=IO", "Organization=Relative;MaxRecLen=4");
    ASSERT_EQ(file, nullptr);
    Messages();
    ASSERT_EQ(be.create_file(queue, "rel.dat", "Organization=Relative;MaxRecLen=4"), DBC_SUCCESS)
        << Messages();
    file = Open("rel.dat", "Mode=IO", "Organization=Relative;MaxRecLen=4");
    ASSERT_NE(file, nullptr) << Messages();
    // Record 7 is written before record 3, so that reading first can tell the order of numbers
    // from the order of writing.
    be.set_relative_key(queue, file, 7);
    ASSERT_EQ(Write(file, "sven"), DBC_SUCCESS);
    be.set_relative_key(queue, file, 3);
    ASSERT_EQ(Write(file, "drei"), DBC_SUCCESS);
    char record[5] = {};
    std::uint32_t length = 0;
    // The number was last set to 3, so it has to be set back to 7 before the random read.
    be.set_relative_key(queue, file, 7);
    ASSERT_EQ(be.read_random(queue, file, 0, 0, &length, record), DBC_SUCCESS);
    EXPECT_STREQ(record, "sven");
    ASSERT_EQ(be.read_first(queue, file, 0, 0, &length, record), DBC_SUCCESS) << Messages();
    EXPECT_STREQ(record, "drei");
    // read_first moves the relative key to the record it found, from the 7 set before to 3.
    EXPECT_EQ(be.get_relative_key(queue, file), 3);
    be.close_file(queue, file);
    // Creating does not replace an existing file, so the two records are not lost to a second
    // create.
    EXPECT_EQ(be.create_file(queue, "rel.dat", "Organization=Relative;MaxRecLen=4"), DBC_ERROR);
    EXPECT_THAT(Messages(), HasSubstr("File already exists rel.dat"));
}

TEST_F(MicroFocusBackEnd, TheFileQueryDescribesTheFileAsAnAttributeString) {
    ASSERT_EQ(be.create_file(queue, "info.dat", kIndexed), DBC_SUCCESS) << Messages();
    char attributes[512] = "";
    // The size goes in as the buffer's room and comes back as the length of the whole string,
    // without its terminator.
    int size = sizeof attributes;
    ASSERT_EQ(be.get_file_info(queue, "info.dat", attributes, &size), DBC_SUCCESS);
    // The answer is written out in full: the first key, given in the short form, comes back with
    // Unique and Components, and the defaults such as MinRecLen=30 are spelled out.
    const std::string expected =
        "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=30;MinRecLen=30;Format=Default;"
        "Keys={{Unique=Yes;Components={{Offset=0;Length=8}}},"
        "{Unique=No;Components={{Offset=8;Length=4},{Offset=20;Length=2}}}}";
    EXPECT_EQ(attributes, expected);
    EXPECT_EQ(size, static_cast<int>(expected.size()));

    char small[20] = "";
    size = sizeof small;
    // Twenty bytes cannot hold the string, so the call succeeds with info and still gives the full
    // length, from which a caller can size a larger buffer.
    EXPECT_EQ(be.get_file_info(queue, "info.dat", small, &size), DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(size, static_cast<int>(expected.size()));
    Messages();

    Messages();
    // The buffer is filled beforehand so that the test can see that a missing file leaves the
    // caller's text alone.
    char untouched[32] = "Organization=Sequential";
    size = sizeof untouched;
    EXPECT_EQ(be.get_file_info(queue, "nothing.dat", untouched, &size), DBC_NO_DATA);
    EXPECT_STREQ(untouched, "Organization=Sequential");
    Messages();
    EXPECT_EQ(be.delete_file(queue, "info.dat", kIndexed), DBC_SUCCESS);
}

TEST_F(MicroFocusBackEnd, NullHandlesAreNotOpenFiles) {
    std::uint32_t length = 0;
    // A null handle is refused before the file or the record buffer is used, so passing null for
    // the record does no harm here. get_relative_key has no return code for this and gives 0.
    EXPECT_EQ(be.read_next(queue, nullptr, 0, &length, nullptr), DBC_ERROR);
    EXPECT_EQ(be.get_relative_key(queue, nullptr), 0);
    EXPECT_THAT(Messages(), HasSubstr("File is not open."));
}

TEST(MicroFocusBackEndWithoutBridge, OpeningReportsNineThirteen) {
    ks::os::SetEnv(ks::test::kBridgeVariable, "/nonexistent/libmfbridge32.so");
    ks::test::ScopedQueue queue;
    const auto& be = ks::files::kMicroFocusBackEnd;
    // The path is set before initialize, as in the handler's own test. What initialize returns is
    // not looked at: the missing bridge is reported when a file is opened.
    be.initialize(queue);
    EXPECT_EQ(be.open_file(queue, "any.dat", "Mode=Input", kSequential), nullptr);
    const auto records = ks::test::DrainQueue(queue);
    // The whole reason has to be in a single message, and the count is asserted before records[0]
    // is used.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THAT(records[0].text, HasSubstr("Error opening file any.dat, File Status: 9/013: "));
    EXPECT_THAT(records[0].text, HasSubstr("/nonexistent/libmfbridge32.so"));
    EXPECT_THAT(records[0].text, HasSubstr("(KESTRUM_LIBRARY_MFBRIDGE32 names the file)"));
    be.terminate(queue);
    ks::os::UnsetEnv(ks::test::kBridgeVariable);
}

TEST(MicroFocusBackEndWithoutBridge, FilesOnAServerStillWork) {
    ks::test::FileServerSetup setup;
    ks::os::SetEnv(ks::test::kBridgeVariable, "/nonexistent/libmfbridge32.so");
    ks::test::ScopedQueue queue;
    const auto& be = ks::files::kMicroFocusBackEnd;
    be.initialize(queue);
    // The failed local open proves that the bridge really is missing, so what works below does not
    // go through it. Its message and error code are then cleared.
    EXPECT_EQ(be.open_file(queue, "local.dat", "Mode=Input", kSequential), nullptr);
    DBCFreeMsgsS(queue);
    DBCResetMsgCodeS(queue, DBC_ERROR);

    // The leading //SRV/ sends the calls to the file server, while local.dat above needs the
    // handler on this machine.
    const char* name = "//SRV/remote.dat";
    ASSERT_EQ(be.create_file(queue, name, kIndexed), DBC_SUCCESS);
    DBCHANDLE file = be.open_file(queue, name, "Mode=IO", kIndexed);
    ASSERT_NE(file, nullptr);
    std::string record(30, ' ');
    record.replace(0, 8, "KEY00001");
    ASSERT_EQ(be.write(queue, file, 0, 30, record.data()), DBC_SUCCESS);
    std::string read(30, '.');
    std::uint32_t length = 0;
    ASSERT_EQ(be.read_first(queue, file, 0, 0, &length, read.data()), DBC_SUCCESS);
    EXPECT_EQ(read, record);
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS);
    EXPECT_EQ(be.get_record_count(queue, name, kIndexed), 1);

    char attributes[512] = "";
    int size = sizeof attributes;
    ASSERT_EQ(be.get_file_info(queue, name, attributes, &size), DBC_SUCCESS);
    // The description is the same string that a local file with these attributes gives, so callers
    // need not know where the file lies.
    EXPECT_EQ(std::string(attributes),
              "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=30;MinRecLen=30;Format=Default;"
              "Keys={{Unique=Yes;Components={{Offset=0;Length=8}}},"
              "{Unique=No;Components={{Offset=8;Length=4},{Offset=20;Length=2}}}}");
    EXPECT_EQ(be.delete_file(queue, name, kIndexed), DBC_SUCCESS);
    // After the delete the query answers DBC_NO_DATA, as it does for a local file that does not
    // exist.
    EXPECT_EQ(be.get_file_info(queue, name, attributes, &size), DBC_NO_DATA);
    be.terminate(queue);
    ks::os::UnsetEnv(ks::test::kBridgeVariable);
}

}  // namespace
