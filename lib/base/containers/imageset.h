// A set of byte images (records, keys) held in memory up to a byte limit:
// one arena of the images and an open-addressed table of their places.
// Once the limit is reached no further image is remembered, so a caller
// that uses the set to skip work it has already done stays correct: an
// image not remembered is merely not skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ks {

class ImageSet {
  public:
    static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

    explicit ImageSet(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Whether an image equal to `image` byte for byte was seen before;
    // when not, `image` is remembered while there is room.
    bool SeenBefore(std::string_view image);

    std::size_t size() const { return count_; }
    // Whether the limit stopped the set from remembering an image.
    bool full() const { return full_; }

  private:
    std::string_view ImageAt(std::uint64_t slot) const;
    bool Grow();
    void Place(std::uint64_t slot, std::uint32_t hash);

    std::size_t limit_;
    std::vector<char> arena_;           // each image: its length (4 bytes), then its bytes
    std::vector<std::uint64_t> slots_;  // hash << 32 | arena offset + 1; 0 is empty
    std::size_t count_ = 0;
    bool full_ = false;
};

}  // namespace ks
