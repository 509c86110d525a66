// The statuses of the dispatch, from scripted sequences of operation codes
// against a table layer that answers as told.
#include "runtime/filehandler/fcd/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/opcodes.h"
#include "runtime/filehandler/fcd/entry.h"
#include "runtime/filehandler/fcd/fcdfile.h"
#include "runtime/filehandler/fcd/processenv.h"
#include "runtime/filehandler/fcd/tablelayer.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/table.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/filehandler/keyblock_example.h"
#include "tests/support/scratch_files.h"

namespace {

namespace op = ks::mf::op;
using ks::fh::FHFILE;
using ks::fh::FHLOCK;

// The fake's locks, handed to the dispatch as the opaque FHLOCK (the
// program also links the real one, so the fake may not take its name).
struct FakeLock {
    std::string row;  // the key bytes of the locked record; empty when none
};
// Only pointers made by this file's CreateLock may come here: the cast back is valid because the
// object behind the handle really is a FakeLock.
FakeLock& Fake(FHLOCK* lock) { return *reinterpret_cast<FakeLock*>(lock); }
using ks::test::TestFcd;

// Takes the next scripted answer off the front. An exhausted script goes on answering kResultOk,
// so a test lists results only up to the last one that must fail: {100, 1} means one 100, one 1,
// then success for good.
ks::fh::TableResult Next(std::deque<int>& results) {
    if (results.empty()) {
        return ks::fh::kResultOk;
    }
    int result = results.front();
    results.pop_front();
    return static_cast<ks::fh::TableResult>(result);
}

// Answers with the scripted results (0 when none is left) and writes down
// the calls that matter to the checks.
class FakeLayer : public ks::fh::TableLayer {
  public:
    bool open_ok = true;
    const char* open_state = "42S02";  // of a failed open: the table is not there
    bool layout_ok = true;
    bool lock_ok = true;
    std::deque<int> reads, starts, inserts, changes, lock_rows;
    // One line of text for each recorded call, in call order. Opens, closes, inserts and lock
    // releases are not written here, so a WRITE leaves the list as it was.
    std::vector<std::string> calls;
    // Goes up with each successful open and down with each close. The fixture expects zero at the
    // end, which shows that the dispatch pairs the two, failed opens included.
    int open_tables = 0;
    int live_locks = 0;

    FHFILE* OpenFile(DBCHANDLE queue, ks::fh::FHENV&, std::string_view) override {
        if (!open_ok) {
            // The dispatch can tell failures apart only by this message, since the return value is
            // null either way. For GnuCOBOL's OPEN INPUT, state 42S02 ends in "35" and 08001 in
            // "9/13".
            DBCRegisterMsgS(queue, open_state, 0, DBC_ERROR, "No such table");
            return nullptr;
        }
        ++open_tables;
        return &table_;
    }
    void CloseFile(DBCHANDLE, FHFILE*) override { --open_tables; }
    // No file has a script here, so any open that would have to create a missing table through one
    // fails.
    bool RunScript(DBCHANDLE, ks::fh::FHENV&, std::string_view, FHFILE*, ks::fh::Script) override {
        return false;
    }
    void DropTable(DBCHANDLE, FHFILE*) override { calls.push_back("Drop"); }
    bool CreateTable(DBCHANDLE, FHFILE*) override {
        calls.push_back("Create");
        return true;
    }
    bool CheckLayout(DBCHANDLE, ks::fh::FHENV&, FHFILE*, ks::mf::Fcd&, std::string_view,
                     std::uint32_t simulate_indexes, ks::fh::KeyMap& keys) override {
        calls.push_back("CheckLayout " + std::to_string(simulate_indexes));
        // With the FCD's key id set to 1, the dispatch is expected to pass 7 to Read and Start. A
        // number so unlike the id shows that the key went through this map and was not copied from
        // the FCD.
        keys = {0, 0, 7};
        return layout_ok;
    }
    ks::mf::FileStatus QueryFile(DBCHANDLE, ks::fh::FHENV&, FHFILE*, ks::mf::Fcd&) override {
        return ks::mf::FileStatus::Of("00");
    }
    // The record is not touched. It keeps the bytes the test put there, and a LockRow that follows
    // sees those bytes as the row just read.
    ks::fh::TableResult Read(DBCHANDLE, FHFILE*, int key, ks::fh::ReadType type,
                             KSBYTE_T*) override {
        calls.push_back("Read " + std::to_string(key) + " " +
                        std::to_string(static_cast<int>(type)));
        return Next(reads);
    }
    ks::fh::TableResult Start(DBCHANDLE, FHFILE*, int key, int length, int relation,
                              KSBYTE_T*) override {
        calls.push_back("Start " + std::to_string(key) + " " + std::to_string(length) + " " +
                        std::to_string(relation));
        return Next(starts);
    }
    ks::fh::TableResult InsertRow(DBCHANDLE, FHFILE*, KSBYTE_T*) override { return Next(inserts); }
    // Writes down only whether a lock was passed. That is how a test tells the change of a row the
    // file has locked from the change of an unlocked one. Updates and deletes draw from the same
    // script, in the order they are made.
    ks::fh::TableResult UpdateRow(DBCHANDLE, FHFILE*, FHLOCK* lock, bool, KSBYTE_T*) override {
        calls.push_back(lock != nullptr ? "Update locked" : "Update");
        return Next(changes);
    }
    ks::fh::TableResult DeleteRow(DBCHANDLE, FHFILE*, FHLOCK* lock, bool, KSBYTE_T*) override {
        calls.push_back(lock != nullptr ? "Delete locked" : "Delete");
        return Next(changes);
    }
    FHLOCK* CreateLock(DBCHANDLE, FHFILE*, bool) override {
        // A refusal comes before the count goes up, so live_locks covers only locks that FreeLock
        // must later give back.
        if (!lock_ok) {
            return nullptr;
        }
        ++live_locks;
        return reinterpret_cast<FHLOCK*>(new FakeLock);
    }
    ks::fh::TableResult LockRow(DBCHANDLE, FHLOCK* lock, KSBYTE_T* record, bool wait) override {
        calls.push_back(wait ? "LockRow wait" : "LockRow");
        ks::fh::TableResult result = Next(lock_rows);
        // The first four bytes of the record stand for its key, such as "K001". Any result but
        // kResultOk empties the row, so a failed attempt leaves the lock holding nothing, not even
        // the row it held before.
        Fake(lock).row =
            result == ks::fh::kResultOk ? std::string(reinterpret_cast<char*>(record), 4) : "";
        return result;
    }
    // Forgets the row but keeps the lock object, which can lock another row later. Only FreeLock
    // ends its life and lowers live_locks.
    void ReleaseLock(DBCHANDLE, FHLOCK* lock) override { Fake(lock).row.clear(); }
    void FreeLock(DBCHANDLE, FHLOCK* lock) override {
        --live_locks;
        // Deleted as the type it was created with, since FHLOCK is only the name the dispatch
        // knows it by.
        delete &Fake(lock);
    }
    bool LocksRecord(FHFILE*, FHLOCK* lock, const KSBYTE_T* record) override {
        const std::string& row = Fake(lock).row;
        // The test for an empty row must come first: memcmp over zero bytes returns 0, so a lock
        // that holds nothing would otherwise match every record.
        return !row.empty() && std::memcmp(row.data(), record, row.size()) == 0;
    }

