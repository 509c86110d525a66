// The result of a query: the select list, GROUP BY and ORDER BY columns
// (hidden behind the result when not selected), the conformance check, and
// whether a key of the only table already delivers the order.
#include <vector>

#include "lib/base/text/collation.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/machine/emitters.h"

namespace ks::sql::compiler {

namespace {

// Turns a parsed query into the columns of a plan's result row and looks for a key that already
// gives the wanted order. SelectList has to run first: GroupByClause and OrderByClause look for
// their columns among those it added, refer to them by 1-based number, and add hidden ones behind
// them when a name is not selected. On the way each step marks a column's source as grouped or as
// a set function, and VerifyQueryPlanConformance judges the visible columns by those marks.
// IndexSort works only from the finished plan and returns a key number, or 0 when no key will do.
void AllColumns(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table) {
    if (table->table == nullptr) {
        return;
    }
    for (int i = 1; i <= table->table->columns; ++i) {
        if (PDSCOLUMN_S column = DSColumnAt(table->table, i)) {
            PutColumnToResult(c, plan, table, column);
        }
    }
}

// Expands `t.*`. Only the table's name is compared, and the walk cannot stop early, so the test
// for `found` makes the first match win when two tables carry the same name. Catalog and schema
// serve the error text alone.
void TableColumns(const Compile& c, DMQUERYPLAN_S* plan, const DMQUALIFIEDTABLENAME_S* name) {
    DMBASETABLE_S* found = nullptr;
    ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* table) {
        if (found == nullptr && SameName(table->name, name->name)) {
            found = table;
        }
    });
    if (found == nullptr) {
        c.Error(kTableNotFound, QuotedName(name->catalog, name->schema, name->name));
        return;
    }
    AllColumns(c, plan, found);
}

// The result column is created before its expression is compiled, because ResolveColumnName works
// on the column itself. A computed value instead goes through a local descriptor, which is copied
// over afterwards.
void SelectExpression(const Compile& c, DMQUERYPLAN_S* plan, const DMSUBLIST_S* item) {
    RESULTCOLUMN* column = AddResultColumn(c, plan, false);
    if (column == nullptr) {
        return;
    }
    DMEXPRESSION_S* expression = item->expression;
    if (expression->type == DM_EXPR_COLUMN) {
        column->base.expression =
            ResolveColumnName(c, plan, expression->data.columnname, nullptr, column);
        SQLGenerateStopS(c.queue, c.code());
    } else {
        DESCRIPTOR descriptor;
        column->base.expression = CompileValue(c, plan, expression, &descriptor);
        // Nothing gives a lone dynamic parameter a type here.
        if (column->base.expression >= 0 && descriptor.type == DM_DESC_UNDEFINED) {
            c.Error(kUndefinedType);
        }
        SetResultColumnType(column, &descriptor);
        // A computed value has no column to be named after. An alias further down replaces the
        // label alone, so the name stays as it is set here.
        column->base.desc.name = "";
        column->base.desc.label = "";
        // This mark is what GroupByClause refuses as a grouping column and what
        // VerifyQueryPlanConformance accepts without one.
        if ((descriptor.flags & DM_DESC_SET_FUNCTION) != 0) {
            column->base.source = DM_SOURCE_SET_FUNCTION;
        }
    }
    if (Given(item->columnalias)) {
        column->base.desc.label = item->columnalias;
    }
    PlaceInRow(plan, column);
}

// The number of the result column `name` names, or a new hidden column.
int ResultOrHiddenColumn(const Compile& c, DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name,
                         int source) {
    // Column numbers start at 1, so 0 means the name was not found. Reusing a number found here
    // saves carrying the same column twice.
    if (const int number = GetResultColumn(plan, name->tablename, name->columnid)) {
        return number;
    }
    RESULTCOLUMN* column = AddResultColumn(c, plan, true);
    if (column == nullptr) {
        return 0;
    }
    column->base.expression = ResolveColumnName(c, plan, name, nullptr, column);
    SQLGenerateStopS(c.queue, c.code());
    column->base.source = source;
    PlaceInRow(plan, column);
    // Hidden columns are numbered after the visible ones, and the new one is the last: with 3
    // selected columns and the first hidden one just added, this gives 3 + 1 = 4.
    return plan->columns + plan->extracolumns;
}

// The item joins the list before the caller fills it in, so the caller must write its fields
// straight away. When allocation fails nothing is appended and null comes back.
template <typename T>
T* NewNumbered(const Compile& c, KSLIST list) {
    T* item = c.New<T>();
    if (item != nullptr) {
        c.Append(list, item);
    }
    return item;
}

}  // namespace

