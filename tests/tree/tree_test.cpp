/*
 * Exercises the ordered tree through its C-style calls: insertion, lookup, cursor moves, deletion
 * and destruction, on small hand-picked trees and on ordered loads of up to 20000 nodes. Most
 * tests build a TestTree, fill it through Add, move its one cursor with At and compare element
 * pointers, which keeps equal values distinguishable. CheckTree returns an empty string for a
 * sound structure, while Walk and WalkWithCursor give the order to compare against. The cursor is
 * state carried from call to call: a move that finds nothing clears it, so the order of At calls
 * within a test matters.
 */
#include "lib/base/containers/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/tree/tree_checks.h"

namespace {

using ks::test::CheckTree;
using ks::test::CompareItems;
using ks::test::CompareLog;
using ks::test::Item;
using ks::test::ItemStore;
using ks::test::Walk;
using ks::test::WalkWithCursor;

std::vector<int> Values(const std::vector<Item*>& items) {
    std::vector<int> values;
    for (const Item* item : items) {
        values.push_back(item->value);
    }
    return values;
}

// What key points to depends on the code: an int rank for KS_TR_NUMBER, a saved TREEPOS for
// KS_TR_RESTORE, an element to compare with for the searches. The cast back holds because the
// tests insert Item pointers only.
Item* At(KSHANDLE cursor, int pos, void* key = nullptr) {
    return static_cast<Item*>(ks_trsetpos(cursor, pos, key));
}

// A tree of the caller's choice that frees itself and its cursor.
struct TestTree {
    explicit TestTree(int flags) : tree(ks_trcreate(nullptr, flags, &log, CompareItems)) {
        cursor = ks_tropen(tree);
    }
    // Runs before the members are destroyed, so the items and the log still exist while the tree
    // is taken down.
    ~TestTree() { ks_trdestroy(tree); }
    // The value must be acceptable to the tree: with flags 0 a repeated value is refused and fails
    // the test here.
    Item* Add(int value) {
        Item* item = store.Make(value);
        EXPECT_EQ(ks_trinsert(tree, item), 1) << value;
        return item;
    }
    // Declared before tree, and so constructed before ks_trcreate is handed its address.
    CompareLog log;
    ItemStore store;
    KSTREE tree;
    KSHANDLE cursor;
};

TEST(Tree, AscendingInsertionStaysBalancedAndSorted) {
    for (bool ascending : {true, false}) {
        TestTree t(0);
        std::vector<int> expected;
        for (int i = 1; i <= 1000; ++i) {
            // Both passes insert exactly 1 to 1000. Descending, i = 1 gives 1000 and i = 1000
            // gives 1, so the same sorted list is expected from either.
            t.Add(ascending ? i : 1001 - i);
            expected.push_back(i);
            ASSERT_EQ(CheckTree(t.tree), "") << "after " << i;
        }
        EXPECT_EQ(Values(WalkWithCursor(t.tree)), expected);
        ks::test::ShapeFacts facts;
        CheckTree(t.tree, &facts);
        EXPECT_EQ(facts.nodes, 1000u);
        EXPECT_LE(facts.height, 20) << "weight balance keeps 1000 nodes within 17 levels";
        EXPECT_GT(t.log.calls, 0) << "the parameter reaches the comparison";
    }
}

// Orders in which sorted loads, merges and work files arrive. Each grows a
// tree to thousands of nodes, which is then emptied from both ends: every
// node stays in balance and the height within the bound that balance gives.
TEST(Tree, InsertionOrdersKeepEveryNodeInBalance) {
    constexpr int kCount = 20000;
    struct Order {
        const char* name;
        int (*value)(int i);
    };
    // The tree takes no duplicates, so each order must yield kCount different values. Outside in
    // gives 0, 20000, 1, 19999 and so on; middle out gives 20000, 19999, 20001, 19998; interleaved
    // runs gives 0, 20000, 40000 up to 1980000, then 1, 20001, which makes 100 ascending runs of
    // 200 values each.
    const Order orders[] = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return kCount - i; }},
        {"outside in", [](int i) { return i % 2 == 0 ? i / 2 : kCount - i / 2; }},
        {"middle out", [](int i) { return i % 2 == 0 ? kCount + i / 2 : kCount - i / 2 - 1; }},
        {"interleaved runs", [](int i) { return (i % 100) * kCount + i / 100; }},
    };
    // Every step down leaves at most two thirds of the nodes below.
    const int height_bound = static_cast<int>(std::ceil(std::log(kCount) / std::log(1.5))) + 2;
    for (const Order& order : orders) {
        TestTree t(0);
        for (int i = 0; i < kCount; ++i) {
            t.Add(order.value(i));
        }
        ks::test::ShapeFacts facts;
        ASSERT_EQ(CheckTree(t.tree, &facts), "") << order.name;
        EXPECT_EQ(facts.nodes, static_cast<std::uint32_t>(kCount)) << order.name;
        // For 20000 nodes the bound is 27: ln 20000 / ln 1.5 is about 24.4, rounded up to 25, plus
        // 2.
        EXPECT_LE(facts.height, height_bound) << order.name;
        for (int i = 0; i < kCount; ++i) {
            // The first 10000 rounds take the smallest element and the rest take the largest. The
            // cursor has to be placed anew each round, because a deletion moves it to the
            // following element, and behind the last one there is none.
            ASSERT_NE(At(t.cursor, i < kCount / 2 ? KS_TR_FIRST : KS_TR_LAST), nullptr);
            ASSERT_EQ(ks_trdelete(t.cursor), 1);
            if (i % 1000 == 0) {
                ASSERT_EQ(CheckTree(t.tree), "") << order.name << ", " << i << " deleted";
            }
        }
        EXPECT_EQ(t.tree->root, nullptr) << order.name;
    }
}