  private:
    // Every successful open returns this one object, so files are told apart by the dispatch's own
    // records and counted by open_tables.
    FHFILE table_;
};

// Puts the fake under the dispatch for the length of one test. Whatever a test leaves open is
// closed by the exit call in the destructor, so each test also checks that no table or lock is
// left over.
class DispatchTest : public ks::test::FileHandlerTest {
  protected:
    DispatchTest() { ks::fh::InstallTableLayer(&layer); }
    ~DispatchTest() override {
        // The exit has to run while the fake is still installed, because the remaining tables and
        // locks are closed through it. The counts are read after that, and the layer is taken out
        // last, before the member it points to is destroyed.
        SQLRECIO32EXIT();
        EXPECT_EQ(layer.open_tables, 0);
        EXPECT_EQ(layer.live_locks, 0);
        ks::fh::InstallTableLayer(nullptr);
    }
    FakeLayer layer;
};

// One call of the dispatch and the file status it must leave, written as two characters ("23") or
// as "9/" with a number ("9/68").
struct Step {
    std::uint16_t code;
    const char* status;
};

struct Sequence {
    const char* what;
    KSBYTE_T access;  // 0 sequential, 8 dynamic
    // The scripts have the names and the order of the fake's queues. The initializers below have
    // no field names, so the position of each brace pair decides which queue it fills.
    std::deque<int> reads, starts, inserts, changes, lock_rows;
    std::vector<Step> steps;
};

TEST_F(DispatchTest, StatusesOfScriptedSequences) {
    // Where a script is empty the fake answers OK, so a failing status there is the dispatch's own
    // decision. In "read without position" only the START gets a 100 and gives "23"; both kinds of
    // sequential read are then refused with "9/146" until a keyed read sets a position. In "random
    // change" the results 100, 3 and 1 become "23", "9/68" and "30" in turn.
    const Sequence sequences[] = {
        {"codes outside the table",
         8,
         {},
         {},
         {},
         {},
         {},
         {{0x0005, "9/100"}, {0xFB00, "9/100"}, {0xFA06, "9/100"}, {0xFAEE, "9/100"}}},
        {"open and close twice",
         8,
         {},
         {},
         {},
         {},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kOpenInput, "41"},
          {op::kClose, "00"},
          {op::kClose, "42"}}},
        {"closed file",
         8,
         {},
         {},
         {},
         {},
         {},
         {{op::kReadNext, "9/2"},
          {op::kStartEqual, "9/2"},
          {op::kWrite, "9/2"},
          {op::kRewrite, "9/2"},
          {op::kDelete, "9/2"},
          {op::kUnlock, "9/2"}}},
        {"output",
         8,
         {},
         {},
         {},
         {},
         {},
         {{op::kOpenOutput, "00"},
          {op::kReadNext, "47"},
          {op::kStartEqual, "47"},
          {op::kRewrite, "49"},
          {op::kWrite, "00"},
          {op::kClose, "00"}}},
        {"input",
         8,
         {},
         {},
         {},
         {},
         {},
         {{op::kOpenInput, "00"},
          {op::kWrite, "48"},
          {op::kDelete, "49"},
          {op::kReadKey, "00"},
          {op::kClose, "00"}}},
        {"forward read after the end",
         8,
         {100, 0},
         {},
         {},
         {},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kReadNext, "10"},
          {op::kReadNext, "46"},
          {op::kReadPrevious, "00"},
          {op::kReadNext, "00"}}},
        {"backward read after the start",
         8,
         {100},
         {},
         {},
         {},
         {},
         {{op::kOpenInput, "00"}, {op::kReadPreviousNoLock, "10"}, {op::kReadPrevious, "46"}}},
        {"read without position",
         8,
         {},
         {100},
         {},
         {},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kStartEqual, "23"},
          {op::kReadNext, "9/146"},
          {op::kReadNext, "9/146"},
          {op::kReadPrevious, "9/146"},
          {op::kReadKey, "00"},
          {op::kReadNext, "00"}}},
        {"keyed read finds nothing",
         8,
         {100},
         {},
         {},
         {},
         {},
         {{op::kOpenInput, "00"}, {op::kReadKey, "23"}, {op::kReadNext, "9/146"}}},
        {"sequential change needs a sequential read",
         0,
         {},
         {},
         {},
         {},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kReadKey, "00"},
          {op::kRewrite, "43"},
          {op::kStartEqual, "00"},
          {op::kDelete, "43"},
          {op::kReadNext, "00"},
          {op::kRewrite, "00"},
          {op::kReadPrevious, "00"},
          {op::kDelete, "00"}}},
        {"random change",
         8,
         {},
         {},
         {},
         {100, 3, 1},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kRewrite, "23"},
          {op::kDelete, "9/68"},
          {op::kRewrite, "30"}}},
        {"duplicate write and SQL failures",
         8,
         {1},
         {2},
         {100, 1},
         {},
         {},
         {{op::kOpenInputOutput, "00"},
          {op::kWrite, "22"},
          {op::kWrite, "30"},
          {op::kReadNext, "30"},
          {op::kStartEqual, "30"}}},
        {"a repeated key with duplicates",
         8,
         {},
         {},
         {static_cast<int>(ks::fh::kResultDoneDuplicate)},
         {static_cast<int>(ks::fh::kResultDoneDuplicate)},
         {},
         {{op::kOpenInputOutput, "00"}, {op::kWrite, "02"}, {op::kRewrite, "02"}}},
        {"row locked by another",
         8,
         {3, 0},
         {},
         {},
         {},
         {0},
         {{op::kOpenInputOutput, "00"}, {op::kReadNextWithLock, "9/68"}, {op::kReadNext, "00"}}},
        {"a locking read after a conflict only locks",
         8,
         {0},
         {},
         {},
         {},
         {3, 0},
         {{op::kOpenInputOutput, "00"},
          {op::kReadNextWithLock, "9/68"},
          {op::kReadNextWithLock, "00"}}},
        {"a lock test that fails is an error, not a free record",
         8,
         {},
         {},
         {},
         {},
         {2},
         {{op::kOpenInputOutput, "00"},
          {op::kReadNextNoLock, "30"},
          {op::kReadNextNoLock, "46"},
          {op::kClose, "00"},
          {op::kOpenInputOutput, "00"},
          {op::kReadNextNoLock, "00"}}},
        {"a lock that fails is an error and holds nothing",
         8,
         {},
         {},
         {},
         {},
         {1},
         {{op::kOpenInputOutput, "00"},
          {op::kReadNextWithLock, "30"},
          {op::kClose, "00"},
          {op::kOpenInputOutput, "00"},
          {op::kReadNextWithLock, "00"},
          {op::kRewrite, "00"}}},
        {"reversed, delete file, commit, rollback",
         8,
         {},
         {},
         {},
         {},
         {},
         {{op::kOpenInputReversed, "37"},
          {op::kDeleteFile, "9/100"},
          {op::kCommit, "00"},
          {op::kRollback, "00"}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        // Each assignment replaces the whole queue, so results that the previous sequence did not
        // use up cannot leak into this one.
        layer.reads = sequence.reads;
        layer.starts = sequence.starts;
        layer.inserts = sequence.inserts;
        layer.changes = sequence.changes;
        layer.lock_rows = sequence.lock_rows;
        // A new FCD for each sequence, so that no open mode, position or last operation carries
        // over.
        TestFcd fcd;
        fcd.raw.accessmode = sequence.access;
        // Under the manual lock mode even a read without a lock tests whether the row is free. The
        // sequences that script lock_rows for kReadNextNoLock depend on this.
        fcd.raw.lockmode = ks::mf::kLockManual;
        for (const Step& step : sequence.steps) {
            EXPECT_EQ(fcd.Call(step.code), step.status) << std::hex << step.code;
        }
        // Many sequences end with the file open. The status is not checked, because for a sequence
        // that has already closed its file a further CLOSE gives an error such as "42".
        fcd.Call(op::kClose);
    }
}

