// A captured window image (32-bit pixels 0x00RRGGBB, rows top to bottom),
// its PNG form, and the comparison of two images with a tolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row after row

    bool operator==(const Image&) const = default;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::size_t Colours() const;
};

// An 8-bit RGB PNG of the image (deflate with fixed codes: no compression
// library needed).
std::string EncodePng(const Image& image);

// The image of a PNG as EncodePng writes it (8-bit RGB, stored or fixed-code
// deflate blocks, filter 0); nullopt with `error` set for anything else or a
// damaged file.
std::optional<Image> DecodePng(std::string_view bytes, std::string* error);

// How far two images differ: a pixel differs when one of its channels
// differs by more than `channel`; the images match when they have one size
// and at most `share` of their pixels differ.
struct Tolerance {
    int channel = 16;
    double share = 0.01;
};

struct Difference {
    bool same_size = false;
    std::size_t differing = 0;
    std::size_t total = 0;
    // The box the differing pixels lie in (when there are any).
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Within(const Tolerance& tolerance) const;
    std::string Describe() const;
};

Difference Compare(const Image& actual, const Image& reference, int channel);

}  // namespace ks::test