TEST(Tree, EqualElementIsRefusedWithoutDuplicates) {
    TestTree t(0);
    Item* first = t.Add(5);
    Item* seven = t.Add(7);
    Item* equal = t.store.Make(5);
    EXPECT_EQ(ks_trinsert(t.tree, equal), 0);
    // Comparing pointers rather than values shows that the refused item did not replace the one
    // already stored.
    EXPECT_EQ(Walk(t.tree), (std::vector<Item*>{first, seven}));
    EXPECT_EQ(CheckTree(t.tree), "");
    // In a tree without duplicates KS_TR_ELEMENT matches by comparison, so a different Item with
    // the same value leads to the stored one. With duplicates it accepts the very element only.
    EXPECT_EQ(At(t.cursor, KS_TR_ELEMENT, equal), first) << "a search finds the equal element";
}

TEST(Tree, DuplicatesKeepInsertionOrder) {
    TestTree t(ks::tree::kAllowDuplicates);
    Item* a = t.Add(1);
    Item* b = t.Add(2);
    Item* a2 = t.Add(1);
    Item* probe = t.store.Make(1);
    EXPECT_EQ(Walk(t.tree), (std::vector<Item*>{a, a2, b}));
    EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_FIRST, probe), a);
    EXPECT_EQ(At(t.cursor, KS_TR_NEXT), a2);
    EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_LAST, probe), a2);
    EXPECT_EQ(At(t.cursor, KS_TR_PREVIOUS), a);
    EXPECT_EQ(At(t.cursor, KS_TR_ELEMENT, a2), a2);
    EXPECT_EQ(At(t.cursor, KS_TR_ELEMENT, probe), nullptr) << "equal, but not one of the tree's";
    // The failed search has cleared the cursor, so KS_TR_LAST must place it again before
    // KS_TR_PREVIOUS has somewhere to step from.
    EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr);
    EXPECT_EQ(At(t.cursor, KS_TR_LAST), b);
    EXPECT_EQ(At(t.cursor, KS_TR_PREVIOUS), a2) << "previous lands on the last duplicate";
}