// Checks how operation codes are translated into the layer's arguments. A read is noted as key and
// read type, a start as key, key length and relation, so "Start 7 3 5" is mapped key 7, the length
// 3 from the FCD and relation 5.
TEST_F(DispatchTest, ReadTypeKeyAndRelationFollowTheCode) {
    TestFcd fcd;
    MfSetBinaryValue(1, fcd.raw.keyid, 2);
    MfSetBinaryValue(3, fcd.raw.keylength, 2);
    ASSERT_EQ(fcd.Call(op::kOpenInput), "00");
    // The cases run in this order on one open file, so each starts from the state the one before
    // it left. The first kReadNext is expected to pass key 7, the kReadPrevious after it key 0,
    // and the keyed read 7 again.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {op::kReadNext, "Read 7 2"},
        {op::kReadPrevious, "Read 0 3"},
        {op::kReadKey, "Read 7 4"},
        {op::kStepFirst, "Read 0 1"},
        {op::kStepNext, "Read 0 2"},
        {op::kStartGreater, "Start 7 3 5"},
        {op::kStartLess, "Start 7 3 3"},
        {op::kStartLessOrEqual, "Start 7 3 2"},
        {op::kStartGreaterOrEqual, "Start 7 3 4"},
        {op::kStartEqualAnyLength, "Start 7 3 1"},
        {op::kStartFirst, "Start 7 3 8"},
        {op::kStartLast, "Start 7 3 9"},
    };
    for (const auto& [code, call] : cases) {
        layer.calls.clear();
        fcd.Call(code);
        // Stops the test here if the code never reached the layer, since front() of an empty
        // vector is undefined.
        ASSERT_FALSE(layer.calls.empty());
        EXPECT_EQ(layer.calls.front(), call) << std::hex << code;
    }
    // The key id in the FCD is still 1, but with this organization the read must go to the layer
    // with key 0.
    fcd.raw.organization = ks::mf::kOrganizationSequential;
    layer.calls.clear();
    fcd.Call(op::kReadNext);
    EXPECT_EQ(layer.calls.front(), "Read 0 2");
}

