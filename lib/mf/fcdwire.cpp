#include "lib/mf/fcdwire.h"

#include <algorithm>
#include <cstring>

#include "lib/mf/dataptr.h"

namespace ks::mf {
namespace {

// A field at its 100-byte and its FCD3 offset. Numbers are big-endian, so a
// narrower field holds the low-order (last) bytes of a wider one.
struct Field {
    std::size_t wire, wire_size, fcd3, fcd3_size;
};

constexpr Field kFields[] = {
    {0, 2, offsetof(MFFCD3, status), 2},         {5, 1, offsetof(MFFCD3, organization), 1},
    {6, 1, offsetof(MFFCD3, accessmode), 1},     {7, 1, offsetof(MFFCD3, openmode), 1},
    {10, 1, offsetof(MFFCD3, blocksize), 1},     {11, 2, offsetof(MFFCD3, namelength), 2},
    {22, 1, offsetof(MFFCD3, translog), 1},      {24, 1, offsetof(MFFCD3, lockmode), 1},
    {25, 1, offsetof(MFFCD3, otherflags), 1},    {32, 1, offsetof(MFFCD3, percent), 1},
    {33, 1, offsetof(MFFCD3, statustype), 1},    {34, 1, offsetof(MFFCD3, fileformat), 1},
    {38, 2, offsetof(MFFCD3, maxreclength), 4},  {43, 4, offsetof(MFFCD3, relativekey), 8},
    {47, 1, offsetof(MFFCD3, recordingmode), 1}, {48, 2, offsetof(MFFCD3, currentreclen), 4},
    {50, 2, offsetof(MFFCD3, minreclength), 4},  {52, 2, offsetof(MFFCD3, keyid), 2},
    {54, 2, offsetof(MFFCD3, keylength), 2},     {72, 4, offsetof(MFFCD3, reladdroffset), 8},
    {76, 2, offsetof(MFFCD3, nlsid), 2},         {78, 1, offsetof(MFFCD3, datacompress), 1},
    {79, 4, offsetof(MFFCD3, sessionid), 4},     {83, 2, offsetof(MFFCD3, fsfileid), 2},
    {85, 4, offsetof(MFFCD3, maxrelkey), 8},     {89, 1, offsetof(MFFCD3, flags1), 1},
    {90, 1, offsetof(MFFCD3, blocking), 1},      {91, 1, offsetof(MFFCD3, locktypes), 1},
    {92, 1, offsetof(MFFCD3, fsflags), 1},       {93, 1, offsetof(MFFCD3, configflags), 1},
    {94, 1, offsetof(MFFCD3, miscflags), 1},     {95, 1, offsetof(MFFCD3, configflags2), 1},
    {96, 1, offsetof(MFFCD3, idxcachesize), 1},  {97, 1, offsetof(MFFCD3, idxcachebuffs), 1},
};

constexpr std::size_t kWireHandle = 28;
constexpr std::size_t kSlotBytes = 4;

const KSBYTE_T* Bytes(const MFFCD3& fcd) {
    return reinterpret_cast<const KSBYTE_T*>(&fcd);
}
KSBYTE_T* Bytes(MFFCD3& fcd) {
    return reinterpret_cast<KSBYTE_T*>(&fcd);
}

}  // namespace

WireFcd ToWireFcd(const MFFCD3& fcd) {
    WireFcd wire{};
    for (const Field& f : kFields) {
        const KSBYTE_T* from = Bytes(fcd) + f.fcd3;
        const bool too_wide = std::any_of(from, from + (f.fcd3_size - f.wire_size),
                                          [](KSBYTE_T b) { return b != 0; });
        if (too_wide) {
            std::fill_n(wire.data() + f.wire, f.wire_size, KSBYTE_T{0xFF});
        } else {
            std::memcpy(wire.data() + f.wire, from + (f.fcd3_size - f.wire_size), f.wire_size);
        }
    }
    MfSetBinaryValue(kWireFcdSize, wire.data() + 2, 2);
    std::memcpy(wire.data() + kWireHandle, fcd.handle.bytes, kSlotBytes);
    return wire;
}

void FromWireFcd(const WireFcd& wire, MFFCD3& fcd) {
    for (const Field& f : kFields) {
        KSBYTE_T* to = Bytes(fcd) + f.fcd3;
        std::fill_n(to, f.fcd3_size - f.wire_size, KSBYTE_T{0});
        std::memcpy(to + (f.fcd3_size - f.wire_size), wire.data() + f.wire, f.wire_size);
    }
    std::memcpy(fcd.handle.bytes, wire.data() + kWireHandle, kSlotBytes);
}

std::optional<std::vector<KSBYTE_T>> WireKeyBlock(const KSBYTE_T* block, std::size_t capacity) {
    if (block == nullptr || capacity < 2) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(MfGetBinaryValue(block, 2));
    if (length < 2 || length > capacity) {
        return std::nullopt;
    }
    std::vector<KSBYTE_T> wire(block, block + 2);
    wire.insert(wire.end(), block, block + length);
    return wire;
}

}  // namespace ks::mf