TEST(Tree, FindNeedsNoCursor) {
    for (const int flags : {0, ks::tree::kAllowDuplicates}) {
        TestTree t(flags);
        EXPECT_EQ(ks_trfind(t.tree, t.store.Make(1)), nullptr) << "empty tree";
        Item* a = t.Add(1);
        Item* b = t.Add(3);
        // The second 1 makes the first of the equal elements differ from the last, so the lookup
        // below has to pick the right one.
        if (flags != 0) {
            t.Add(1);
        }
        EXPECT_EQ(ks_trfind(t.tree, t.store.Make(1)), a) << "the first of equal elements";
        EXPECT_EQ(ks_trfind(t.tree, t.store.Make(3)), b);
        EXPECT_EQ(ks_trfind(t.tree, t.store.Make(2)), nullptr);
        // The cursor was opened but never placed, so a lookup that went through it would leave a
        // position behind here.
        EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr) << "the cursor has not moved";
    }
    EXPECT_EQ(ks_trfind(nullptr, nullptr), nullptr);
}

// Inserting only what is new takes one descent: as many comparisons as a
// search, where a search and an insert take twice that.
TEST(Tree, InsertNewRefusesAnEqualElementInOneDescent) {
    // ks_trinsertnew refuses an equal element even where the tree's flags allow duplicates, so
    // both kinds of tree must give the same results.
    for (const int flags : {0, ks::tree::kAllowDuplicates}) {
        SCOPED_TRACE(flags);
        CompareLog log;
        KSTREE tree = ks_trcreate(nullptr, flags, &log, CompareItems);
        ItemStore store;
        std::vector<Item*> kept;
        std::vector<int> values;
        for (int i = 0; i < 3000; ++i) {
            // 7919 and 1000 have no common factor, so any 1000 consecutive i reach each remainder
            // once: 0, 919, 838, 757 and so on. The largest product, 2999 * 7919, still fits an
            // int.
            values.push_back((i * 7919) % 1000);  // each of 0..999 three times
        }
        // The smallest and the largest int, where a comparison by subtraction would overflow. The
        // largest comes twice, so its second copy must be refused.
        values.push_back(-2147483647 - 1);
        values.push_back(2147483647);
        values.push_back(2147483647);
        for (int value : values) {
            Item* item = store.Make(value);
            // Starts out non-null, so a successful insert passes the check below only if the call
            // resets it to null.
            void* equal = item;
            const int inserted = ks_trinsertnew(tree, item, &equal);
            // A plain scan of the accepted items serves as the model. Only accepted items enter
            // kept, so at most one of them has this value.
            void* first = nullptr;
            for (Item* k : kept) {
                if (k->value == value) {
                    first = k;
                }
            }
            ASSERT_EQ(inserted, first == nullptr ? 1 : 0) << value;
            ASSERT_EQ(equal, first) << "the element already there, or null";
            if (inserted == 1) {
                kept.push_back(item);
            }
        }
        EXPECT_EQ(CheckTree(tree), "") << "refused inserts leave the counts sound";
        EXPECT_EQ(Walk(tree).size(), kept.size());
        // A value already there, in a tree of 1,002: one descent.
        log.calls = 0;
        void* equal = nullptr;
        EXPECT_EQ(ks_trinsertnew(tree, store.Make(500), &equal), 0);
        // The count was reset just before, so it covers this one call. The limit is 21
        // comparisons, against the 1,002 that looking at every element would take.
        EXPECT_LE(log.calls, 2 * 10 + 1) << "one path from the root";
        // 5000 lies outside the values loaded above and is accepted; the out parameter may be
        // null.
        EXPECT_EQ(ks_trinsertnew(tree, store.Make(5000), nullptr), 1) << "no place for the equal";
        ks_trdestroy(tree);
    }
    // Any non-null start value will do, and its own address is at hand. The call has to clear it
    // even when there is no tree.
    void* equal = &equal;
    EXPECT_EQ(ks_trinsertnew(nullptr, nullptr, &equal), 0);
    EXPECT_EQ(equal, nullptr);
}