// A read that got its row but not the lock leaves that row pending. The next read must settle the
// pending row first and may not move past it, or the program would skip a record it never
// received.
TEST_F(DispatchTest, AfterALockConflictTheRowIsTestedAndReadAgain) {
    TestFcd fcd;
    fcd.raw.lockmode = ks::mf::kLockManual;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    // The row was read, but another holds its lock.
    layer.lock_rows = {3};
    EXPECT_EQ(fcd.Call(op::kReadNextWithLock), "9/68");
    layer.calls.clear();
    layer.lock_rows = {3};
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "9/68");
    // The row is still locked by another, so the lock test is the only call: nothing is read and
    // the position stays.
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"LockRow"}));
    layer.calls.clear();
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "00");
    // Now the test succeeds. The pending row is read again with type 5, not type 2 for the next
    // row, as it may have changed in the meantime, and its lock is then tested once more.
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"LockRow", "Read 0 5", "LockRow"}));
    // A failed read leaves the position as it was.
    layer.reads = {3};
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "9/68");
    layer.calls.clear();
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "00");
    // Here the read itself failed and no row is pending, so the retry is an ordinary read of the
    // next row with no lock test before it.
    EXPECT_EQ(layer.calls.front(), "Read 0 2");
}

// When no lock object can be made, a read that only tests the lock must fail just like one that
// takes it. Passing the record on would present it as free without having asked.
TEST_F(DispatchTest, ALockTestThatCannotBeMadeIsAnError) {
    TestFcd fcd;
    fcd.raw.lockmode = ks::mf::kLockManual;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    layer.lock_ok = false;
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "30");
    // The file is closed and opened again between the attempts because the failed read leaves no
    // valid position: the next one would answer "46" instead of showing the effect under test.
    ASSERT_EQ(fcd.Call(op::kClose), "00");
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    EXPECT_EQ(fcd.Call(op::kReadNextWithLock), "30");
    ASSERT_EQ(fcd.Call(op::kClose), "00");
    layer.lock_ok = true;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    EXPECT_EQ(fcd.Call(op::kReadNextNoLock), "00");
    fcd.Call(op::kClose);
}

