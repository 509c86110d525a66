// The set of byte images: linear probing over a power-of-two table kept at
// most half full.
#include "lib/base/containers/imageset.h"

#include <cstring>
#include <functional>

namespace ks {
namespace {

constexpr std::size_t kFirstSlots = 64;
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

std::uint32_t HashOf(std::string_view image) {
    const std::size_t full = std::hash<std::string_view>{}(image);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

std::uint32_t HashIn(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
}

}  // namespace

std::string_view ImageSet::ImageAt(std::uint64_t slot) const {
    // The stored offset is one too high so that an image at offset 0 does not make an empty slot.
    const std::size_t offset = static_cast<std::uint32_t>(slot) - 1;
    std::uint32_t length = 0;
    // Images are packed without padding, so the length may be unaligned and is copied out.
    std::memcpy(&length, arena_.data() + offset, kLengthBytes);
    return {arena_.data() + offset + kLengthBytes, length};
}

// Looks for no equal image, so it serves only new images and rehashing. It ends only because the
// table keeps free slots. The mask needs a power-of-two size: with 64 slots, hash 70 starts at
// slot 6.
void ImageSet::Place(std::uint64_t slot, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            slots_[i] = slot;
            return;
        }
    }
}

bool ImageSet::Grow() {
    const std::size_t wanted = slots_.empty() ? kFirstSlots : slots_.size() * 2;
    if (arena_.size() + wanted * sizeof(std::uint64_t) > limit_) {
        return false;
    }
    std::vector<std::uint64_t> old(wanted, 0);
    old.swap(slots_);
    for (const std::uint64_t slot : old) {
        if (slot != 0) {
            // The hash kept in the slot is enough to place it again; the arena is not read.
            Place(slot, HashIn(slot));
        }
    }
    return true;
}

bool ImageSet::SeenBefore(std::string_view image) {
    const std::uint32_t hash = HashOf(image);
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
            if (HashIn(slots_[i]) == hash && ImageAt(slots_[i]) == image) {
                return true;
            }
        }
    }
    if (full_) {
        return false;
    }
    const std::size_t offset = arena_.size();
    // The table grows before it is more than half full: with 64 slots the 33rd image gives 66 > 64
    // and asks for 128.
    const std::size_t needed = offset + kLengthBytes + image.size();
    // Offsets and lengths are kept in 32 bits.
    const bool room = needed < UINT32_MAX &&
                      needed + slots_.size() * sizeof(std::uint64_t) <= limit_ &&
                      ((count_ + 1) * 2 <= slots_.size() || Grow());
    if (!room) {
        // Stays set, so later images are not added even if they would fit; those already held are
        // still found.
        full_ = true;
        return false;
    }
    const auto length = static_cast<std::uint32_t>(image.size());
    arena_.resize(needed);
    std::memcpy(arena_.data() + offset, &length, kLengthBytes);
    std::memcpy(arena_.data() + offset + kLengthBytes, image.data(), image.size());
    Place((std::uint64_t{hash} << 32) | (offset + 1), hash);
    ++count_;
    return false;
}

}  // namespace ks