// Ranks start at 0 and count elements, not nodes. With duplicates the order is 10, 10, 20, 20, 30,
// 30, 40, 40, so rank 3 is the second 20.
TEST(Tree, RankCountsDuplicatesOneByOne) {
    for (int flags : {0, ks::tree::kAllowDuplicates}) {
        TestTree t(flags);
        std::vector<Item*> items;
        for (int v : {30, 10, 20, 40}) {
            items.push_back(t.Add(v));
            if (flags != 0) {
                items.push_back(t.Add(v));
            }
        }
        std::vector<Item*> sorted = Walk(t.tree);
        for (int n = 0; n < static_cast<int>(sorted.size()); ++n) {
            EXPECT_EQ(At(t.cursor, KS_TR_NUMBER, &n), sorted[n]) << n;
        }
        // The element count is itself the first rank out of range: 4 without duplicates, 8 with
        // them.
        int count = static_cast<int>(sorted.size());
        int negative = -1;
        EXPECT_EQ(At(t.cursor, KS_TR_NUMBER, &count), nullptr);
        EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr) << "no position beyond the last";
        EXPECT_EQ(At(t.cursor, KS_TR_NUMBER, &negative), nullptr);
        EXPECT_EQ(At(t.cursor, KS_TR_NUMBER, nullptr), nullptr);
    }
}

TEST(Tree, SavedPositionIsRestored) {
    TestTree t(ks::tree::kAllowDuplicates);
    for (int v : {4, 2, 4, 9, 4, 1}) {
        t.Add(v);
    }
    // In order the elements are 1, 2, 4, 4, 4, 9, so rank 3 is the middle one of three equal
    // elements. A restore that remembered only the node could not tell it from its neighbours.
    int n = 3;
    Item* saved_item = At(t.cursor, KS_TR_NUMBER, &n);
    // The cursor handle points to a TREEPOS, and copying that structure saves the position. The
    // tree does not change between the copy and the restore.
    ks::tree::TREEPOS saved = *static_cast<ks::tree::PTREEPOS>(t.cursor);
    At(t.cursor, KS_TR_FIRST);
    EXPECT_EQ(At(t.cursor, KS_TR_RESTORE, &saved), saved_item);
    // Index 4 is the third 4. Had the restore landed on the first 4, the next element would be
    // index 3 instead.
    EXPECT_EQ(At(t.cursor, KS_TR_NEXT), Walk(t.tree)[4]) << "the duplicate was restored too";
    EXPECT_EQ(At(t.cursor, KS_TR_RESTORE, nullptr), nullptr);
    EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr) << "a null restore clears the cursor";
}

// Codes that find nothing leave no position; codes a cursor without a
// position cannot follow return null; unknown codes change nothing.
TEST(Tree, MovesThatFindNothing) {
    TestTree t(0);
    EXPECT_EQ(At(t.cursor, KS_TR_FIRST), nullptr) << "empty tree";
    EXPECT_EQ(At(t.cursor, KS_TR_ROOT), nullptr);
    for (int v : {1, 2, 3}) {
        t.Add(v);
    }
    Item* missing = t.store.Make(99);
    struct Case {
        int setup;  // code that places the cursor first
        int code;
        const char* what;
    };
    // The child cases hold for whatever shape the tree takes: the smallest element has no less
    // child and the largest no greater child.
    const Case cases[] = {
        {KS_TR_LAST, KS_TR_NEXT, "past the last"},
        {KS_TR_FIRST, KS_TR_PREVIOUS, "before the first"},
        {KS_TR_FIRST, KS_TR_ELEMENT, "search without match"},
        {KS_TR_FIRST, KS_TR_SEARCH_FIRST, "search without match"},
        {KS_TR_FIRST, KS_TR_SEARCH_LAST, "search without match"},
        {KS_TR_FIRST, KS_TR_LESS, "missing child"},
        {KS_TR_FIRST, KS_TR_LESS_FIRST, "missing child"},
        {KS_TR_LAST, KS_TR_GREATER, "missing child"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(At(t.cursor, c.setup), nullptr);
        EXPECT_EQ(At(t.cursor, c.code, missing), nullptr) << c.what;
        EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr) << c.what << ": no position left";
        // Relative moves must stay null once the position is lost, and not start again from either
        // end.
        for (int follow :
             {KS_TR_NEXT, KS_TR_PREVIOUS, KS_TR_LESS, KS_TR_GREATER, KS_TR_LESS_FIRST}) {
            EXPECT_EQ(At(t.cursor, follow), nullptr) << c.what << ", then " << follow;
        }
    }
    Item* first = At(t.cursor, KS_TR_FIRST);
    // Unlike a known move that finds nothing, an unknown code returns null and leaves the cursor
    // where it stood.
    for (int code : {14, 100, -1}) {
        EXPECT_EQ(At(t.cursor, code), nullptr) << code;
        EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), first) << code << " moved the cursor";
    }
}