TEST_F(DispatchTest, LocksFollowTheLockModeAndTheOptions) {
    TestFcd fcd;
    fcd.raw.accessmode = 0;
    fcd.raw.lockmode = ks::mf::kLockManual;
    // The fake's Read leaves the record alone, so "K001" is the row that every read in this test
    // appears to return and that the lock remembers.
    std::memcpy(fcd.record.data(), "K001", 4);
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    // READ WITH LOCK as GnuCOBOL sends it, WITH WAIT included.
    MfSetBinaryValue(0x91, fcd.raw.options, 4);
    EXPECT_EQ(fcd.Call(op::kReadNext), "00");
    EXPECT_EQ(layer.calls.back(), "LockRow wait");
    // The file holds the lock on this record: no WRITE of it, no second lock.
    EXPECT_EQ(fcd.Call(op::kWrite), "22");
    MfSetBinaryValue(0x11, fcd.raw.options, 4);
    layer.calls.clear();
    EXPECT_EQ(fcd.Call(op::kReadNext), "00");
    // The record still starts with "K001", which the lock already covers, so the read ends without
    // a second LockRow.
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"Read 0 2"}));
    EXPECT_EQ(fcd.Call(op::kRewrite), "00");
    EXPECT_EQ(layer.calls.back(), "Update locked");
    // The same record that gave "22" above is now accepted: after the REWRITE the file no longer
    // holds its lock.
    EXPECT_EQ(fcd.Call(op::kWrite), "00");
    // A plain READ NEXT of a manual-lock file only tests the row.
    MfSetBinaryValue(0x01, fcd.raw.options, 4);
    layer.calls.clear();
    EXPECT_EQ(fcd.Call(op::kReadNext), "00");
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"Read 0 2", "LockRow"}));
    EXPECT_EQ(fcd.Call(op::kDelete), "00");
    // The plain read only tested the row and kept nothing, so the DELETE goes to the layer without
    // a lock. The UNLOCK that follows succeeds although nothing is held.
    EXPECT_EQ(layer.calls.back(), "Delete");
    EXPECT_EQ(fcd.Call(op::kUnlock), "00");
}

// In sequential access a REWRITE depends on the operation before it. COMMIT and ROLLBACK must
// leave that memory alone: after a keyed read and a COMMIT the REWRITE is still refused with "43",
// and after a READ NEXT and a ROLLBACK it is still allowed.
TEST_F(DispatchTest, CommitIsNotALastOperation) {
    TestFcd fcd;
    fcd.raw.accessmode = 0;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    EXPECT_EQ(fcd.Call(op::kReadKey), "00");
    EXPECT_EQ(fcd.Call(op::kCommit), "00");
    EXPECT_EQ(fcd.Call(op::kRewrite), "43");
    EXPECT_EQ(fcd.Call(op::kReadNext), "00");
    EXPECT_EQ(fcd.Call(op::kRollback), "00");
    EXPECT_EQ(fcd.Call(op::kRewrite), "00");
}

TEST_F(DispatchTest, CommitBeforeTheFirstOpenCreatesNoEnvironment) {
    TestFcd fcd;
    EXPECT_EQ(fcd.Call(op::kCommit), "00");
    // A COMMIT with nothing open has nothing to do, so it succeeds without taking a slot for this
    // process. The OPEN below is what creates the environment.
    EXPECT_EQ(ks::fh::FindEnvironment(ks::os::ProcessId()), nullptr);
    ASSERT_EQ(fcd.Call(op::kOpenInput), "00");
    ks::fh::FHENV* env = ks::fh::FindEnvironment(ks::os::ProcessId());
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->handler_kind, ks::fh::kHandlerKindMicroFocus);
}

