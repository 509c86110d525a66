// Tables and columns of a query by name, indexed once per query.
#include "lib/sql/planner/access/columnnames.h"

#include "lib/sql/compiler/query/nameindex.h"
#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::planner {

namespace {

// Resolves table and column names against a query's FROM list, scanning a short list and indexing
// a long one at its first lookup. Keys are folded to upper case for ASCII letters only, other
// bytes staying as they are. Follow has to run before an index or the kept qualified names are
// read, since it drops them once they belong to another plan or list. Qualified goes through
// TablesNamed and keeps its answer per name node.
std::string Upper(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) {
        ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return upper;
}

// Appending a table gives the list a new last node, so Follow notices it without walking the list.
const void* LastNode(const DMQUERYPLAN_S* plan) {
    return plan->tablelist != nullptr ? plan->tablelist->last : nullptr;
}

}  // namespace

void ColumnNames::Follow(const DMQUERYPLAN_S* plan) {
    if (plan != plan_ || LastNode(plan) != last_) {
        plan_ = plan;
        last_ = LastNode(plan);
        tables_.clear();
        columns_.clear();
        qualified_.clear();
    }
}

const std::vector<DMBASETABLE_S*>& ColumnNames::TablesNamed(const DMQUERYPLAN_S* plan,
                                                            const char* name) {
    // A short FROM list is scanned: indexing it would cost more.
    if (!compiler::Indexed(plan)) {
        // The vector is reused: the reference returned holds its answer only until the next scan.
        scanned_.clear();
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            if (t->table != nullptr && compiler::SameName(t->name, name)) {
                scanned_.push_back(t);
            }
        });
        return scanned_;
    }
    Follow(plan);
    // Empty means not yet built, as Follow leaves it after a change.
    if (tables_.empty()) {
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            if (t->table != nullptr && t->name != nullptr) {
                tables_[Upper(t->name)].push_back(t);
            }
        });
    }
    const auto at = tables_.find(Upper(name != nullptr ? name : ""));
    // The caller gets a reference, so the empty answer must outlive the call.
    static const std::vector<DMBASETABLE_S*> none;
    return at != tables_.end() ? at->second : none;
}

ColumnNames::Found ColumnNames::Column(const DMQUERYPLAN_S* plan, const char* name) {
    // A short FROM list is scanned, as in TablesNamed: a one-table lookup
    // would otherwise index every column of the table first.
    if (!compiler::Indexed(plan)) {
        const char* wanted = name != nullptr ? name : "";
        Found found;
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            // Once a column is found this condition stops the loop for the tables that follow, so
            // the first in FROM order wins. Column positions start at 1.
            for (int i = 1;
                 found.column == nullptr && t->table != nullptr && i <= t->table->columns; ++i) {
                PDSCOLUMN_S c = DSColumnAt(t->table, i);
                if (compiler::SameName(c->name != nullptr ? c->name : "", wanted)) {
                    found = Found{t, c};
                }
            }
        });
        return found;
    }
    Follow(plan);
    if (columns_.empty()) {
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
            for (int i = 1; t->table != nullptr && i <= t->table->columns; ++i) {
                PDSCOLUMN_S c = DSColumnAt(t->table, i);
                // try_emplace keeps the entry already there: if the first two tables have ID and
                // id, both fold to ID and the first table's column stays.
                columns_.try_emplace(Upper(c->name != nullptr ? c->name : ""), Found{t, c});
            }
        });
    }
    const auto at = columns_.find(Upper(name != nullptr ? name : ""));
    return at != columns_.end() ? at->second : Found{};
}

ColumnNames::Found ColumnNames::Qualified(const DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name) {
    // Needed for short lists too, as the qualified names are kept for either kind. TablesNamed may
    // call Follow again below, but with the same plan and list it clears nothing, so the new entry
    // stays valid.
    Follow(plan);
    const auto [at, made] = qualified_.try_emplace(name);
    // A name that no table resolves keeps its empty entry, so the failed search is not repeated
    // either.
    if (made) {
        for (DMBASETABLE_S* t : TablesNamed(plan, name->tablename)) {
            if (PDSCOLUMN_S column = DSGetColumnByNameS(nullptr, t->table, name->columnid, DBC_NTS)) {
                at->second = Found{t, column};
                break;
            }
        }
    }
    return at->second;
}

}  // namespace ks::sql::planner
