// The pages of GnuCOBOL's Berkeley DB files, read and damaged on purpose as
// a writer killed mid-write can leave them, without Berkeley DB itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch_files.h"

namespace ks::test {

// Berkeley DB page header fields (host byte order) of GnuCOBOL's files.
inline constexpr std::size_t kPageSizeAt = 20;
inline constexpr std::size_t kLastPageAt = 32;
inline constexpr std::size_t kPreviousPageAt = 12;
inline constexpr std::size_t kNextPageAt = 16;
inline constexpr std::size_t kPageTypeAt = 25;
inline constexpr std::size_t kPageNumberAt = 8;
inline constexpr unsigned char kInternalPage = 3;
inline constexpr unsigned char kLeafPage = 5;
// A leaf of the tree Berkeley DB keeps a long run of one duplicate key in.
inline constexpr unsigned char kDuplicateLeafPage = 6;

inline std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The first leaf page of each chain of leaves of page type `type` in the
// B-tree file `bytes` (whole pages): the tree's own leaves (one chain), or
// the leaves of the trees Berkeley DB keeps the entries of one duplicate
// key in, each its own chain.
inline std::vector<std::uint32_t> FirstLeaves(const std::string& bytes, unsigned char type) {
    const std::uint32_t page = Word(bytes, kPageSizeAt);
    const std::uint32_t last = Word(bytes, kLastPageAt);
    std::vector<std::uint32_t> firsts;
    for (std::uint32_t p = 1; p <= last; ++p) {
        const std::size_t at = std::size_t{p} * page;
        if (static_cast<unsigned char>(bytes[at + kPageTypeAt]) == type &&
            Word(bytes, at + kPreviousPageAt) == 0) {
            firsts.push_back(p);
        }
    }
    return firsts;
}

// The first leaf page of the B-tree file `bytes`; 0 for none.
inline std::uint32_t FirstLeaf(const std::string& bytes) {
    const std::vector<std::uint32_t> firsts = FirstLeaves(bytes, kLeafPage);
    return firsts.empty() ? 0 : firsts.front();
}

// The chain of leaves from `first` on (no longer than the file's pages).
inline std::vector<std::uint32_t> LeafChain(const std::string& bytes, std::uint32_t first) {
    const std::uint32_t page = Word(bytes, kPageSizeAt);
    const std::uint32_t last = Word(bytes, kLastPageAt);
    std::vector<std::uint32_t> leaves;
    for (std::uint32_t p = first; p != 0 && leaves.size() <= last;
         p = Word(bytes, std::size_t{p} * page + kNextPageAt)) {
        leaves.push_back(p);
    }
    return leaves;
}

// Which leaves a test makes lead back: the tree's own, or those of the
// longest run of one duplicate key's entries kept in a tree of their own.
enum class LoopedLeaves { kTree, kLongestDuplicateRun };

// The leaves of `which` in the B-tree file `bytes` (whole pages), in the
// order their links give: the tree's own, or the longest run's.
inline std::vector<std::uint32_t> LeavesOf(const std::string& bytes, LoopedLeaves which) {
    std::vector<std::uint32_t> leaves;
    for (const std::uint32_t first :
         FirstLeaves(bytes, which == LoopedLeaves::kTree ? kLeafPage : kDuplicateLeafPage)) {
        std::vector<std::uint32_t> chain = LeafChain(bytes, first);
        if (chain.size() > leaves.size()) {
            leaves = std::move(chain);
        }
        if (which == LoopedLeaves::kTree) {
            break;
        }
    }
    return leaves;
}

// The number of leaves of `which` in the B-tree file `path`.
inline std::size_t LeafCount(const std::string& path, LoopedLeaves which = LoopedLeaves::kTree) {
    const std::string bytes = ReadFileBytes(path);
    return bytes.size() > 64 ? LeavesOf(bytes, which).size() : 0;
}

// A B-tree whose leaf `from` (counted from 0 along the leaves of `which`)
// leads back to leaf `to`, before it: reading on from there would meet the
// entries of leaves `to` to `from` again and again.
inline void MakeLeafLeadBack(const std::string& path, LoopedLeaves which, std::size_t from,
                             std::size_t to) {
    std::string bytes = ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 64u);
    const std::uint32_t page = Word(bytes, kPageSizeAt);
    ASSERT_GE(bytes.size(), std::size_t{page} * (Word(bytes, kLastPageAt) + 1));
    const std::vector<std::uint32_t> leaves = LeavesOf(bytes, which);
    ASSERT_LT(to, from);
    ASSERT_LT(from, leaves.size()) << "fewer than " << from + 1 << " leaf pages";
    std::memcpy(bytes.data() + std::size_t{leaves[from]} * page + kNextPageAt, &leaves[to],
                sizeof leaves[to]);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// A B-tree whose third leaf page (of `which`) leads back to the second:
// reading on from there would meet the second and third pages' entries
// again and again.
inline void MakeLeavesLoop(const std::string& path, LoopedLeaves which = LoopedLeaves::kTree) {
    MakeLeafLeadBack(path, which, 2, 1);
}

// A page of a B-tree file a test zeroes, as a writer killed after it wrote
// a later page leaves one never written.
enum class ZeroedPage { kRoot, kMiddleLeaf, kLast };

// The number of the page `which` of the B-tree file `bytes` (whole pages):
// its root (page 1 of a file of one tree), the leaf halfway along its chain
// of leaves, or its last page; 0 for none.
inline std::uint32_t PageToZero(const std::string& bytes, ZeroedPage which) {
    const std::uint32_t last = Word(bytes, kLastPageAt);
    if (which != ZeroedPage::kMiddleLeaf) {
        return which == ZeroedPage::kRoot ? 1 : last;
    }
    const std::vector<std::uint32_t> leaves = LeafChain(bytes, FirstLeaf(bytes));
    return leaves.empty() ? 0 : leaves[leaves.size() / 2];
}

// Zeroes the page `which` of the B-tree file `path`; its number, or 0 where
// the file has no such page.
inline std::uint32_t ZeroPage(const std::string& path, ZeroedPage which) {
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 64) {
        return 0;
    }
    const std::uint32_t page = Word(bytes, kPageSizeAt);
    if (page == 0 || bytes.size() < std::size_t{page} * (Word(bytes, kLastPageAt) + 1)) {
        return 0;
    }
    const std::uint32_t number = PageToZero(bytes, which);
    if (number == 0) {
        return 0;
    }
    std::memset(bytes.data() + std::size_t{number} * page, 0, page);
    return WriteFileBytes(path, bytes) ? number : 0;
}

}  // namespace ks::test
