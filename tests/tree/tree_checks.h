// Elements, comparisons and a structure check shared by the tree tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "lib/base/containers/tree.h"

namespace ks::test {

// An element: the value decides the order, the id tells equal ones apart.
struct Item {
    int value;
    int id;
};

// Counts the comparisons made through the tree's parameter.
struct CompareLog {
    long calls = 0;
};

inline int CompareItems(void* param, void* element, void* node_element) {
    if (param != nullptr) {
        ++static_cast<CompareLog*>(param)->calls;
    }
    int a = static_cast<Item*>(element)->value;
    int b = static_cast<Item*>(node_element)->value;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Items with stable addresses.
class ItemStore {
  public:
    Item* Make(int value) {
        items_.push_back({value, static_cast<int>(items_.size())});
        return &items_.back();
    }

  private:
    std::deque<Item> items_;
};

// Every element in the tree's sorted chain, duplicates in their order.
inline std::vector<Item*> Walk(KSTREE tree) {
    std::vector<Item*> items;
    for (ks::tree::PNODE node = tree->first; node != nullptr; node = node->next) {
        if (tree->duplicates == 0) {
            items.push_back(static_cast<Item*>(node->element));
            continue;
        }
        for (ks::tree::PDUPNODE dup = node->first; dup != nullptr; dup = dup->next) {
            items.push_back(static_cast<Item*>(dup->element));
        }
    }
    return items;
}

// Every element in cursor order (codes 1 and 3).
inline std::vector<Item*> WalkWithCursor(KSTREE tree) {
    std::vector<Item*> items;
    KSHANDLE cursor = ks_tropen(tree);
    for (void* e = ks_trsetpos(cursor, KS_TR_FIRST, nullptr); e != nullptr;
         e = ks_trsetpos(cursor, KS_TR_NEXT, nullptr)) {
        items.push_back(static_cast<Item*>(e));
    }
    ks_trclose(cursor);
    return items;
}

// True when neither side of `node` holds more than twice the nodes of the
// other, apart from a greater side of one node or a less side of two.
inline bool IsBalanced(ks::tree::PNODE node) {
    std::uint64_t l = node->lcount;
    std::uint64_t g = node->gcount;
    return !(g > 1 && 2 * l < g) && !(l > 2 && 2 * g < l);
}

struct ShapeFacts {
    std::uint32_t nodes = 0;
    int height = 0;
};

namespace detail {

// Checks the subtree of `node` below `parent`; appends its nodes in order.
inline std::uint32_t CheckSubtree(KSTREE tree, ks::tree::PNODE node, ks::tree::PNODE parent,
                                  int depth, std::vector<ks::tree::PNODE>& order, ShapeFacts& facts,
                                  std::string& fault) {
    if (node == nullptr) {
        return 0;
    }
    if (depth > facts.height) {
        facts.height = depth;
    }
    if (node->parent != parent) {
        fault += "wrong parent link; ";
    }
    if (tree->duplicates != 0) {
        if (node->first == nullptr || node->last == nullptr) {
            fault += "node without duplicates; ";
        } else if (node->element != node->first->element) {
            fault += "node not comparing by its first duplicate; ";
        } else {
            ks::tree::PDUPNODE previous = nullptr;
            for (ks::tree::PDUPNODE dup = node->first; dup != nullptr; dup = dup->next) {
                if (dup->previous != previous) {
                    fault += "broken duplicate chain; ";
                }
                previous = dup;
            }
            if (previous != node->last) {
                fault += "wrong last duplicate; ";
            }
        }
    }
    std::uint32_t less = CheckSubtree(tree, node->less, node, depth + 1, order, facts, fault);
    order.push_back(node);
    std::uint32_t greater = CheckSubtree(tree, node->greater, node, depth + 1, order, facts, fault);
    if (node->lcount != less || node->gcount != greater) {
        fault += "wrong subtree count; ";
    } else if (!IsBalanced(node)) {
        fault += "node out of balance; ";
    }
    return less + greater + 1;
}

}  // namespace detail

// Checks every link, count and order of the tree; the fault found, or an
// empty text.
inline std::string CheckTree(KSTREE tree, ShapeFacts* facts_out = nullptr) {
    std::string fault;
    ShapeFacts facts;
    std::vector<ks::tree::PNODE> order;
    facts.nodes = detail::CheckSubtree(tree, tree->root, nullptr, 1, order, facts, fault);
    // The sorted chain must list the shape's nodes in order, both ways.
    ks::tree::PNODE previous = nullptr;
    std::size_t index = 0;
    for (ks::tree::PNODE node = tree->first; node != nullptr; node = node->next, ++index) {
        if (index >= order.size() || order[index] != node) {
            fault += "sorted chain differs from the shape; ";
            break;
        }
        if (node->previous != previous) {
            fault += "broken backward chain; ";
        }
        if (previous != nullptr) {
            void* a = tree->duplicates != 0 ? previous->first->element : previous->element;
            void* b = tree->duplicates != 0 ? node->first->element : node->element;
            if (tree->pproc(nullptr, a, b) >= 0) {
                fault += "chain not strictly ascending; ";
            }
        }
        previous = node;
    }
    if (index != order.size() || tree->last != previous) {
        fault += "chain length or last node wrong; ";
    }
    if (facts_out != nullptr) {
        *facts_out = facts;
    }
    return fault;
}

}  // namespace ks::test