TEST_F(DispatchTest, OpenFailures) {
    // Blanks, an empty quoted name and an empty quoted name followed by blanks all count as no
    // name.
    for (const char* name : {"    ", "\"\"", "\"\"  "}) {
        TestFcd fcd(name);
        EXPECT_EQ(fcd.Call(op::kOpenInput), "9/13") << name;
        EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeClosed);
    }
    // The table opens but its layout does not fit the FCD. The dispatch has to close the table
    // again, which the fixture's count checks, and leave the FCD closed and without a handle.
    layer.layout_ok = false;
    TestFcd refused;
    EXPECT_EQ(refused.Call(op::kOpenInputOutput), "39");
    EXPECT_EQ(refused.raw.openmode, ks::mf::kOpenModeClosed);
    EXPECT_EQ(refused.view().handle(), nullptr);
    layer.layout_ok = true;
    layer.open_ok = false;
    // A table that is not there: GnuCOBOL's "35"; OPEN OUTPUT has no script
    // to make it.
    const std::pair<std::uint16_t, const char*> missing_cases[] = {{op::kOpenInput, "35"},
                                                                   {op::kOpenInputOutput, "35"},
                                                                   {op::kOpenExtend, "35"},
                                                                   {op::kOpenOutput, "9/13"}};
    for (const auto& [code, status] : missing_cases) {
        TestFcd missing;
        EXPECT_EQ(missing.Call(code), status) << std::hex << code;
    }
    // Any other failure, and every failure for another caller than GnuCOBOL.
    for (std::uint16_t code :
         {op::kOpenInput, op::kOpenInputOutput, op::kOpenExtend, op::kOpenOutput}) {
        TestFcd micro_focus;
        // Without the GnuCOBOL flag the caller gets "9/13" even for a table that is not there,
        // where GnuCOBOL gets "35" for every mode but output.
        micro_focus.raw.callerflags = 0;
        EXPECT_EQ(micro_focus.Call(code), "9/13") << std::hex << code;
        // SQLSTATE 08001 means that no connection could be made. That says nothing about whether
        // the table exists, so even GnuCOBOL must not be told "35".
        layer.open_state = "08001";
        TestFcd unconnected;
        EXPECT_EQ(unconnected.Call(code), "9/13") << std::hex << code;
        // Set back for the next code, whose first half needs the missing-table state again.
        layer.open_state = "42S02";
    }
}

TEST_F(DispatchTest, AnOptionalFileThatIsNotThereReadsAsEmpty) {
    layer.open_ok = false;
    TestFcd fcd;
    fcd.raw.otherflags = ks::mf::kOtherOptional;
    // The OPEN reports "05" and the file then behaves like an empty one: the sequential read is at
    // the end, keyed access finds nothing, and changes are refused as for any input file. The last
    // step shows that it can be opened again after the CLOSE.
    const Step steps[] = {{op::kOpenInput, "05"},  {op::kReadNext, "10"}, {op::kReadKey, "23"},
                          {op::kStartEqual, "23"}, {op::kWrite, "48"},    {op::kDelete, "49"},
                          {op::kClose, "00"},      {op::kOpenInput, "05"}};
    for (const Step& step : steps) {
        EXPECT_EQ(fcd.Call(step.code), step.status) << std::hex << step.code;
    }
    fcd.Call(op::kClose);
    // None of these operations may reach the layer, since there is no table behind the file.
    EXPECT_TRUE(layer.calls.empty());
    // I-O and extend make it by its script: without one the OPEN fails.
    for (std::uint16_t code : {op::kOpenInputOutput, op::kOpenExtend}) {
        TestFcd unmade;
        unmade.raw.otherflags = ks::mf::kOtherOptional;
        EXPECT_EQ(unmade.Call(code), "9/13") << std::hex << code;
    }
}

TEST_F(DispatchTest, AFileWhoseOpenFailedIsNotOpenForGnuCobol) {
    layer.open_ok = false;
    TestFcd fcd;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "35");
    // GnuCOBOL leaves the open mode of a failed OPEN changed.
    fcd.raw.openmode = ks::mf::kOpenModeInput;
    // The open mode now claims input, yet the reads and the START give "47", so the dispatch goes
    // by its own knowledge that the OPEN failed. UNLOCK and CLOSE answer as for a file that was
    // never opened.
    const Step steps[] = {{op::kReadNext, "47"}, {op::kReadKey, "47"}, {op::kStartEqual, "47"},
                          {op::kWrite, "48"},    {op::kRewrite, "49"}, {op::kDelete, "49"},
                          {op::kUnlock, "9/2"},  {op::kClose, "42"}};
    for (const Step& step : steps) {
        EXPECT_EQ(fcd.Call(step.code), step.status) << std::hex << step.code;
    }
    TestFcd micro_focus;
    micro_focus.raw.callerflags = 0;
    ASSERT_EQ(micro_focus.Call(op::kOpenInputOutput), "9/13");
    micro_focus.raw.openmode = ks::mf::kOpenModeInput;
    // For another caller the same state gives the plain closed-file status, and its CLOSE succeeds
    // where GnuCOBOL's gets "42".
    EXPECT_EQ(micro_focus.Call(op::kReadNext), "9/2");
    EXPECT_EQ(micro_focus.Call(op::kClose), "00");
}

