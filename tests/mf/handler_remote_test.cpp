// Files on a file server: the handler layer against the test file server's
// "MicroFocus" service (which runs the same test-double handler as the local
// bridge): one table of cases through both paths, every request held against
// its layout byte by byte, bulk reads, and servers that misbehave.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "lib/files/fh.h"
#include "lib/mf/fcdwire.h"
#include "lib/mf/opcodes.h"
#include "tests/mf/double_fixture.h"
#include "tests/mf/mf_test_file.h"
#include "tests/peers/mf_double.h"
#include "tests/peers/mf_service.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/stalling_server.h"

namespace {

using ks::mf::FileStatus;
using ks::peers::Fault;
using ks::peers::MfRequest;
using ks::test::MfTestFile;
namespace op = ks::mf::op;

constexpr KSBYTE_T kIndexedFile = ks::mf::kOrganizationIndexed;
// Padded records, expected images and the record count asked for in a bulk read all follow from
// this length.
constexpr std::uint16_t kRemoteRecordLength = 10;

// Big-endian bytes, as the test writes them down.
std::string BigEndian(std::uint32_t value, int width) {
    // Filled from the last byte backwards, eight bits at a time: 100 in two bytes is 00 64. Bits
    // that do not fit into `width` are dropped.
    std::string bytes(static_cast<std::size_t>(width), '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    }
    return bytes;
}

std::string PaddedRecord(std::string text) {
    // resize() cuts as well as pads, so a text longer than the record would lose its end without
    // notice.
    text.resize(kRemoteRecordLength, ' ');
    return text;
}

// Runs the handler layer against a test file server whose request log the tests read. The log is
// shared by all of a test's files and is emptied by reading it, so a test clears it with
// Requests() before the calls it wants to count.
class RemoteHandler : public ks::test::DoubleHandlerTest {
  protected:
    explicit RemoteHandler(ks::peers::Transport transport = ks::peers::Transport::kTcp)
        : setup_(transport, ks::test::kUnreachableServer) {}
    void SetUp() override {
        DoubleHandlerTest::SetUp();
        // Drops whatever an earlier test left in the log, so that counts start from zero.
        ks::peers::TakeMfRequests();
    }
    // Hands over the requests logged since the last call and forgets them; asking twice in a row
    // gives an empty list the second time.
    static std::vector<MfRequest> Requests() { return ks::peers::TakeMfRequests(); }
    // The codes of the logged requests, in order.
    static std::vector<int> Codes() {
        std::vector<int> codes;
        for (const MfRequest& request : Requests()) {
            codes.push_back(request.code);
        }
        return codes;
    }
    // An indexed file of records "0001" to "<count>" on the server.
    void Fill(const std::string& name, int count) {
        // Opening for output starts the file afresh, and record i is written as \"0001rec\", its
        // key being the first four characters. A failed ASSERT leaves only this helper, not the
        // test that called it.
        MfTestFile file(name, kIndexedFile);
        ASSERT_EQ(file.Call(op::kOpenOutput), FileStatus::Of("00"));
        for (int i = 1; i <= count; ++i) {
            char record[16];
            std::snprintf(record, sizeof record, "%04drec", i);
            file.Put(record);
            ASSERT_EQ(file.Call(op::kWrite), FileStatus::Of("00"));
        }
        ASSERT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
        // The set-up's own requests are thrown away so that they do not show up in the caller's
        // log.
        Requests();
    }
    // The fault hits only \"MicroFocus\" requests with this code, so a test can spoil a bulk read
    // (3) and leave the ordinary operations (1) alone.
    void SetFault(Fault fault, int code) { setup_.SetFault(fault, "MicroFocus", code); }

    ks::test::FileServerSetup setup_;
};

// One step of the table: the operation, the record put before it, the
// status and the record it gives (empty: not compared).
struct Step {
    std::uint16_t code;
    const char* put;
    const char* status;
    const char* got;
};

// The steps build on each other and cannot be reordered. Records go in as 3, 1, 2 and must come
// out by key; a second \"0002\" gives 22, reading past the end 10, and a key that was never there
// or has been deleted 23. The last open gives 35 because the step before it removed the file.
const Step kSteps[] = {
    {op::kOpenOutput, "", "00", ""},
    {op::kWrite, "0003carol", "00", ""},
    {op::kWrite, "0001alice", "00", ""},
    {op::kWrite, "0002bob", "00", ""},
    {op::kWrite, "0002bobby", "22", ""},
    {op::kClose, "", "00", ""},
    {op::kOpenInput, "", "00", ""},
    {op::kReadNext, "", "00", "0001alice"},
    {op::kReadNext, "", "00", "0002bob"},
    {op::kReadNext, "", "00", "0003carol"},
    {op::kReadNext, "", "10", ""},
    {op::kReadKey, "0002", "00", "0002bob"},
    {op::kReadKey, "0009", "23", ""},
    {op::kStartGreaterOrEqual, "0002", "00", ""},
    {op::kReadNext, "", "00", "0002bob"},
    {op::kUnlock, "", "00", ""},
    {op::kClose, "", "00", ""},
    {op::kOpenInputOutput, "", "00", ""},
    {op::kRewrite, "0002robert", "00", ""},
    {op::kDelete, "0001", "00", ""},
    {op::kReadKey, "0002", "00", "0002robert"},
    {op::kReadKey, "0001", "23", ""},
    {op::kClose, "", "00", ""},
    {op::kDeleteFile, "", "00", ""},
    {op::kOpenInput, "", "35", ""},
};

// The parameter is put before the file name: an empty one keeps the file with the local bridge,
// \"//SRV/\" sends it to the server.
class BothPaths : public RemoteHandler, public ::testing::WithParamInterface<const char*> {};

TEST_P(BothPaths, TheTableOfCasesGivesTheSameResults) {
    const std::string name = std::string(GetParam()) + "table.dat";
    // One FCD serves the entire table, since the open file and its read position carry over from
    // step to step.
    MfTestFile file(name, kIndexedFile);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(testing::Message() << std::hex << step.code << " " << step.put);
        file.Put(step.put);
        EXPECT_EQ(file.Call(step.code).ToString(), step.status);
        if (*step.got != '\0') {
            EXPECT_EQ(file.Got(), PaddedRecord(step.got));
        }
    }
}

TEST_P(BothPaths, QueryAndRecordCountDescribeTheFile) {
    const std::string name = std::string(GetParam()) + "described.dat";
    MfTestFile file(name, kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenOutput), FileStatus::Of("00"));
    for (const char* record : {"0001a", "0002b"}) {
        file.Put(record);
        ASSERT_EQ(file.Call(op::kWrite), FileStatus::Of("00"));
    }
    ASSERT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
    // The count is asked of a closed file; no open is needed first.
    EXPECT_EQ(ks_mfgetrecords(&file.fcd), 2);

