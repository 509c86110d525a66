// The reading order of a join group: tables whose key values come from
// other tables' rows are read after them, along the longest chain of such
// dependencies.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory_resource>
#include <numeric>
#include <span>
#include <unordered_set>

#include "lib/files/filetypes.h"
#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::sql::planner {

namespace {

// Chains beyond this many are not followed: the enumeration branches at
// every table with several dependants, and planning must end in bounded time.
constexpr std::size_t kMaxChains = 4096;

// The vectors of one round of the ordering take their room from its arena:
// a buffer on the stack first, blocks of the C library beyond it, all given
// back when the round ends. A vector of chains hands the arena on to its
// chains.
using Chain = std::pmr::vector<DMBASETABLE_S*>;
using ChainList = std::pmr::vector<Chain>;
using PairList = std::pmr::vector<DEPPAIR>;

bool Contains(std::span<DMBASETABLE_S* const> tables, const DMBASETABLE_S* table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// The pair of `pairs` equal to `pair` in all its parts, or null.
const DEPPAIR* GetDependencyPair(const PairList& pairs, const DEPPAIR& pair) {
    const auto at = std::find_if(pairs.begin(), pairs.end(), [&](const DEPPAIR& p) {
        return p.first == pair.first && p.second == pair.second && p.ikey == pair.ikey &&
               p.icondition == pair.icondition && p.ipredicate == pair.ipredicate;
    });
    return at != pairs.end() ? &*at : nullptr;
}

struct Dependencies {
    Planning& planning;
    const std::vector<DMBASETABLE_S*>& group;
    PairList pairs;

    bool Reachable(const DMBASETABLE_S* table) const {
        return planning.Known(table) || Contains(group, table);
    }

    void Add(const DEPPAIR& pair) {
        if (GetDependencyPair(pairs, pair) == nullptr) {
            pairs.push_back(pair);
        }
    }

    // Whether every table a predicate of `table` depends on is known or of
    // the group, and none is `table` itself.
    bool VerifyPredicateTables(const DMBASETABLE_S* table,
                               const ListItems<DMBASETABLE_S>& deps) const {
        return std::all_of(deps.begin(), deps.end(),
                           [&](const DMBASETABLE_S* d) { return d != table && Reachable(d); });
    }

    // Pairs of the predicates at `offset`; whether the last such predicate
    // gave any.
    bool GetOffsetPredicates(DMBASETABLE_S* table, int ikey, int icondition,
                             const std::vector<DMACCESSPREDICATE_S*>& alternative, DBCLEN offset,
                             DBCLEN length, int depth) {
        bool found = false;
        if (length <= 0 || depth > static_cast<int>(alternative.size())) {
            return false;
        }
        for (std::size_t i = 0; i < alternative.size(); ++i) {
            const DMACCESSPREDICATE_S* p = alternative[i];
            if (p->column == nullptr || p->column->offset != offset) {
                continue;
            }
            const ListItems<DMBASETABLE_S> deps = Each<DMBASETABLE_S>(p->dependencies);
            if (deps.empty()) {
                found = p->column->length > 0 &&
                        GetOffsetPredicates(table, ikey, icondition, alternative,
                                            offset + p->column->length, length - p->column->length,
                                            depth + 1);
                continue;
            }
            found = VerifyPredicateTables(table, deps);
            if (found) {
                for (DMBASETABLE_S* d : deps) {
                    Add({d, table, ikey, icondition, static_cast<int>(i) + 1});
                }
            }
        }
        return found;
    }

    void CreateTableDep(DMBASETABLE_S* table) {
        if (table->table == nullptr) {
            return;
        }
        int icondition = 0;
        std::vector<DMACCESSPREDICATE_S*> alternative;
        for (KSLIST list : Each<std::remove_pointer_t<KSLIST>>(table->searchlist)) {
            ++icondition;
            const ListItems<DMACCESSPREDICATE_S> items(list);
            alternative.assign(items.begin(), items.end());
            for (int k = 1; k <= table->table->keys; ++k) {
                const DSKEY_S* key = DSKeyAt(table->table, k);
                for (int c = 1; key != nullptr && c <= key->components; ++c) {
                    const DSCOMPONENT* component = DSComponentAt(key, c);
                    if (GetOffsetPredicates(table, k, icondition, alternative, component->offset,
                                            component->length, 0)) {
                        break;
                    }
                }
            }
        }
    }
};

// A chain's hash over its tables in order, for finding equal chains.
struct ChainHash {
    std::size_t operator()(std::span<DMBASETABLE_S* const> chain) const {
        std::size_t hash = chain.size();
        for (const DMBASETABLE_S* table : chain) {
            hash = hash * 1000003u ^ std::hash<const DMBASETABLE_S*>{}(table);
        }
        return hash;
    }
};

using ChainSet = std::unordered_set<TableList, ChainHash>;

// The chains made so far, each by its place in the list: the list holds
// every chain once, a new one added only when no equal one is there. The
// places lie in a table of their own, found by the chains' hashes and
// probed in turn, which grows by doubling at half full.
class ChainIndex {
  public:
    explicit ChainIndex(ChainList& chains) : chains_(chains), slots_(chains.get_allocator()) {}

    // Adds the last chain of the list to the index, or drops it from the
    // list when an equal one is there; whether it stayed.
    bool KeepLast() {
        if (2 * (count_ + 1) > slots_.size()) {
            Grow();
        }
        const std::size_t place = chains_.size() - 1;
        std::size_t* slot = Find(chains_[place]);
        if (*slot != kEmpty) {
            chains_.pop_back();
            return false;
        }
        *slot = place;
        ++count_;
        return true;
    }
    // Forgets every place, when the list is made anew.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), kEmpty);
        count_ = 0;
    }

  private:
    static constexpr std::size_t kEmpty = SIZE_MAX;

    // The slot holding a chain equal to `chain`, or the empty one where it
    // would go.
    std::size_t* Find(const Chain& chain) {
        const std::size_t mask = slots_.size() - 1;
        const std::size_t hash = ChainHash{}(chain);
        std::size_t at = hash & mask;
        while (slots_[at] != kEmpty && chains_[slots_[at]] != chain) {
            at = (at + 1) & mask;
        }
        return &slots_[at];
    }
    void Grow() {
        std::pmr::vector<std::size_t> old(std::max<std::size_t>(16, 2 * slots_.size()), kEmpty,
                                          slots_.get_allocator());
        old.swap(slots_);
        for (std::size_t place : old) {
            if (place != kEmpty) {
                *Find(chains_[place]) = place;
            }
        }
    }

    ChainList& chains_;
    std::pmr::vector<std::size_t> slots_;
    std::size_t count_ = 0;
};

// The places of the pairs by their first tables, each table's in their
// order: they lie together in one list, and each table's range is found
// through a table of the tables, probed in turn from a hash of the address.
class PairsByFirst {
  public:
    explicit PairsByFirst(const PairList& pairs)
        : places_(pairs.size(), pairs.get_allocator()), slots_(pairs.get_allocator()) {
        std::iota(places_.begin(), places_.end(), std::size_t{0});
        std::stable_sort(places_.begin(), places_.end(), [&](std::size_t a, std::size_t b) {
            return std::less<const DMBASETABLE_S*>{}(pairs[a].first, pairs[b].first);
        });
        std::size_t size = 8;
        while (size < 2 * places_.size()) {
            size *= 2;
        }
        slots_.resize(size);
        for (std::size_t begin = 0; begin < places_.size();) {
            const DMBASETABLE_S* table = pairs[places_[begin]].first;
            std::size_t end = begin + 1;
            while (end < places_.size() && pairs[places_[end]].first == table) {
                ++end;
            }
            slots_[SlotOf(table)] = {table, begin, end};
            begin = end;
        }
    }

