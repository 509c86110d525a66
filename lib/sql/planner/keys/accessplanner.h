// The access planner: the reading order of each join group and the key plans
// of every table, chosen once per statement from the tables' keys and the
// access predicates whose values are known when the table is read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory_resource>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/base/memory/heap.h"
#include "lib/sql/planner/keyplan.h"
#include "lib/sql/planner/rowindex.h"
#include "lib/sql/planner/tabletree.h"

namespace ks::sql::planner {

// One planning: where records go, and the tables whose current rows are
// known (enclosing queries, tables placed so far).
struct Planning {
    DBCHANDLE queue;
    KSHEAP heap;
    std::vector<const DMBASETABLE_S*> known;
    const DMQUERYPLAN_S* plan = nullptr;  // the plan planned
    // The handle cells of the tables placed so far that are read one
    // record at most for each row of those before them.
    mutable std::vector<DBCLEN> single;

    bool Known(const DMBASETABLE_S* table) const;
    // Whether every table the predicate depends on is known.
    bool VerifyAccessDependencies(const DMACCESSPREDICATE_S* predicate) const;
    // A zeroed record, or null.
    void* Allocate(std::size_t size) const;
    template <typename T>
    T* New() const {
        return static_cast<T*>(Allocate(sizeof(T)));
    }
    KSLIST List() const;
    void Append(KSLIST list, void* element) const;
};

// The elements of a list, in order, read in place: planning walks lists
// thousands of times a statement, and a copy each time would be as many
// small blocks taken from and given back to the C library. The list must
// not change while they are walked.
template <typename T>
class ListItems {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        explicit iterator(const ks::list::tagELEMENT* node) : node_(node) {}
        T* operator*() const { return static_cast<T*>(node_->element); }
        iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const iterator&) const = default;

      private:
        const ks::list::tagELEMENT* node_ = nullptr;
    };

    explicit ListItems(KSLIST list) : first_(list != nullptr ? list->first : nullptr) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }
    bool empty() const { return first_ == nullptr; }
    T* front() const { return static_cast<T*>(first_->element); }
    std::size_t size() const {
        std::size_t count = 0;
        for (auto* node = first_; node != nullptr; node = node->next) {
            ++count;
        }
        return count;
    }

  private:
    const ks::list::tagELEMENT* first_;
};

template <typename T>
ListItems<T> Each(KSLIST list) {
    return ListItems<T>(list);
}

// The elements of a list, in order, copied: for callers that keep them or
// change the list meanwhile.
template <typename T>
std::vector<T*> Elements(KSLIST list) {
    const ListItems<T> items(list);
    return std::vector<T*>(items.begin(), items.end());
}

// Whether a predicate may position a read of `key` of `table`: its value is
// known, and a range only where the key sorts as the column's values do, or
// its alternative holds one half of a key that sorts negative values last
// (`halved`).
bool Usable(const Planning& planning, const DMACCESSPREDICATE_S* predicate, const DSTABLE_S* table,
            const DSKEY_S* key, bool halved);
// The columns of which an alternative holds one half of the values, found
// in one pass so that an alternative of many predicates is not read again
// for each of them.
class HalvedColumns {
  public:
    explicit HalvedColumns(KSLIST alternative);
    bool Holds(const DSCOLUMN_S* column) const;

  private:
    std::set<std::pair<DBCLEN, DBCLEN>> columns_;  // offset and length
};

// The segments of a key that the usable predicates of one alternative cover.
// Its vectors live as long as one key plan is worked out: they take their
// room from the caller's scratch memory.
struct Coverage {
    const Planning& planning;
    std::span<DMACCESSPREDICATE_S* const> predicates;  // the alternative's usable ones
    std::pmr::vector<DMKEYVALUECANDIDATES_S*> segments;
    std::pmr::vector<DMACCESSPREDICATE_S*> starting;  // predicates that start at a segment

    // Covers a key component of `length` bytes from `offset`; the bytes
    // covered, gaps included.
    DBCLEN GetComponentPredicates(DBCLEN offset, DBCLEN length);

  private:
    // The predicate a segment at `offset` starts with: =, > or >= first,
    // else any that fits; null for a gap.
    DMACCESSPREDICATE_S* GetComponentAccessPredicate(DBCLEN offset, DBCLEN length) const;
    DMACCESSPREDICATE_S* Gap(DBCLEN offset, DBCLEN length) const;
};