// Without a select list every table gives all its columns in `tablelist` order. The order shown by
// SELECT * is therefore settled before this call, which is what RestoreFromOrder is for.
void SelectList(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query) {
    if (query->selectlist == nullptr) {
        ForEach<DMBASETABLE_S>(plan->tablelist,
                               [&](DMBASETABLE_S* table) { AllColumns(c, plan, table); });
        return;
    }
    for (const DMSUBLIST_S* item : *query->selectlist) {
        if (item == nullptr) {
            continue;
        }
        if (item->qualifiedname != nullptr) {
            TableColumns(c, plan, item->qualifiedname);
        } else if (item->expression != nullptr) {
            SelectExpression(c, plan, item);
        }
    }
}

// Returns the grouping columns' result numbers in the order written, or null without a GROUP BY,
// which is different from an empty list.
KSLIST GroupByClause(const Compile& c, DMQUERYPLAN_S* plan, DMQUERY_S* query) {
    if (query->group == nullptr) {
        return nullptr;
    }
    KSLIST list = c.List();
    for (const DMGROUPCOLUMN_S* group : *query->group) {
        if (group == nullptr || group->columnname == nullptr) {
            continue;
        }
        // Looked up separately from ResultOrHiddenColumn because a column that is already selected
        // must first be checked for being an aggregate, and then marked.
        const int selected =
            GetResultColumn(plan, group->columnname->tablename, group->columnname->columnid);
        if (selected != 0) {
            RESULTCOLUMN* column = DMQueryColumnAt(plan, selected);
            if ((column->descriptor.flags & DM_DESC_SET_FUNCTION) != 0 ||
                column->base.source == DM_SOURCE_SET_FUNCTION) {
                c.Error(kAggregatedGroupColumn);
            } else {
                // The mark lets the column pass VerifyQueryPlanConformance: in SELECT a, b ...
                // GROUP BY a, only `a` gets it, and `b` is reported there.
                column->base.source = DM_SOURCE_GROUP_BY;
            }
        }
        const int number =
            selected != 0 ? selected
                          : ResultOrHiddenColumn(c, plan, group->columnname, DM_SOURCE_GROUP_BY);
        if (int* item = NewNumbered<int>(c, list)) {
            *item = number;
        }
    }
    return list;
}

// Each sort column is given by name or by position. A refused position adds no item, so the list
// can be shorter than the clause.
KSLIST OrderByClause(const Compile& c, DMQUERYPLAN_S* plan,
                     ks::sql::NodeList<DMSORTSPEC_S*>* orderlist) {
    if (orderlist == nullptr) {
        return nullptr;
    }
    KSLIST list = c.List();
    for (const DMSORTSPEC_S* spec : *orderlist) {
        if (spec == nullptr) {
            continue;
        }
        int number = 0;
        if (spec->columnname != nullptr) {
            number = ResultOrHiddenColumn(c, plan, spec->columnname, DM_SOURCE_EXPRESSION);
        } else if (spec->columnno < 1 || spec->columnno > plan->columns) {
            // Positions count visible columns only. With 3 selected columns and a hidden one added
            // for GROUP BY, ORDER BY 4 is refused although column number 4 exists.
            c.Error(kOrderColumnMissing);
            continue;
        } else {
            number = spec->columnno;
        }
        if (auto* item = NewNumbered<DMSORTCOLUMN_S>(c, list)) {
            item->asc = spec->asc;
            item->icolumn = number;
        }
    }
    return list;
}

// Applies only to statements that ask for compliant SQL. Hidden columns are not examined, and each
// offending visible column gets its own error.
void VerifyQueryPlanConformance(const Compile& c, DMQUERYPLAN_S* plan) {
    if (c.statement->compliant_sql == 0) {
        return;
    }
    // A query counts as grouped even without GROUP BY once it uses a set function. The loop covers
    // a result column that carries the mark while the plan's function list is empty.
    bool grouped = plan->group != nullptr || ks_lscount(plan->setfunctionlist) > 0;
    for (int i = 1; i <= plan->columns && !grouped; ++i) {
        grouped = DMQueryColumnAt(plan, i)->base.source == DM_SOURCE_SET_FUNCTION;
    }
    if (!grouped) {
        return;
    }
    for (int i = 1; i <= plan->columns; ++i) {
        const RESULTCOLUMN* column = DMQueryColumnAt(plan, i);
        if (column->base.source != DM_SOURCE_GROUP_BY &&
            column->base.source != DM_SOURCE_SET_FUNCTION) {
            c.Error(kNotGrouped, column->base.desc.label != nullptr ? column->base.desc.label : "");
        }
    }
}

