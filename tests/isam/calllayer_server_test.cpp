// The ISAM call layer on the files of a test file server: every call gives
// the same results as on a local file of the same library, paths outside
// the server's root are refused, and a misbehaving server makes calls fail
// (iserrno 101) without hanging, overflowing or leaving a handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/isam/isam_calls.h"
#include "tests/isam/backend_fixture.h"
#include "tests/support/stalling_server.h"

namespace {

using namespace ks::cisam;
using ks::peers::Fault;
using ks::test::FilePlace;
using ks::test::MakeKeyDesc;
using ks::test::Record;

// Plays ISAM calls against files on the local disk or behind a test server and compares what the
// caller sees. Transcript drives one D-ISAM file from build to erase and writes results and status
// as text; a local and a remote run must give the same text once three known differences are put
// in. The other tests provoke refusals and server faults and look at return values, status
// variables and the caller's buffer. Those status variables are globals which a later call on the
// same instance can overwrite, so they are read right after the call they belong to.
constexpr int kRecordSize = 12;

// Gives iserrno, iserrio and the four status characters as one word, such as "0/0/0000" after a
// success or "17/0/9000" after a refused build. It reads globals, so another D-ISAM call in
// between would change the answer.
std::string DisamStatus() {
    return std::to_string(ks_disam_iserrno) + "/" + std::to_string(ks_disam_iserrio) + "/" +
           std::string{ks_disam_isstat1, ks_disam_isstat2, ks_disam_isstat3, ks_disam_isstat4};
}

// Every call of the D-ISAM instance on the file `name`, with what each
// answered: result, status, and on success the record number and length.
std::string Transcript(const std::string& name) {
    std::string out;
    // The call under test stands in the argument list and has therefore finished before this body
    // reads its status. Record number and length are left out after a failure, so the two runs are
    // not compared on them there.
    auto note = [&](const std::string& step, int result) {
        out += step + ": " + std::to_string(result) + " " + DisamStatus();
        if (result >= 0) {
            out += " #" + std::to_string(ks_disam_isrecnum) + " len " +
                   std::to_string(ks_disam_isreclen);
        }
        out += "\n";
    };
    std::string path = name;
    auto id = MakeKeyDesc<disam_keydesc>({{0, 4}});
    auto group = MakeKeyDesc<disam_keydesc>({{4, 2}}, true);
    // For a variable-length build this is the minimum record length, while kRecordSize is the
    // maximum. Rows may thus hold 8 to 12 bytes, which is why the later write of 4 bytes is the
    // one called too short.
    ks_disam_isreclen = 8;
    ks_disam_isrecnum = 0;
    int built =
        ks_disam_isbuild(path.data(), kRecordSize, &id, kInOut | kVariableLength | kExclusiveLock);
    // Handle numbers may differ between the local and the remote run, so a positive handle is
    // written as 0.
    note("build", built > 0 ? 0 : built);
    note("build again",
         ks_disam_isbuild(path.data(), kRecordSize, &id, kInOut | kVariableLength) > 0 ? 0 : -1);
    note("add index", ks_disam_isaddindex(built, &group));
    // The rows are written out of key order on purpose: 0003 becomes record 1, 0001 record 2 and
    // 0002 record 3, so record order and key order cannot be confused in the transcript.
    for (const char* row : {"0003ABcarol", "0001AAal", "0002ABbobby"}) {
        std::vector<char> record = Record(row, kRecordSize);
        ks_disam_isreclen = static_cast<int>(std::string(row).size());
        note(std::string("write ") + row, ks_disam_iswrite(built, record.data()));
    }
    std::vector<char> record(kRecordSize);
    ks_disam_isreclen = 4;
    note("write too short", ks_disam_iswrite(built, Record("0009", kRecordSize).data()));
    note("close", ks_disam_isclose(built));

    int file = ks_disam_isopen(path.data(), kInOut | kVariableLength | kManualLock);
    note("open", file > 0 ? 0 : file);
    dictinfo info{};
    note("dictionary", ks_disam_isindexinfo(file, &info, 0));
    // The low fifteen bits hold the number of keys; the top bit is masked off so that a flag there
    // does not turn the count into a negative number.
    out += "keys " + std::to_string(info.di_nkeys & 0x7fff) + " size " +
           std::to_string(info.di_recsize) + " records " + std::to_string(info.di_nrecords) + "\n";
    disam_keydesc key{};
    note("key 2", ks_disam_isindexinfo(file, &key, 2));
    out += "key 2: flags " + std::to_string(key.k_flags) + " parts " +
           std::to_string(key.k_nparts) + " " + std::to_string(key.k_part[0].kp_start) + "+" +
           std::to_string(key.k_part[0].kp_leng) + "\n";
    // The first four bytes are written out after a failed read too, so a buffer that changes on
    // one side alone shows up as a difference. The same buffer carries the search key in, hence
    // the refills before the keyed reads.
    auto read = [&](const std::string& step, int mode) {
        note(step, ks_disam_isread(file, record.data(), mode));
        out += "  " + std::string(record.data(), 4) + "\n";
    };
    // By id the rows run 0001, 0002, 0003, so these five reads should meet 0001, 0002, 0003, 0002
    // and 0002 again.
    read("first", kFirst);
    read("next", kNext);
    read("last", kLast);
    read("previous", kPrevious);
    read("current", kCurrent);
    // The group key sits at offset 4, hence the four leading blanks. Rows 0003 and 0002 share the
    // group AB, and the one written first, 0003, is expected first.
    note("start group", ks_disam_isstart(file, &group, 0, Record("    AB", 12).data(), kEqual));
    read("next in group", kNext);
    // A length of 3 compares just the first three bytes of the four-byte id. The three ids begin
    // with 000, so the next read starts at the lowest of them.
    note("start id partial",
         ks_disam_isstart(file, &id, 3, Record("000", 12).data(), kGreaterOrEqual));
    read("next by id", kNext);
    record = Record("0002", kRecordSize);
    read("equal locked", kEqual | kLockRead);
    record = Record("0002", kRecordSize);
    read("greater", kGreater);
    read("past the end", kNext);
    // The length variable has to match the text handed over, here the ten bytes of "0003ABcaro",
    // because earlier calls have left their own lengths in it.
    ks_disam_isreclen = 10;
    note("rewrite current", ks_disam_isrewcurr(file, Record("0003ABcaro", 12).data()));
    ks_disam_isreclen = 11;
    note("rewrite by key", ks_disam_isrewrite(file, Record("0001AAalice", 12).data()));
    ks_disam_isreclen = 9;
    // Record numbers follow the order of writing, so record 2 is the row 0001AAal, while the text
    // passed here carries the key of record 3.
    note("rewrite record 2", ks_disam_isrewrec(file, 2, Record("0002ABbob", 12).data()));
    note("rewrite missing", ks_disam_isrewrite(file, Record("0007ABx", 12).data()));
    note("delete by key", ks_disam_isdelete(file, Record("0001", 12).data()));
    note("delete missing", ks_disam_isdelete(file, Record("0001", 12).data()));
    note("delete record 2", ks_disam_isdelrec(file, 2));
    read("first left", kFirst);
    out += "  length " + std::to_string(ks_disam_isreclen) + "\n";
    // The first delete leaves the file without a current record, so the second has to fail; the
    // test below expects 112 for it.
    note("delete current", ks_disam_isdelcurr(file));
    note("delete current again", ks_disam_isdelcurr(file));
    read("the last one", kFirst);
    note("lock", ks_disam_islock(file));
    note("unlock", ks_disam_isunlock(file));
    note("flush", ks_disam_isflush(file));
    note("release", ks_disam_isrelease(file));
    note("close", ks_disam_isclose(file));
    note("close again", ks_disam_isclose(file));
    note("erase", ks_disam_iserase(path.data()));
    note("open erased", ks_disam_isopen(path.data(), kInput) > 0 ? 0 : -1);
    return out;
}

class CallLayerServerTest : public ::testing::Test {
  protected:
    ks::os::ScopedEnv library_{"KESTRUM_LIBRARY_WRAP32", ks::test::StandinPath(KS_ISAM_DISAM_FILE)};
    // The result is kept because a fatal assertion cannot be used in a member initialiser; tests
    // that depend on the library check it first.
    int init_ = ks_disam_init();
    void TearDown() override { ks_disam_term(); }
};

TEST_F(CallLayerServerTest, EveryCallGivesTheSameResultsOnAServer) {
    ASSERT_EQ(init_, 1);
    FilePlace local(false);
    FilePlace remote(true);
    const std::string here = Transcript(local.File("calls"));
    const std::string there = Transcript(remote.File("calls"));
    // These three lines pin the local transcript itself. Without them, two runs that went wrong in
    // the same way would still compare equal.
    EXPECT_NE(here.find("write 0001AAal: 0 0/0/0000 #2 len 8"), std::string::npos) << here;
    EXPECT_NE(here.find("delete current again: -1 112/"), std::string::npos) << here;
    EXPECT_NE(here.find("next in group: 0 0/0/0000 #1 len 11\n  0003"), std::string::npos) << here;
    // Where a server differs: its refusal of an open reaches the caller as
    // 101, 16, and an open sets the minimum record length from the
    // dictionary request that follows it.
    const std::pair<std::string, std::string> differences[] = {
        {"build again: -1 17/0/9000", "build again: -1 101/16/9000"},
        {"open: 0 0/0/0000 #3 len 4", "open: 0 0/0/0000 #3 len 8"},
        {"open erased: -1 2/0/9000", "open erased: -1 101/16/9000"},
    };
    // The local text becomes the expected remote one by replacing these passages. In the open
    // line, length 4 is left over from the write that was too short, whereas the server's
    // dictionary request has already set the minimum of 8.
    std::string expected = here;
    for (const auto& [local_text, remote_text] : differences) {
        // A passage that is absent would make replace throw for a position past the end, so the
        // test stops here and prints the transcript instead.
        ASSERT_NE(expected.find(local_text), std::string::npos) << local_text << "\n" << here;
        expected.replace(expected.find(local_text), local_text.size(), remote_text);
    }
    EXPECT_EQ(there, expected);
    EXPECT_FALSE(std::filesystem::exists(remote.Dir() + "/calls.dat")) << "erased on the server";
}

TEST_F(CallLayerServerTest, PathsOutsideTheRootAreRefused) {
    FilePlace remote(true);
    // A real file beside the root gives the erase something it could remove, so its survival at
    // the end shows that the refusal came before any effect.
    ks::test::WriteFileBytes(remote.Dir() + "/../outside.dat", "x");
    // The second path steps into a, back to the root and then one level above it, so looking at
    // the first component alone would not catch it. The third places an absolute path behind the
    // server's name.
    for (const char* path : {"//SRV/../outside", "//SRV/a/../../outside", "//SRV//etc/passwd"}) {
        SCOPED_TRACE(path);
        std::string name = path;
        EXPECT_EQ(ks_cisam_isopen(name.data(), kInput), -1);
        EXPECT_EQ(ks_cisam_iserrno, kNotOpen);
        auto key = MakeKeyDesc({{0, 4}});
        EXPECT_EQ(ks_cisam_isbuild(name.data(), 8, &key, kInOut), -1);
        EXPECT_EQ(ks_cisam_iserase(name.data()), -1);
        // The same refusal has two codes: kNotOpen from an open and kBadFileName from an erase.
        EXPECT_EQ(ks_cisam_iserrno, kBadFileName);
    }
    EXPECT_TRUE(std::filesystem::exists(remote.Dir() + "/../outside.dat"));
    std::filesystem::remove(remote.Dir() + "/../outside.dat");
}

TEST_F(CallLayerServerTest, KeysOfMoreThanEightPartsServeLocalFilesOnly) {
    ASSERT_EQ(init_, 1);
    // Ten parts of one byte at offsets 0 to 9 fit the 12-byte record, so the number of parts is
    // the one thing that can be refused.
    std::vector<std::pair<int, int>> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back({i, 1});
    }
    auto wide = MakeKeyDesc<disam_keydesc>(ten);
    FilePlace local(false);
    std::string name = local.File("wide");
    int file = ks_disam_isbuild(name.data(), 12, &wide, kInOut | kExclusiveLock);
    EXPECT_GT(file, 0) << "a local file takes twenty parts";
    ks_disam_isclose(file);

