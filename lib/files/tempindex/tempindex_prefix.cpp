// A key's leading bytes as an unsigned two-word number that orders records before a full compare.
#include "lib/files/tempindex/tempindex_prefix.h"

#include <algorithm>
#include <cstring>

namespace ks::files::temp {
namespace {

// Packs the leading key bytes of a record into a number whose unsigned order follows the key's
// order. KeyPrefix has OrderedBytes rewrite each component so that plain byte comparison sorts it,
// and appends the results until sixteen bytes are full or a component doesn't count. HasPrefix and
// PrefixHoldsKey judge from the layout alone and share Counts with KeyPrefix, so the three must
// change together.
constexpr std::uint32_t kPrefixBytes = 16;
// OrderedBytes writes c.length bytes unchecked into a buffer of this size; KeyPrefix handles
// longer components before calling it.
constexpr std::uint32_t kOrderedBytes = 64;

bool Counts(const Component& c) {
    return c.type == kBinary || IsInteger(c.type) || (c.type == kDouble && c.length == 8);
}

// The component's bytes, most significant first, in an order that unsigned
// comparison keeps: integers with their sign bit turned over, doubles as
// their bits with negative values turned over (-0 as 0).
void OrderedBytes(const Component& c, const KSBYTE_T* bytes, KSBYTE_T* out) {
    switch (c.type) {
        case kInteger:
            // Integers are stored low byte first. In 4 bytes, -1 becomes 7F FF FF FF and 1 becomes
            // 80 00 00 01, so -1 sorts first.
            for (std::uint32_t i = 0; i < c.length; ++i) {
                out[i] = bytes[c.length - 1 - i];
            }
            out[0] ^= 0x80;
            break;
        case kBigEndianInteger:
            std::memcpy(out, bytes, c.length);
            out[0] ^= 0x80;
            break;
        case kDouble: {
            double value;
            std::memcpy(&value, bytes, sizeof value);
            if (value == 0) {
                value = 0;
            }
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            // Negative doubles grow in bits as they fall in value, hence the full inversion: -2.0
            // starts 3FFF, -1.0 starts 400F and 1.0 starts BFF0.
            bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
            for (std::uint32_t i = 0; i < 8; ++i) {
                out[i] = static_cast<KSBYTE_T>(bits >> (56 - 8 * i));
            }
            break;
        }
        default:
            std::memcpy(out, bytes, c.length);
            break;
    }
    if (!c.asc) {
        for (std::uint32_t i = 0; i < c.length; ++i) {
            out[i] = static_cast<KSBYTE_T>(~out[i]);
        }
    }
}

}  // namespace

bool HasPrefix(const KeyLayout& key) {
    return !key.components.empty() && Counts(key.components.front());
}

bool PrefixHoldsKey(const KeyLayout& key) {
    std::uint32_t bytes = 0;
    for (const Component& c : key.components) {
        // The length limit also keeps one huge component from wrapping the 32-bit sum to a small
        // value.
        if (!Counts(c) || c.length > kOrderedBytes) {
            return false;
        }
        bytes += c.length;
    }
    return !key.components.empty() && bytes <= kPrefixBytes;
}

KeyNumber KeyPrefix(const KeyLayout& key, const KSBYTE_T* record) {
    KSBYTE_T prefix[kPrefixBytes] = {};
    std::uint32_t filled = 0;
    for (const Component& c : key.components) {
        // Skipping a component instead of stopping would let later ones decide the order ahead of
        // it.
        if (filled == kPrefixBytes || !Counts(c)) {
            break;
        }
        KSBYTE_T ordered[kOrderedBytes] = {};
        const KSBYTE_T* bytes = record + c.offset;
        if (c.length > sizeof ordered) {
            // Only the leading bytes count, and binary ones need no change.
            if (c.type != kBinary) {
                break;
            }
            std::uint32_t take = kPrefixBytes - filled;
            for (std::uint32_t i = 0; i < take; ++i) {
                prefix[filled + i] = c.asc ? bytes[i] : static_cast<KSBYTE_T>(~bytes[i]);
            }
            filled = kPrefixBytes;
            break;
        }
        OrderedBytes(c, bytes, ordered);
        // A component may be cut: with 12 bytes filled, an 8-byte integer gives its 4 most
        // significant ones.
        const std::uint32_t take = std::min(c.length, kPrefixBytes - filled);
        std::memcpy(prefix + filled, ordered, take);
        filled += take;
    }
    KeyNumber number;
    for (std::uint32_t i = 0; i < kPrefixBytes; ++i) {
        // The first byte ends up highest in `high`, which is compared first; unfilled bytes stay
        // zero.
        std::uint64_t& word = i < 8 ? number.high : number.low;
        word = (word << 8) | prefix[i];
    }
    return number;
}

}  // namespace ks::files::temp