    std::span<const std::size_t> Of(const DMBASETABLE_S* table) const {
        const Slot& slot = slots_[SlotOf(table)];
        return {places_.data() + slot.begin, slot.end - slot.begin};
    }

  private:
    struct Slot {
        const DMBASETABLE_S* table = nullptr;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // The slot of `table`, or the empty one where it would go.
    std::size_t SlotOf(const DMBASETABLE_S* table) const {
        const std::size_t mask = slots_.size() - 1;
        const auto address = reinterpret_cast<std::uintptr_t>(table);
        std::size_t at = static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15u) & mask;
        while (slots_[at].table != nullptr && slots_[at].table != table) {
            at = (at + 1) & mask;
        }
        return at;
    }

    std::pmr::vector<std::size_t> places_;
    std::pmr::vector<Slot> slots_;
};

struct Chains {
    explicit Chains(const PairList& all)
        : pairs(all),
          by_first(all),
          needs(all.get_allocator()),
          needs_from(all.get_allocator()),
          chains(all.get_allocator()) {
        needs_from.reserve(pairs.size() + 1);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            needs_from.push_back(needs.size());
            for (const DEPPAIR& p : pairs) {
                if (p.second == pairs[i].second && p.ikey == pairs[i].ikey &&
                    p.icondition == pairs[i].icondition && p.ipredicate == pairs[i].ipredicate) {
                    needs.push_back(p.first);
                }
            }
        }
        needs_from.push_back(needs.size());
    }

