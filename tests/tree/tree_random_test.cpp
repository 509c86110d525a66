// Random insertions, searches, walks, saved positions and deletions checked
// against std::multiset, with a fixed seed so that any failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/base/containers/tree.h"
#include "tests/tree/tree_checks.h"

namespace {

using ks::test::CheckTree;
using ks::test::CompareItems;
using ks::test::Item;

struct ByValue {
    bool operator()(const Item* a, const Item* b) const { return a->value < b->value; }
};
// Equal elements follow one another in insertion order, as in the tree.
using Model = std::multiset<Item*, ByValue>;

struct Scenario {
    const char* name;
    int flags;
    int value_range;  // small ranges give many duplicates
};

class RandomTree : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        tree_ = ks_trcreate(nullptr, GetParam().flags, nullptr, CompareItems);
        cursor_ = ks_tropen(tree_);
        ASSERT_NE(cursor_, nullptr);
    }
    void TearDown() override { ks_trdestroy(tree_); }

    std::uint32_t Random(std::uint32_t below) { return static_cast<std::uint32_t>(rng_() % below); }
    bool Duplicates() const { return GetParam().flags != 0; }
    Item* At(int pos, void* key = nullptr) {
        return static_cast<Item*>(ks_trsetpos(cursor_, pos, key));
    }
    Item* AtRank(std::size_t n) {
        int rank = static_cast<int>(n);
        return At(KS_TR_NUMBER, &rank);
    }
    Model::iterator ModelAt(std::size_t n) { return std::next(model_.begin(), n); }
    Item* ModelItem(Model::iterator it) { return it == model_.end() ? nullptr : *it; }

    void Insert() {
        Item* item = store_.Make(static_cast<int>(Random(GetParam().value_range)));
        bool accepted = Duplicates() || model_.count(item) == 0;
        ASSERT_EQ(ks_trinsert(tree_, item), accepted ? 1 : 0) << item->value;
        if (accepted) {
            model_.insert(item);
        }
    }

    // Deletes at the cursor and checks that it moved to the element that
    // followed the deleted one.
    void DeleteAt(Model::iterator it) {
        ASSERT_EQ(ks_trdelete(cursor_), 1);
        Model::iterator next = model_.erase(it);
        ASSERT_EQ(At(KS_TR_CURRENT), ModelItem(next));
    }

    // Puts the cursor on an element picked at random by rank; the model's
    // iterator for it, or end() when the tree is empty.
    Model::iterator PlaceAtRandom() {
        if (model_.empty()) {
            return model_.end();
        }
        std::size_t n = Random(static_cast<std::uint32_t>(model_.size()));
        Model::iterator it = ModelAt(n);
        EXPECT_EQ(AtRank(n), *it) << "rank " << n;
        return it;
    }

    void DeleteByRank() {
        Model::iterator it = PlaceAtRandom();
        if (it != model_.end() && !HasFailure()) {
            DeleteAt(it);
        }
    }

    void DeleteByElement() {
        if (model_.empty()) {
            return;
        }
        Model::iterator it = ModelAt(Random(static_cast<std::uint32_t>(model_.size())));
        ASSERT_EQ(At(KS_TR_ELEMENT, *it), *it);
        DeleteAt(it);
    }

    void Search() {
        Item* probe = store_.Make(static_cast<int>(Random(GetParam().value_range)));
        auto [low, high] = model_.equal_range(probe);
        bool found = low != high;
        ASSERT_EQ(At(KS_TR_SEARCH_FIRST, probe), found ? *low : nullptr);
        ASSERT_EQ(At(KS_TR_SEARCH_LAST, probe), found ? *std::prev(high) : nullptr);
        // Without duplicates an equal element is found by code 5 too; with
        // them only the element itself is.
        ASSERT_EQ(At(KS_TR_ELEMENT, probe), found && !Duplicates() ? *low : nullptr);
        // The first element not below the probe (strict: above it), where
        // the cursor then stands.
        const auto order = [&](void* element) { return CompareItems(nullptr, probe, element); };
        auto* pos = static_cast<ks::tree::PTREEPOS>(cursor_);
        for (const bool strict : {false, true}) {
            const auto bound = strict ? high : low;
            bool equal = !found;
            ASSERT_EQ(ks::tree::SearchLowerBound(pos, order, strict, &equal), ModelItem(bound));
            // Equal only where the probe's first equal element is the bound.
            ASSERT_EQ(equal, found && !strict);
            if (bound != model_.end()) {
                ASSERT_EQ(At(KS_TR_NEXT), ModelItem(std::next(bound)));
            }
        }
    }

    void WalkFromRank() {
        Model::iterator it = PlaceAtRandom();
        if (it == model_.end()) {
            return;
        }
        for (int step = 0; step < 20; ++step) {
            bool forward = Random(2) == 0;
            Item* got = At(forward ? KS_TR_NEXT : KS_TR_PREVIOUS);
            if (forward ? std::next(it) == model_.end() : it == model_.begin()) {
                ASSERT_EQ(got, nullptr);
                ASSERT_EQ(At(KS_TR_CURRENT), nullptr);
                return;
            }
            it = forward ? std::next(it) : std::prev(it);
            ASSERT_EQ(got, *it) << "step " << step;
        }
    }

    void SaveAndRestore() {
        Model::iterator it = PlaceAtRandom();
        if (it == model_.end()) {
            return;
        }
        ks::tree::TREEPOS saved = *static_cast<ks::tree::PTREEPOS>(cursor_);
        At(Random(2) == 0 ? KS_TR_FIRST : KS_TR_LAST);
        ASSERT_EQ(At(KS_TR_RESTORE, &saved), *it);
        ASSERT_EQ(At(KS_TR_NEXT), ModelItem(std::next(it)));
    }

    void CheckAll(int step) {
        ASSERT_EQ(CheckTree(tree_), "") << "step " << step;
        std::vector<Item*> expected(model_.begin(), model_.end());
        ASSERT_EQ(ks::test::Walk(tree_), expected) << "step " << step;
        ASSERT_EQ(ks::test::WalkWithCursor(tree_), expected) << "step " << step;
    }

    KSTREE tree_ = nullptr;
    KSHANDLE cursor_ = nullptr;
    ks::test::ItemStore store_;
    Model model_;
    std::mt19937 rng_{20240611};
};

