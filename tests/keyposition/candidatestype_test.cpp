// The type of a key component's values: that of its first access
// predicate, a single value where it has none.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/sql/execution/fetch/keyscan.h"

namespace ks::test {
namespace {

// KSLIST is itself a pointer type, so the pointer is removed to name the type that unique_ptr
// holds. A null list never reaches the deleter.
struct ListDeleter {
    void operator()(std::remove_pointer_t<KSLIST>* list) const { ks_lsdestroy(list); }
};

TEST(KeyComponent, GetCandidatesType) {
    struct Case {
        const char* name;
        std::vector<int> types;  // of the component's predicates, in order
        // Tells a missing list from an empty one; both have no types. Where it is false, types
        // must be empty, as there is no list to insert into.
        bool has_list;
        int expected;
    };
    const Case cases[] = {
        {"no list", {}, false, DM_PREDICATE_VALUE},
        {"an empty list", {}, true, DM_PREDICATE_VALUE},
        {"a single value", {DM_PREDICATE_VALUE}, true, DM_PREDICATE_VALUE},
        {"an IN list", {DM_PREDICATE_LIST}, true, DM_PREDICATE_LIST},
        {"a subquery's rows", {DM_PREDICATE_SUBQUERY}, true, DM_PREDICATE_SUBQUERY},
        {"a gap", {DM_PREDICATE_GAP}, true, DM_PREDICATE_GAP},
        {"the first decides", {DM_PREDICATE_LIST, DM_PREDICATE_VALUE}, true, DM_PREDICATE_LIST},
        {"a value before a list", {DM_PREDICATE_VALUE, DM_PREDICATE_SUBQUERY}, true,
         DM_PREDICATE_VALUE},
    };
    // No candidate at all also counts as a single value.
    EXPECT_EQ(sql::execution::GetCandidatesType(nullptr), DM_PREDICATE_VALUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<std::remove_pointer_t<KSLIST>, ListDeleter> list(
            c.has_list ? ks_lscreate(nullptr) : nullptr);
        // Sized before the loop, so the addresses given to the list stay put.
        std::vector<DMACCESSPREDICATE_S> predicates(c.types.size());
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            predicates[i].type = c.types[i];
            // Inserting at the tail keeps the order of types: in "the first decides",
            // DM_PREDICATE_LIST stays ahead of DM_PREDICATE_VALUE and is the expected result.
            ASSERT_NE(ks_lsinsert(list.get(), KS_LS_TAIL, &predicates[i]), 0);
        }
        DMKEYVALUECANDIDATES_S candidate{};
        // The candidate only borrows the list; the unique_ptr destroys it at the end of each case.
        candidate.accesspredicatelist = list.get();
        EXPECT_EQ(sql::execution::GetCandidatesType(&candidate), c.expected);
    }
}

}  // namespace
}  // namespace ks::test
