// A damaged stand-in file: a slot torn by a writer that died before
// counting it drops that record alone, and writing goes on past it; a slot
// counted as written whole that no longer reads (a flipped byte, a bad
// length, a slot moved), a file with fewer whole slots than counted (cut
// short, emptied), a damaged header or description refuse the open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "standins/isam/isam_format.h"
#include "tests/isam/standin_library.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::cisam;
using ks::test::MakeKeyDesc;
using ks::test::Record;

// Long enough for the one-letter rows, which Record pads with zero bytes to this length.
constexpr int kDamageReclen = 16;

TEST(StandinDamage, OnlyAnUncountedTornSlotDropsItsRecordAnyOtherDamageRefusesTheOpen) {
    ks::test::StandinLibrary isam;
    ASSERT_TRUE(isam.Bind(ks::test::StandinPath(KS_ISAM_MBP1K_FILE))) << isam.library.error();
    // Slots of equal size follow the data header in the order of the writes, so the offset of the
    // n-th is the header plus n - 1 slots.
    const std::size_t slot = ks::isam::kSlotHeaderSize + kDamageReclen;
    const std::size_t last = ks::isam::kDataHeaderSize + 2 * slot;  // the third record's slot
    struct Case {
        const char* what;
        // Edits the closed file's bytes in memory. The lambdas hold `slot` and `last` by
        // reference, so both must outlive the table.
        std::function<void(std::string&)> damage;
        int open_error;    // 0: opens
        const char* rows;  // records read in key order
    };
    const Case cases[] = {
        {"torn end", [&](std::string& d) { d.resize(last + slot / 2); }, kBadFile, ""},
        {"torn end not yet counted",
         [&](std::string& d) {
             // Leaves half of the third slot, as in the case above, but sets the count back to 2.
             // The tear then lies past the counted slots, and the open drops it instead of
             // refusing.
             d.resize(last + slot / 2);
             d.replace(ks::isam::kSlotCountOffset, 4, ks::isam::EncodeSlotCount(2));
         },
         0, "a b"},
        {"cut in half", [&](std::string& d) { d.resize(d.size() / 2); }, kBadFile, ""},
        {"an empty file", [](std::string& d) { d.clear(); }, kBadFile, ""},
        {"flipped byte", [&](std::string& d) { d[last + slot - 1] ^= 1; }, kBadFile, ""},
        {"bad length", [&](std::string& d) { d[last + 4] = 99; }, kBadFile, ""},
        {"moved slot", [&](std::string& d) { d.replace(last, slot, d.substr(last - slot, slot)); },
         kBadFile, ""},  // a slot is bound to its record number
        {"flipped byte not yet counted",
         [&](std::string& d) {
             // Here the third slot has its full length and only its content is wrong. With the
             // count at 2 it is still dropped, so length alone does not make a slot a record.
             d[last + slot - 1] ^= 1;
             d.replace(ks::isam::kSlotCountOffset, 4, ks::isam::EncodeSlotCount(2));
         },
         0, "a b"},
        {"garbled header", [](std::string& d) { d[3] ^= 0x20; }, kBadFile, ""},
        {"intact", [](std::string&) {}, 0, "a b c"},
        {"no header", [](std::string& d) { d.resize(10); }, kBadFile, ""},
    };
    // Each case builds its own file in a new directory, so no damage carries over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ks::os::ScopedTempDirectory dir;
        std::string name = dir.File("torn");
        // The key is the first byte, without duplicates: a, b and c read back in the order
        // written, and the later "d" collides with none of them.
        keydesc key = MakeKeyDesc({{0, 1}});
        int fd = isam.isbuild(name.data(), kDamageReclen, &key, kInOut | kExclusiveLock);
        ASSERT_GE(fd, 0);
        for (const char* row : {"a", "b", "c"}) {
            std::vector<char> record = Record(row, kDamageReclen);
            ASSERT_EQ(isam.iswrite(fd, record.data()), 0);
        }
        // Closed before its bytes are changed, so that the damage is met by a fresh open.
        isam.isclose(fd);
        std::string data = ks::test::ReadFileBytes(name + ".dat");
        c.damage(data);
        ASSERT_TRUE(ks::test::WriteFileBytes(name + ".dat", data));
        fd = isam.isopen(name.data(), kInOut | kManualLock);
        // A refused open yields no descriptor, so there is nothing to read or close.
        if (c.open_error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(*isam.iserrno, c.open_error);
            continue;
        }
        ASSERT_GE(fd, 0) << *isam.iserrno;
        std::string rows;
        std::vector<char> record(kDamageReclen);
        // The loop ends on any failing read, so one that stops too early shows as a shorter list
        // in the comparison below.
        while (isam.isread(fd, record.data(), kNext) == 0) {
            rows += (rows.empty() ? "" : " ") + std::string(record.data(), 1);
        }
        EXPECT_EQ(rows, c.rows);
        record = Record("d", kDamageReclen);
        EXPECT_EQ(isam.iswrite(fd, record.data()), 0) << "writing goes on";
        isam.isclose(fd);
    }
}

TEST(StandinDamage, DescriptionsDecodeWholeOrNotAtAll) {
    ks::isam::Layout layout;
    layout.maxreclen = 40;
    layout.minreclen = 40;
    layout.keys.push_back({false, {{0, 4, 0}}});
    layout.keys.push_back({true, {{4, 2, 0}, {10, 3, 0}}});
    std::string bytes = ks::isam::EncodeLayout(layout);
    auto decoded = ks::isam::DecodeLayout(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->keys.size(), 2u);
    EXPECT_EQ(decoded->keys[1].parts[1].start, 10);
    // Every proper prefix, the empty one included; the full length is left out because it decodes.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(ks::isam::DecodeLayout(bytes.substr(0, cut))) << cut;
    }
    // One bit changed in each byte in turn, so no position may go unnoticed by the decoder.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string flipped = bytes;
        flipped[at] ^= 0x10;
        EXPECT_FALSE(ks::isam::DecodeLayout(flipped)) << at;
    }
    // The part is 4 bytes long and would end at 42, beyond the record's 40. The layout is encoded
    // anew, so the refusal has to come from its values and not from a changed byte.
    layout.keys[0].parts[0].start = 38;  // past the record
    EXPECT_FALSE(ks::isam::DecodeLayout(ks::isam::EncodeLayout(layout)));
}

}  // namespace