    // Organization and record length start out unknown and 0, so the values checked below can only
    // come from the query.
    MfTestFile query(name, ks::mf::kOrganizationUnknown, 0);
    // The filler shows how far the query writes: the byte right behind the key block must still be
    // 0xEE.
    query.keys.assign(ks::mf::kKeyBlockMax, 0xEE);
    query.view().set_keydefaddress(query.keys.data());
    EXPECT_EQ(query.Call(op::kQueryFile), FileStatus::Of("00"));
    EXPECT_EQ(query.view().organization(), kIndexedFile);
    EXPECT_EQ(query.view().maxreclength(), kRemoteRecordLength);
    EXPECT_EQ(query.view().minreclength(), kRemoteRecordLength);
    const auto block = ks::mf::BuildKeyBlock({{true, {{0, 4}}}});
    EXPECT_EQ(std::vector<KSBYTE_T>(query.keys.begin(), query.keys.begin() + block.size()), block);
    EXPECT_EQ(query.keys[block.size()], 0xEE);

    MfTestFile missing(std::string(GetParam()) + "missing.dat");
    EXPECT_EQ(missing.Call(op::kQueryFile), FileStatus::Of("35"));
    // A count of 0 could also mean an empty file; the status 35 is what tells a missing one apart.
    EXPECT_EQ(ks_mfgetrecords(&missing.fcd), 0);
    EXPECT_EQ(missing.view().status(), FileStatus::Of("35"));
}

