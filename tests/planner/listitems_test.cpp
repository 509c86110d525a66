// The planner's walk over a list in place gives what a copy of it gives:
// the same elements in the same order, its size, first element and
// emptiness, for no list, an empty one and lists of one and more.
#include <algorithm>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::test {
namespace {

using ks::sql::planner::Each;
using ks::sql::planner::Elements;

struct ListCase {
    const char* name;
    int elements;  // -1: no list at all
};

TEST(PlannerListItems, WalkInPlaceMatchesTheCopy) {
    int values[5] = {10, 20, 30, 40, 50};
    for (const ListCase& list_case :
         {ListCase{"none", -1}, ListCase{"empty", 0}, ListCase{"one", 1}, ListCase{"five", 5}}) {
        SCOPED_TRACE(list_case.name);
        KSHEAP heap = ks_hpcreate(1024);
        ASSERT_NE(heap, nullptr);
        KSLIST list = list_case.elements < 0 ? nullptr : ks_lscreate(heap);
        for (int i = 0; i < list_case.elements; ++i) {
            ASSERT_NE(ks_lsinsert(list, KS_LS_TAIL, &values[i]), 0);
        }
        const std::vector<int*> copied = Elements<int>(list);
        const auto walked = Each<int>(list);
        const std::vector<int*> seen(walked.begin(), walked.end());
        EXPECT_EQ(seen, copied);
        EXPECT_EQ(walked.size(), copied.size());
        EXPECT_EQ(walked.empty(), copied.empty());
        EXPECT_EQ(static_cast<int>(copied.size()), std::max(list_case.elements, 0));
        for (std::size_t i = 0; i < copied.size(); ++i) {
            EXPECT_EQ(copied[i], &values[i]);
        }
        if (!walked.empty()) {
            EXPECT_EQ(walked.front(), &values[0]);
        }
        ks_hpdestroy(heap);
    }
}

// An element added while the walk is under way behind its place is met,
// as a walk over the list itself meets it; the copy was taken before.
TEST(PlannerListItems, ElementsAppendedBehindTheWalkAreMet) {
    int values[3] = {1, 2, 3};
    KSHEAP heap = ks_hpcreate(1024);
    ASSERT_NE(heap, nullptr);
    KSLIST list = ks_lscreate(heap);
    ASSERT_NE(ks_lsinsert(list, KS_LS_TAIL, &values[0]), 0);
    const std::vector<int*> before = Elements<int>(list);
    std::vector<int*> seen;
    for (int* value : Each<int>(list)) {
        seen.push_back(value);
        if (seen.size() < 3) {
            ASSERT_NE(ks_lsinsert(list, KS_LS_TAIL, &values[seen.size()]), 0);
        }
    }
    EXPECT_EQ(before, (std::vector<int*>{&values[0]}));
    EXPECT_EQ(seen, (std::vector<int*>{&values[0], &values[1], &values[2]}));
    ks_hpdestroy(heap);
}

}  // namespace
}  // namespace ks::test
