// Key plans: how far the access predicates of one alternative reach into a
// key, and which key serves a table best.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory_resource>

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::sql::planner {

namespace {

bool IsGap(const DMKEYVALUECANDIDATES_S* segment) {
    const auto* first =
        segment->accesspredicatelist != nullptr && segment->accesspredicatelist->first != nullptr
            ? static_cast<DMACCESSPREDICATE_S*>(segment->accesspredicatelist->first->element)
            : nullptr;
    return first == nullptr || first->type == DM_PREDICATE_GAP;
}

DBCLEN SegmentLength(const DMKEYVALUECANDIDATES_S* segment) {
    const auto* first =
        static_cast<DMACCESSPREDICATE_S*>(segment->accesspredicatelist->first->element);
    return first->column->length;
}

// Whether the plan reads rows in key order: no segment runs through a list
// of values or a subquery's rows.
bool KeyOrdered(const DMKEYPLAN_S* plan) {
    bool ordered = true;
    for (const auto* segment : Each<DMKEYVALUECANDIDATES_S>(plan->keyvaluecandidateslist)) {
        for (const auto* p : Each<DMACCESSPREDICATE_S>(segment->accesspredicatelist)) {
            ordered = ordered && (p->type == DM_PREDICATE_VALUE || p->type == DM_PREDICATE_GAP);
        }
    }
    return ordered;
}

// The plan that serves better: fewer rows per value, then fewer leading
// unrestricted bytes, then more restricted bytes; the earlier wins ties.
bool BetterPlan(const DMKEYPLAN_S* candidate, const DMKEYPLAN_S* best) {
    if (candidate->cardinality != best->cardinality) {
        return candidate->cardinality < best->cardinality;
    }
    if (candidate->non_value_percentage != best->non_value_percentage) {
        return candidate->non_value_percentage < best->non_value_percentage;
    }
    return candidate->value_percentage > best->value_percentage;
}

// The half of the key component's values an alternative holds: -1 the
// negative one, 1 the other, 0 none.
int HalfOf(KSLIST alternative, const DSCOMPONENT& component) {
    int found = 0;
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (p->half != 0 && p->column != nullptr && p->column->offset == component.offset &&
            p->column->length == component.length) {
            found = p->half;
        }
    }
    return found;
}

// Whether the table's two alternatives are the halves of the first column
// of `ikey`, a key that sorts negative values last, the negative one first.
bool OrderedHalves(const DMBASETABLE_S* table, int ikey) {
    const DSKEY_S* key = DSKeyAt(table->table, ikey);
    const DSCOMPONENT* first = key != nullptr ? DSComponentAt(key, 1) : nullptr;
    const auto alternatives = Elements<std::remove_pointer_t<KSLIST>>(table->searchlist);
    if (first == nullptr || alternatives.size() != 2) {
        return false;
    }
    return HalfOf(alternatives[0], *first) == -1 && HalfOf(alternatives[1], *first) == 1;
}

// The bounds of the half an alternative holds, alone.
KSLIST HalfBounds(const Planning& planning, KSLIST alternative) {
    KSLIST bounds = planning.List();
    for (DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (p->half != 0) {
            planning.Append(bounds, p);
        }
    }
    return bounds;
}

// Whether `plan` tests each record it reads against every bound of the half
// its `alternative` holds: they are predicates of its first key component.
bool TestsHalf(const DMKEYPLAN_S* plan, KSLIST alternative) {
    const auto segments = Each<DMKEYVALUECANDIDATES_S>(plan->keyvaluecandidateslist);
    const DMKEYVALUECANDIDATES_S* first = segments.empty() ? nullptr : segments.front();
    bool bounded = false;
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (p->half == 0) {
            continue;
        }
        if (first == nullptr || !ks_lsholds(first->accesspredicatelist, p) ||
            !ks_lsholds(plan->predicatelist, p)) {
            return false;
        }
        bounded = true;
    }
    return bounded;
}

// The plan of the half from 0 up reads none of the records of the negative
// half before it where both plans test their own half's bounds on each
// record they read.
void MarkDisjointHalves(const DMBASETABLE_S* table, const std::vector<DMKEYPLAN_S*>& plans) {
    if (plans.size() != 2 || !OrderedHalves(table, plans[0]->ikey)) {
        return;
    }
    const auto alternatives = Elements<std::remove_pointer_t<KSLIST>>(table->searchlist);
    if (TestsHalf(plans[0], alternatives[0]) && TestsHalf(plans[1], alternatives[1])) {
        plans[1]->disjoint = 1;
    }
}

}  // namespace