    FilePlace remote(true);
    name = remote.File("wide");
    // Clearing the status first makes sure that kBadKey comes from the build below.
    ks_disam_iserrno = 0;
    EXPECT_EQ(ks_disam_isbuild(name.data(), 12, &wide, kInOut | kExclusiveLock), -1);
    EXPECT_EQ(ks_disam_iserrno, kBadKey) << "the wire carries eight";
    EXPECT_FALSE(std::filesystem::exists(remote.Dir() + "/wide.dat"));
    auto one = MakeKeyDesc<disam_keydesc>({{0, 4}});
    file = ks_disam_isbuild(name.data(), 12, &one, kInOut | kExclusiveLock);
    ASSERT_GT(file, 0) << ks_disam_iserrno;
    EXPECT_EQ(ks_disam_isaddindex(file, &wide), -1);
    EXPECT_EQ(ks_disam_iserrno, kBadKey);
    EXPECT_EQ(ks_disam_isstart(file, &wide, 0, Record("", 12).data(), kFirst), -1);
    EXPECT_EQ(ks_disam_iserrno, kBadKey);
    // The refused index must not have been added, so the count is still the one key of the build,
    // and the connection must have survived both refusals.
    dictinfo info{};
    ASSERT_EQ(ks_disam_isindexinfo(file, &info, 0), 0) << "the file still serves";
    EXPECT_EQ(info.di_nkeys & 0x7fff, 1);
    EXPECT_EQ(ks_disam_isclose(file), 0);
}