// Enough steps to grow the tree to thousands of nodes, far beyond the
// sizes where small subtrees and the root are restructured alike, then to
// empty it again.
TEST_P(RandomTree, AgreesWithMultiset) {
    constexpr int kSteps = 12000;
    std::size_t largest = 0;
    for (int step = 0; step < kSteps; ++step) {
        std::uint32_t dice = Random(100);
        if (dice < 60) {
            Insert();
        } else if (dice < 70) {
            DeleteByRank();
        } else if (dice < 76) {
            DeleteByElement();
        } else if (dice < 86) {
            Search();
        } else if (dice < 95) {
            WalkFromRank();
        } else {
            SaveAndRestore();
        }
        if (HasFailure()) {
            FAIL() << "step " << step;
        }
        largest = std::max(largest, model_.size());
        if (step % 250 == 0) {
            CheckAll(step);
        }
    }
    CheckAll(kSteps);
    EXPECT_GT(largest, 1000u);
    ks::test::ShapeFacts facts;
    CheckTree(tree_, &facts);
    EXPECT_LE(facts.height, 30) << "for " << facts.nodes << " nodes";

    for (int step = 0; !model_.empty(); ++step) {
        DeleteByRank();
        if (HasFailure()) {
            FAIL() << "emptying, step " << step;
        }
        if (step % 250 == 0) {
            CheckAll(step);
        }
    }
    EXPECT_EQ(tree_->root, nullptr);
    EXPECT_EQ(At(KS_TR_FIRST), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Trees, RandomTree,
                         ::testing::Values(Scenario{"duplicates", ks::tree::kAllowDuplicates, 1500},
                                           Scenario{"unique", 0, 100000},
                                           Scenario{"unique_dense", 0, 3000}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