// InsertRow has no script here and accepts everything, so each "21" is the dispatch's own
// comparison of the new key with the last one written.
TEST_F(DispatchTest, WriteInSequentialAccessKeepsToAscendingKeyOrder) {
    // Prime key: the first ten bytes of the record.
    std::vector<KSBYTE_T> block = ks::test::kKeyBlockExample;
    struct Case {
        std::uint16_t open;
        KSBYTE_T access;
        std::vector<std::pair<const char*, const char*>> writes;  // record, status
        // Left out in most cases, which makes them GnuCOBOL's. The last case sets 0 to show that
        // the order is not enforced for other callers.
        KSBYTE_T caller = ks::mf::kCallerGnuCobol;
    };
    // In the first case the second K0030 fails because the key must be greater, not merely equal,
    // and K0025 fails against K0030. K0040 then passes, so a refused record does not end the
    // writing. The I-O open, the dynamic access and the other caller each lift the rule, and their
    // descending keys are accepted.
    const Case cases[] = {
        {op::kOpenOutput,
         0,
         {{"K0020", "00"}, {"K0030", "00"}, {"K0030", "21"}, {"K0025", "21"}, {"K0040", "00"}}},
        {op::kOpenExtend, 0, {{"K0010", "00"}, {"K0005", "21"}, {"K0011", "00"}}},
        // Bytes, not numbers: 0xFF sorts above every digit.
        {op::kOpenOutput, 0, {{"\xFF", "00"}, {"K0001", "21"}}},
        {op::kOpenInputOutput, 0, {{"K0020", "00"}, {"K0010", "00"}}},
        {op::kOpenOutput, 8, {{"K0020", "00"}, {"K0010", "00"}}},
        {op::kOpenOutput, 0, {{"K0020", "00"}, {"K0010", "00"}}, 0},
    };
    for (const Case& c : cases) {
        TestFcd fcd;
        fcd.raw.accessmode = c.access;
        fcd.raw.callerflags = c.caller;
        MFPtrToMfDataPtr(block.data(), &fcd.raw.keydefaddress);
        ASSERT_EQ(fcd.Call(c.open), "00");
        for (const auto& [record, status] : c.writes) {
            std::string text = record;
            // The texts are shorter than the ten-byte key. Without the blanks, bytes of the
            // previous record would remain in the key and take part in the comparison.
            std::fill(fcd.record.begin(), fcd.record.end(), ' ');
            std::copy(text.begin(), text.end(), fcd.record.begin());
            EXPECT_EQ(fcd.Call(op::kWrite), status) << std::hex << c.open << " " << text;
        }
        fcd.Call(op::kClose);
    }
    // A key block that reaches beyond the record is not read: no order.
    TestFcd short_record;
    short_record.raw.accessmode = 0;
    // With 8 bytes the record is shorter than the ten-byte prime key. The same record is then
    // written twice and both times accepted, where an enforced order would refuse the second with
    // "21".
    MfSetBinaryValue(8, short_record.raw.maxreclength, 4);
    MFPtrToMfDataPtr(block.data(), &short_record.raw.keydefaddress);
    ASSERT_EQ(short_record.Call(op::kOpenOutput), "00");
    EXPECT_EQ(short_record.Call(op::kWrite), "00");
    EXPECT_EQ(short_record.Call(op::kWrite), "00");
    short_record.Call(op::kClose);
}

TEST_F(DispatchTest, OpenOutputRecreatesTheTable) {
    TestFcd fcd;
    EXPECT_EQ(fcd.Call(op::kOpenOutput), "00");
    // The order matters: the old table has to go before the new one is made, and the layout check
    // then runs on the new table.
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"Drop", "Create", "CheckLayout 0"}));
    EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeOutput);
    EXPECT_EQ(fcd.Call(op::kClose), "00");
    // The variants without rewind must leave the same open mode in the FCD as the plain opens.
    EXPECT_EQ(fcd.Call(op::kOpenOutputNoRewind), "00");
    EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeOutput);
    EXPECT_EQ(fcd.Call(op::kClose), "00");
    EXPECT_EQ(fcd.Call(op::kOpenInputNoRewind), "00");
    EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeInput);
    EXPECT_EQ(fcd.Call(op::kClose), "00");
    EXPECT_EQ(fcd.Call(op::kOpenExtend), "00");
    EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeExtend);
}

TEST_F(DispatchTest, SimulatedIndexesComeFromTheRegistryAsADword) {
    const std::pair<ks::reg::Value, const char*> cases[] = {
        {ks::reg::Value::Dword("TLM_SIMULATE_INDEXES", 1), "CheckLayout 1"},
        {ks::reg::Value::String("TLM_SIMULATE_INDEXES", "1"), "CheckLayout 0"},
    };
    // Both cases store under the same value name, so the second replaces the first. The expected 0
    // after the 1 shows that the setting is read anew for a later open and that a string "1" does
    // not count as a number.
    for (const auto& [value, call] : cases) {
        ASSERT_TRUE(registry()
                        .SetValue(ks::reg::Hive::kLocalMachine, ks::fh::kSimulateIndexesKey, value)
                        .ok());
        TestFcd fcd;
        layer.calls.clear();
        ASSERT_EQ(fcd.Call(op::kOpenInput), "00");
        EXPECT_EQ(layer.calls, (std::vector<std::string>{call}));
        fcd.Call(op::kClose);
    }
}