// The shape moves agree with the nodes' links and pick the duplicate each
// code names.
TEST(Tree, ShapeMovesFollowTheLinks) {
    TestTree t(ks::tree::kAllowDuplicates);
    for (int v = 1; v <= 15; ++v) {
        t.Add(v);
        t.Add(v);
    }
    ks::tree::PNODE root = t.tree->root;
    // The cases below read through both child links, so a missing child has to stop the test here.
    ASSERT_NE(root->less, nullptr);
    ASSERT_NE(root->greater, nullptr);
    struct Case {
        int code;
        ks::tree::PNODE node;
        bool last_duplicate;
    };
    // Stepping to the less child lands on its last duplicate, the one nearest in order to the node
    // left behind; KS_TR_LESS_FIRST asks for the first instead. Stepping to the greater child
    // lands on its first.
    const Case cases[] = {
        {KS_TR_LESS, root->less, true},
        {KS_TR_LESS_FIRST, root->less, false},
        {KS_TR_GREATER, root->greater, false},
    };
    for (const Case& c : cases) {
        // Each case starts again from the root, since the previous one moved the cursor to a
        // child.
        EXPECT_EQ(At(t.cursor, KS_TR_ROOT), root->first->element);
        void* expected = c.last_duplicate ? c.node->last->element : c.node->first->element;
        EXPECT_EQ(At(t.cursor, c.code), expected) << c.code;
    }
}

TEST(Tree, DeletingTheLastOfTwoDuplicatesKeepsTheFirst) {
    TestTree t(ks::tree::kAllowDuplicates);
    Item* a = t.Add(1);
    Item* a2 = t.Add(1);
    Item* b = t.Add(2);
    // Found by identity, so the cursor stands on the second copy and not on the first. The
    // deletion then has to shorten the node's chain and leave the node in place.
    ASSERT_EQ(At(t.cursor, KS_TR_ELEMENT, a2), a2);
    EXPECT_EQ(ks_trdelete(t.cursor), 1);
    EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), b) << "the cursor moves to the next element";
    EXPECT_EQ(At(t.cursor, KS_TR_FIRST), a);
    // a2 is out of the tree but still exists, so it can serve as a probe. With one copy left,
    // first and last search must agree on a.
    EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_FIRST, a2), a);
    EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_LAST, a2), a);
    EXPECT_EQ(Walk(t.tree), (std::vector<Item*>{a, b}));
    EXPECT_EQ(CheckTree(t.tree), "");
}

// A node with children is really taken out of the tree, in trees with and
// without duplicates, and searches keep working around the gap.
TEST(Tree, DeletionRemovesNodesWithChildren) {
    for (int flags : {0, ks::tree::kAllowDuplicates}) {
        TestTree t(flags);
        std::vector<Item*> items;
        for (int v = 1; v <= 31; ++v) {
            items.push_back(t.Add(v));
            if (flags != 0) {
                t.Add(v);
            }
        }
        // With duplicates the elements hang on the node's chain and are read through first;
        // without them the node holds its element itself.
        Item* top =
            static_cast<Item*>(flags != 0 ? t.tree->root->first->element : t.tree->root->element);
        ASSERT_NE(t.tree->root->less, nullptr);
        ASSERT_NE(t.tree->root->greater, nullptr);
        const int copies = flags != 0 ? 2 : 1;
        // A node with two copies leaves the tree only when the second is deleted, so the deletion
        // has to run once per copy.
        for (int i = 0; i < copies; ++i) {
            ASSERT_NE(At(t.cursor, KS_TR_SEARCH_FIRST, top), nullptr);
            EXPECT_EQ(ks_trdelete(t.cursor), 1);
        }
        // The values are consecutive and the root had a greater child, so a next element must
        // exist and its value is one higher.
        EXPECT_EQ(At(t.cursor, KS_TR_CURRENT)->value, top->value + 1)
            << "moved to the next element";
        EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_FIRST, top), nullptr) << "the element is gone";
        EXPECT_EQ(CheckTree(t.tree), "");
        // lcount and gcount count nodes, not duplicates: 31 nodes less one gives 30 for both kinds
        // of tree, although the one with duplicates still holds 60 elements.
        EXPECT_EQ(t.tree->root->lcount + t.tree->root->gcount + 1, 30u);
        for (Item* item : items) {
            if (item != top) {
                EXPECT_EQ(At(t.cursor, KS_TR_SEARCH_FIRST, item)->value, item->value);
            }
        }
        Item* again = t.store.Make(top->value);
        EXPECT_EQ(ks_trinsert(t.tree, again), 1) << "its place is free again";
        EXPECT_EQ(CheckTree(t.tree), "");
    }
}

