// The entries of one index of the stand-in, in order. An entry is the key's
// bytes followed by the record number (4 bytes, most significant first), so
// that bytewise order of whole entries is the index's order: duplicates
// follow record-number order, and a key of no parts orders by record number
// alone. Entries lie side by side in blocks of about a kilobyte (16 entries
// at least): a step is an add to an offset, a search a binary search among
// the blocks and then within one, and an insert or erase moves the rest of
// one block only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ks::isam {

// Appends `recnum` to `entry` as an entry's last 4 bytes.
void AppendRecordNumber(std::string& entry, std::uint32_t recnum);
// The record number of a whole entry.
inline std::uint32_t RecordNumberOf(std::string_view entry) {
    const auto* last = reinterpret_cast<const unsigned char*>(entry.data() + entry.size() - 4);
    return std::uint32_t{last[0]} << 24 | std::uint32_t{last[1]} << 16 |
           std::uint32_t{last[2]} << 8 | std::uint32_t{last[3]};
}

class KeyIndex {
  public:
    // An entry of the index, or the end. Every change of the index may move
    // its entries: a place holds only while the index is as it was.
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t at = 0;
        bool operator==(const Place&) const = default;
    };

    explicit KeyIndex(std::size_t key_length);

    // The length of an entry: the key's and the record number's.
    std::size_t width() const { return width_; }
    std::size_t size() const { return size_; }

    Place begin() const { return Place{}; }  // the end where empty
    Place end() const { return Place{static_cast<std::uint32_t>(blocks_.size()), 0}; }
    // The entry after the entry `place`; the end after the last.
    Place Next(Place place) const;
    // The entry before `place` (an entry or the end); the end before the first.
    Place Previous(Place place) const;
    std::string_view EntryAt(Place place) const { return std::string_view(Bytes(place), width_); }
    std::uint32_t RecordAt(Place place) const { return RecordNumberOf(EntryAt(place)); }

    // The first entry whose first `probe.size()` bytes (no more than an
    // entry's) come at or after `probe`, or strictly after it (`Above`).
    Place AtOrAbove(std::string_view probe) const { return Bound(probe, false); }
    Place Above(std::string_view probe) const { return Bound(probe, true); }
    // The whole entry `entry`, or the end.
    Place Find(std::string_view entry) const;

    // `entry` is a whole entry; an entry held already is held once.
    void Insert(std::string_view entry);
    // False where the index holds no such entry.
    bool Erase(std::string_view entry);
    void Clear();

  private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::uint32_t count = 0;
    };
    const char* Bytes(Place place) const {
        return blocks_[place.block].bytes.get() + std::size_t{place.at} * width_;
    }
    Place Bound(std::string_view probe, bool strictly) const;
    // Keeps lasts_ the last entry of each block from `block` on.
    void KeepLast(std::size_t block);
    // The first entry of block `block` that `probe` bounds as Bound does.
    std::uint32_t BoundIn(const Block& block, std::string_view probe, bool strictly) const;
    Block NewBlock() const;

    std::size_t width_;
    std::uint32_t per_block_;
    std::size_t size_ = 0;
    std::vector<Block> blocks_;  // none empty
    // The last entry of each block, side by side: the search among blocks
    // reads this alone.
    std::string lasts_;
};

}  // namespace ks::isam