    const PairList& pairs;
    PairsByFirst by_first;
    // For each pair, from needs_from[pair] on, the firsts of every pair that
    // gives its second the same key value.
    std::pmr::vector<DMBASETABLE_S*> needs;
    std::pmr::vector<std::size_t> needs_from;
    ChainList chains;
    ChainIndex seen{chains};

    bool Full() const { return chains.size() >= kMaxChains; }

    // The places of the pairs whose first is `table`, in their order.
    std::span<const std::size_t> PairsFrom(const DMBASETABLE_S* table) const {
        return by_first.Of(table);
    }

    // Every pair that gives `pairs[pair].second` the same key value has its table in the chain.
    bool VerifyDependencies(const Chain& chain, std::size_t pair) const {
        return std::all_of(needs.begin() + static_cast<std::ptrdiff_t>(needs_from[pair]),
                           needs.begin() + static_cast<std::ptrdiff_t>(needs_from[pair + 1]),
                           [&](const DMBASETABLE_S* first) { return Contains(chain, first); });
    }

    void AddChain(Chain chain) {
        if (!Full()) {
            chains.push_back(std::move(chain));
            seen.KeepLast();
        }
    }

    // Extends `chain` by the pair at `pair`: the first dependant of the new
    // table goes on in the same chain, every further one in a copy as it
    // then stands.
    // Whether the pair at `pair` extends `chain` at all.
    bool Extends(const Chain& chain, std::size_t pair) const {
        return !Contains(chain, pairs[pair].second) && VerifyDependencies(chain, pair);
    }

    void CreateDependencies(Chain& chain, std::size_t pair) {
        if (!Extends(chain, pair)) {
            return;
        }
        DMBASETABLE_S* second = pairs[pair].second;
        chain.push_back(second);
        bool first = true;
        for (std::size_t next : PairsFrom(second)) {
            // A pair whose table is in the chain already extends nothing.
            if (Contains(chain, pairs[next].second)) {
                continue;
            }
            if (first) {
                first = false;
                CreateDependencies(chain, next);
            } else if (!Full()) {
                Chain copy(chain, chain.get_allocator());
                CreateDependencies(copy, next);
                AddChain(std::move(copy));
            }
        }
    }
};

// The dependency pairs of the `remaining` tables of a group.
PairList CreateDependencyPairs(Planning& planning, const std::vector<DMBASETABLE_S*>& group,
                               std::span<DMBASETABLE_S* const> remaining,
                               std::pmr::memory_resource* arena) {
    Dependencies dependencies{planning, group, PairList(arena)};
    for (DMBASETABLE_S* table : remaining) {
        dependencies.CreateTableDep(table);
    }
    return std::move(dependencies.pairs);
}

