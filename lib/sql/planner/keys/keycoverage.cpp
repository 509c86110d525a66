// Covering a key's components with the access predicates of one
// alternative, segment by segment: each segment starts with a predicate or
// is a gap the planner makes.
#include <algorithm>

#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::sql::planner {

namespace {

bool IsRange(int relation) {
    return relation != DM_REL_EQ && relation != DM_REL_GENERIC;
}

bool IsLowerBound(int relation) {
    return relation == DM_REL_GT || relation == DM_REL_GE;
}

int Rank(const DMACCESSPREDICATE_S* p) {
    return p->type;
}

// Whether `p` lies on exactly the bytes of `picked`.
bool SameBytes(const DMACCESSPREDICATE_S* p, const DMACCESSPREDICATE_S* picked) {
    return p->column->offset == picked->column->offset &&
           p->column->length == picked->column->length;
}

}  // namespace

// A predicate may position a key read when its value is known, and a range
// only where the key sorts as the column's values do: by its bytes, or by a
// comparison of the file's own, or, for a key that sorts negative values
// last, within one half of them (`halved`).
bool Usable(const Planning& planning, const DMACCESSPREDICATE_S* predicate, const DSTABLE_S* table,
            const DSKEY_S* key, bool halved) {
    if (predicate == nullptr || predicate->column == nullptr ||
        !planning.VerifyAccessDependencies(predicate)) {
        return false;
    }
    const bool range = predicate->relation != DM_REL_EQ;
    return !range || compiler::KeySortsAsValues(*predicate->column) ||
           DSKeyOrdersColumnByValueS(table, key, predicate->column) ||
           (halved && compiler::KeySortsNegativesLast(*table, *key, *predicate->column));
}

HalvedColumns::HalvedColumns(KSLIST alternative) {
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
        if (p->half != 0 && p->column != nullptr) {
            columns_.emplace(p->column->offset, p->column->length);
        }
    }
}

bool HalvedColumns::Holds(const DSCOLUMN_S* column) const {
    return column != nullptr && columns_.contains({column->offset, column->length});
}

// Predicate at `offset` within `length`: =, > or >= first, else any.
DMACCESSPREDICATE_S* Coverage::GetComponentAccessPredicate(DBCLEN offset, DBCLEN length) const {
    DMACCESSPREDICATE_S* any = nullptr;
    for (DMACCESSPREDICATE_S* p : predicates) {
        if (p->column->offset != offset || p->column->length > length) {
            continue;
        }
        if (p->relation == DM_REL_EQ || IsLowerBound(p->relation)) {
            return p;
        }
        any = any != nullptr ? any : p;
    }
    return any;
}

// A gap up to the nearest later predicate that fits, or over `length`.
DMACCESSPREDICATE_S* Coverage::Gap(DBCLEN offset, DBCLEN length) const {
    DBCLEN gap = length;
    for (const DMACCESSPREDICATE_S* p : predicates) {
        const DBCLEN distance = p->column->offset - offset;
        if (distance > 0 && distance < gap && p->column->length <= length - distance) {
            gap = distance;
        }
    }
    auto* predicate = planning.New<DMACCESSPREDICATE_S>();
    PDSCOLUMN_S column = DSAllocColumnS(planning.queue, planning.heap);
    if (predicate == nullptr || column == nullptr) {
        return nullptr;
    }
    column->offset = offset;
    column->length = gap;
    predicate->type = DM_PREDICATE_GAP;
    predicate->column = column;
    predicate->relation = DM_REL_GENERIC;
    predicate->genericrel = -1;
    predicate->predicate = -1;
    predicate->dependencies = planning.List();
    predicate->data.code = -1;
    return predicate;
}

bool BetterColumnAccessPredicate(const DMACCESSPREDICATE_S* candidate,
                                 const DMACCESSPREDICATE_S* best) {
    if (best->relation == DM_REL_EQ) {
        if (candidate->relation != DM_REL_EQ) {
            return false;
        }
        if (Rank(candidate) != Rank(best)) {
            return Rank(candidate) < Rank(best);
        }
        return candidate->type == DM_PREDICATE_LIST &&
               ks_lscount(candidate->data.list) < ks_lscount(best->data.list);
    }
    if (candidate->relation == DM_REL_EQ) {
        return true;
    }
    return IsLowerBound(candidate->relation) && !IsLowerBound(best->relation);
}

DMACCESSPREDICATE_S* GetBestColumnAccessPredicate(std::span<DMACCESSPREDICATE_S* const> predicates,
                                                  DMACCESSPREDICATE_S* picked) {
    DMACCESSPREDICATE_S* best = picked;
    for (DMACCESSPREDICATE_S* p : predicates) {
        if (SameBytes(p, picked) && BetterColumnAccessPredicate(p, best)) {
            best = p;
        }
    }
    return best;
}

// Covers `length` bytes from `offset`; the bytes covered, gaps included.
DBCLEN Coverage::GetComponentPredicates(DBCLEN offset, DBCLEN length) {
    DBCLEN covered = 0;
    // Segment after segment: each either starts with a predicate or is a gap.
    while (length - covered > 0) {
        const DBCLEN at = offset + covered;
        const DBCLEN left = length - covered;
        DMACCESSPREDICATE_S* chosen = GetComponentAccessPredicate(at, left);
        if (chosen == nullptr) {
            chosen = Gap(at, left);
            if (chosen == nullptr) {
                return covered;
            }
        }
        const DMACCESSPREDICATE_S* picked = chosen;
        if (chosen->relation != DM_REL_GENERIC) {
            chosen = GetBestColumnAccessPredicate(predicates, chosen);
        }
        auto* segment = planning.New<DMKEYVALUECANDIDATES_S>();
        KSLIST list = planning.List();
        if (segment == nullptr || list == nullptr) {
            return covered;
        }
        if (IsRange(chosen->relation)) {
            // Every bound on the same bytes, the lower ones first.
            for (const bool lower : {true, false}) {
                for (DMACCESSPREDICATE_S* p : predicates) {
                    if (SameBytes(p, picked) && IsLowerBound(p->relation) == lower) {
                        planning.Append(list, p);
                    }
                }
            }
        } else {
            planning.Append(list, chosen);
        }
        segment->accesspredicatelist = list;
        segments.push_back(segment);
        for (DMACCESSPREDICATE_S* p : predicates) {
            if (p->column->offset == at) {
                starting.push_back(p);
            }
        }
        covered += chosen->column->length;
    }
    return std::min(covered, length);
}

}  // namespace ks::sql::planner
