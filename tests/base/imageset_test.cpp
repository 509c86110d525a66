// The set of byte images: equal bytes are seen before, any other image is
// new, and past its limit the set remembers nothing more but still finds
// what it holds.
#include "lib/base/containers/imageset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ImageSet, EqualBytesAreSeenBeforeAndOthersAreNew) {
    struct Case {
        std::string image;
        bool seen;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"abc", false},   {"abc", true}, {"abc ", false},  // a trailing blank makes another image
        {"ab", false},    {""s, false},  {""s, true},     {"\0"s, false},  // a zero byte is a byte
        {"\0\0"s, false}, {"\0"s, true}, {"ABC", false},  {"abc", true},
    };
    ks::ImageSet set;
    for (const Case& c : cases) {
        EXPECT_EQ(set.SeenBefore(c.image), c.seen) << '"' << c.image << '"';
    }
    EXPECT_EQ(set.size(), 7u);
    EXPECT_FALSE(set.full());
}

TEST(ImageSet, ManyImagesAcrossGrowthAreAllFound) {
    ks::ImageSet set;
    constexpr int kImages = 50000;
    for (int i = 0; i < kImages; ++i) {
        ASSERT_FALSE(set.SeenBefore(std::to_string(i * 7919))) << i;
    }
    for (int i = kImages - 1; i >= 0; --i) {
        ASSERT_TRUE(set.SeenBefore(std::to_string(i * 7919))) << i;
    }
    EXPECT_FALSE(set.SeenBefore("-1"));
    EXPECT_EQ(set.size(), static_cast<std::size_t>(kImages) + 1);
}

TEST(ImageSet, PastItsLimitItRemembersNothingMoreButFindsWhatItHolds) {
    ks::ImageSet set(4096);
    std::vector<std::string> held;
    int i = 0;
    for (; !set.full(); ++i) {
        const std::string image = "image " + std::to_string(i);
        EXPECT_FALSE(set.SeenBefore(image));
        if (!set.full()) {
            held.push_back(image);
        }
    }
    ASSERT_GT(held.size(), 10u);
    EXPECT_EQ(set.size(), held.size());
    for (const std::string& image : held) {
        EXPECT_TRUE(set.SeenBefore(image)) << image;
    }
    // Not remembered: never taken for seen.
    const std::string late = "image " + std::to_string(i);
    EXPECT_FALSE(set.SeenBefore(late));
    EXPECT_FALSE(set.SeenBefore(late));
    EXPECT_EQ(set.size(), held.size());
}

}  // namespace
