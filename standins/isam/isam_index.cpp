// The entries of one index of the stand-in, in blocks of entries side by side.
#include "standins/isam/isam_index.h"

#include <algorithm>
#include <cstring>

namespace ks::isam {

namespace {

// Keeps entries of one fixed width sorted as raw bytes in a row of blocks. Bound does the
// searching: a binary search over `lasts_` picks the block, BoundIn the entry in it, and Find,
// Insert and Erase start from the place found. A change shifts bytes inside one block, after a
// split where an insert meets a full one. Between calls no block is empty, and `lasts_` holds each
// block's last entry at that block's position.
constexpr std::size_t kRecordNumberSize = 4;
// A block's bytes: a few pages, so that the move of an insert stays small
// and a step rarely leaves the block it is in.
constexpr std::size_t kBlockBytes = 1024;
// Matters for wide entries: at width 200, 1024 bytes would hold only 5, so 16 are taken and the
// block grows to 3200 bytes.
constexpr std::size_t kLeastPerBlock = 16;

// Compares the first probe.size() bytes of `entry` with `probe`.
int ComparePrefix(const char* entry, std::string_view probe) {
    return std::memcmp(entry, probe.data(), probe.size());
}

// Over sorted entries this is false up to some point and true from there on, which both binary
// searches need.
bool Bounded(int compared, bool strictly) {
    return strictly ? compared > 0 : compared >= 0;
}

}  // namespace

// With the most significant byte first, memcmp orders by number: 255 (00 00 00 ff) comes before
// 258 (00 00 01 02).
void AppendRecordNumber(std::string& entry, std::uint32_t recnum) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        entry.push_back(static_cast<char>((recnum >> shift) & 0xff));
    }
}

// `width_` is declared before `per_block_` and so is set first, as the division needs. An 8-byte
// key gives width 12 and 85 entries a block.
KeyIndex::KeyIndex(std::size_t key_length)
    : width_(key_length + kRecordNumberSize),
      per_block_(static_cast<std::uint32_t>(std::max(kLeastPerBlock, kBlockBytes / width_))) {}

KeyIndex::Place KeyIndex::Next(Place place) const {
    if (place.at + 1 < blocks_[place.block].count) {
        return Place{place.block, place.at + 1};
    }
    // After the last block this equals end(), which must not itself be passed in.
    return Place{place.block + 1, 0};
}

KeyIndex::Place KeyIndex::Previous(Place place) const {
    if (place.at > 0) {
        return Place{place.block, place.at - 1};
    }
    if (place.block == 0) {
        return end();
    }
    return Place{place.block - 1, blocks_[place.block - 1].count - 1};
}

std::uint32_t KeyIndex::BoundIn(const Block& block, std::string_view probe, bool strictly) const {
    std::uint32_t low = 0;
    std::uint32_t high = block.count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (Bounded(ComparePrefix(block.bytes.get() + std::size_t{middle} * width_, probe),
                    strictly)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

KeyIndex::Place KeyIndex::Bound(std::string_view probe, bool strictly) const {
    // A probe may be just a key without a record number: AtOrAbove then finds its first duplicate,
    // and Above the entry after its last.
    probe = probe.substr(0, width_);
    // The first block whose last entry is bounded holds the first entry that is.
    std::size_t low = 0;
    std::size_t high = blocks_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Bounded(ComparePrefix(lasts_.data() + middle * width_, probe), strictly)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (low == blocks_.size()) {
        return end();
    }
    return Place{static_cast<std::uint32_t>(low), BoundIn(blocks_[low], probe, strictly)};
}

KeyIndex::Place KeyIndex::Find(std::string_view entry) const {
    const Place found = AtOrAbove(entry);
    return found != end() && entry.size() == width_ && EntryAt(found) == entry ? found : end();
}

KeyIndex::Block KeyIndex::NewBlock() const {
    return Block{std::make_unique<char[]>(std::size_t{per_block_} * width_), 0};
}

void KeyIndex::Insert(std::string_view entry) {
    Place place = AtOrAbove(entry);
    if (blocks_.empty()) {
        blocks_.push_back(NewBlock());
        place = Place{};
    } else if (place == end()) {
        place = Place{static_cast<std::uint32_t>(blocks_.size() - 1), blocks_.back().count};
    } else if (EntryAt(place) == entry) {
        return;
    }
    if (blocks_[place.block].count == per_block_) {
        const bool appended = place.block + 1 == blocks_.size() && place.at == per_block_;
        // Entries written in key order fill whole blocks; others split one.
        Block split = NewBlock();
        // Of 85 entries a split keeps 42 and moves 43; an append keeps all 85 and starts an empty
        // block, which gets the new entry below.
        const std::uint32_t kept = appended ? per_block_ : per_block_ / 2;
        Block& full = blocks_[place.block];
        split.count = full.count - kept;
        std::memcpy(split.bytes.get(), full.bytes.get() + std::size_t{kept} * width_,
                    std::size_t{split.count} * width_);
        full.count = kept;
        // This may move the blocks in memory, so `full` must not be used from here on.
        blocks_.insert(blocks_.begin() + place.block + 1, std::move(split));
        // Opens a gap for the kept block's last entry. The old last entry thereby moves up to the
        // new block's position, where it belongs after a split.
        lasts_.insert(std::size_t{place.block} * width_, width_, '\0');
        KeepLast(place.block);
        if (place.at >= kept) {
            place = Place{place.block + 1, place.at - kept};
        }
    }
    Block& block = blocks_[place.block];
    char* at = block.bytes.get() + std::size_t{place.at} * width_;
    std::memmove(at + width_, at, std::size_t{block.count - place.at} * width_);
    std::memcpy(at, entry.data(), width_);
    ++block.count;
    ++size_;
    if (place.at + 1 == block.count) {
        KeepLast(place.block);
    }
}

// The block must hold an entry, or `held.count - 1` wraps. The resize makes room when the first
// block is added.
void KeyIndex::KeepLast(std::size_t block) {
    lasts_.resize(blocks_.size() * width_);
    const Block& held = blocks_[block];
    std::memcpy(lasts_.data() + block * width_,
                held.bytes.get() + std::size_t{held.count - 1} * width_, width_);
}

bool KeyIndex::Erase(std::string_view entry) {
    const Place place = Find(entry);
    if (place == end()) {
        return false;
    }
    Block& block = blocks_[place.block];
    char* at = block.bytes.get() + std::size_t{place.at} * width_;
    std::memmove(at, at + width_, std::size_t{block.count - place.at - 1} * width_);
    --block.count;
    --size_;
    // An emptied block goes at once, since Previous and KeepLast take the count less 1. Blocks
    // that are merely sparse are not merged.
    if (block.count == 0) {
        blocks_.erase(blocks_.begin() + place.block);
        lasts_.erase(std::size_t{place.block} * width_, width_);
    } else if (place.at == block.count) {
        KeepLast(place.block);
    }
    return true;
}

void KeyIndex::Clear() {
    blocks_.clear();
    lasts_.clear();
    size_ = 0;
}

}  // namespace ks::isam
