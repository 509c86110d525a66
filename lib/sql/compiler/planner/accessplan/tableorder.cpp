// The reading order of a join group: tables whose key values come from
// other tables' rows are read after them, along the longest chain of such
// dependencies.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "lib/sql/compiler/planner/accessplan/accessplanner.h"

namespace ks::sql::planner {

namespace {

// Chains beyond this many are not followed: the enumeration branches at
// every table with several dependants, and planning must end in bounded time.
constexpr std::size_t kMaxChains = 4096;

using Chain = std::vector<DMBASETABLE_S*>;

bool Contains(const std::vector<DMBASETABLE_S*>& tables, const DMBASETABLE_S* table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

struct Dependencies {
    Planning& planning;
    const std::vector<DMBASETABLE_S*>& group;
    std::vector<DEPPAIR> pairs;

    bool Reachable(const DMBASETABLE_S* table) const {
        return planning.Known(table) || Contains(group, table);
    }

    void Add(const DEPPAIR& pair) {
        const bool known = std::any_of(pairs.begin(), pairs.end(), [&](const DEPPAIR& p) {
            return p.first == pair.first && p.second == pair.second && p.ikey == pair.ikey &&
                   p.icondition == pair.icondition && p.ipredicate == pair.ipredicate;
        });
        if (!known) {
            pairs.push_back(pair);
        }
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
            const std::vector<DMBASETABLE_S*> deps = Elements<DMBASETABLE_S>(p->dependencies);
            if (deps.empty()) {
                found = p->column->length > 0 &&
                        GetOffsetPredicates(table, ikey, icondition, alternative,
                                            offset + p->column->length, length - p->column->length,
                                            depth + 1);
                continue;
            }
            found = std::all_of(deps.begin(), deps.end(),
                                [&](const DMBASETABLE_S* d) { return d != table && Reachable(d); });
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
        for (KSLIST list : Elements<std::remove_pointer_t<KSLIST>>(table->searchlist)) {
            ++icondition;
            const std::vector<DMACCESSPREDICATE_S*> alternative =
                Elements<DMACCESSPREDICATE_S>(list);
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

struct Chains {
    const std::vector<DEPPAIR>& pairs;
    std::vector<Chain> chains;
    std::set<Chain> seen;

    bool Full() const { return chains.size() >= kMaxChains; }

    // Every pair that gives `pair.second` the same key value has its table in the chain.
    bool VerifyDependencies(const Chain& chain, const DEPPAIR& pair) const {
        return std::all_of(pairs.begin(), pairs.end(), [&](const DEPPAIR& p) {
            return p.second != pair.second || p.ikey != pair.ikey ||
                   p.icondition != pair.icondition || p.ipredicate != pair.ipredicate ||
                   Contains(chain, p.first);
        });
    }

    void AddChain(Chain chain) {
        if (!Full() && seen.insert(chain).second) {
            chains.push_back(std::move(chain));
        }
    }

    // Extends `chain` by `pair`: the first dependant of the new table goes
    // on in the same chain, every further one in a copy as it then stands.
    void CreateDependencies(Chain& chain, const DEPPAIR& pair) {
        if (Contains(chain, pair.second) || !VerifyDependencies(chain, pair)) {
            return;
        }
        chain.push_back(pair.second);
        bool first = true;
        for (const DEPPAIR& next : pairs) {
            // A pair whose table is in the chain already extends nothing.
            if (next.first != pair.second || Contains(chain, next.second)) {
                continue;
            }
            if (first) {
                first = false;
                CreateDependencies(chain, next);
            } else if (!Full()) {
                Chain copy = chain;
                CreateDependencies(copy, next);
                AddChain(std::move(copy));
            }
        }
    }
};

struct Candidate {
    std::size_t length = 0;
    bool filtered = false;
    int value = 0;
    DBCLEN covered = 0;
};

}  // namespace

std::vector<DMBASETABLE_S*> GetTableSequence(Planning& planning,
                                             const std::vector<DMBASETABLE_S*>& tables) {
    std::vector<DMBASETABLE_S*> order;
    std::vector<DMBASETABLE_S*> remaining = tables;
    while (!remaining.empty()) {
        Dependencies dependencies{planning, tables, {}};
        for (DMBASETABLE_S* table : remaining) {
            dependencies.CreateTableDep(table);
        }
        if (dependencies.pairs.empty()) {
            break;
        }
        // GetLinkedTableList: every chain the pairs make, then the best.
        Chains chains{dependencies.pairs, {}, {}};
        for (const DEPPAIR& pair : dependencies.pairs) {
            Chain chain{pair.first};
            chains.CreateDependencies(chain, pair);
            chains.AddChain(std::move(chain));
        }
        for (std::size_t i = 0; i < chains.chains.size(); ++i) {
            for (std::size_t j = 0; j < chains.chains[i].size(); ++j) {
                for (const DEPPAIR& pair : dependencies.pairs) {
                    if (pair.first == chains.chains[i][j]) {
                        Chain extended = chains.chains[i];
                        chains.CreateDependencies(extended, pair);
                        chains.AddChain(std::move(extended));
                    }
                }
            }
        }
        // GetBestTableList: the longest chain; among equal ones the first
        // table with the better key plans.
        std::map<const DMBASETABLE_S*, Candidate> firsts;
        const Chain* best = nullptr;
        Candidate bestvalues;
        for (const Chain& chain : chains.chains) {
            auto [at, made] = firsts.try_emplace(chain.front());
            Candidate& values = at->second;
            if (made) {
                const std::vector<DMKEYPLAN_S*> plans =
                    planning.Known(chain.front()) ? std::vector<DMKEYPLAN_S*>{}
                                                  : TableKeyPlans(planning, chain.front(), 0);
                values.filtered = !plans.empty();
                for (const DMKEYPLAN_S* plan : plans) {
                    values.value += plan->value_percentage;
                    values.covered += plan->length;
                    const auto* segment = static_cast<DMKEYVALUECANDIDATES_S*>(
                        plan->keyvaluecandidateslist->first->element);
                    const auto* first = static_cast<DMACCESSPREDICATE_S*>(
                        segment->accesspredicatelist->first->element);
                    values.filtered = values.filtered && first->type != DM_PREDICATE_GAP;
                }
                if (!plans.empty()) {
                    values.value /= static_cast<int>(plans.size());
                    values.covered /= static_cast<DBCLEN>(plans.size());
                }
            }
            values.length = chain.size();
            bool better = best == nullptr || values.length > bestvalues.length;
            if (!better && values.length == bestvalues.length) {
                if (values.filtered && bestvalues.filtered) {
                    const int difference = values.value - bestvalues.value;
                    better = std::abs(difference) >= 20 ? difference > 0
                                                        : values.covered > bestvalues.covered;
                } else {
                    better = values.filtered && !bestvalues.filtered;
                }
            }
            if (better) {
                best = &chain;
                bestvalues = values;
            }
        }
        bool placed = false;
        for (DMBASETABLE_S* table : best != nullptr ? *best : Chain{}) {
            if (!planning.Known(table) && !Contains(order, table) && Contains(tables, table)) {
                order.push_back(table);
                placed = true;
            }
        }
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
