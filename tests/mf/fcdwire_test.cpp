/*
 * Pins down the 100-byte wire image of an FCD and the key block that travels beside it. Each row
 * of a table sets one field through the Fcd view, turns the struct into an image with ToWireFcd,
 * compares all of it, and sends it back through FromWireFcd. Separate tests cover what does not
 * simply go there and back: the addresses, which stay with the caller, and a length too wide for
 * its two bytes. The last test checks the two-byte length put before a key block and the blocks
 * that are refused.
 */
#include "lib/mf/fcdwire.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/keyblock.h"

namespace {

using ks::mf::Fcd;

// One field: the setter that fills it and the exact bytes expected from `offset` on. Numbers are
// big-endian, so a name length of 300 (0x012C) gives 01 2C at offsets 11 and 12.
struct WireCase {
    const char* field;
    void (*set)(Fcd&);
    std::size_t offset;
    std::vector<KSBYTE_T> bytes;
};

const WireCase kCases[] = {
    {"status", [](Fcd& f) { f.set_status(ks::mf::FileStatus::Nine(68)); }, 0, {'9', 68}},
    {"organization", [](Fcd& f) { f.set_organization(2); }, 5, {2}},
    {"accessmode", [](Fcd& f) { f.set_accessmode(0x88); }, 6, {0x88}},
    {"openmode", [](Fcd& f) { f.set_openmode(0x80); }, 7, {0x80}},
    {"namelength", [](Fcd& f) { f.set_namelength(300); }, 11, {0x01, 0x2C}},
    {"lockmode", [](Fcd& f) { f.set_lockmode(0x14); }, 24, {0x14}},
    {"otherflags", [](Fcd& f) { f.set_otherflags(0x24); }, 25, {0x24}},
    {"statustype", [](Fcd& f) { f.set_statustype(0x80); }, 33, {0x80}},
    {"fileformat", [](Fcd& f) { f.set_fileformat(8); }, 34, {8}},
    {"maxreclength", [](Fcd& f) { f.set_maxreclength(4000); }, 38, {0x0F, 0xA0}},
    {"relativekey", [](Fcd& f) { f.set_relativekey(70000); }, 43, {0x00, 0x01, 0x11, 0x70}},
    {"recordingmode", [](Fcd& f) { f.set_recordingmode(1); }, 47, {1}},
    {"currentreclen", [](Fcd& f) { f.set_currentreclen(28); }, 48, {0, 28}},
    {"minreclength", [](Fcd& f) { f.set_minreclength(10); }, 50, {0, 10}},
    {"keyid", [](Fcd& f) { f.set_keyid(1); }, 52, {0, 1}},
    {"keylength", [](Fcd& f) { f.set_keylength(4); }, 54, {0, 4}},
    {"reladdroffset", [](Fcd& f) { f.set_reladdroffset(0x01020304); }, 72, {1, 2, 3, 4}},
    {"datacompress", [](Fcd& f) { f.set_datacompress(3); }, 78, {3}},
    {"configflags", [](Fcd& f) { f.set_configflags(1); }, 93, {1}},
};

TEST(WireFcd, EveryFieldLandsAtItsOffsetAndComesBack) {
    for (const WireCase& c : kCases) {
        MFFCD3 fcd{};
        Fcd view(&fcd);
        c.set(view);
        const ks::mf::WireFcd wire = ks::mf::ToWireFcd(fcd);
        ks::mf::WireFcd expected{};
        // Bytes 2 and 3 hold the image's own length, 100, so even an empty FCD does not give an
        // image of zeros.
        expected[3] = 100;
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.offset);
        EXPECT_EQ(wire, expected) << c.field;

        MFFCD3 back{};
        ks::mf::FromWireFcd(wire, back);
        // The way back is judged by a second image, since the struct also has addresses that do
        // not travel and could not be compared whole.
        EXPECT_EQ(ks::mf::ToWireFcd(back), wire) << c.field;
    }
}

TEST(WireFcd, TheSlotTravelsAndTheAddressesStay) {
    MFFCD3 fcd{};
    Fcd view(&fcd);
    MfSetBinaryValue(7, fcd.handle.bytes, 4);
    char name[] = "file.dat";
    MFPtrToMfDataPtr(name, &fcd.filenameaddress);
    view.set_header();
    const ks::mf::WireFcd wire = ks::mf::ToWireFcd(fcd);
    EXPECT_EQ(wire[28], 0);
    EXPECT_EQ(wire[31], 7);
    // Byte 4 goes out as 0 although set_header() has run, and the struct still has version 1 after
    // the reply is taken in.
    EXPECT_EQ(wire[4], 0);
    for (std::size_t at = 56; at < 72; ++at) {
        EXPECT_EQ(wire[at], 0) << at;
    }
    ks::mf::WireFcd reply = wire;
    reply[0] = '2';
    reply[1] = '3';
    ks::mf::FromWireFcd(reply, fcd);
    EXPECT_EQ(view.status(), ks::mf::FileStatus::Of("23"));
    EXPECT_EQ(view.filename(), "");  // namelength 0 came back; the address stays
    EXPECT_EQ(MfGetDataPointer(&fcd.filenameaddress), name);
    EXPECT_EQ(fcd.version, 1);
}

TEST(WireFcd, ALengthTooWideForTwoBytesIsSentAsTheLargest) {
    MFFCD3 fcd{};
    // 70000 is 0x11170; cutting it to two bytes would send 0x1170, a believable 4464, so the value
    // is held at 65535 instead.
    MfSetBinaryValue(70000, fcd.maxreclength, 4);
    const ks::mf::WireFcd wire = ks::mf::ToWireFcd(fcd);
    EXPECT_EQ(wire[38], 0xFF);
    EXPECT_EQ(wire[39], 0xFF);
}

TEST(WireKeyBlock, TheLengthThenTheWholeBlock) {
    const auto block = ks::mf::BuildKeyBlock({{true, {{0, 8}}}, {false, {{8, 4}, {20, 2}}}});
    const auto wire = ks::mf::WireKeyBlock(block.data(), 4096);
    ASSERT_TRUE(wire.has_value());
    // The block for these two keys with three parts is 76 bytes long, and the two-byte length
    // before it makes 78.
    ASSERT_EQ(wire->size(), 78u);
    EXPECT_EQ((*wire)[0], 0);
    EXPECT_EQ((*wire)[1], 76);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), wire->begin() + 2));
    // A block claiming more than its buffer holds is not sent.
    EXPECT_FALSE(ks::mf::WireKeyBlock(block.data(), 75).has_value());
    EXPECT_FALSE(ks::mf::WireKeyBlock(nullptr, 4096).has_value());
}

}  // namespace
