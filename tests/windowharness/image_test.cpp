// The window tests' images: PNG written and read back unchanged, damaged
// files refused with a reason, and the comparison's tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/support/windows/deflate.h"
#include "tests/support/windows/image.h"

namespace ks::test {
namespace {

// Fills row by row with x running fastest, so pixel (x, y) lands at index y * width + x. The plain
// function pointer takes only functions and lambdas without captures.
Image Filled(int width, int height, std::uint32_t (*pixel)(int x, int y)) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(pixel(x, y));
        }
    }
    return image;
}

// Depends on nothing but the position, so the same image comes out on every run. The mask keeps 24
// bits: Noise(1, 0) is 0x9E3779B1 cut to 0x3779B1.
std::uint32_t Noise(int x, int y) {
    return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u)) & 0xFFFFFF;
}

TEST(WindowImage, APngReadsBackAsTheImageItWasWrittenFrom) {
    // The cases range from one pixel to data that hardly repeats. A row of the widest image is
    // 36000 bytes at three bytes a pixel, more than the 32768 bytes a deflate match can reach
    // back.
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"one pixel", Filled(1, 1, [](int, int) { return 0x123456u; })},
        {"flat", Filled(300, 200, [](int, int) { return 0xF0F0F0u; })},
        {"stripes", Filled(97, 31, [](int x, int) { return x % 7 == 0 ? 0xFFFFFFu : 0x000080u; })},
        {"noise", Filled(211, 53, Noise)},
        {"wider than a match window", Filled(12000, 3, [](int x, int y) { return (x / 5 + y) % 2 ? 0xFFu : 0u; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = EncodePng(c.image);
        std::string error;
        const auto back = DecodePng(png, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, c.image.width);
        EXPECT_EQ(back->height, c.image.height);
        EXPECT_TRUE(back->pixels == c.image.pixels);
    }
    // Flat areas, most of a window, take little room.
    EXPECT_LT(EncodePng(Filled(300, 200, [](int, int) { return 0xF0F0F0u; })).size(), 3000u);
}

TEST(WindowImage, ADamagedOrForeignPngIsRefusedWithItsReason) {
    const std::string good = EncodePng(Filled(20, 10, Noise));
    // Every shorter file is refused.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // Declared anew in each round, so a reason left by a shorter length cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(DecodePng(std::string_view(good).substr(0, length), &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
    // The offsets follow the PNG layout: 8 bytes of signature, 4 of length, 4 of type and 13 of
    // header data put the header's check sum at 29. The next chunk's data starts at 41, so 60 lies
    // inside it.
    const struct {
        const char* name;
        std::size_t at;  // byte changed
        const char* reason;
    } cases[] = {
        {"signature", 1, "not a PNG file"},
        {"header check sum", 29, "chunk check sum differs"},
        {"image data", 60, "chunk check sum differs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        // Flipping one bit always changes the byte, whatever value the encoder wrote there.
        bad[c.at] = static_cast<char>(bad[c.at] ^ 0x40);
        std::string error;
        EXPECT_FALSE(DecodePng(bad, &error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(WindowImage, InflateReadsStoredBlocksAndRefusesDynamicCodesAndOverlongData) {
    const std::string data = "abcabcabcabcabcabcabc";
    std::size_t used = 0;
    std::string error;
    const auto fixed = Inflate(Deflate(data, 3), 1000, &used, &error);
    ASSERT_TRUE(fixed) << error;
    EXPECT_EQ(*fixed, data);
    // More than the limit: refused, not cut.
    EXPECT_FALSE(Inflate(Deflate(data, 3), data.size() - 1, &used, &error));
    EXPECT_EQ(error, "more data than the image holds");
    // A stored block by hand: 01 marks the last block and the stored type, 03 00 is the length 3,
    // fc ff its complement, then three bytes of data. The size 8 is given because the zero byte
    // would otherwise end the string.
    const std::string stored("\x01\x03\x00\xfc\xffxyz", 8);
    const auto plain = Inflate(stored, 10, &used, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(*plain, "xyz");
    // Reports the input consumed, header bytes included, not the three bytes produced.
    EXPECT_EQ(used, stored.size());
    // 5 is binary 101: the lowest bit marks the last block, and the next two, value 2, select
    // dynamic codes.
    EXPECT_FALSE(Inflate(std::string("\x05", 1), 10, &used, &error));
    EXPECT_NE(error.find("dynamic codes"), std::string::npos) << error;
}

TEST(WindowImage, ImagesMatchWithinTheToleranceOfChannelAndShare) {
    const Image reference = Filled(10, 10, [](int, int) { return 0x808080u; });
    // Both limits are inclusive. Against 0x80, 0x8F differs by 15 and passes on all 100 pixels,
    // while 0x91 differs by 17 and fails on one. With a share of 0.01, one pixel in 100 may differ
    // by more than the channel limit, two may not.
    const struct {
        const char* name;
        int changed;            // pixels changed
        std::uint32_t to;       // their new colour
        Tolerance tolerance;
        bool within;
    } cases[] = {
        {"same", 0, 0, {0, 0.0}, true},
        {"channel inside", 100, 0x8F8080, {16, 0.0}, true},
        {"channel outside", 1, 0x809180, {16, 0.0}, false},
        {"share inside", 1, 0xFFFFFF, {16, 0.01}, true},
        {"share outside", 2, 0xFFFFFF, {16, 0.01}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image actual = reference;
        for (int i = 0; i < c.changed; ++i) {
            actual.pixels[static_cast<std::size_t>(i)] = c.to;
        }
        EXPECT_EQ(Compare(actual, reference, c.tolerance.channel).Within(c.tolerance), c.within);
    }
    const Image smaller = Filled(9, 10, [](int, int) { return 0x808080u; });
    // The widest tolerance, every channel value and every pixel, still does not excuse a
    // difference in size.
    EXPECT_FALSE(Compare(smaller, reference, 255).Within({255, 1.0}));
    EXPECT_EQ(Compare(smaller, reference, 255).Describe(), "the images differ in size");
}

}  // namespace
}  // namespace ks::test
