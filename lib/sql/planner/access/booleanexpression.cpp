// Access predicates from a condition: NOT, AND and OR over the search lists
// of its predicates.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>

#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/planner/access/searchlist.h"

namespace ks::sql::planner {

int Analysis::Predicate(const DMPREDICATE_S* node, KSLIST* list) const {
    switch (node->type) {
        case DM_PRED_COMPARISON:
            return Comparison(node, list);
        case DM_PRED_BETWEEN:
            return Between(node, list);
        case DM_PRED_IN:
            return InList(node, list);
        case DM_PRED_NULL:
            return IsNull(node, list);
        case DM_PRED_QUANTIFIED:
            return Quantified(node, list);
        case DM_PRED_LIKE:
            return Like(node, list);
        default:
            // EXISTS restricts nothing.
            return kUnrestricted;
    }
}

OtherTablesTerms::OtherTablesTerms(const DMQUERYPLAN_S* plan, const DMBASETABLE_S* table)
    // A table record that is not one of the query's own (a copy) is
    // analysed against every term.
    : next_(plan->conjunctlist != nullptr && compiler::Holds(plan->tablelist, table)
                ? plan->conjunctlist->first
                : nullptr),
      table_(table) {}

bool OtherTablesTerms::Skip(const DMBOOLEXPR_S* term) {
    if (next_ == nullptr) {
        return false;
    }
    const auto* conjunct = static_cast<const DMCONJUNCT_S*>(next_->element);
    if (conjunct->term != term) {
        return false;
    }
    next_ = next_->next;
    return !compiler::Holds(conjunct->tables, table_);
}

int Analysis::BooleanExpression(const DMBOOLEXPR_S* node, KSLIST* list) const {
    if (node == nullptr) {
        return kUnrestricted;
    }
    switch (node->type) {
        case DM_BOOL_PREDICATE:
            return node->data.predicate != nullptr ? Predicate(node->data.predicate, list)
                                                   : kUnrestricted;
        case DM_BOOL_NOT: {
            KSLIST ignored = nullptr;
            return BooleanExpression(node->data.not_.operand, &ignored) == kNone ? kNone
                                                                                 : kUnrestricted;
        }
        case DM_BOOL_OR: {
            // Each term's alternatives join the one list of the chain: no
            // list is copied, so a long chain costs in proportion to its
            // length.
            KSLIST result = c.List();
            for (const DMBOOLEXPR_S* term = node; term != nullptr;) {
                const bool chain = term->type == DM_BOOL_OR;
                KSLIST part = nullptr;
                if (BooleanExpression(chain ? term->data.or_.left : term, &part) != kSearchList) {
                    return kUnrestricted;
                }
                MoveAlternatives(c, result, part);
                term = chain ? term->data.or_.right : nullptr;
            }
            *list = result;
            return kSearchList;
        }
        case DM_BOOL_AND: {
            // x AND (y AND z): the terms' lists combined from the right.
            // The vectors live for this term alone: their room comes from
            // the stack while the chain is short.
            std::array<std::byte, 768> scratch;
            std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());
            std::pmr::vector<KSLIST> parts(&arena);
            // The predicate of each part, or null.
            std::pmr::vector<const DMPREDICATE_S*> sources(&arena);
            std::pmr::vector<const DMPREDICATE_S*> predicates(&arena);
            OtherTablesTerms others(plan, table);
            for (const DMBOOLEXPR_S* term = node; term != nullptr;) {
                const bool chain = term->type == DM_BOOL_AND;
                const DMBOOLEXPR_S* left = chain ? term->data.and_.left : term;
                if (others.Skip(left)) {
                    term = chain ? term->data.and_.right : nullptr;
                    continue;
                }
                const DMPREDICATE_S* predicate = left != nullptr && left->type == DM_BOOL_PREDICATE
                                                     ? left->data.predicate
                                                     : nullptr;
                KSLIST part = nullptr;
                if (BooleanExpression(left, &part) == kSearchList) {
                    parts.push_back(part);
                    sources.push_back(predicate);
                }
                if (predicate != nullptr) {
                    predicates.push_back(predicate);
                }
                term = chain ? term->data.and_.right : nullptr;
            }
            KSLIST listed = nullptr;
            std::pmr::vector<const DMPREDICATE_S*> covered(&arena);
            if (IntegerBounds(predicates, &listed, &covered) == kSearchList) {
                // The integers listed stand for the comparisons they came
                // from: those would only test each record again.
                std::pmr::vector<KSLIST> kept(&arena);
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    if (std::find(covered.begin(), covered.end(), sources[i]) == covered.end()) {
                        kept.push_back(parts[i]);
                    }
                }
                parts = std::move(kept);
                parts.push_back(listed);
            }
            if (parts.empty()) {
                return kUnrestricted;
            }
            // A term whose alternatives would multiply those combined so
            // far past the bound is left to the condition's test.
            KSLIST result = parts.back();
            for (auto part = parts.rbegin() + 1; part != parts.rend(); ++part) {
                if (!TooManyAlternatives(*part, result)) {
                    result = SearchListAnd(c, *part, result);
                }
            }
            *list = result;
            return kSearchList;
        }
        default:
            return kUnrestricted;
    }
}

void GetAccessPredicates(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                         DMBOOLEXPR_S* condition, ColumnNames& names) {
    if (plan == nullptr || table == nullptr || table->table == nullptr) {
        return;
    }
    const Analysis analysis{c, plan, table, names};
    analysis.OwnEqualities(condition);
    if (table->table->keys < 1) {
        return;
    }
    KSLIST list = nullptr;
    if (analysis.BooleanExpression(condition, &list) != kSearchList) {
        return;
    }
    table->searchlist =
        ks_lscount(table->searchlist) > 0 ? SearchListAnd(c, table->searchlist, list) : list;
}

}  // namespace ks::sql::planner
