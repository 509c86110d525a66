// The stand-in's file formats: the description file and the data file's header and slots.
#include "standins/isam/isam_format.h"

#include <cstring>

namespace ks::isam {

namespace {

// Turns layouts, data file headers and record slots into bytes and back, with numbers low byte
// first. It works on strings and views alone; reading and writing the files is left to the caller.
// A layout ends in a checksum over all bytes before it, while a live slot carries one over its
// record, seeded with the record number and length. DecodeLayout and DecodeSlot answer null as
// soon as one check fails, so a caller never gets a partial result.
constexpr std::string_view kLayoutMagic = "KSISAMX1";
constexpr std::string_view kDataMagic = "KSISAMD1";
constexpr std::uint32_t kLiveMarker = 0x4556494cu;     // "LIVE"
constexpr std::uint32_t kDeletedMarker = 0x204c4544u;  // "DEL "

// FNV-1a with `seed` mixed into the start value. Each step can be undone (an xor, then a multiply
// by an odd number), so the same bytes under two different seeds never give the same sum.
std::uint32_t Checksum(std::uint32_t seed, std::string_view bytes) {
    std::uint32_t hash = 2166136261u ^ seed;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// 0x4556494c goes out as 4c 49 56 45, which is why that marker reads LIVE in a dump of the file.
void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Keeps the low 16 bits only, so U16 gives back the same value just for 0 to 65535.
void Put16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

// Checks no bounds: the caller makes sure that 4 bytes exist from `at` on.
std::uint32_t Get32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Reads little-endian numbers from the front of a view, failing once short.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool U32(std::uint32_t& value) {
        if (bytes_.size() - at_ < 4) {
            return false;
        }
        value = Get32(bytes_, at_);
        at_ += 4;
        return true;
    }
    bool U16(int& value) {
        if (bytes_.size() - at_ < 2) {
            return false;
        }
        value = static_cast<unsigned char>(bytes_[at_]) |
                (static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
        at_ += 2;
        return true;
    }
    std::size_t consumed() const { return at_; }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

int KeySpec::length() const {
    int sum = 0;
    for (const KeyPart& part : parts) {
        sum += part.length;
    }
    return sum;
}

bool KeyFits(const Layout& layout, const KeySpec& key) {
    if (key.parts.size() > static_cast<std::size_t>(kMaxKeyParts)) {
        return false;
    }
    for (const KeyPart& part : key.parts) {
        // Measured against the shortest record, so that each record holds the whole key: with
        // minreclen 10, a part at 8 of length 2 fits and one of length 3 does not.
        if (part.start < 0 || part.length <= 0 || part.start + part.length > layout.minreclen) {
            return false;
        }
    }
    return true;
}

std::string EncodeLayout(const Layout& layout) {
    std::string out(kLayoutMagic);
    Put32(out, layout.variable ? 1 : 0);
    Put32(out, static_cast<std::uint32_t>(layout.maxreclen));
    Put32(out, static_cast<std::uint32_t>(layout.minreclen));
    Put32(out, static_cast<std::uint32_t>(layout.keys.size()));
    for (const KeySpec& key : layout.keys) {
        Put16(out, key.duplicates ? 1 : 0);
        Put16(out, static_cast<int>(key.parts.size()));
        for (const KeyPart& part : key.parts) {
            Put16(out, part.start);
            Put16(out, part.length);
            Put16(out, part.type);
        }
    }
    // The sum is taken before Put32 appends it, so it covers all bytes but its own. One key of one
    // part makes 8 + 16 + 4 + 6 + 4 = 38 bytes.
    Put32(out, Checksum(0, out));
    return out;
}

std::optional<Layout> DecodeLayout(std::string_view bytes) {
    if (bytes.size() < kLayoutMagic.size() + 4 ||
        bytes.substr(0, kLayoutMagic.size()) != kLayoutMagic) {
        return std::nullopt;
    }
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    if (Get32(bytes, body.size()) != Checksum(0, body)) {
        return std::nullopt;
    }
    Reader in(body.substr(kLayoutMagic.size()));
    Layout layout;
    std::uint32_t variable = 0, maxlen = 0, minlen = 0, nkeys = 0;
    // Limits are tested while the numbers are still unsigned, so the casts to int below cannot
    // turn negative.
    if (!in.U32(variable) || !in.U32(maxlen) || !in.U32(minlen) || !in.U32(nkeys) || variable > 1 ||
        maxlen == 0 || maxlen > kMaxRecordLength || minlen > maxlen || nkeys > kMaxKeys) {
        return std::nullopt;
    }
    layout.variable = variable == 1;
    layout.maxreclen = static_cast<int>(maxlen);
    layout.minreclen = static_cast<int>(minlen);
    if (!layout.variable && minlen != maxlen) {
        return std::nullopt;
    }
    for (std::uint32_t k = 0; k < nkeys; ++k) {
        KeySpec key;
        int duplicates = 0, nparts = 0;
        if (!in.U16(duplicates) || !in.U16(nparts) || duplicates > 1 || nparts > kMaxKeyParts) {
            return std::nullopt;
        }
        key.duplicates = duplicates == 1;
        for (int p = 0; p < nparts; ++p) {
            KeyPart part;
            if (!in.U16(part.start) || !in.U16(part.length) || !in.U16(part.type)) {
                return std::nullopt;
            }
            key.parts.push_back(part);
        }
        if (!KeyFits(layout, key)) {
            return std::nullopt;
        }
        layout.keys.push_back(std::move(key));
    }
    // Bytes left over after the last key make the description invalid, as does having no key at
    // all.
    if (layout.keys.empty() || in.consumed() != body.size() - kLayoutMagic.size()) {
        return std::nullopt;
    }
    return layout;
}

// All bytes after the magic are zero, so a new file starts with change counter 0 and no slots
// counted.
std::string EncodeDataHeader() {
    std::string header(kDataHeaderSize, '\0');
    std::memcpy(header.data(), kDataMagic.data(), kDataMagic.size());
    return header;
}

bool IsDataHeader(std::string_view bytes) {
    return bytes.size() >= kDataHeaderSize && bytes.substr(0, kDataMagic.size()) == kDataMagic;
}

std::uint32_t SlotCountOf(std::string_view header) {
    return header.size() >= kSlotCountOffset + 4 ? Get32(header, kSlotCountOffset) : 0;
}

std::uint64_t CounterOf(std::string_view header) {
    if (header.size() < kCounterOffset + 8) {
        return 0;
    }
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return Get32(header, kCounterOffset) | (std::uint64_t{Get32(header, kCounterOffset + 4)} << 32);
}

std::string EncodeCounter(std::uint64_t counter) {
    std::string bytes;
    Put32(bytes, static_cast<std::uint32_t>(counter & 0xffffffffu));
    Put32(bytes, static_cast<std::uint32_t>(counter >> 32));
    return bytes;
}

std::string EncodeSlotCount(std::uint32_t slots) {
    std::string bytes;
    Put32(bytes, slots);
    return bytes;
}

std::size_t SlotSize(const Layout& layout) {
    return kSlotHeaderSize + static_cast<std::size_t>(layout.maxreclen);
}

// Record numbers start at 1; 0 would wrap. With maxreclen 100 a slot takes 116 bytes, so record 3
// lies at 64 + 2 * 116 = 296.
std::uint64_t SlotOffset(const Layout& layout, std::uint32_t recnum) {
    return kDataHeaderSize + (static_cast<std::uint64_t>(recnum) - 1) * SlotSize(layout);
}

std::string EncodeSlot(const Layout& layout, std::uint32_t recnum, std::string_view record,
                       SlotState state) {
    std::string slot;
    slot.reserve(SlotSize(layout));
    bool live = state == SlotState::kLive;
    Put32(slot, live ? kLiveMarker : state == SlotState::kDeleted ? kDeletedMarker : 0);
    Put32(slot, live ? static_cast<std::uint32_t>(record.size()) : 0);
    Put32(slot, live ? Checksum(recnum ^ static_cast<std::uint32_t>(record.size()), record) : 0);
    Put32(slot, 0);
    if (live) {
        slot.append(record);
    }
    // Padding to the full size means that a short record written over a longer one leaves nothing
    // of the old. A record longer than maxreclen would be cut here.
    slot.resize(SlotSize(layout), '\0');
    return slot;
}

bool IsDeletedSlot(std::string_view slot) {
    return slot.size() >= 4 && Get32(slot, 0) == kDeletedMarker;
}

std::optional<std::string_view> DecodeSlot(const Layout& layout, std::uint32_t recnum,
                                           std::string_view slot) {
    if (slot.size() < SlotSize(layout) || Get32(slot, 0) != kLiveMarker) {
        return std::nullopt;
    }
    std::uint32_t length = Get32(slot, 4);
    // Tested before the record is cut out, so that a damaged length cannot reach past the slot.
    if (length < static_cast<std::uint32_t>(layout.minreclen) ||
        length > static_cast<std::uint32_t>(layout.maxreclen)) {
        return std::nullopt;
    }
    std::string_view record = slot.substr(kSlotHeaderSize, length);
    // The seed ties the record to its place: a slot's bytes copied to another record number fail
    // here although the record itself is whole.
    if (Get32(slot, 8) != Checksum(recnum ^ length, record)) {
        return std::nullopt;
    }
    // This is a view into `slot` and lasts only as long as the caller's bytes do.
    return record;
}

}  // namespace ks::isam