TEST(Tree, DeleteNeedsAPosition) {
    TestTree t(0);
    EXPECT_EQ(ks_trdelete(t.cursor), 0) << "empty tree";
    Item* only = t.Add(1);
    // A new cursor has no position even when the tree has elements, so there is nothing to delete
    // until a move places it.
    EXPECT_EQ(ks_trdelete(t.cursor), 0) << "no position";
    EXPECT_EQ(At(t.cursor, KS_TR_FIRST), only);
    EXPECT_EQ(ks_trdelete(t.cursor), 1);
    EXPECT_EQ(At(t.cursor, KS_TR_CURRENT), nullptr) << "no element after the last";
    EXPECT_EQ(t.tree->root, nullptr);
    EXPECT_EQ(t.tree->first, nullptr);
    EXPECT_EQ(t.tree->last, nullptr);
    EXPECT_EQ(ks_trdelete(t.cursor), 0);
    EXPECT_EQ(ks_trdelete(nullptr), 0);
}

// Destroying a tree that lives in the caller's heap gives every node and
// duplicate back: building and destroying trees over and over needs no new
// heap areas after the first round.
TEST(Tree, DestroyInTheCallersHeapFreesEverything) {
    KSHEAP heap = ks_hpcreate(4096);
    ItemStore store;
    std::vector<Item*> items;
    for (int v = 0; v < 200; ++v) {
        // 200 items over 100 values, so each value comes twice and destruction has duplicates to
        // give back as well as nodes.
        items.push_back(store.Make(v % 100));
    }
    // Counts the areas chained from the heap handle, which is itself the first of them.
    auto areas = [heap] {
        int count = 0;
        for (KSHEAP area = heap; area != nullptr; area = area->next) {
            ++count;
        }
        return count;
    };
    int after_first_round = 0;
    for (int round = 0; round < 5; ++round) {
        KSTREE tree = ks_trcreate(heap, ks::tree::kAllowDuplicates, nullptr, CompareItems);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->heap, heap);
        // Marks the heap as the caller's: destroying the tree must leave it usable, since the next
        // round allocates from it again.
        EXPECT_EQ(tree->private_, 0);
        for (Item* item : items) {
            ASSERT_EQ(ks_trinsert(tree, item), 1);
        }
        EXPECT_EQ(ks_trdestroy(tree), 1);
        // The first round may have to enlarge the heap, so its area count is the baseline. Nodes
        // left behind would add up over the four later rounds and force new areas.
        if (round == 0) {
            after_first_round = areas();
        }
    }
    EXPECT_EQ(areas(), after_first_round);
    EXPECT_EQ(ks_trdestroy(nullptr), 0);
    ks_hpdestroy(heap);
}

TEST(Tree, NullArguments) {
    EXPECT_EQ(ks_trinsert(nullptr, nullptr), 0);
    EXPECT_EQ(ks_tropen(nullptr), nullptr);
    EXPECT_EQ(ks_trsetpos(nullptr, KS_TR_FIRST, nullptr), nullptr);
    // Closing a null cursor reports success, whereas the other calls here answer null arguments
    // with 0 or null.
    EXPECT_EQ(ks_trclose(nullptr), 1);
}

}  // namespace
