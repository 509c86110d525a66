// FROM lists: the tables of a query, their correlation names, and the join
// groups of outer and inner joins.
#include "lib/sql/compiler/query/nameindex.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/compiler/query/rightjoin.h"

namespace ks::sql::compiler {

namespace {

DMBASETABLE_S* FindByName(KSLIST list, const char* name) {
    DMBASETABLE_S* found = nullptr;
    ForEach<DMBASETABLE_S>(list, [&](DMBASETABLE_S* table) {
        if (found == nullptr && SameName(table->name, name)) {
            found = table;
        }
    });
    return found;
}

// Whether a table of the FROM list so far, or of the correlation list, is
// named `name`: a short list is scanned, a long one searched by its index.
bool InFromList(const Compile& c, DMQUERYPLAN_S* plan, const char* name) {
    if (Indexed(plan)) {
        DMNAMEINDEX_S* index = NameIndexOf(c, plan);
        return index != nullptr && TableNamed(index, name) != nullptr;
    }
    return FindByName(plan->tablelist, name) != nullptr;
}

bool Correlated(const Compile& c, DMQUERYPLAN_S* plan, const char* name) {
    return Indexed(plan) ? CorrelationNamed(c, plan, name) != nullptr
                         : FindByName(plan->correlationlist, name) != nullptr;
}

DMJOIN_S* LastGroup(const DMQUERYPLAN_S* plan) {
    KSLIST groups = plan->leftjoinlist;
    return groups != nullptr && groups->last != nullptr
               ? static_cast<DMJOIN_S*>(groups->last->element)
               : nullptr;
}

DMJOIN_S* AppendGroup(const Compile& c, DMQUERYPLAN_S* plan, int type, DMBOOLEXPR_S* on,
                      DMJOIN_S* leader = nullptr) {
    auto* group = c.New<DMJOIN_S>();
    if (group == nullptr) {
        return nullptr;
    }
    group->type = type;
    group->leader = leader;
    group->tablelist = c.List();
    group->on = -1;
    group->boolexpr = on;
    group->rows = -1;
    group->unit = -1;
    c.Append(plan->leftjoinlist, group);
    return group;
}

// Access is sequential without keys, and for changes through a first key
// that is not unique.
bool ReadSequentially(const DSTABLE_S* table, const char* mode) {
    if (table->keys == 0) {
        return true;
    }
    const DSKEY_S* first = DSKeyAt(table, 1);
    return first != nullptr && first->nonunique != 0 &&
           (SameName(mode, kModeDelete) || SameName(mode, kModeUpdate));
}

void TableCorrelation(const Compile& c, DMQUERYPLAN_S* plan, const DMTABLECORR_S* reference,
                      bool nullable) {
    const DMQUALIFIEDTABLENAME_S* qualified = reference->qualifiedname;
    auto* table = c.New<DMBASETABLE_S>();
    if (table == nullptr || qualified == nullptr) {
        return;
    }
    LoadedTable loaded = LoadTableDefinition(c, qualified);
    table->connstr = c.Copy(loaded.connstr);
    if (Given(reference->corrname)) {
        table->name = c.Copy(reference->corrname);
    } else {
        table->name = c.Copy(qualified->name);
        table->catalog = Given(qualified->catalog) ? c.Copy(qualified->catalog) : nullptr;
    }
    table->table = loaded.table;
    table->attributes = c.Copy(loaded.attributes);
    table->mode = plan->mode;
    table->nullable = nullable ? 1 : 0;
    if (loaded.table != nullptr && ReadSequentially(loaded.table, plan->mode)) {
        table->access = c.Copy(kSequential);
    }
    table->handle = c.Cell();
    table->positioned = c.Cell();

    const bool twice = InFromList(c, plan, table->name);
    if (twice) {
        c.Error(kTableTwice, table->name);
    }
    c.Append(plan->tablelist, table);
    if (loaded.table == nullptr && !loaded.refused) {
        c.Error(kTableNotFound, QuotedName(qualified->catalog, qualified->schema, qualified->name));
    }
    // The list is shared with the enclosing queries: their names count too.
    if (!twice && Correlated(c, plan, table->name)) {
        c.Error(kDuplicateCorrelation, table->name);
    }
    c.Append(plan->correlationlist, table);
    if (DMJOIN_S* group = LastGroup(plan)) {
        c.Append(group->tablelist, table);
    }
    if (loaded.table != nullptr) {
        AppendStatementTable(c, table);
    }
}

// The groups holding tables behind `group`.
int GroupsWithTablesAfter(const DMQUERYPLAN_S* plan, const DMJOIN_S* group) {
    int count = 0;
    bool behind = false;
    ForEach<DMJOIN_S>(plan->leftjoinlist, [&](DMJOIN_S* g) {
        if (behind && ks_lscount(g->tablelist) > 0) {
            ++count;
        }
        behind = behind || g == group;
    });
    return count;
}

// Whether a RIGHT or FULL group lies among the `span` groups with tables
// behind `group`.
bool SpanHoldsTwoPass(const DMQUERYPLAN_S* plan, const DMJOIN_S* group) {
    int left = group->span;
    bool behind = false;
    bool found = false;
    ForEach<DMJOIN_S>(plan->leftjoinlist, [&](DMJOIN_S* g) {
        if (behind && left > 0 && ks_lscount(g->tablelist) > 0) {
            --left;
            found = found || g->type == DM_JOIN_RIGHT || g->type == DM_JOIN_FULL;
        }
        behind = behind || g == group;
    });
    return found;
}

// Whether a RIGHT or FULL join at `node` or later in its chain (not inside
// a nested joined table) null-supplies the tables written before it.
bool NullSuppliedLater(const DMOUTERJOIN_S* node) {
    for (; node != nullptr; node = node->nested != 0 ? nullptr : node->join) {
        if (node->type == DM_JOIN_RIGHT || node->type == DM_JOIN_FULL) {
            return true;
        }
    }
    return false;
}

// Whether a RIGHT or FULL join of the chain from `node`, or of the
// parenthesised joined table it starts with, null-supplies tables before it.
bool ReadsPreservedSide(const DMOUTERJOIN_S* node) {
    return node != nullptr && (NullSuppliedLater(node) || ReadsPreservedSide(node->left));
}

// One node of a join chain: its own table joins the last group, the join
// side opens a group of the node's type, whose ON condition is compiled once
// the tables it may name are known. Nullable marks the null-supplying sides;
// what a node hands down stays nullable further down the chain. A LEFT join
// with a nested joined table leads the groups of that table (its span), and
// so do a RIGHT or FULL join and an INNER join with one that holds a RIGHT
// or FULL join; a RIGHT or FULL leader, and a span holding a RIGHT or FULL
// group, is read as a unit. A RIGHT or FULL group
// joins the tables of the chain from `start` (the count of the FROM list
// where it or the unit began; -1 inside a nested joined table read table by
// table, where those joins are not read) to its own.
void OuterJoin(const Compile& c, DMQUERYPLAN_S* plan, const DMOUTERJOIN_S* node, bool handed,
               DMJOIN_S* leader, int start) {
    if (node == nullptr) {
        return;
    }
    if (node->type == DM_JOIN_SINGLE || node->join == nullptr) {
        if (node->table != nullptr) {
            TableCorrelation(c, plan, node->table, handed);
        }
        return;
    }
    const bool table_nullable = handed || NullSuppliedLater(node);
    const bool join_nullable = handed || node->type == DM_JOIN_LEFT || node->type == DM_JOIN_FULL;
    // A parenthesised joined table on the left is read first, as the chain
    // before this node's join.
    OuterJoin(c, plan, node->left, table_nullable, leader, start);
    if (node->table != nullptr) {
        TableCorrelation(c, plan, node->table, table_nullable);
    }
    DMJOIN_S* group = AppendGroup(c, plan, node->type, node->on, leader);
    const bool two_pass = node->type == DM_JOIN_RIGHT || node->type == DM_JOIN_FULL;
    if (group != nullptr && two_pass) {
        const int before = ks_lscount(plan->tablelist) - start;
        group->preserved = start >= 0 ? before : 0;
        group->unmatched = c.Cell();
    }
    const bool leads = group != nullptr && node->nested != 0 &&
                       (node->type == DM_JOIN_LEFT || two_pass ||
                        (node->type == DM_JOIN_INNER && HasRightJoin(node->join)));
    const int next = leads ? ks_lscount(plan->tablelist) : node->nested != 0 ? -1 : start;
    OuterJoin(c, plan, node->join, join_nullable, leads ? group : leader, next);
    if (group != nullptr) {
        group->on = CompileCondition(c, plan, node->on);
        if (leads) {
            group->span = GroupsWithTablesAfter(plan, group);
            if (two_pass || SpanHoldsTwoPass(plan, group)) {
                group->unit = c.Cell();
            }
        }
    }
    DMJOIN_S* last = LastGroup(plan);
    if (last != nullptr && ks_lscount(last->tablelist) > 0) {
        AppendGroup(c, plan, DM_GROUP_PLAIN, nullptr);
    }
}

}  // namespace

void TableReferenceList(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query) {
    AppendGroup(c, plan, DM_GROUP_PLAIN, nullptr);
    if (query->from == nullptr) {
        return;
    }
    for (DMTABLEREF_S* reference : *query->from) {
        if (reference == nullptr) {
            continue;
        }
        if (reference->type == 2) {
            const DMOUTERJOIN_S* written = reference->data.outerjoin;
            const DMOUTERJOIN_S* read = MirrorRightJoins(c, written);
            // The side a RIGHT or FULL join preserves is read apart from the
            // tables listed before it.
            DMJOIN_S* last = LastGroup(plan);
            if (ReadsPreservedSide(read) && last != nullptr && ks_lscount(last->tablelist) > 0) {
                AppendGroup(c, plan, DM_GROUP_PLAIN, nullptr);
            }
            const int from = ks_lscount(plan->tablelist);
            OuterJoin(c, plan, read, false, nullptr, from);
            RestoreFromOrder(plan->tablelist, from, written);
        } else if (reference->data.tablecorr != nullptr) {
            TableCorrelation(c, plan, reference->data.tablecorr, false);
        }
    }
}

DMQUERY_S* OneTableQuery(const Compile& c, DMQUALIFIEDTABLENAME_S* name, DMBOOLEXPR_S* where) {
    auto* query = c.New<DMQUERY_S>();
    auto* from = c.New<ks::sql::NodeList<DMTABLEREF_S*>>();
    auto* reference = c.New<DMTABLEREF_S>();
    auto* corr = c.New<DMTABLECORR_S>();
    if (query == nullptr || from == nullptr || reference == nullptr || corr == nullptr) {
        return nullptr;
    }
    corr->qualifiedname = name;
    reference->type = 1;
    reference->data.tablecorr = corr;
    auto* items = static_cast<DMTABLEREF_S**>(c.Allocate(sizeof(DMTABLEREF_S*)));
    if (items == nullptr) {
        return nullptr;
    }
    items[0] = reference;
    from->items = items;
    from->count = 1;
    from->capacity = 1;
    query->all = 1;
    query->from = from;
    query->where = where;
    return query;
}

}  // namespace ks::sql::compiler