// Whether comparing the column's key bytes gives the same order as comparing its values. Text
// qualifies only under the binary collation, since any other may order characters differently from
// their bytes.
bool KeySortsAsValues(const DSCOLUMN_S& column) {
    const bool text = column.sqltype == DBC_SQL_CHAR || column.sqltype == DBC_SQL_VARCHAR ||
                      column.sqltype == DBC_SQL_LONGVARCHAR || column.sqltype == -8 ||
                      column.sqltype == -9 || column.sqltype == -10;
    const bool binary_collation = ks::text::CurrentCollation() == ks::text::Collation::kBinary;
    if (column.indexsort != 0) {
        return !text || binary_collation;
    }
    if (column.indicator != 0 || column.subtype != 0 || column.offset < 0) {
        return false;
    }
    switch (column.nativetype) {
        case DS_NATIVE_TEXT:
            return text && binary_collation;
        case DS_NATIVE_BYTES:
            return !text;
        // Unsigned digits stored from the highest down compare as bytes just as they do as
        // numbers: display digits 0042 come before 0123. Formats not listed are answered with
        // false, so IndexSort needs another ground to accept them.
        case DS_NATIVE_DISPLAY:
        case DS_NATIVE_COMP3_UNSIGNED:
        case DS_NATIVE_COMP4_UNSIGNED:
        case DS_NATIVE_COMP6:
            return !text;
        default:
            return false;
    }
}

// Returns the 1-based number of the first key whose leading columns are the ORDER BY columns, or
// 0. Grouping, HAVING and set functions rule a key out from the start.
int IndexSort(const DMQUERYPLAN_S* plan, const DMQUERY_S* query) {
    // A WHERE clause keeps the order: the planner then reads the table by
    // this key alone.
    if (plan->order == nullptr || ks_lscount(plan->tablelist) != 1 || query->having != nullptr ||
        plan->group != nullptr || ks_lscount(plan->setfunctionlist) > 0) {
        return 0;
    }
    const auto* table = FirstOf<DMBASETABLE_S>(plan->tablelist);
    if (table->table == nullptr) {
        return 0;
    }
    // The ORDER BY columns, each a plain ascending column the key order sorts.
    std::vector<const DSCOLUMN_S*> wanted;
    // The walk visits all sort columns, so `usable` carries a failure through to the end. A
    // descending column, or one with no table column behind it, is enough to give up.
    bool usable = true;
    ForEach<DMSORTCOLUMN_S>(plan->order, [&](DMSORTCOLUMN_S* sort) {
        const RESULTCOLUMN* column = DMQueryColumnAt(plan, sort->icolumn);
        usable = usable && sort->asc != 0 && column != nullptr && column->base.column != nullptr;
        if (usable) {
            wanted.push_back(column->base.column);
        }
    });
    if (!usable || wanted.empty()) {
        return 0;
    }
    for (int k = 1; k <= table->table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table->table, k);
        // The key's components are flattened into one list of columns, in key order, so the ORDER
        // BY list can be compared with it position by position.
        std::vector<const DSCOLUMN_S*> keycolumns;
        for (int p = 1; key != nullptr && p <= key->components; ++p) {
            const DSCOMPONENT* component = DSComponentAt(key, p);
            for (int i = 1; component != nullptr && i <= component->columns; ++i) {
                keycolumns.push_back(DSComponentColumnAt(component, i));
            }
        }
        // A key shorter than the ORDER BY list cannot settle the order. Its first column must also
        // begin where the first component begins, or other bytes would be compared ahead of it.
        if (keycolumns.size() < wanted.size() || keycolumns.empty() ||
            keycolumns[0]->offset != DSComponentAt(key, 1)->offset) {
            continue;
        }
        // Each column sorts by its bytes, or the file compares its component
        // by value; the first may sort its negative values last, which are
        // then read first.
        bool prefix = true;
        // The ORDER BY columns must be the key's leading ones, without gaps in the record. For a
        // key on a, b, c, ORDER BY a, b can match but ORDER BY b cannot; if `a` has offset 0 and
        // length 4, `b` must have offset 4.
        for (std::size_t i = 0; i < wanted.size() && prefix; ++i) {
            prefix = keycolumns[i] == wanted[i] &&
                     (KeySortsAsValues(*wanted[i]) ||
                      DSKeyOrdersColumnByValueS(table->table, key, wanted[i]) ||
                      (i == 0 && KeySortsNegativesLast(*table->table, *key, *wanted[i]))) &&
                     (i == 0 || wanted[i]->offset == wanted[i - 1]->offset + wanted[i - 1]->length);
        }
        if (prefix) {
            return k;
        }
    }
    return 0;
}

}  // namespace ks::sql::compiler