// A C-ISAM file of one record on a server that misbehaves on request `code`.
struct Misbehaviour {
    Fault fault;
    int code;
    bool opens;   // the open (with its dictionary request) succeeds
    bool reads;   // the first read succeeds
    bool closes;  // the close succeeds
};

TEST_F(CallLayerServerTest, AMisbehavingServerGivesErrorsAndLeavesNoHandle) {
    // These are the codes that open a request on the wire: 11, 9, 12 and 3 are the bytes 0b, 09,
    // 0c and 03 in protocol_test.cpp. An open sends two requests, so a fault on either code 11 or
    // code 9 can make it fail.
    constexpr int kOpen = 11, kIndexInfo = 9, kRead = 12, kClose = 3, kAny = -1;
    const Misbehaviour cases[] = {
        {Fault::kCloseMidReply, kOpen, false, false, false},
        {Fault::kCloseMidReply, kIndexInfo, false, false, false},
        {Fault::kCloseMidReply, kRead, true, false, false},
        {Fault::kCloseMidReply, kClose, true, true, false},
        {Fault::kGarbage, kOpen, false, false, false},
        {Fault::kGarbage, kRead, true, false, false},
        {Fault::kGarbage, kAny, false, false, false},
        {Fault::kOversizedCount, kRead, true, false, false},
        {Fault::kOversizedCount, kAny, true, false, false},
        {Fault::kSlowReply, kRead, true, true, true},
    };
    for (const Misbehaviour& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.fault)) + " on " + std::to_string(c.code));
        FilePlace remote(true);
        std::string name = remote.File("bad");
        auto key = MakeKeyDesc({{0, 4}});
        int built = ks_cisam_isbuild(name.data(), 8, &key, kInOut);
        ASSERT_GT(built, 0);
        ASSERT_EQ(ks_cisam_iswrite(built, Record("0001abcd", 8).data()), 0);
        ASSERT_EQ(ks_cisam_isclose(built), 0);
        // The fault is set once the file is built, filled and closed, so it strikes the reopening,
        // the read or the close and not the preparation.
        remote.server()->SetFault(c.fault, "C-ISAM", c.code);

        int file = ks_cisam_isopen(name.data(), kInput);
        EXPECT_EQ(file > 0, c.opens);
        if (file <= 0) {
            EXPECT_EQ(ks_cisam_iserrno, kNotOpen);
            EXPECT_EQ(ks_cisam_iserrio, 16);
            continue;
        }
        // The filler shows whether a failed read has touched the caller's memory.
        std::vector<char> record(8, '#');
        EXPECT_EQ(ks_cisam_isread(file, record.data(), kFirst) == 0, c.reads);
        if (c.reads) {
            EXPECT_EQ(std::string(record.data(), 8), "0001abcd");
        } else {
            EXPECT_EQ(ks_cisam_iserrno, kNotOpen);
            EXPECT_EQ(std::string(record.data(), 8), "########") << "nothing entered the buffer";
        }
        // A close that fails on the wire must still give up the local handle. The release that
        // follows therefore has to be refused with kBadArgument, whether or not the close
        // succeeded.
        EXPECT_EQ(ks_cisam_isclose(file) == 0, c.closes);
        EXPECT_EQ(ks_cisam_isrelease(file), -1);
        EXPECT_EQ(ks_cisam_iserrno, kBadArgument) << "the handle is gone";
    }
}

