// The handler binding: the bound entry, slots, the handler's own handle, the
// missing bridge.

#include "lib/mf/handler/handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lib/mf/fcd.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"
#include "tests/mf/double_fixture.h"
#include "tests/mf/mf_test_file.h"

namespace {

using ks::mf::Fcd;
using ks::mf::FileStatus;
namespace op = ks::mf::op;

using TestFile = ks::test::MfTestFile;

using HandlerBinding = ks::test::DoubleHandlerTest;

// With a on slot 1 and b on slot 2, closing a frees 1, and c is given 1 rather than 3.
TEST_F(HandlerBinding, SlotsStartAtOneAndAFreedNumberIsTakenAgain) {
    TestFile a("a.dat"), b("b.dat"), c("c.dat");
    EXPECT_EQ(a.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(b.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(a.Slot(), 1);
    EXPECT_EQ(b.Slot(), 2);
    EXPECT_EQ(a.Call(op::kClose), FileStatus::Of("00"));
    // The closed file has no slot any more.
    EXPECT_EQ(a.Call(op::kWrite), FileStatus::Nine(ks::mf::kNoSlot));
    EXPECT_EQ(c.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(c.Slot(), 1);
}

TEST_F(HandlerBinding, TheHandlerKeepsItsOwnHandleBehindTheSlot) {
    TestFile file("kept.dat");
    ASSERT_EQ(file.Call(op::kOpenOutput), FileStatus::Of("00"));
    // The double answers 42 for a file whose handle it does not see.
    file.Put("x");
    // A plain 00 here shows that the double got its own handle back for the write, while the FCD
    // goes on showing slot 1.
    EXPECT_EQ(file.Call(op::kWrite), FileStatus::Of("00"));
    EXPECT_EQ(file.Slot(), 1);
    EXPECT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
}

// Calls on files in turn, one closed and its slot taken by another between
// them: each call reaches its own file, and each file holds its own records.
TEST_F(HandlerBinding, CallsOnFilesInTurnEachReachTheirOwnFile) {
    TestFile a("turn_a.dat"), b("turn_b.dat"), c("turn_c.dat");
    ASSERT_EQ(a.Call(op::kOpenOutput), FileStatus::Of("00"));
    ASSERT_EQ(b.Call(op::kOpenOutput), FileStatus::Of("00"));
    for (int i = 0; i < 3; ++i) {
        for (TestFile* file : {&a, &b}) {
            // Character 5 of turn_a.dat is the letter a, so the records read a0, b0, a1 and so on,
            // written to the two files in turn.
            file->Put(file->name.substr(5, 1) + std::to_string(i));
            ASSERT_EQ(file->Call(op::kWrite), FileStatus::Of("00")) << file->name << " " << i;
        }
    }
    ASSERT_EQ(a.Call(op::kClose), FileStatus::Of("00"));
    EXPECT_EQ(a.Call(op::kWrite), FileStatus::Nine(ks::mf::kNoSlot));
    ASSERT_EQ(c.Call(op::kOpenOutput), FileStatus::Of("00"));
    EXPECT_EQ(c.Slot(), 1);
    // c now sits on the slot that a gave up, so a slot still leading to a's handle would send c's
    // records to the wrong file.
    for (TestFile* file : {&c, &b, &c}) {
        file->Put(file->name.substr(5, 1) + "x");
        ASSERT_EQ(file->Call(op::kWrite), FileStatus::Of("00")) << file->name;
    }
    ASSERT_EQ(b.Call(op::kClose), FileStatus::Of("00"));
    ASSERT_EQ(c.Call(op::kClose), FileStatus::Of("00"));
    // The counts follow from the writes: a has 3, b has 3 plus the one between c's two, and c has
    // 2.
    EXPECT_EQ(ks_mfgetrecords(&a.fcd), 3);
    EXPECT_EQ(ks_mfgetrecords(&b.fcd), 4);
    EXPECT_EQ(ks_mfgetrecords(&c.fcd), 2);
}

TEST_F(HandlerBinding, AFailedOpenLeavesNoSlotAndLocatesTheName) {
    TestFile missing("missing file.dat");
    EXPECT_EQ(missing.Call(op::kOpenInput), FileStatus::Of("35"));
    EXPECT_EQ(LocatedName(), "missing file.dat");
    TestFile next("next.dat");
    ASSERT_EQ(next.Call(op::kOpenOutput), FileStatus::Of("00"));
    // The failed open must not use up a number, or next would get 2.
    EXPECT_EQ(next.Slot(), 1);
}

TEST_F(HandlerBinding, NoFileNameGivesNineFour) {
    TestFile file("x.dat");
    file.fcd.filenameaddress = {};
    EXPECT_EQ(file.Call(op::kOpenInput), FileStatus::Nine(ks::mf::kNoFileName));
}

TEST_F(HandlerBinding, RecordsAreCountedByReadingThrough) {
    TestFile file("count.dat");
    ASSERT_EQ(file.Call(op::kOpenOutput), FileStatus::Of("00"));
    file.Put("r");
    for (int i = 0; i < 3; ++i) {
        file.Call(op::kWrite);
    }
    file.Call(op::kClose);
    EXPECT_EQ(ks_mfgetrecords(&file.fcd), 3);
    // Counting reads through the file, yet the caller's record address must be in place
    // afterwards.
    EXPECT_EQ(Fcd(&file.fcd).recordaddress(), file.record.data());
    TestFile missing("none.dat");
    // A missing file counts as 0 too, so it is status 35 that tells it from an empty one.
    EXPECT_EQ(ks_mfgetrecords(&missing.fcd), 0);
    EXPECT_EQ(Fcd(&missing.fcd).status(), FileStatus::Of("35"));
}

TEST(HandlerWithoutBridge, EveryLocalCallGivesNineThirteen) {
    // The variable is set before ks_mfinit so that the path is in place when the handler is looked
    // for. ks_mfinit still returns 1: the missing bridge shows in the calls and in HandlerProblem,
    // not at the start.
    ks::os::SetEnv(ks::test::kBridgeVariable, "/nonexistent/libmfbridge32.so");
    ASSERT_EQ(ks_mfinit(), 1);
    TestFile file("any.dat");
    EXPECT_EQ(file.Call(op::kOpenInput), FileStatus::Nine(ks::mf::kNoHandler));
    EXPECT_EQ(file.Call(op::kDeleteFile), FileStatus::Nine(ks::mf::kNoHandler));
    EXPECT_THAT(ks::mf::HandlerProblem(),
                ::testing::AllOf(::testing::HasSubstr("/nonexistent/libmfbridge32.so"),
                                 ::testing::HasSubstr("KESTRUM_LIBRARY_MFBRIDGE32 names the file")));
    ks_mfterm();
    ks::os::UnsetEnv(ks::test::kBridgeVariable);
}

}  // namespace
