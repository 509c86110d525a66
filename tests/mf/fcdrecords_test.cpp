// The records of the 100-byte File Control Description and of the
// key-definition block: every field at its offset with its width, and a
// block built by the layer read back through the records.
#include "lib/mf/fcdrecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "lib/mf/dataptr.h"
#include "lib/mf/keyblock.h"

namespace {

// One row of the layout table: what the compiler gives for a field, then the numbers the format
// demands.
struct FieldCase {
    const char* field;
    std::size_t offset;
    std::size_t width;
    std::size_t expected_offset;
    std::size_t expected_width;
};

// The name, offset and width come from the record itself, the last two values from the literals at
// the call, so a row fails when the struct and the table disagree. The # operators build a name
// such as MFFCD.status for the failure message.
#define KS_FIELD(record, name, at, width)                                          \
    FieldCase {                                                                    \
#record "." #name, offsetof(record, name), sizeof(record::name), at, width \
    }

// Within each record the rows leave no gap: an offset is the one before plus its width, and in
// MFFCD filler7 ends at 98 + 2 = 100. Odd positions, such as the four-byte relativekey at 43, mean
// the compiler must add no padding. A field put in or widened shifts those behind it, and their
// rows fail too.
TEST(FcdRecords, EveryFieldLiesAtItsOffsetWithItsWidth) {
    const FieldCase cases[] = {
        KS_FIELD(MFFCD, status, 0, 2),
        KS_FIELD(MFFCD, length, 2, 2),
        KS_FIELD(MFFCD, version, 4, 1),
        KS_FIELD(MFFCD, organization, 5, 1),
        KS_FIELD(MFFCD, accessmode, 6, 1),
        KS_FIELD(MFFCD, openmode, 7, 1),
        KS_FIELD(MFFCD, filler1, 8, 2),
        KS_FIELD(MFFCD, blocksize, 10, 1),
        KS_FIELD(MFFCD, namelength, 11, 2),
        KS_FIELD(MFFCD, reladdrbig, 13, 8),
        KS_FIELD(MFFCD, filler2, 21, 1),
        KS_FIELD(MFFCD, translog, 22, 1),
        KS_FIELD(MFFCD, filler3, 23, 1),
        KS_FIELD(MFFCD, lockmode, 24, 1),
        KS_FIELD(MFFCD, otherflags, 25, 1),
        KS_FIELD(MFFCD, filler4, 26, 2),
        KS_FIELD(MFFCD, handle, 28, 4),
        KS_FIELD(MFFCD, percent, 32, 1),
        KS_FIELD(MFFCD, statustype, 33, 1),
        KS_FIELD(MFFCD, fileformat, 34, 1),
        KS_FIELD(MFFCD, filler5, 35, 3),
        KS_FIELD(MFFCD, maxreclength, 38, 2),
        KS_FIELD(MFFCD, filler6, 40, 3),
        KS_FIELD(MFFCD, relativekey, 43, 4),
        KS_FIELD(MFFCD, recordingmode, 47, 1),
        KS_FIELD(MFFCD, currentreclen, 48, 2),
        KS_FIELD(MFFCD, minreclength, 50, 2),
        KS_FIELD(MFFCD, keyid, 52, 2),
        KS_FIELD(MFFCD, keylength, 54, 2),
        KS_FIELD(MFFCD, recordaddress, 56, 4),
        KS_FIELD(MFFCD, filenameaddress, 60, 4),
        KS_FIELD(MFFCD, keydefaddress, 64, 4),
        KS_FIELD(MFFCD, colseqaddress, 68, 4),
        KS_FIELD(MFFCD, reladdroffset, 72, 4),
        KS_FIELD(MFFCD, nlsid, 76, 2),
        KS_FIELD(MFFCD, datacompress, 78, 1),
        KS_FIELD(MFFCD, sessionid, 79, 4),
        KS_FIELD(MFFCD, fsfileid, 83, 2),
        KS_FIELD(MFFCD, maxrelkey, 85, 4),
        KS_FIELD(MFFCD, flags1, 89, 1),
        KS_FIELD(MFFCD, blocking, 90, 1),
        KS_FIELD(MFFCD, locktypes, 91, 1),
        KS_FIELD(MFFCD, fsflags, 92, 1),
        KS_FIELD(MFFCD, configflags, 93, 1),
        KS_FIELD(MFFCD, miscflags, 94, 1),
        KS_FIELD(MFFCD, configflags2, 95, 1),
        KS_FIELD(MFFCD, idxcachesize, 96, 1),
        KS_FIELD(MFFCD, idxcachebuffs, 97, 1),
        KS_FIELD(MFFCD, filler7, 98, 2),
        KS_FIELD(MFGKI, length, 0, 2),
        KS_FIELD(MFGKI, reserved1, 2, 4),
        KS_FIELD(MFGKI, keycount, 6, 2),
        KS_FIELD(MFGKI, reserved2, 8, 6),
        KS_FIELD(MFKD, components, 0, 2),
        KS_FIELD(MFKD, first_component, 2, 2),
        KS_FIELD(MFKD, flags, 4, 1),
        KS_FIELD(MFKD, compression, 5, 1),
        KS_FIELD(MFKD, sparsechar, 6, 1),
        KS_FIELD(MFKD, valid, 7, 1),
        KS_FIELD(MFKD, reserved, 8, 8),
        KS_FIELD(MFCD, flag, 0, 1),
        KS_FIELD(MFCD, type, 1, 1),
        KS_FIELD(MFCD, offset, 2, 4),
        KS_FIELD(MFCD, length, 6, 4),
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(c.offset, c.expected_offset) << c.field;
        EXPECT_EQ(c.width, c.expected_width) << c.field;
    }
}

#undef KS_FIELD

TEST(FcdRecords, ABuiltKeyBlockReadsBackThroughTheRecords) {
    // Two keys: one of one component, one of two allowing duplicates.
    const std::vector<ks::mf::KeyDefinition> keys = {{true, {{0, 8}}}, {false, {{8, 4}, {20, 2}}}};
    // The block is a 14-byte MFGKI, then the 16-byte MFKD entries, then the 10-byte MFCD entries:
    // here 14 + 2 * 16 + 3 * 10 = 76 bytes.
    const std::vector<KSBYTE_T> block = ks::mf::BuildKeyBlock(keys);
    // ASSERT, not EXPECT: the copies below rely on this size and would run past the end of a
    // shorter block.
    ASSERT_EQ(block.size(), sizeof(MFGKI) + 2 * sizeof(MFKD) + 3 * sizeof(MFCD));
    MFGKI global;
    // Copied out rather than cast, because the block is plain bytes and holds no MFGKI object.
    std::memcpy(&global, block.data(), sizeof global);
    EXPECT_EQ(MfGetBinaryValue(global.length, 2), static_cast<int>(block.size()));
    EXPECT_EQ(MfGetBinaryValue(global.keycount, 2), 2);
    struct Expected {
        int components, first_component;
        KSBYTE_T flags;
    };
    // first_component is a byte offset from the start of the block. Components begin after the
    // header and both keys, at 14 + 32 = 46; the first key has one of 10 bytes, so the second
    // key's begin at 56. Flag 0x10 goes with the key built with true, 0x40 with the one allowing
    // duplicates.
    const Expected expected[] = {{1, 46, 0x10}, {2, 56, 0x40}};
    for (std::size_t k = 0; k < 2; ++k) {
        MFKD key;
        std::memcpy(&key, block.data() + sizeof(MFGKI) + k * sizeof(MFKD), sizeof key);
        EXPECT_EQ(MfGetBinaryValue(key.components, 2), expected[k].components) << k;
        EXPECT_EQ(MfGetBinaryValue(key.first_component, 2), expected[k].first_component) << k;
        EXPECT_EQ(key.flags, expected[k].flags) << k;
    }
    MFCD last;
    // The second key's first component, {8, 4}, is at 56; one MFCD further, at 66, lies {20, 2},
    // the last 10 of the 76 bytes.
    std::memcpy(&last, block.data() + 56 + sizeof(MFCD), sizeof last);
    EXPECT_EQ(MfGetBinaryValue(last.offset, 4), 20);
    EXPECT_EQ(MfGetBinaryValue(last.length, 4), 2);
}

}  // namespace
