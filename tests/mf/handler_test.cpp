// The handler binding: the bound entry, slots, the handler's own handle, the
// missing bridge.

#include "lib/mf/handler.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/mf/fcd.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"
#include "tests/mf/double_fixture.h"

namespace {

using ks::mf::Fcd;
using ks::mf::FileStatus;
namespace op = ks::mf::op;

struct TestFile {
    explicit TestFile(std::string file_name) : name(std::move(file_name)) {
        Fcd view(&fcd);
        view.set_header();
        view.set_organization(ks::mf::kOrganizationSequential);
        view.set_maxreclength(sizeof record);
        view.set_minreclength(sizeof record);
        view.set_openmode(ks::mf::kOpenModeClosed);
        MFPtrToMfDataPtr(name.data(), &fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(name.size()));
        view.set_recordaddress(record);
    }
    FileStatus Call(std::uint16_t code) {
        KSBYTE_T opcode[2];
        MfSetBinaryValue(code, opcode, 2);
        ks_mfextfh(opcode, &fcd);
        return Fcd(&fcd).status();
    }
    int Slot() const { return MfGetBinaryValue(fcd.handle.bytes, 4); }

    std::string name;
    MFFCD3 fcd{};
    KSBYTE_T record[10] = {};
};

using HandlerBinding = ks::test::DoubleHandlerTest;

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
    file.record[0] = 'x';
    Fcd(&file.fcd).set_currentreclen(10);
    EXPECT_EQ(file.Call(op::kWrite), FileStatus::Of("00"));
    EXPECT_EQ(file.Slot(), 1);
    EXPECT_EQ(file.Call(op::kClose), FileStatus::Of("00"));
}

TEST_F(HandlerBinding, AFailedOpenLeavesNoSlotAndLocatesTheName) {
    TestFile missing("missing file.dat");
    EXPECT_EQ(missing.Call(op::kOpenInput), FileStatus::Of("35"));
    EXPECT_EQ(LocatedName(), "missing file.dat");
    TestFile next("next.dat");
    ASSERT_EQ(next.Call(op::kOpenOutput), FileStatus::Of("00"));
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
    Fcd(&file.fcd).set_currentreclen(10);
    for (int i = 0; i < 3; ++i) {
        file.Call(op::kWrite);
    }
    file.Call(op::kClose);
    EXPECT_EQ(ks_mfgetrecords(&file.fcd), 3);
    EXPECT_EQ(Fcd(&file.fcd).recordaddress(), file.record);
    TestFile missing("none.dat");
    EXPECT_EQ(ks_mfgetrecords(&missing.fcd), 0);
    EXPECT_EQ(Fcd(&missing.fcd).status(), FileStatus::Of("35"));
}

TEST(HandlerWithoutBridge, EveryLocalCallGivesNineThirteen) {
    ks::os::SetEnv(ks::test::kBridgeVariable, "/nonexistent/libmfbridge32.so");
    ASSERT_EQ(ks_mfinit(), 1);
    TestFile file("any.dat");
    EXPECT_EQ(file.Call(op::kOpenInput), FileStatus::Nine(ks::mf::kNoHandler));
    EXPECT_EQ(file.Call(op::kDeleteFile), FileStatus::Nine(ks::mf::kNoHandler));
    ks_mfterm();
    ks::os::UnsetEnv(ks::test::kBridgeVariable);
}

}  // namespace