// The best of `predicates` on exactly the bytes of `picked`, starting from
// `picked`: = beats every other relation; between two =, a single value
// beats a list, a list beats a subquery, a shorter list a longer one; > or
// >= beats <, <= and none; otherwise the earlier stays.
DMACCESSPREDICATE_S* GetBestColumnAccessPredicate(std::span<DMACCESSPREDICATE_S* const> predicates,
                                                  DMACCESSPREDICATE_S* picked);

// The predicates of an alternative whose dependencies are satisfied: the
// filters a key plan of it checks on each record.
void GetFilterPredicates(const Planning& planning, KSLIST alternative, KSLIST filters);

// The key plan of key `ikey` of `table` for one alternative; null when no
// predicate reaches the key.
DMKEYPLAN_S* DetermineKeyPlan(const Planning& planning, const DMBASETABLE_S* table, int ikey,
                              KSLIST alternative);
// The best key plan of each alternative; empty when some alternative has
// none (the table is read sequentially). `onlykey` (not 0) restricts the
// keys tried to that one.
std::vector<DMKEYPLAN_S*> TableKeyPlans(const Planning& planning, const DMBASETABLE_S* table,
                                        int onlykey);
// Whether a table's key plans read one record at most: one plan, every
// byte of a unique key compared equal with a single value.
bool ReadsOneRecord(const std::vector<DMKEYPLAN_S*>& plans);
// Which row indexes a table without a key plan may be read through.
enum class RowIndexUse {
    kByColumn,  // by a column of its one alternative (a LEFT, RIGHT or FULL join's table)
    kEquality,  // that, else by an expression of an ANDed equality
    kEvery,     // that, else of every row: read once per row of an earlier table
};
// The index of the rows of a table that no key plan reads, by a column an
// equality compares with a value of a table read before (its only
// alternative), else as `use` allows; null when there is none.
DMROWINDEX_S* RowIndexPlan(const Planning& planning, const DMBASETABLE_S* table, RowIndexUse use);
// The index a table read by a key plan turns to in a run once its keyed
// reads outweigh one reading of the table: where each row of the tables
// before it costs one keyed read (an equality on every byte of a unique
// key), by the column of such an equality, unless the tables before give
// one row at most; null otherwise. Notes in `planning.single` a table so
// read.
DMROWINDEX_S* KeyedRowIndexPlan(const Planning& planning, const DMBASETABLE_S* table,
                                const std::vector<DMKEYPLAN_S*>& plans);
// Writes the table's access list, unless it is read sequentially or known;
// without a key plan, its row index.
void DetermineTablePlan(const Planning& planning, DMBASETABLE_S* table, int onlykey = 0,
                        RowIndexUse use = RowIndexUse::kEquality);

// The mean value percentage and mean covered length of a table's key plans
// (0 without plans).
struct KeyPlanAverages {
    int value = 0;
    DBCLEN length = 0;
};
KeyPlanAverages GetAverageKeyPlanValues(const std::vector<DMKEYPLAN_S*>& plans);
// Whether a table has key plans and each starts with a predicate, not a gap.
bool IsFirstFiltered(const std::vector<DMKEYPLAN_S*>& plans);

// A chain of tables, each of which gives key values to a later one.
using TableList = std::vector<DMBASETABLE_S*>;
// A copy of `list` as it stands, to be extended apart from it.
TableList CopyList(const TableList& list);
// Appends to `target` the tables of `source` it does not hold yet and
// `admit` accepts, in `source`'s order; whether any was appended.
template <typename Source, typename Admit>
bool CopyListDistinct(TableList& target, const Source& source, Admit admit) {
    bool appended = false;
    for (DMBASETABLE_S* table : source) {
        if (std::find(target.begin(), target.end(), table) == target.end() && admit(table)) {
            target.push_back(table);
            appended = true;
        }
    }
    return appended;
}
// Drops every list equal to an earlier one (the same tables in the same
// order), the rest keeping their order.
void RemoveDuplicateTableLists(std::vector<TableList>& lists);

// The reading order of a join group's tables (given in FROM order).
std::vector<DMBASETABLE_S*> GetTableSequence(Planning& planning,
                                             const std::vector<DMBASETABLE_S*>& tables);

void CreateAccessPlan(DBCHANDLE queue, KSHEAP heap, DMQUERYPLAN_S* plan);

}  // namespace ks::sql::planner