// Every chain the pairs make, each once: a chain from each pair, then each
// chain extended by the pairs of its tables. A chain equal to one already
// made is not added again, so the extension ends.
ChainList GetLinkedTableList(const PairList& pairs) {
    Chains chains(pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Chain chain({pairs[i].first}, pairs.get_allocator());
        chains.CreateDependencies(chain, i);
        chains.chains.push_back(std::move(chain));
    }
    ChainList made = std::move(chains.chains);
    chains.chains.clear();
    chains.seen.Clear();
    for (Chain& chain : made) {
        chains.chains.push_back(std::move(chain));
        chains.seen.KeepLast();
    }
    for (std::size_t i = 0; i < chains.chains.size(); ++i) {
        for (std::size_t j = 0; j < chains.chains[i].size(); ++j) {
            for (std::size_t pair : chains.PairsFrom(chains.chains[i][j])) {
                // A chain the pair leaves as it is is there already.
                if (!chains.Extends(chains.chains[i], pair)) {
                    continue;
                }
                Chain extended(chains.chains[i], chains.chains.get_allocator());
                chains.CreateDependencies(extended, pair);
                chains.AddChain(std::move(extended));
            }
        }
    }
    return std::move(chains.chains);
}

struct Candidate {
    std::size_t length = 0;
    bool filtered = false;
    KeyPlanAverages averages;
};

// Whether the chain's second table, without conditions of its own, is read
// one record at most for each row of its first (a unique key all compared
// equal): the first then holds the side of a join that refers to the
// other's key, and reading it first reads the other by its unique key, or
// once into a row index, instead of a run of records through a duplicate
// key for each row of the other. Where the other has conditions of its
// own, reading it first may leave few of its rows to look up, and where
// the first lies on a temporary file, a record found through its
// duplicate key costs about what one read in order does: the order stays
// as it was.
class Lookups {
  public:
    explicit Lookups(Planning& planning) : planning_(planning) {}

    bool Of(const Chain& chain) {
        if (chain.size() < 2) {
            return false;
        }
        const auto [at, made] = seen_.try_emplace({chain[0], chain[1]}, false);
        if (made && chain[0]->table != nullptr && chain[0]->table->filetype != FH_TEMP &&
            !OwnConditions(chain[1])) {
            planning_.known.push_back(chain[0]);
            at->second = ReadsOneRecord(TableKeyPlans(planning_, chain[1], 0));
            planning_.known.pop_back();
        }
        return at->second;
    }

  private:
    // Whether a term of WHERE reads `table` alone (true without a plan).
    bool OwnConditions(const DMBASETABLE_S* table) const {
        if (planning_.plan == nullptr) {
            return true;
        }
        for (const DMCONJUNCT_S* conjunct : Each<DMCONJUNCT_S>(planning_.plan->conjunctlist)) {
            const auto tables = Each<DMBASETABLE_S>(conjunct->tables);
            if (tables.size() == 1 &&
                (tables.front() == table ||
                 (table->handle != 0 && tables.front()->handle == table->handle))) {
                return true;
            }
        }
        return false;
    }

    Planning& planning_;
    std::map<std::pair<const DMBASETABLE_S*, const DMBASETABLE_S*>, bool> seen_;
};

