// Filling an empty tree at once from elements in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/base/containers/tree.h"
#include "tests/tree/tree_checks.h"

namespace {

using ks::test::CheckTree;
using ks::test::CompareItems;
using ks::test::Item;
using ks::test::ItemStore;
using ks::test::Walk;
using ks::test::WalkWithCursor;

// `flags` goes to ks_trcreate, and `built` tells whether ks_trbuild accepts the values; if not,
// the tree must stay empty.
struct BuildCase {
    const char* name;
    std::vector<int> values;  // in the order given to the build
    int flags;
    bool built;
};

// A tree filled by ks_trbuild beside one filled by ks_trinsert in the same
// order; both must hold the same elements in the same order.
TEST(TreeBuild, GivesWhatInsertionsInTheSameOrderGive) {
    std::vector<int> many;
    for (int i = 0; i < 5000; ++i) {
        many.push_back(i / 3);  // runs of three equal values
    }
    // The smallest int is written as a difference because 2147483648 does not fit an int. With
    // both extremes present, a comparison by subtraction would overflow.
    std::vector<int> negative_edges = {-2147483647 - 1, -1, 0, 0, 1, 2147483647};
    const BuildCase cases[] = {
        {"nothing", {}, ks::tree::kAllowDuplicates, true},
        {"one element", {7}, 0, true},
        {"ascending, no duplicates", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, true},
        {"equal neighbours keep the order given",
         {1, 1, 2, 2, 2, 3},
         ks::tree::kAllowDuplicates,
         true},
        {"edges of int", negative_edges, ks::tree::kAllowDuplicates, true},
        {"thousands in runs", many, ks::tree::kAllowDuplicates, true},
        {"an equal pair without duplicates", {1, 2, 2, 3}, 0, false},
        {"out of order", {1, 3, 2}, ks::tree::kAllowDuplicates, false},
        {"out of order at the end", many, ks::tree::kAllowDuplicates, false},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        ItemStore store;
        std::vector<void*> elements;
        for (int value : c.values) {
            elements.push_back(store.Make(value));
        }
        // The case is picked by its name, which must match the table. Its -1 follows 5000 elements
        // in good order that end in 1666, so the build meets the fault only at the last element
        // and must still leave nothing behind.
        if (std::string(c.name) == "out of order at the end") {
            elements.push_back(store.Make(-1));
        }
        KSTREE built = ks_trcreate(nullptr, c.flags, nullptr, CompareItems);
        ASSERT_NE(built, nullptr);
        // In the "nothing" case data() may be null, and a count of zero must still succeed.
        EXPECT_EQ(ks_trbuild(built, elements.data(), elements.size()), c.built ? 1 : 0);
        EXPECT_EQ(CheckTree(built), "");
        if (c.built) {
            KSTREE inserted = ks_trcreate(nullptr, c.flags, nullptr, CompareItems);
            for (void* e : elements) {
                ASSERT_EQ(ks_trinsert(inserted, e), 1);
            }
            // Walk returns pointers, so equal values must also come in the same order, not merely
            // in the same number.
            EXPECT_EQ(Walk(built), Walk(inserted));
            EXPECT_EQ(WalkWithCursor(built), Walk(inserted));
            ks_trdestroy(inserted);
        } else {
            EXPECT_TRUE(Walk(built).empty()) << "a refused build leaves the tree empty";
            EXPECT_EQ(built->root, nullptr);
        }
        // The tree goes on as any other: inserts and deletes keep it sound.
        std::vector<Item*> later;
        // None of these values occurs in any case, so trees that refuse duplicates accept them as
        // well.
        for (int value : {1000000, -1000000, 1000001}) {
            later.push_back(store.Make(value));
            EXPECT_EQ(ks_trinsert(built, later.back()), 1);
            EXPECT_EQ(CheckTree(built), "");
        }
        KSHANDLE cursor = ks_tropen(built);
        // The cursor stays in use across deletions: after each one, KS_TR_CURRENT must give a
        // remaining element, and null only when the tree is empty. An early null would end the
        // loop and fail the Walk check below.
        for (void* e = ks_trsetpos(cursor, KS_TR_FIRST, nullptr); e != nullptr;) {
            ks_trdelete(cursor);
            e = ks_trsetpos(cursor, KS_TR_CURRENT, nullptr);
            ASSERT_EQ(CheckTree(built), "");
        }
        EXPECT_TRUE(Walk(built).empty());
        ks_trclose(cursor);
        ks_trdestroy(built);
    }
}

TEST(TreeBuild, RefusedForATreeThatHoldsElements) {
    ItemStore store;
    KSTREE tree = ks_trcreate(nullptr, ks::tree::kAllowDuplicates, nullptr, CompareItems);
    Item* held = store.Make(5);
    ASSERT_EQ(ks_trinsert(tree, held), 1);
    // 1 and 9 are in order and differ from 5, so the element already held is the only reason for
    // refusal.
    void* more[] = {store.Make(1), store.Make(9)};
    EXPECT_EQ(ks_trbuild(tree, more, 2), 0);
    EXPECT_EQ(Walk(tree), (std::vector<Item*>{held}));
    EXPECT_EQ(ks_trbuild(nullptr, more, 2), 0);
    EXPECT_EQ(ks_trbuild(tree, nullptr, 2), 0);
    ks_trdestroy(tree);
}

TEST(TreeBuild, ShapeIsBalancedForEveryCount) {
    ItemStore store;
    std::vector<void*> elements;
    // The pass for `count` builds from the values 0 to count - 1, since the next element is added
    // only at the end: pass 3 builds {0, 1, 2}. CheckTree tests the balance of each node, so sizes
    // that do not divide evenly are covered too. The elements belong to the store and are used
    // again after each tree is destroyed.
    for (int count = 0; count <= 300; ++count) {
        KSTREE tree = ks_trcreate(nullptr, 0, nullptr, CompareItems);
        ASSERT_EQ(ks_trbuild(tree, elements.data(), elements.size()), 1);
        ks::test::ShapeFacts facts;
        ASSERT_EQ(CheckTree(tree, &facts), "") << count;
        EXPECT_EQ(facts.nodes, elements.size());
        ks_trdestroy(tree);
        elements.push_back(store.Make(count));
    }
}

}  // namespace
