// Key-definition blocks built from key definitions, and read back into them.
#include "lib/mf/keyblock.h"

#include <cstddef>

#include "lib/mf/dataptr.h"
#include "lib/mf/fcdrecords.h"

namespace ks::mf {
namespace {

// Turns key definitions into one flat byte block and parses such a block back. The global part
// comes first, then the key entries side by side, then the components in key order. Each key entry
// stores its component count and the offset of its first component from the start of the block,
// which is how the reader finds them.
constexpr std::size_t kGlobalSize = sizeof(MFGKI);
constexpr std::size_t kKeySize = sizeof(MFKD);
constexpr std::size_t kComponentSize = sizeof(MFCD);

void Put(std::vector<KSBYTE_T>& block, std::size_t at, std::uint32_t value, int length) {
    MfSetBinaryValue(static_cast<int>(value), block.data() + at, length);
}

std::uint32_t Get(const KSBYTE_T* block, std::size_t at, int length) {
    return static_cast<std::uint32_t>(MfGetBinaryValue(block + at, length));
}

}  // namespace

std::vector<KSBYTE_T> BuildKeyBlock(const std::vector<KeyDefinition>& keys) {
    std::size_t components = 0;
    for (const KeyDefinition& key : keys) {
        components += key.components.size();
    }
    // Sized in full beforehand, because Put writes in place and never grows the block; bytes no
    // Put reaches stay zero. Two keys with one and two components take 14 + 32 + 30 = 76 bytes.
    std::vector<KSBYTE_T> block(kGlobalSize + kKeySize * keys.size() + kComponentSize * components);
    Put(block, offsetof(MFGKI, length), static_cast<std::uint32_t>(block.size()), 2);
    Put(block, offsetof(MFGKI, keycount), static_cast<std::uint32_t>(keys.size()), 2);
    // Runs on across the keys: in that example the components of key 0 start at 46, those of key 1
    // at 56.
    std::size_t component_at = kGlobalSize + kKeySize * keys.size();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::size_t key_at = kGlobalSize + kKeySize * k;
        Put(block, key_at + offsetof(MFKD, components),
            static_cast<std::uint32_t>(keys[k].components.size()), 2);
        Put(block, key_at + offsetof(MFKD, first_component),
            static_cast<std::uint32_t>(component_at), 2);
        // A first key with duplicates gets 0x50, a later unique key 0.
        block[key_at + offsetof(MFKD, flags)] =
            static_cast<KSBYTE_T>((k == 0 ? kKeyFirst : 0) | (keys[k].unique ? 0 : kKeyDuplicates));
        for (const KeyComponent& component : keys[k].components) {
            Put(block, component_at + offsetof(MFCD, offset), component.offset, 4);
            Put(block, component_at + offsetof(MFCD, length), component.length, 4);
            component_at += kComponentSize;
        }
    }
    return block;
}

std::vector<KeyDefinition> ReadKeyBlock(const KSBYTE_T* block, std::size_t size) {
    std::vector<KeyDefinition> keys;
    if (block == nullptr || size < kGlobalSize) {
        return keys;
    }
    const std::uint32_t count = Get(block, offsetof(MFGKI, keycount), 2);
    // A key entry must fit whole, whatever count the block states: 40 bytes hold the entry ending
    // at 30, not the one ending at 46.
    for (std::uint32_t k = 0; k < count && kGlobalSize + kKeySize * (k + 1) <= size; ++k) {
        const std::size_t key_at = kGlobalSize + kKeySize * k;
        KeyDefinition key;
        key.unique = (block[key_at + offsetof(MFKD, flags)] & kKeyDuplicates) == 0;
        std::size_t at = Get(block, key_at + offsetof(MFKD, first_component), 2);
        // Components past the end are dropped, but the key itself is kept, even with none.
        for (std::uint32_t c = Get(block, key_at + offsetof(MFKD, components), 2);
             c > 0 && at + kComponentSize <= size; --c) {
            key.components.push_back({Get(block, at + offsetof(MFCD, offset), 4),
                                      Get(block, at + offsetof(MFCD, length), 4)});
            at += kComponentSize;
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace ks::mf
