/*
 * Checks the Fcd view, which reads and writes the caller's MFFCD3 in place. The tests start from a
 * zeroed block and bind an Fcd to its address, then set raw bytes to check the getters or call
 * setters to check the bytes. The last two cover OperationCode, which combines the two-byte code
 * sent with the block's options, depending on the caller.
 */
#include "lib/mf/fcd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lib/mf/opcodes.h"

namespace {

using ks::mf::Fcd;
using ks::mf::FileStatus;

MFFCD3 Zeroed() {
    MFFCD3 fcd;
    std::memset(&fcd, 0, sizeof fcd);
    return fcd;
}

TEST(Fcd, NumbersAreBigEndianAndWideLengthsAreCut) {
    MFFCD3 raw = Zeroed();
    Fcd fcd(&raw);
    raw.keyid[1] = 3;
    raw.keylength[0] = 1;
    raw.maxreclength[2] = 0x01;
    raw.maxreclength[3] = 0x02;
    EXPECT_EQ(fcd.keyid(), 3);
    EXPECT_EQ(fcd.keylength(), 256);
    EXPECT_EQ(fcd.maxreclength(), 0x0102);
    // The four bytes are now 00 01 01 02, or 0x10102. That exceeds 16 bits, so the getter returns
    // the ceiling 0xFFFF, not the low half 0x0102.
    raw.maxreclength[1] = 1;
    EXPECT_EQ(fcd.maxreclength(), 0xFFFF);
    fcd.set_minreclength(31);
    EXPECT_EQ(raw.minreclength[3], 31);
    EXPECT_EQ(fcd.minreclength(), 31);
    raw.accessmode = 0x80;
    EXPECT_TRUE(fcd.sequential_access());
    // The high bit alone does not decide: 0x88 has it too, yet is not sequential.
    raw.accessmode = 0x88;
    EXPECT_FALSE(fcd.sequential_access());
}

TEST(Fcd, StatusNineCarriesABinaryByte) {
    MFFCD3 raw = Zeroed();
    Fcd fcd(&raw);
    fcd.set_status(FileStatus::Nine(68));
    EXPECT_EQ(raw.status[0], '9');
    EXPECT_EQ(raw.status[1], 68);
    EXPECT_EQ(fcd.status().ToString(), "9/68");
    fcd.set_status(FileStatus::Of("23"));
    EXPECT_EQ(fcd.status().ToString(), "23");
}

TEST(Fcd, PointersAndFileName) {
    MFFCD3 raw = Zeroed();
    Fcd fcd(&raw);
    EXPECT_TRUE(fcd.filename().empty());
    char name[] = "TBL=X;DSN=Y   ";
    MFPtrToMfDataPtr(name, &raw.filenameaddress);
    // The length is big-endian, so 11 goes in the low byte; it stops before the three trailing
    // blanks.
    raw.namelength[1] = 11;
    EXPECT_EQ(fcd.filename(), "TBL=X;DSN=Y");
    KSBYTE_T record[4] = {};
    MFPtrToMfDataPtr(record, &raw.recordaddress);
    EXPECT_EQ(fcd.recordaddress(), record);
    fcd.set_handle(&raw);
    EXPECT_EQ(fcd.handle(), &raw);
    fcd.set_handle(nullptr);
    EXPECT_EQ(fcd.handle(), nullptr);
}

struct OptionCase {
    std::uint16_t sent;
    std::uint32_t options;
    std::uint16_t seen;
    bool waits;
};

// The options GnuCOBOL sends (measured) and the codes a handler sees.
TEST(Fcd, GnuCobolOptionsBecomeOperationCodes) {
    namespace op = ks::mf::op;
    // For reads, 0x10 picks the locking code, 0x40 the kept lock and 0x20 no lock, while 0x80 adds
    // waiting: 0x91 is 0x11 plus 0x80. With none of these the code stays as sent. A close turns on
    // the value 1, and a write keeps its code despite 0x10.
    const OptionCase cases[] = {
        {op::kReadNext, 0x11, op::kReadNextWithLock, false},
        {op::kReadNext, 0x51, op::kReadNextKeptLock, false},
        {op::kReadNext, 0x21, op::kReadNextNoLock, false},
        {op::kReadNext, 0x01, op::kReadNext, false},
        {op::kReadNext, 0x91, op::kReadNextWithLock, true},
        {op::kReadKey, 0x10, op::kReadKeyWithLock, false},
        {op::kReadKey, 0x40, op::kReadKeyKeptLock, false},
        {op::kReadKey, 0x20, op::kReadKeyNoLock, false},
        {op::kReadPrevious, 0x12, op::kReadPreviousWithLock, false},
        {op::kReadPrevious, 0x42, op::kReadPreviousKeptLock, false},
        {op::kReadPrevious, 0x22, op::kReadPreviousNoLock, false},
        {op::kClose, 1, op::kCloseWithLock, false},
        {op::kClose, 0, op::kClose, false},
        {op::kClose, 2, op::kClose, false},
        {op::kWrite, 0x10, op::kWrite, false},
    };
    for (const auto& c : cases) {
        MFFCD3 raw = Zeroed();
        raw.callerflags = ks::mf::kCallerGnuCobol;
        raw.lockmode = ks::mf::kLockManual;
        MfSetBinaryValue(static_cast<int>(c.options), raw.options, 4);
        KSBYTE_T code[2];
        MfSetBinaryValue(c.sent, code, 2);
        Fcd fcd(&raw);
        EXPECT_EQ(fcd.OperationCode(code), c.seen) << std::hex << c.sent << " " << c.options;
        EXPECT_EQ((fcd.lockmode() & ks::mf::kLockWait) != 0, c.waits);
        // The wait shows in the view's lockmode(); the caller's own byte must stay as it was.
        EXPECT_EQ(raw.lockmode, ks::mf::kLockManual);
    }
}

TEST(Fcd, OptionsCountOnlyFromGnuCobol) {
    MFFCD3 raw = Zeroed();
    // The same 0x11 gives kReadNextWithLock above; here callerflags is zero, so the code passes
    // unchanged.
    MfSetBinaryValue(0x11, raw.options, 4);
    KSBYTE_T code[2] = {0xFA, 0xF5};
    EXPECT_EQ(Fcd(&raw).OperationCode(code), ks::mf::op::kReadNext);
}

}  // namespace
