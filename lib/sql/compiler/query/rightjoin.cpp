// RIGHT OUTER JOIN read as the LEFT join it mirrors, FULL OUTER JOIN turned
// round where its right side is a nested joined table.
#include "lib/sql/compiler/query/rightjoin.h"

#include <vector>

namespace ks::sql::compiler {

namespace {

// Whether a chain joins table after table, without a nested joined table.
bool Flat(const DMOUTERJOIN_S* node) {
    for (; node != nullptr; node = node->join) {
        if (node->nested != 0 || node->left != nullptr) {
            return false;
        }
    }
    return true;
}

DMOUTERJOIN_S* Node(const Compile& c, int type, DMTABLECORR_S* table, DMOUTERJOIN_S* join,
                    DMBOOLEXPR_S* on, int nested) {
    auto* node = c.New<DMOUTERJOIN_S>();
    if (node != nullptr) {
        *node = DMOUTERJOIN_S{type, table, join, on, nested, nullptr};
    }
    return node;
}

// The join that reads `type`'s rows with its two sides swapped.
int MirroredType(int type) {
    if (type == DM_JOIN_RIGHT) {
        return DM_JOIN_LEFT;
    }
    return type == DM_JOIN_LEFT ? DM_JOIN_RIGHT : type;
}

// `head` RIGHT JOIN its join side, as a LEFT join led by that side; `head`
// FULL JOIN a nested joined table, as that table FULL JOIN `head`; `head`
// LEFT (INNER) JOIN a nested joined table that holds a RIGHT or FULL join,
// as that table RIGHT (INNER) JOIN `head` (a RIGHT or FULL join is read
// only in a chain, never inside a nested table).
DMOUTERJOIN_S* Mirror(const Compile& c, DMOUTERJOIN_S* head) {
    DMOUTERJOIN_S* side = head->join;
    if (side == nullptr || side->table == nullptr || head->left != nullptr ||
        (head->type != DM_JOIN_RIGHT && head->nested == 0)) {
        return head;
    }
    if (head->nested == 0) {
        // a RIGHT JOIN b ON c ... = b LEFT JOIN a ON c ...
        DMOUTERJOIN_S* preserved =
            Node(c, side->type, head->table, side->join, side->on, side->nested);
        return preserved != nullptr ? Node(c, DM_JOIN_LEFT, side->table, preserved, head->on, 0)
                                    : head;
    }
    if (!Flat(side)) {
        return head;
    }
    // a RIGHT JOIN (b .. z) ON c = (b .. z) LEFT JOIN a ON c, and likewise
    // for FULL and LEFT: the chain's nodes are this walk's copies, so its
    // last one may take the join.
    DMOUTERJOIN_S* last = side;
    while (last->join != nullptr) {
        last = last->join;
    }
    DMOUTERJOIN_S* nulled = Node(c, DM_JOIN_SINGLE, head->table, nullptr, nullptr, 0);
    if (nulled == nullptr) {
        return head;
    }
    last->type = MirroredType(head->type);
    last->join = nulled;
    last->on = head->on;
    last->nested = 0;
    return side;
}

// (a .. y) RIGHT JOIN z ON c as the last join of a flat chain, read as
// z LEFT JOIN (a .. y) ON c. The chain's nodes are this walk's copies.
DMOUTERJOIN_S* MirrorLast(const Compile& c, DMOUTERJOIN_S* head) {
    if (!Flat(head)) {
        return head;
    }
    DMOUTERJOIN_S* before = head;
    while (before->join != nullptr && before->join->join != nullptr) {
        before = before->join;
    }
    DMOUTERJOIN_S* last = before->join;
    if (before == head || last == nullptr || before->type != DM_JOIN_RIGHT) {
        return head;
    }
    // A RIGHT or FULL join before it would not be read inside the nested
    // side: the RIGHT join stays, read with the chain before it as the side
    // it joins.
    for (const DMOUTERJOIN_S* node = head; node != before; node = node->join) {
        if (node->type == DM_JOIN_RIGHT || node->type == DM_JOIN_FULL) {
            return head;
        }
    }
    DMOUTERJOIN_S* mirrored = Node(c, DM_JOIN_LEFT, last->table, head, before->on, 1);
    if (mirrored == nullptr) {
        return head;
    }
    before->type = DM_JOIN_SINGLE;
    before->join = nullptr;
    before->on = nullptr;
    return mirrored;
}

// A copy of the chain from `node`; `leads`: it opens a chain or a nested
// joined table, whose first and last RIGHT joins can be mirrored.
DMOUTERJOIN_S* Walk(const Compile& c, const DMOUTERJOIN_S* node, bool leads) {
    if (node == nullptr) {
        return nullptr;
    }
    DMOUTERJOIN_S* copy = Node(c, node->type, node->table, nullptr, node->on, node->nested);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->left = Walk(c, node->left, true);
    copy->join = Walk(c, node->join, node->nested != 0);
    if (!leads) {
        return copy;
    }
    const bool turns =
        copy->type == DM_JOIN_RIGHT || copy->type == DM_JOIN_FULL ||
        ((copy->type == DM_JOIN_LEFT || copy->type == DM_JOIN_INNER) && copy->nested != 0 &&
         HasRightJoin(copy->join));
    return MirrorLast(c, turns ? Mirror(c, copy) : copy);
}

void FromOrder(const DMOUTERJOIN_S* node, std::vector<const char*>& names) {
    for (; node != nullptr; node = node->join) {
        FromOrder(node->left, names);
        const DMTABLECORR_S* table = node->table;
        if (table == nullptr) {
            continue;
        }
        if (Given(table->corrname)) {
            names.push_back(table->corrname);
        } else if (table->qualifiedname != nullptr) {
            names.push_back(table->qualifiedname->name);
        }
    }
}

}  // namespace

bool HasRightJoin(const DMOUTERJOIN_S* node) {
    for (; node != nullptr; node = node->join) {
        if (node->type == DM_JOIN_RIGHT || node->type == DM_JOIN_FULL ||
            HasRightJoin(node->left)) {
            return true;
        }
    }
    return false;
}

const DMOUTERJOIN_S* MirrorRightJoins(const Compile& c, const DMOUTERJOIN_S* written) {
    if (!HasRightJoin(written)) {
        return written;
    }
    const DMOUTERJOIN_S* read = Walk(c, written, true);
    return read != nullptr ? read : written;
}

void RestoreFromOrder(KSLIST tablelist, int from, const DMOUTERJOIN_S* written) {
    if (tablelist == nullptr || !HasRightJoin(written)) {
        return;
    }
    std::vector<const char*> names;
    FromOrder(written, names);
    std::vector<ks::list::tagELEMENT*> slots;
    int position = 0;
    for (auto* node = tablelist->first; node != nullptr; node = node->next, ++position) {
        if (position >= from) {
            slots.push_back(node);
        }
    }
    if (slots.size() != names.size()) {
        return;
    }
    std::vector<void*> ordered;
    std::vector<bool> taken(slots.size(), false);
    for (const char* name : names) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const auto* table = static_cast<const DMBASETABLE_S*>(slots[i]->element);
            if (!taken[i] && SameName(table->name, name)) {
                taken[i] = true;
                ordered.push_back(slots[i]->element);
                break;
            }
        }
    }
    if (ordered.size() != slots.size()) {
        return;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i]->element = ordered[i];
    }
}

}  // namespace ks::sql::compiler