TEST_F(CallLayerServerTest, AStallingServerFailsTheReadWithinTheReceiveTimeout) {
    constexpr int kRead = 12;
    for (Fault fault : ks::test::kStallFaults) {
        SCOPED_TRACE(ks::test::StallName(fault));
        FilePlace remote(true);
        // The timeout is set before the build, this round's first call to the server.
        remote.server()->SetReceiveTimeout(ks::test::kStallTimeoutSeconds);
        std::string name = remote.File("stall");
        auto key = MakeKeyDesc({{0, 4}});
        int built = ks_cisam_isbuild(name.data(), 8, &key, kInOut);
        ASSERT_GT(built, 0);
        ASSERT_EQ(ks_cisam_iswrite(built, Record("0001abcd", 8).data()), 0);
        remote.server()->SetFault(fault, "C-ISAM", kRead);
        std::vector<char> record(8, '#');
        // The clock starts after the preparation, so the bound covers the read alone.
        const ks::test::Stopwatch watch;
        EXPECT_NE(ks_cisam_isread(built, record.data(), kFirst), 0);
        EXPECT_EQ(ks_cisam_iserrno, kNotOpen);
        EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        EXPECT_EQ(std::string(record.data(), 8), "########");
        // The result is left unchecked because the connection has already failed; the call is made
        // to give up the handle before the next round.
        ks_cisam_isclose(built);
    }
}

}  // namespace