INSTANTIATE_TEST_SUITE_P(LocalAndRemote, BothPaths, ::testing::Values("", "//SRV/"),
                         [](const auto& param_info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // prefix itself cannot serve as one.
                             return *param_info.param ? "Remote" : "Local";
                         });

// The wire image the test expects of a closed indexed file of 10-byte
// records named `name`, in slot `slot`.
std::string ExpectedImage(std::size_t name_length, int slot) {
    // Fields not set below are expected as zero, including the status at 0 and the sixteen address
    // bytes from 56.
    std::string image(100, '\0');
    image.replace(2, 2, BigEndian(100, 2));
    image[5] = static_cast<char>(kIndexedFile);
    image[7] = static_cast<char>(0x80);
    image.replace(11, 2, BigEndian(static_cast<std::uint32_t>(name_length), 2));
    image.replace(28, 4, BigEndian(static_cast<std::uint32_t>(slot), 4));
    image.replace(38, 2, BigEndian(kRemoteRecordLength, 2));
    image.replace(50, 2, BigEndian(kRemoteRecordLength, 2));
    return image;
}

std::string KeyBlockField() {
    // One key of four bytes at the start of the record, which has to agree with the keys
    // MfTestFile sets up, as the request tests compare the two.
    const auto block = ks::mf::BuildKeyBlock({{true, {{0, 4}}}});
    return std::string(block.begin(), block.end());
}

