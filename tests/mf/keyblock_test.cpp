/*
 * Checks how key definitions become the bytes of a key block and how they are read back. One test
 * fixes the layout byte by byte (global part, key entries, component entries) and then reads it
 * again. The other overstates the counts in a built block to show that the size passed in bounds
 * the reading.
 */
#include "lib/mf/keyblock.h"

#include <gtest/gtest.h>

namespace {

using ks::mf::KeyDefinition;

TEST(KeyBlock, TwoKeysWithThreeComponentsTakeSeventySixBytes) {
    const std::vector<KeyDefinition> keys = {{true, {{0, 8}}}, {false, {{8, 4}, {20, 2}}}};
    const auto block = ks::mf::BuildKeyBlock(keys);
    // The size is 14 + 2 * 16 + 3 * 10 = 76. Key 1's components begin at 14 + 32 = 46, and key 2's
    // follow ten bytes later at 56.
    const std::vector<KSBYTE_T> expected = {
        0, 76, 0, 0,  0,    0,  0, 2, 0, 0, 0, 0, 0, 0,        // global part
        0, 1,  0, 46, 0x10, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // key 1
        0, 2,  0, 56, 0x40, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // key 2
        0, 0,  0, 0,  0,    0,  0, 0, 0, 8,                    // key 1, offset 0 length 8
        0, 0,  0, 0,  0,    8,  0, 0, 0, 4,                    // key 2, offset 8 length 4
        0, 0,  0, 0,  0,    20, 0, 0, 0, 2};                   // key 2, offset 20 length 2
    EXPECT_EQ(block, expected);
    const auto read = ks::mf::ReadKeyBlock(block.data(), block.size());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].unique);
    EXPECT_FALSE(read[1].unique);
    ASSERT_EQ(read[1].components.size(), 2u);
    EXPECT_EQ(read[1].components[1].offset, 20u);
    EXPECT_EQ(read[1].components[1].length, 2u);
}

TEST(KeyBlock, ReadingStopsAtTheBlocksEnd) {
    auto block = ks::mf::BuildKeyBlock({{true, {{0, 8}}}, {true, {{8, 4}}}});
    // Claims more keys and components than the bytes hold.
    block[7] = 200;
    block[14 + 1] = 50;
    const auto read = ks::mf::ReadKeyBlock(block.data(), block.size());
    // The block has 14 + 32 + 20 = 66 bytes, so (66 - 14) / 16 = 3 key entries fit, the third made
    // of component bytes. From key 1's components at 46, two of ten bytes remain.
    EXPECT_EQ(read.size(), (block.size() - 14) / 16);
    EXPECT_LE(read[0].components.size(), 2u);
}

}  // namespace