TEST_F(DispatchTest, CloseWithLockMarksTheFcd) {
    TestFcd fcd;
    ASSERT_EQ(fcd.Call(op::kOpenInput), "00");
    EXPECT_NE(fcd.view().handle(), nullptr);
    MfSetBinaryValue(1, fcd.raw.options, 4);  // GnuCOBOL's CLOSE WITH LOCK
    EXPECT_EQ(fcd.Call(op::kClose), "00");
    EXPECT_EQ(fcd.raw.miscflags & ks::mf::kMiscClosedWithLock, ks::mf::kMiscClosedWithLock);
    EXPECT_EQ(fcd.view().handle(), nullptr);
    EXPECT_EQ(fcd.raw.openmode, ks::mf::kOpenModeClosed);
}

// The FCD starts with "00", so a dispatch that returned without setting a status would look like
// success.
TEST_F(DispatchTest, DeleteFileNeverReportsAStaleStatus) {
    TestFcd fcd;
    fcd.raw.status[0] = '0';
    fcd.raw.status[1] = '0';
    EXPECT_EQ(fcd.Call(op::kDeleteFile), "9/100");
}

// The exit must close the table and free the lock although the program never closed the file. The
// FCD still says that it is open, so the calls after it check that the handler recognises the
// stale state: the read gets "9/2", the CLOSE succeeds and the file can be opened again.
TEST_F(DispatchTest, ExitClosesTablesOfFcdsStillOpen) {
    TestFcd fcd;
    ASSERT_EQ(fcd.Call(op::kOpenInputOutput), "00");
    layer.reads = {0};
    layer.lock_rows = {0};
    ASSERT_EQ(fcd.Call(op::kReadNextWithLock), "00");
    SQLRECIO32EXIT();
    EXPECT_EQ(layer.open_tables, 0);
    EXPECT_EQ(layer.live_locks, 0);
    EXPECT_EQ(fcd.Call(op::kReadNext), "9/2");
    EXPECT_EQ(fcd.Call(op::kClose), "00");
    EXPECT_EQ(fcd.Call(op::kOpenInput), "00");
}

// The query opens the table for itself, as the failing open shows by turning "00" into "9/161". It
// must also close it again, so open_tables is back at zero without any CLOSE from the caller.
TEST_F(DispatchTest, QueryFileNeedsAnIndexedOrUnknownOrganization) {
    TestFcd fcd;
    fcd.raw.organization = ks::mf::kOrganizationSequential;
    EXPECT_EQ(fcd.Call(op::kQueryFile), "9/161");
    fcd.raw.organization = ks::mf::kOrganizationUnknown;
    EXPECT_EQ(fcd.Call(op::kQueryFile), "00");
    layer.open_ok = false;
    EXPECT_EQ(fcd.Call(op::kQueryFile), "9/161");
    EXPECT_EQ(layer.open_tables, 0);
}

TEST_F(DispatchTest, OpenInputReversedIsLoggedWithoutThePassword) {
    SetEnv("TLM_WRITE_ERROR_LOG", "yes");
    SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
    TestFcd fcd("\"TBL=T;DSN=D;PWD=secret\"");
    EXPECT_EQ(fcd.Call(op::kOpenInputReversed), "37");
    auto lines = ks::test::ReadFileLines(File("error.log"));
    ASSERT_EQ(lines.size(), 1u);
    // Only the end of the line is fixed, as the text inside the leading brackets is not known to
    // the test. The mask has five asterisks for the six letters of the password, so it does not
    // give away the length either.
    const std::string tail =
        "] Unsupported open mode \"INPUT REVERSED\": \"TBL=T;DSN=D;PWD=*****\"";
    EXPECT_EQ(lines[0].front(), '[');
    // Checked first because the subtraction below is unsigned: a shorter line would wrap round to
    // a huge offset and make substr throw.
    ASSERT_GT(lines[0].size(), tail.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
}

TEST_F(DispatchTest, AFullProcessTableFailsTheOpen) {
    // Slots of other (made-up) process ids fill the table.
    std::vector<std::uint32_t> others;
    for (std::uint32_t id = 0xF0000000; others.size() < ks::fh::kProcessSlots; ++id) {
        // A null result means that the table is full, which can happen before kProcessSlots ids
        // are added if some slots were already taken. Only ids that really got a slot are kept for
        // freeing.
        if (ks::fh::GetEnvironment(id, nullptr, ks::fh::kHandlerKindMicroFocus) == nullptr) {
            break;
        }
        others.push_back(id);
    }
    TestFcd fcd;
    EXPECT_EQ(fcd.Call(op::kOpenInput), "9/105");
    EXPECT_EQ(fcd.Call(op::kQueryFile), "9/105");
    // Gives the slots back so that this process can get one. The same FCD then opens normally,
    // which shows that the earlier failure left nothing behind in it.
    for (std::uint32_t id : others) {
        ks::fh::FreeEnvironment(id);
    }
    EXPECT_EQ(fcd.Call(op::kOpenInput), "00");
}

}  // namespace