TEST_F(RemoteHandler, EachRequestCarriesTheFieldsOfItsLayout) {
    MfTestFile file("//SRV/layout.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenOutput), FileStatus::Of("00"));
    const std::string opcode_open = "\xFA\x01";
    const std::string handle = BigEndian(1, 4);
    std::vector<MfRequest> requests = Requests();
    // An open on a new connection takes two requests: code 101 first, then the open itself under
    // code 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, 101);
    EXPECT_EQ(requests[0].fields, std::vector<std::string>({"2"}));
    EXPECT_EQ(requests[1].code, 1);
    const std::string keys = KeyBlockField();
    // The image already carries slot 1, so the slot is taken before the server is asked. Its name
    // length counts the full \"//SRV/layout.dat\", while the name sent is without the server. The
    // key block's first two bytes, its length, go ahead of it as a field of their own.
    EXPECT_EQ(requests[1].fields,
              std::vector<std::string>({opcode_open, "100", ExpectedImage(file.name.size(), 1),
                                        "layout.dat", keys.substr(0, 2), keys}));

    // The requests on the open file, with the fields each carries after
    // the operation code and the server's handle.
    const std::string relkey = "\x01\x02\x03\x04";
    const std::string length = BigEndian(kRemoteRecordLength, 2);
    const std::string key0 = BigEndian(0, 2);
    const std::string version(1, '\0');
    struct Expected {
        std::uint16_t code;
        const char* put;
        std::vector<std::string> fields;
    };
    // The order keeps the operations meaningful on one open file: the record is written before it
    // is rewritten and read, deleted after that, and the close comes last. A start adds the key
    // length, 4, before the record; a delete has no key number; the last four carry nothing beyond
    // code and handle.
    const std::vector<Expected> on_file = {
        {op::kWrite, "0001ann", {version, relkey, length, key0, PaddedRecord("0001ann")}},
        {op::kRewrite, "0001anna", {version, relkey, length, key0, PaddedRecord("0001anna")}},
        {op::kReadNext, "", {version, relkey, key0}},
        {op::kStartGreaterOrEqual,
         "0001",
         {version, relkey, length, key0, BigEndian(4, 2), PaddedRecord("0001")}},
        {op::kReadKey, "0001", {version, relkey, length, key0, PaddedRecord("0001")}},
        {op::kDelete, "0001", {version, relkey, length, PaddedRecord("0001")}},
        {op::kUnlock, "", {}},
        {op::kCommit, "", {}},
        {op::kRollback, "", {}},
        {op::kClose, "", {}},
    };
    for (const Expected& expected : on_file) {
        SCOPED_TRACE(testing::Message() << std::hex << expected.code);
        file.Put(expected.put);
        // Set again on each turn so that the expected fields do not depend on what the previous
        // reply left in the FCD.
        file.view().set_relativekey(0x01020304);
        file.view().set_keylength(4);
        file.Call(expected.code);
        requests = Requests();
        // One operation is one request here: the connection made by the open is used again,
        // without another 101.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].code, 1);
        std::vector<std::string> fields = {BigEndian(expected.code, 2), handle};
        fields.insert(fields.end(), expected.fields.begin(), expected.fields.end());
        EXPECT_EQ(requests[0].fields, fields);
    }

    // Requests that make a connection of their own: the prefix, then the
    // request; a name with white space goes between double quotes.
    MfTestFile spaced("//SRV/with space.dat", kIndexedFile);
    EXPECT_EQ(ks_mfgetrecords(&spaced.fcd), 0);
    EXPECT_EQ(spaced.view().status(), FileStatus::Of("35"));
    spaced.Call(op::kQueryFile);
    spaced.Call(op::kDeleteFile);
    requests = Requests();
    // Three calls of two requests each: the even places hold the 101 of each new connection, the
    // odd ones the requests checked below.
    ASSERT_EQ(requests.size(), 6u);
    const std::string quoted = "\"with space.dat\"";
    // Slot 0, because none of these calls opens the file. The name length counts the name without
    // the quotes added for sending.
    const std::string image = ExpectedImage(spaced.name.size(), 0);
    EXPECT_EQ(requests[1].code, 5);
    EXPECT_EQ(requests[1].fields,
              std::vector<std::string>({"100", image, quoted, keys.substr(0, 2), keys}));
    EXPECT_EQ(requests[3].code, 1);
    EXPECT_EQ(requests[3].fields,
              std::vector<std::string>({BigEndian(op::kQueryFile, 2), version, "\x02", quoted}));
    EXPECT_EQ(requests[5].code, 1);
    std::string image_after = image;
    // The FCD still holds the 35 from the query before, and the delete sends it along in the
    // image.
    image_after.replace(0, 2, "35");
    EXPECT_EQ(requests[5].fields, std::vector<std::string>(
                                      {BigEndian(op::kDeleteFile, 2), "100", image_after, quoted}));
}

TEST_F(RemoteHandler, BulkReadsServeRunsOfSequentialReads) {
    Fill("//SRV/bulk.dat", 5);
    MfTestFile file("//SRV/bulk.dat", kIndexedFile);
    const KSBYTE_T option = 1, on = 1;
    EXPECT_EQ(ks_mfsetopt(&option, &on, &file.fcd), 0);  // no slot yet
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    // The same call that was refused before the open now succeeds, as the file has a slot and is
    // open for input on the server.
    EXPECT_EQ(ks_mfsetopt(&option, &on, &file.fcd), 1);
    Requests();
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(file.Call(op::kReadNext) == FileStatus::Of("00")
                          ? file.Got()
                          : file.view().status().ToString());
    }
    EXPECT_EQ(got, std::vector<std::string>({PaddedRecord("0001rec"), PaddedRecord("0002rec"),
                                             PaddedRecord("0003rec"), PaddedRecord("0004rec"),
                                             PaddedRecord("0005rec"), "10"}));
    // Two single reads, then a block of three records whose end status
    // stays behind them; the sixth read asks again.
    std::vector<MfRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].code, 3);
    EXPECT_EQ(requests[2].fields,
              std::vector<std::string>({BigEndian(1, 4), std::string(1, '\0'),
                                        std::to_string(65000 / (kRemoteRecordLength + 8))}));
    EXPECT_EQ(requests[3].code, 3);

    // A keyed read ends the run: the next two reads are single again.
    file.Put("0002");
    // The key read also moves the position, so the two reads after it give 0003 and 0004.
    ASSERT_EQ(file.Call(op::kReadKey), FileStatus::Of("00"));
    file.Call(op::kReadNext);
    file.Call(op::kReadNext);
    EXPECT_EQ(file.Got(), PaddedRecord("0004rec"));
    EXPECT_EQ(Codes(), std::vector<int>({1, 1, 1}));
}