// The longest chain; among equal ones the first table with the better key
// plans (first filtered, then the higher mean value percentage by 20 or
// more, then the greater mean covered length); between two whose first
// tables have no filter, the one whose second table a unique key reads;
// else the earlier chain.
const Chain* GetBestTableList(Planning& planning, const ChainList& chains) {
    Lookups lookups(planning);
    // The first tables weighed so far, each once (a few a group).
    std::vector<std::pair<const DMBASETABLE_S*, Candidate>> firsts;
    const Chain* best = nullptr;
    Candidate bestvalues;
    // Only the longest chains can be best: the key plans of the first
    // tables of shorter ones are never weighed.
    std::size_t longest = 0;
    for (const Chain& chain : chains) {
        longest = std::max(longest, chain.size());
    }
    for (const Chain& chain : chains) {
        if (chain.size() < longest) {
            continue;
        }
        auto at = std::find_if(firsts.begin(), firsts.end(),
                               [&](const auto& first) { return first.first == chain.front(); });
        const bool made = at == firsts.end();
        if (made) {
            at = firsts.emplace(firsts.end(), chain.front(), Candidate{});
        }
        Candidate& values = at->second;
        if (made) {
            const std::vector<DMKEYPLAN_S*> plans = planning.Known(chain.front())
                                                        ? std::vector<DMKEYPLAN_S*>{}
                                                        : TableKeyPlans(planning, chain.front(), 0);
            values.filtered = IsFirstFiltered(plans);
            values.averages = GetAverageKeyPlanValues(plans);
        }
        values.length = chain.size();
        bool better = best == nullptr || values.length > bestvalues.length;
        if (!better && values.length == bestvalues.length) {
            if (values.filtered && bestvalues.filtered) {
                const int difference = values.averages.value - bestvalues.averages.value;
                better = std::abs(difference) >= 20
                             ? difference > 0
                             : values.averages.length > bestvalues.averages.length;
            } else if (values.filtered || bestvalues.filtered) {
                better = values.filtered;
            } else {
                better = lookups.Of(chain) && !lookups.Of(*best);
            }
        }
        if (better) {
            best = &chain;
            bestvalues = values;
        }
    }
    return best;
}

}  // namespace

TableList CopyList(const TableList& list) {
    return list;
}

void RemoveDuplicateTableLists(std::vector<TableList>& lists) {
    ChainSet seen;
    std::vector<TableList> kept;
    for (TableList& list : lists) {
        if (seen.insert(list).second) {
            kept.push_back(std::move(list));
        }
    }
    lists = std::move(kept);
}

KeyPlanAverages GetAverageKeyPlanValues(const std::vector<DMKEYPLAN_S*>& plans) {
    KeyPlanAverages averages;
    for (const DMKEYPLAN_S* plan : plans) {
        averages.value += plan->value_percentage;
        averages.length += plan->length;
    }
    if (!plans.empty()) {
        averages.value /= static_cast<int>(plans.size());
        averages.length /= static_cast<DBCLEN>(plans.size());
    }
    return averages;
}

bool IsFirstFiltered(const std::vector<DMKEYPLAN_S*>& plans) {
    return !plans.empty() && std::all_of(plans.begin(), plans.end(), [](const DMKEYPLAN_S* plan) {
        const auto* segment =
            static_cast<DMKEYVALUECANDIDATES_S*>(plan->keyvaluecandidateslist->first->element);
        const auto* first =
            static_cast<DMACCESSPREDICATE_S*>(segment->accesspredicatelist->first->element);
        return first->type != DM_PREDICATE_GAP;
    });
}

std::vector<DMBASETABLE_S*> GetTableSequence(Planning& planning,
                                             const std::vector<DMBASETABLE_S*>& tables) {
    std::vector<DMBASETABLE_S*> order;
    // The tables left only shrink: their room is taken once.
    std::array<std::byte, 512> remaining_room;
    std::pmr::monotonic_buffer_resource remaining_arena(remaining_room.data(),
                                                        remaining_room.size());
    std::pmr::vector<DMBASETABLE_S*> remaining(tables.begin(), tables.end(), &remaining_arena);
    while (!remaining.empty()) {
        // A round's pairs and chains, given back when the round ends: an
        // arena kept across rounds would hold every round's chains at once.
        std::array<std::byte, 4096> scratch;
        std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
        const PairList pairs = CreateDependencyPairs(planning, tables, remaining, &arena);
        if (pairs.empty()) {
            break;
        }
        const ChainList chains = GetLinkedTableList(pairs);
        const Chain* best = GetBestTableList(planning, chains);
        const bool placed =
            best != nullptr && CopyListDistinct(order, *best, [&](DMBASETABLE_S* table) {
                return !planning.Known(table) && Contains(tables, table);
            });
        std::erase_if(remaining, [&](DMBASETABLE_S* table) { return Contains(order, table); });
        // A pass that places nothing would repeat itself.
        if (!placed) {
            break;
        }
    }
    for (DMBASETABLE_S* table : tables) {
        if (!Contains(order, table)) {
            order.push_back(table);
        }
    }
    return order;
}

}  // namespace ks::sql::planner
