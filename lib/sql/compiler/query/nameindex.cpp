// Indexing the tables and columns of a FROM list by name.
#include "lib/sql/compiler/query/nameindex.h"

#include "lib/base/containers/list.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/dbctree.h"

struct DMNAMEINDEX_S {
    KSTREE tables;                     // DMBASETABLE_S* by name, the first of equal names
    KSTREE columns;                    // ks::sql::compiler::NamedColumn* by column name
    const ks::list::tagELEMENT* last;  // the last node of the FROM list indexed so far
    // The same for the correlation list the plan had when it was last
    // searched: another list there (a copy of it) is indexed afresh.
    KSLIST correlationlist;
    KSTREE correlations;
    const ks::list::tagELEMENT* correlated;
};

namespace ks::sql::compiler {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Table names compare as SameName does: ASCII letters without case.
int CompareTables(void*, void* key, void* element) {
    const char* left = static_cast<DMBASETABLE_S*>(key)->name;
    const char* right = static_cast<DMBASETABLE_S*>(element)->name;
    left = left != nullptr ? left : "";
    right = right != nullptr ? right : "";
    for (; *left != '\0' && Lower(*left) == Lower(*right); ++left, ++right) {
    }
    return static_cast<unsigned char>(Lower(*left)) - static_cast<unsigned char>(Lower(*right));
}

// Column names compare as the table definition's own index does.
int CompareColumns(void*, void* key, void* element) {
    const char* left = static_cast<NamedColumn*>(key)->column->name;
    const char* right = static_cast<NamedColumn*>(element)->column->name;
    return DBCStrCmpS(left != nullptr ? left : "", DBC_NTS, right != nullptr ? right : "", DBC_NTS);
}

bool IndexColumns(const Compile& c, DMNAMEINDEX_S* index, DMBASETABLE_S* table) {
    if (table->table == nullptr) {
        return true;
    }
    for (int i = 1; i <= table->table->columns; ++i) {
        PDSCOLUMN_S column = DSColumnAt(table->table, i);
        if (column == nullptr || column->name == nullptr) {
            continue;
        }
        NamedColumn probe{table, column, 1};
        if (auto* held = static_cast<NamedColumn*>(ks_trfind(index->columns, &probe))) {
            // A table names a column once; a second holder makes the name ambiguous.
            if (held->table != table && held->holders < 2) {
                ++held->holders;
            }
            continue;
        }
        auto* named = c.New<NamedColumn>();
        if (named == nullptr) {
            return false;
        }
        *named = probe;
        if (DBCInsertTreeS(c.queue, index->columns, named) < 0) {
            return false;
        }
    }
    return true;
}

// Adds the tables of `list` behind `*last` to `tree`, each name once, and
// hands each to `each`; false when memory runs out.
template <typename Each>
bool IndexTables(const Compile& c, KSLIST list, KSTREE tree, const ks::list::tagELEMENT** last,
                 Each each) {
    // Only the tables appended since the last use are new.
    const ks::list::tagELEMENT* node = *last != nullptr  ? (*last)->next
                                       : list != nullptr ? list->first
                                                         : nullptr;
    for (; node != nullptr; node = node->next) {
        auto* table = static_cast<DMBASETABLE_S*>(node->element);
        // An equal name is refused: the first table keeps it, as in a scan.
        if (ks_trfind(tree, table) == nullptr && DBCInsertTreeS(c.queue, tree, table) < 0) {
            return false;
        }
        if (!each(table)) {
            return false;
        }
        *last = node;
    }
    return true;
}

DMBASETABLE_S* Find(KSTREE tables, const char* name) {
    DMBASETABLE_S probe{};
    probe.name = const_cast<KSTCHAR_T*>(name);
    return static_cast<DMBASETABLE_S*>(ks_trfind(tables, &probe));
}

}  // namespace

DMNAMEINDEX_S* NameIndexOf(const Compile& c, DMQUERYPLAN_S* plan) {
    DMNAMEINDEX_S* index = plan->names;
    if (index == nullptr) {
        index = c.New<DMNAMEINDEX_S>();
        if (index == nullptr) {
            return nullptr;
        }
        index->tables = DBCCreateTreeS(c.queue, c.statement->heap, 0, nullptr, CompareTables);
        index->columns = DBCCreateTreeS(c.queue, c.statement->heap, 0, nullptr, CompareColumns);
        if (index->tables == nullptr || index->columns == nullptr) {
            return nullptr;
        }
        plan->names = index;
    }
    const bool indexed =
        IndexTables(c, plan->tablelist, index->tables, &index->last,
                    [&](DMBASETABLE_S* table) { return IndexColumns(c, index, table); });
    return indexed ? index : nullptr;
}

DMBASETABLE_S* TableNamed(DMNAMEINDEX_S* index, const char* name) {
    return Find(index->tables, name);
}

DMBASETABLE_S* CorrelationNamed(const Compile& c, DMQUERYPLAN_S* plan, const char* name) {
    DMNAMEINDEX_S* index = NameIndexOf(c, plan);
    if (index == nullptr) {
        return nullptr;
    }
    if (index->correlations == nullptr || index->correlationlist != plan->correlationlist) {
        index->correlations =
            DBCCreateTreeS(c.queue, c.statement->heap, 0, nullptr, CompareTables);
        if (index->correlations == nullptr) {
            return nullptr;
        }
        index->correlationlist = plan->correlationlist;
        index->correlated = nullptr;
    }
    const bool indexed = IndexTables(c, plan->correlationlist, index->correlations,
                                     &index->correlated, [](DMBASETABLE_S*) { return true; });
    return indexed ? Find(index->correlations, name) : nullptr;
}

NamedColumn ColumnNamed(DMNAMEINDEX_S* index, const char* name) {
    DSCOLUMN_S column{};
    column.name = const_cast<KSTCHAR_T*>(name);
    NamedColumn probe{nullptr, &column, 0};
    auto* found = static_cast<NamedColumn*>(ks_trfind(index->columns, &probe));
    return found != nullptr ? *found : NamedColumn{};
}

}  // namespace ks::sql::compiler