TEST_F(RemoteHandler, ABlockWhoseFirstStatusFailsHandsThatStatusOut) {
    Fill("//SRV/locked.dat", 4);
    MfTestFile file("//SRV/locked.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    const KSBYTE_T option = 1, on = 1;
    ASSERT_EQ(ks_mfsetopt(&option, &on, &file.fcd), 1);
    // Two sequential reads in a row make the run; the third is the first to ask for a block.
    file.Call(op::kReadNext);
    file.Call(op::kReadNext);
    // The server's handler: the next read meets a lock.
    DoubleSetConflicts(1, 0);
    // The lock is the first thing in the block, with no record before it to hand out, so the
    // caller must see it. The next read then gives 0003, which shows that the failed read did not
    // move the position.
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Nine(68));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
    EXPECT_EQ(file.Got(), PaddedRecord("0003rec"));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
    EXPECT_EQ(file.Got(), PaddedRecord("0004rec"));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("10"));
    // A start ends the run of reads: two single reads, then a block again.
    file.Put("0001");
    ASSERT_EQ(file.Call(op::kStartGreaterOrEqual), FileStatus::Of("00"));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
    EXPECT_EQ(file.Got(), PaddedRecord("0003rec"));
}

TEST_F(RemoteHandler, ALockInTheMiddleOfABlockEndsItAndIsNotHandedOut) {
    Fill("//SRV/middle.dat", 6);
    MfTestFile file("//SRV/middle.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    const KSBYTE_T option = 1, on = 1;
    ASSERT_EQ(ks_mfsetopt(&option, &on, &file.fcd), 1);
    file.Call(op::kReadNext);
    file.Call(op::kReadNext);
    Requests();
    // The server reads one record of the block, then meets a lock.
    DoubleSetConflicts(1, 0);
    // Lets one read through before the lock strikes, which puts it in the middle of the block.
    DoubleSetLockAfter(1);
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i) {
        got.push_back(file.Call(op::kReadNext) == FileStatus::Of("00")
                          ? file.Got()
                          : file.view().status().ToString());
    }
    // No 9/068 appears in the list. The lock met 0004 while the caller had asked only for 0003, so
    // the block ends there and the status is dropped; the next read asks anew and finds 0004 free.
    EXPECT_EQ(got,
              std::vector<std::string>({PaddedRecord("0003rec"), PaddedRecord("0004rec"),
                                        PaddedRecord("0005rec"), PaddedRecord("0006rec"), "10"}));
    // A block of one record and the lock, then one of three and the end,
    // then the end alone.
    EXPECT_EQ(Codes(), std::vector<int>({3, 3, 3}));
}

