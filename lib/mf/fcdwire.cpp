// The 100-byte wire image of a File Control Description and its key block, to and from FCD3.
#include "lib/mf/fcdwire.h"

#include <algorithm>
#include <cstring>

#include "lib/mf/dataptr.h"
#include "lib/mf/fcdrecords.h"

namespace ks::mf {
namespace {

// A field at its 100-byte and its FCD3 offset. Numbers are big-endian, so a
// narrower field holds the low-order (last) bytes of a wider one.
struct Field {
    // wire_size must not exceed fcd3_size: both converters use the unsigned difference as the
    // count of leading bytes.
    std::size_t wire, wire_size, fcd3, fcd3_size;
};

// The field of both layouts by its name.
#define KS_FCD_FIELD(name)                                                                       \
    Field {                                                                                      \
        offsetof(MFFCD, name), sizeof(MFFCD::name), offsetof(MFFCD3, name), sizeof(MFFCD3::name) \
    }

// Both directions walk this table. Length and handle are handled apart from it; version and the
// data addresses are left out, so they are zero on the wire and FromWireFcd leaves those of the
// FCD3 as they were.
constexpr Field kFields[] = {
    KS_FCD_FIELD(status),        KS_FCD_FIELD(organization),  KS_FCD_FIELD(accessmode),
    KS_FCD_FIELD(openmode),      KS_FCD_FIELD(blocksize),     KS_FCD_FIELD(namelength),
    KS_FCD_FIELD(translog),      KS_FCD_FIELD(lockmode),      KS_FCD_FIELD(otherflags),
    KS_FCD_FIELD(percent),       KS_FCD_FIELD(statustype),    KS_FCD_FIELD(fileformat),
    KS_FCD_FIELD(maxreclength),  KS_FCD_FIELD(relativekey),   KS_FCD_FIELD(recordingmode),
    KS_FCD_FIELD(currentreclen), KS_FCD_FIELD(minreclength),  KS_FCD_FIELD(keyid),
    KS_FCD_FIELD(keylength),     KS_FCD_FIELD(reladdroffset), KS_FCD_FIELD(nlsid),
    KS_FCD_FIELD(datacompress),  KS_FCD_FIELD(sessionid),     KS_FCD_FIELD(fsfileid),
    KS_FCD_FIELD(maxrelkey),     KS_FCD_FIELD(flags1),        KS_FCD_FIELD(blocking),
    KS_FCD_FIELD(locktypes),     KS_FCD_FIELD(fsflags),       KS_FCD_FIELD(configflags),
    KS_FCD_FIELD(miscflags),     KS_FCD_FIELD(configflags2),  KS_FCD_FIELD(idxcachesize),
    KS_FCD_FIELD(idxcachebuffs),
};

#undef KS_FCD_FIELD

constexpr std::size_t kWireHandle = offsetof(MFFCD, handle);
constexpr std::size_t kSlotBytes = sizeof(MFFCD::handle);

const KSBYTE_T* Bytes(const MFFCD3& fcd) {
    return reinterpret_cast<const KSBYTE_T*>(&fcd);
}
KSBYTE_T* Bytes(MFFCD3& fcd) {
    return reinterpret_cast<KSBYTE_T*>(&fcd);
}

}  // namespace

WireFcd ToWireFcd(const MFFCD3& fcd) {
    // Zero filled, as fillers, version and addresses are not written below.
    WireFcd wire{};
    for (const Field& f : kFields) {
        const KSBYTE_T* from = Bytes(fcd) + f.fcd3;
        // Looks at the leading bytes the wire has no room for; with equal widths the range is
        // empty and the field is copied whole. A maxreclength of 00 00 01 00 goes out as 01 00,
        // but 00 01 00 00 becomes FF FF, the largest value, instead of a misleading 0.
        const bool too_wide = std::any_of(from, from + (f.fcd3_size - f.wire_size),
                                          [](KSBYTE_T b) { return b != 0; });
        if (too_wide) {
            std::fill_n(wire.data() + f.wire, f.wire_size, KSBYTE_T{0xFF});
        } else {
            std::memcpy(wire.data() + f.wire, from + (f.fcd3_size - f.wire_size), f.wire_size);
        }
    }
    MfSetBinaryValue(kWireFcdSize, wire.data() + 2, 2);
    // The handle is in the machine's byte order, so its first four bytes are taken, not the last
    // four as for the numbers.
    std::memcpy(wire.data() + kWireHandle, fcd.handle.bytes, kSlotBytes);
    return wire;
}

void FromWireFcd(const WireFcd& wire, MFFCD3& fcd) {
    for (const Field& f : kFields) {
        KSBYTE_T* to = Bytes(fcd) + f.fcd3;
        // The leading bytes may hold an older value, so they are cleared: 01 00 becomes 00 00 01
        // 00. A number that was sent as FF FF comes back as 65535, not as the original.
        std::fill_n(to, f.fcd3_size - f.wire_size, KSBYTE_T{0});
        std::memcpy(to + (f.fcd3_size - f.wire_size), wire.data() + f.wire, f.wire_size);
    }
    // Replaces four of the eight handle bytes; the other four keep what `fcd` held.
    std::memcpy(fcd.handle.bytes, wire.data() + kWireHandle, kSlotBytes);
}

std::optional<std::vector<KSBYTE_T>> WireKeyBlock(const KSBYTE_T* block, std::size_t capacity) {
    if (block == nullptr || capacity < 2) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(MfGetBinaryValue(block, 2));
    // The length is read from the block itself, so it is checked against the capacity before that
    // many bytes are copied. Below 2 it would not even cover its own field.
    if (length < 2 || length > capacity) {
        return std::nullopt;
    }
    // The block's length goes in front of the whole block, which starts with the same two bytes: a
    // block of 40 bytes gives 42.
    std::vector<KSBYTE_T> wire(block, block + 2);
    wire.insert(wire.end(), block, block + length);
    return wire;
}

}  // namespace ks::mf