DMKEYPLAN_S* DetermineKeyPlan(const Planning& planning, const DMBASETABLE_S* table, int ikey,
                              KSLIST alternative) {
    const DSKEY_S* key = DSKeyAt(table->table, ikey);
    if (key == nullptr) {
        return nullptr;
    }
    // The vectors below live for this call alone: their room comes from
    // the stack, not from the C library.
    std::array<std::byte, 1024> scratch;
    std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
    std::pmr::vector<DMACCESSPREDICATE_S*> usable(&arena);
    const HalvedColumns halved(alternative);
    for (DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (Usable(planning, p, table->table, key, halved.Holds(p->column))) {
            usable.push_back(p);
        }
    }
    // Without a usable predicate the key is covered by gaps alone, which
    // make no plan: the coverage is not worked out.
    if (usable.empty()) {
        return nullptr;
    }
    Coverage coverage{planning, usable, std::pmr::vector<DMKEYVALUECANDIDATES_S*>(&arena),
                      std::pmr::vector<DMACCESSPREDICATE_S*>(&arena)};
    DBCLEN sum = 0;
    for (int i = 1; i <= key->components; ++i) {
        sum += DSComponentAt(key, i)->length;
    }
    long cardinality = LONG_MAX;
    for (int i = 1; i <= key->components; ++i) {
        const DSCOMPONENT* component = DSComponentAt(key, i);
        const std::size_t before = coverage.segments.size();
        const DBCLEN covered =
            coverage.GetComponentPredicates(component->offset, component->length);
        bool reached = false;
        for (std::size_t s = before; s < coverage.segments.size(); ++s) {
            reached = reached || !IsGap(coverage.segments[s]);
        }
        if (reached) {
            cardinality = std::min<long>(cardinality, component->cardinality);
        }
        if (covered < component->length) {
            break;
        }
    }
    std::pmr::vector<DMKEYVALUECANDIDATES_S*>& segments = coverage.segments;
    while (!segments.empty() && IsGap(segments.back())) {
        segments.pop_back();
    }
    DBCLEN total = 0;
    DBCLEN nonvalue = 0;
    bool leading = true;
    for (const DMKEYVALUECANDIDATES_S* segment : segments) {
        const bool gap = IsGap(segment);
        leading = leading && gap;
        if (leading) {
            nonvalue += SegmentLength(segment);
        }
        if (!gap) {
            total += SegmentLength(segment);
        }
    }
    if (total <= 0 || sum <= 0) {
        return nullptr;
    }
    auto* plan = planning.New<DMKEYPLAN_S>();
    if (plan == nullptr) {
        return nullptr;
    }
    plan->ikey = ikey;
    plan->unique = key->nonunique == 0 ? 1 : 0;
    plan->non_value_percentage = static_cast<int>(nonvalue * 100 / sum);
    plan->value_percentage = static_cast<int>(total * 100 / sum);
    plan->length = total;
    plan->cardinality = cardinality;
    plan->keyvaluecandidateslist = planning.List();
    plan->predicatelist = planning.List();
    plan->filterlist = planning.List();
    for (DMKEYVALUECANDIDATES_S* segment : segments) {
        planning.Append(plan->keyvaluecandidateslist, segment);
    }
    for (DMACCESSPREDICATE_S* p : coverage.starting) {
        planning.Append(plan->predicatelist, p);
    }
    GetFilterPredicates(planning, alternative, plan->filterlist);
    return plan;
}

void GetFilterPredicates(const Planning& planning, KSLIST alternative, KSLIST filters) {
    for (DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (planning.VerifyAccessDependencies(p)) {
            planning.Append(filters, p);
        }
    }
}

std::vector<DMKEYPLAN_S*> TableKeyPlans(const Planning& planning, const DMBASETABLE_S* table,
                                        int onlykey) {
    std::vector<DMKEYPLAN_S*> plans;
    if (table->table == nullptr || ks_lscount(table->searchlist) == 0) {
        return {};
    }
    // Rows read by the key that delivers the ORDER BY must come in key
    // order: one alternative, or the two halves of a key that sorts negative
    // values last, and no list of values to run through.
    const bool halves = onlykey != 0 && OrderedHalves(table, onlykey);
    if (onlykey != 0 && ks_lscount(table->searchlist) > 1 && !halves) {
        return {};
    }
    for (KSLIST alternative : Each<std::remove_pointer_t<KSLIST>>(table->searchlist)) {
        DMKEYPLAN_S* best = nullptr;
        for (int k = 1; k <= table->table->keys; ++k) {
            if (onlykey != 0 && k != onlykey) {
                continue;
            }
            DMKEYPLAN_S* plan = DetermineKeyPlan(planning, table, k, alternative);
            if (halves && (plan == nullptr || !KeyOrdered(plan))) {
                // A half is read whole in key order: its bounds alone
                // position the key, the rest of the alternative filters.
                plan = DetermineKeyPlan(planning, table, k, HalfBounds(planning, alternative));
                if (plan != nullptr) {
                    plan->filterlist = planning.List();
                    GetFilterPredicates(planning, alternative, plan->filterlist);
                }
            }
            if (plan != nullptr && onlykey != 0 && !KeyOrdered(plan)) {
                plan = nullptr;
            }
            if (plan != nullptr && (best == nullptr || BetterPlan(plan, best))) {
                best = plan;
            }
        }
        if (best == nullptr) {
            return {};
        }
        plans.push_back(best);
    }
    return plans;
}

void DetermineTablePlan(const Planning& planning, DMBASETABLE_S* table, int onlykey,
                        RowIndexUse use) {
    table->accesslist = nullptr;
    table->rowindex = nullptr;
    if ((table->access != nullptr && std::string_view(table->access) == "Sequential") ||
        planning.Known(table)) {
        return;
    }
    const std::vector<DMKEYPLAN_S*> plans = TableKeyPlans(planning, table, onlykey);
    if (plans.empty()) {
        // An order a key delivers must not come from the index.
        table->rowindex = onlykey == 0 ? RowIndexPlan(planning, table, use) : nullptr;
        return;
    }
    MarkDisjointHalves(table, plans);
    KSLIST list = planning.List();
    for (DMKEYPLAN_S* plan : plans) {
        planning.Append(list, plan);
    }
    table->accesslist = list;
    table->rowindex = onlykey == 0 ? KeyedRowIndexPlan(planning, table, plans) : nullptr;
}

}  // namespace ks::sql::planner