TEST_F(RemoteHandler, BulkReadsNeedARemoteFileOpenForInput) {
    Fill("//SRV/modes.dat", 1);
    const KSBYTE_T option = 1, on = 1, off = 0, other = 2;
    MfTestFile output("//SRV/modes.dat", kIndexedFile);
    ASSERT_EQ(output.Call(op::kOpenInputOutput), FileStatus::Of("00"));
    EXPECT_EQ(ks_mfsetopt(&option, &on, &output.fcd), 0);
    // Switching bulk reads off is accepted even for a file that may not switch them on; an option
    // other than 1 or a null option is refused.
    EXPECT_EQ(ks_mfsetopt(&option, &off, &output.fcd), 1);
    EXPECT_EQ(ks_mfsetopt(&other, &on, &output.fcd), 0);
    EXPECT_EQ(ks_mfsetopt(nullptr, &on, &output.fcd), 0);
    MfTestFile local("local.dat", kIndexedFile);
    ASSERT_EQ(local.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(ks_mfsetopt(&option, &on, &local.fcd), 0);
}

TEST_F(RemoteHandler, SlotsAndStatusesOfTheLayer) {
    Fill("//SRV/slots.dat", 1);
    MfTestFile file("//SRV/slots.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    // The close at the end of Fill gave its slot back, so the first one is free again.
    EXPECT_EQ(file.Slot(), 1);
    // A status that no operation here would give, so that the next check can tell \"left as it
    // was\" from a new result.
    file.view().set_status(FileStatus::Of("46"));
    EXPECT_EQ(file.Call(0x0007), FileStatus::Of("46"));
    EXPECT_EQ(file.Call(0xFA99), FileStatus::Nine(ks::mf::kUnknownCode));
    EXPECT_EQ(file.view().status(), FileStatus::Nine(ks::mf::kUnknownCode));
    EXPECT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
    EXPECT_EQ(file.view().openmode(), ks::mf::kOpenModeClosed);
    // The close took the slot away, so the layer answers by itself with kNoSlot.
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Nine(ks::mf::kNoSlot));

    MfTestFile down("//DOWN/x.dat", kIndexedFile);
    EXPECT_EQ(down.Call(op::kOpenInput), FileStatus::Nine(ks::mf::kNoConnection));
    MfTestFile next("//SRV/slots.dat", kIndexedFile);
    ASSERT_EQ(next.Call(op::kOpenInput), FileStatus::Of("00"));
    // The failed connection to \"//DOWN\" must not have kept a slot, or this open would get 2.
    EXPECT_EQ(next.Slot(), 1);

    // A server section without "Connect" is local: the bridge sees the name.
    MfTestFile local("//NOCONN/x.dat");
    EXPECT_EQ(local.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(LocatedName(), "//NOCONN/x.dat");
    // `next` is still open in slot 1; local and remote files are numbered from the same slots.
    EXPECT_EQ(local.Slot(), 2);

    // Names that would leave the server's root are refused there.
    MfTestFile outside("//SRV/../outside.dat", kIndexedFile);
    EXPECT_EQ(outside.Call(op::kOpenOutput), FileStatus::Of("37"));
}

TEST_F(RemoteHandler, ThreadsWorkOnFilesOfTheirOwnAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRecords = 50;
    // A thread that cannot open its file leaves -1, which differs from a count of 0 records.
    std::vector<std::int32_t> counts(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop goes on changing it. The threads share `counts` without a
        // lock, which works because each writes only its own element and the vector does not grow.
        threads.emplace_back([t, &counts] {
            MfTestFile file("//SRV/thread" + std::to_string(t) + ".dat", kIndexedFile);
            if (file.Call(op::kOpenOutput) != FileStatus::Of("00")) {
                return;
            }
            for (int i = 0; i < kRecords; ++i) {
                char record[16];
                std::snprintf(record, sizeof record, "%04dt%d", i, t);
                file.Put(record);
                file.Call(op::kWrite);
            }
            file.Call(op::kClose);
            // Counted after the close, so the number comes from the server's file and not from how
            // often the loop ran.
            counts[static_cast<std::size_t>(t)] = ks_mfgetrecords(&file.fcd);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counts, std::vector<std::int32_t>(kThreads, kRecords));
}

TEST_F(RemoteHandler, TheLastTermClosesTheConnectionsOfOpenFiles) {
    Fill("//SRV/ended.dat", 1);
    MfTestFile file("//SRV/ended.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    // The FCD still holds its old slot number after this. The layer started anew must not take it
    // for an open file, hence kNoSlot below, and the next open begins at slot 1 again.
    EXPECT_EQ(ks_mfterm(), 1);
    ASSERT_EQ(ks_mfinit(), 1);
    EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Nine(ks::mf::kNoSlot));
    ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
    EXPECT_EQ(file.Slot(), 1);
}

// The remote fixture over a transport where files last only as long as one connection. A test here
// has to write and read between one open and its close; files made with Fill would be gone before
// the test opened them.
class DetachedServer : public RemoteHandler {
  protected:
    DetachedServer() : RemoteHandler(ks::peers::Transport::kDetached) {}
};

TEST_F(DetachedServer, AFileLivesAsLongAsItsConnection) {
    {
        MfTestFile file("//SRV/detached.dat", kIndexedFile);
        file.view().set_otherflags(ks::mf::kOtherOptional);
        // With the optional flag set, a file that does not exist is created and the open answers
        // 05 rather than 35.
        ASSERT_EQ(file.Call(op::kOpenInputOutput), FileStatus::Of("05"));
        for (const char* record : {"0002b", "0001a"}) {
            file.Put(record);
            EXPECT_EQ(file.Call(op::kWrite), FileStatus::Of("00"));
        }
        file.Put("0001");
        EXPECT_EQ(file.Call(op::kStartGreaterOrEqual), FileStatus::Of("00"));
        EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
        EXPECT_EQ(file.Got(), PaddedRecord("0001a"));
        EXPECT_EQ(file.Call(op::kReadNext), FileStatus::Of("00"));
        EXPECT_EQ(file.Got(), PaddedRecord("0002b"));
        EXPECT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
        // Each connection starts a server of its own, which holds no files.
        EXPECT_EQ(file.Call(op::kOpenInput), FileStatus::Of("35"));
    }
}

// A server that misbehaves on one request: the caller gets an error and the
// file, when it was open, loses its slot (the connection is gone).
struct FaultCase {
    const char* name;
    Fault fault;
    int request;         // the request code the fault hits
    std::uint16_t code;  // the operation that meets it on an open file
    const char* status;  // what it gives
    // Whether the connection, and with it the slot, outlives the fault.
    bool keeps_slot;
};

// A reply that breaks off or claims more than fits costs the connection and gives 9/27. Garbage
// arrives as a complete reply, so its \"##\" is taken as the status and the file stays open; a
// slow reply is still a good one. Rows with request 3 hit the bulk read that a kReadNext turns
// into.
const FaultCase kFaults[] = {
    {"CloseMidRead", Fault::kCloseMidReply, 1, op::kReadNext, "9/27", false},
    {"OversizedRecord", Fault::kOversizedCount, 1, op::kReadNext, "9/27", false},
    {"OversizedKeyedRecord", Fault::kOversizedCount, 1, op::kReadKey, "9/27", false},
    {"OversizedBulkRecord", Fault::kOversizedCount, 3, op::kReadNext, "9/27", false},
    {"CloseMidBulk", Fault::kCloseMidReply, 3, op::kReadNext, "9/27", false},
    {"GarbageRead", Fault::kGarbage, 1, op::kReadNext, "##", true},
    {"SlowRead", Fault::kSlowReply, 1, op::kReadNext, "00", true},
    {"CloseMidWrite", Fault::kCloseMidReply, 1, op::kWrite, "9/27", false},
};

// Without this the test framework would print a case as raw bytes. It is found through the type's
// namespace, so it has to stay beside FaultCase.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class ServerFaults : public RemoteHandler, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ServerFaults, GiveErrorsNeverOverflows) {
    const FaultCase& c = GetParam();
    Fill("//SRV/faulty.dat", 4);
    MfTestFile file("//SRV/faulty.dat", kIndexedFile);
    ASSERT_EQ(file.Call(op::kOpenInputOutput), FileStatus::Of("00"));
    const KSBYTE_T option = 1, on = 1;
    if (c.request == 3) {
        // Bulk reads hold the fourth and later records of a file open for
        // input.
        file.Call(op::kClose);
        ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
        ASSERT_EQ(ks_mfsetopt(&option, &on, &file.fcd), 1);
        file.Call(op::kReadNext);
        file.Call(op::kReadNext);
    }
    // Set only now, because the opens and single reads above use request code 1 as well and would
    // meet the fault first.
    SetFault(c.fault, c.request);
    // A write needs a key the file does not have yet, or it would give 22; a keyed read needs one
    // that exists, and a sequential read does not care.
    file.Put(c.code == op::kWrite ? "0009new" : "0001");
    EXPECT_EQ(file.Call(c.code).ToString(), c.status);
    // Lifted before the close, so that the close's status tells only whether the slot is still
    // there.
    SetFault(Fault::kNone, c.request);
    const FileStatus after = file.Call(op::kClose);
    if (c.keeps_slot) {
        // The close's own result is left open here; all that counts is that the layer still knew
        // the file.
        EXPECT_NE(after, FileStatus::Nine(ks::mf::kNoSlot));
    } else {
        EXPECT_EQ(after, FileStatus::Nine(ks::mf::kNoSlot));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ServerFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RemoteHandler, AStallingServerFailsTheReadWithinTheReceiveTimeout) {
    setup_.SetReceiveTimeout(ks::test::kStallTimeoutSeconds);
    Fill("//SRV/stall.dat", 2);
    for (Fault fault : ks::test::kStallFaults) {
        SCOPED_TRACE(ks::test::StallName(fault));
        // A fresh file for each fault, as the one before lost its slot with its connection.
        MfTestFile file("//SRV/stall.dat", kIndexedFile);
        ASSERT_EQ(file.Call(op::kOpenInput), FileStatus::Of("00"));
        SetFault(fault, 1);
        // Started after the open, so that only the stalled read is held against the bound.
        const ks::test::Stopwatch watch;
        EXPECT_EQ(file.Call(op::kReadNext).ToString(), "9/27");
        EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        SetFault(Fault::kNone, 1);
        EXPECT_EQ(file.Call(op::kClose), FileStatus::Nine(ks::mf::kNoSlot));
    }
}

// Faults met by calls that make their own connection, with no file open beforehand.
struct ConnectFault {
    const char* name;
    Fault fault;
    int request;
    std::uint16_t code;  // 0: the record count
    const char* status;
};

// Rows with code 0 go through ks_mfgetrecords, which sends request 5; the others are operations
// sent as request 1. The 101 that comes before them is not hit, as the fault goes by code.
const ConnectFault kConnectFaults[] = {
    {"CloseMidOpen", Fault::kCloseMidReply, 1, op::kOpenInput, "9/27"},
    {"GarbageOpen", Fault::kGarbage, 1, op::kOpenInput, "##"},
    {"OversizedKeyBlock", Fault::kOversizedCount, 1, op::kQueryFile, "9/27"},
    {"CloseMidQuery", Fault::kCloseMidReply, 1, op::kQueryFile, "9/27"},
    {"CloseMidCount", Fault::kCloseMidReply, 5, 0, "9/27"},
    {"GarbageCount", Fault::kGarbage, 5, 0, "##"},
    {"SlowCount", Fault::kSlowReply, 5, 0, "00"},
};

void PrintTo(const ConnectFault& c, std::ostream* out) {
    *out << c.name;
}

class ConnectFaults : public RemoteHandler, public ::testing::WithParamInterface<ConnectFault> {};

TEST_P(ConnectFaults, GiveErrorsAndLeaveNoSlot) {
    const ConnectFault& c = GetParam();
    Fill("//SRV/faulty.dat", 2);
    // Set before the first call, since connecting and asking happen inside the one call under
    // test.
    SetFault(c.fault, c.request);
    MfTestFile file("//SRV/faulty.dat", kIndexedFile);
    if (c.code == 0) {
        const std::int32_t count = ks_mfgetrecords(&file.fcd);
        // Only the slow reply is a complete and good one and yields the two records; any failure
        // counts as 0, with the reason in the status.
        EXPECT_EQ(count, c.status == std::string("00") ? 2 : 0);
        EXPECT_EQ(file.view().status().ToString(), c.status);
    } else {
        EXPECT_EQ(file.Call(c.code).ToString(), c.status);
    }
    SetFault(Fault::kNone, c.request);
    // A new FCD getting slot 1 proves that the failed call gave back what it took and that the
    // server still answers.
    MfTestFile next("//SRV/faulty.dat", kIndexedFile);
    ASSERT_EQ(next.Call(op::kOpenInput), FileStatus::Of("00"));
    EXPECT_EQ(next.Slot(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ConnectFaults, ::testing::ValuesIn(kConnectFaults),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RemoteHandler, TheServerSaysItServesMicroFocusFiles) {
    ks::test::ScopedQueue queue;
    EXPECT_EQ(FHGetFileHandlerInfoS(queue, 1, "//SRV/data", ""), 1);
    const std::vector<MfRequest> requests = Requests();
    // A single request with code 4 and no fields: the 101 seen before opens and queries does not
    // come first here.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, 4);
    EXPECT_TRUE(requests[0].fields.empty());
}

}  // namespace
