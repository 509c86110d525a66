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

using Chain = TableList;

bool Contains(const std::vector<DMBASETABLE_S*>& tables, const DMBASETABLE_S* table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// The pair of `pairs` equal to `pair` in all its parts, or null.
const DEPPAIR* GetDependencyPair(const std::vector<DEPPAIR>& pairs, const DEPPAIR& pair) {
    const auto at = std::find_if(pairs.begin(), pairs.end(), [&](const DEPPAIR& p) {
        return p.first == pair.first && p.second == pair.second && p.ikey == pair.ikey &&
               p.icondition == pair.icondition && p.ipredicate == pair.ipredicate;
    });
    return at != pairs.end() ? &*at : nullptr;
}

struct Dependencies {
    Planning& planning;
    const std::vector<DMBASETABLE_S*>& group;
    std::vector<DEPPAIR> pairs;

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
                               const std::vector<DMBASETABLE_S*>& deps) const {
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
            const std::vector<DMBASETABLE_S*> deps = Elements<DMBASETABLE_S>(p->dependencies);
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
                Chain copy = CopyList(chain);
                CreateDependencies(copy, next);
                AddChain(std::move(copy));
            }
        }
    }
};

// The dependency pairs of the `remaining` tables of a group.
std::vector<DEPPAIR> CreateDependencyPairs(Planning& planning,
                                           const std::vector<DMBASETABLE_S*>& group,
                                           const std::vector<DMBASETABLE_S*>& remaining) {
    Dependencies dependencies{planning, group, {}};
    for (DMBASETABLE_S* table : remaining) {
        dependencies.CreateTableDep(table);
    }
    return std::move(dependencies.pairs);
}

// Every chain the pairs make, each once: a chain from each pair, then each
// chain extended by the pairs of its tables. A chain equal to one already
// made is not added again, so the extension ends.
std::vector<Chain> GetLinkedTableList(const std::vector<DEPPAIR>& pairs) {
    Chains chains{pairs, {}, {}};
    for (const DEPPAIR& pair : pairs) {
        Chain chain{pair.first};
        chains.CreateDependencies(chain, pair);
        chains.chains.push_back(std::move(chain));
    }
    RemoveDuplicateTableLists(chains.chains);
    chains.seen.insert(chains.chains.begin(), chains.chains.end());
    for (std::size_t i = 0; i < chains.chains.size(); ++i) {
        for (std::size_t j = 0; j < chains.chains[i].size(); ++j) {
            for (const DEPPAIR& pair : pairs) {
                if (pair.first == chains.chains[i][j]) {
                    Chain extended = CopyList(chains.chains[i]);
                    chains.CreateDependencies(extended, pair);
                    chains.AddChain(std::move(extended));
                }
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

// The longest chain; among equal ones the first table with the better key
// plans (first filtered, then the higher mean value percentage by 20 or
// more, then the greater mean covered length), else the earlier chain.
const Chain* GetBestTableList(const Planning& planning, const std::vector<Chain>& chains) {
    std::map<const DMBASETABLE_S*, Candidate> firsts;
    const Chain* best = nullptr;
    Candidate bestvalues;
    for (const Chain& chain : chains) {
        auto [at, made] = firsts.try_emplace(chain.front());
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
            } else {
                better = values.filtered && !bestvalues.filtered;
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
    std::set<TableList> seen;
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
    std::vector<DMBASETABLE_S*> remaining = tables;
    while (!remaining.empty()) {
        const std::vector<DEPPAIR> pairs = CreateDependencyPairs(planning, tables, remaining);
        if (pairs.empty()) {
            break;
        }
        const std::vector<Chain> chains = GetLinkedTableList(pairs);
        const Chain* best = GetBestTableList(planning, chains);
        const bool placed =
            CopyListDistinct(order, best != nullptr ? *best : Chain{}, [&](DMBASETABLE_S* table) {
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
