// Column names in the scope of a query: qualified and unqualified lookups,
// outer references of correlated subqueries, and the result columns that
// plain columns become.
#include "lib/sql/compiler/query/nameindex.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/machine/emitters.h"

namespace ks::sql::compiler {

namespace {

PDSCOLUMN_S FindColumn(const DMBASETABLE_S* table, const char* name) {
    if (table->table == nullptr) {
        return nullptr;
    }
    return DSGetColumnByNameS(nullptr, table->table, name, DBC_NTS);
}

bool CatalogMatches(const DMBASETABLE_S* table, const DMCOLUMNNAME_S* name) {
    return !Given(name->catalog) || SameName(table->catalog, name->catalog);
}

// The table of `plan`'s FROM list a qualified name names, or null.
DMBASETABLE_S* QualifiedTable(const Compile& c, DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name) {
    if (Indexed(plan)) {
        DMNAMEINDEX_S* index = NameIndexOf(c, plan);
        DMBASETABLE_S* table = index != nullptr ? TableNamed(index, name->tablename) : nullptr;
        return table != nullptr && CatalogMatches(table, name) ? table : nullptr;
    }
    DMBASETABLE_S* found = nullptr;
    ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* table) {
        if (found == nullptr && SameName(table->name, name->tablename) &&
            CatalogMatches(table, name)) {
            found = table;
        }
    });
    return found;
}

struct Resolved {
    DMBASETABLE_S* table = nullptr;
    PDSCOLUMN_S column = nullptr;
};

// A plan that reads a temporary table (its only table has no name) knows
// its columns by the result columns they hold, in the same order.
Resolved ResultColumn(const DMQUERYPLAN_S* plan, DMBASETABLE_S* temporary,
                      const DMCOLUMNNAME_S* name) {
    for (int i = 1; i <= plan->columns + plan->extracolumns; ++i) {
        const SQLRESCOLDESC_S& desc = DMQueryColumnAt(plan, i)->base.desc;
        const bool matches =
            Given(name->tablename)
                ? (!Given(name->catalog) || SameName(desc.catalog, name->catalog)) &&
                      SameName(desc.table, name->tablename) && SameName(desc.name, name->columnid)
                : SameName(desc.label, name->columnid) || SameName(desc.name, name->columnid);
        if (matches) {
            return {temporary,
                    temporary->table != nullptr ? DSColumnAt(temporary->table, i) : nullptr};
        }
    }
    return {};
}

Resolved Resolve(const Compile& c, DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name) {
    Resolved resolved;
    DMBASETABLE_S* first = FirstOf<DMBASETABLE_S>(plan->tablelist);
    const bool temporary = first != nullptr && first->name == nullptr;
    if (temporary) {
        resolved = ResultColumn(plan, first, name);
    }
    if (temporary && (resolved.column != nullptr || !Given(name->tablename))) {
        // A column of the rows read, or a name no enclosing query can hold.
    } else if (Given(name->tablename)) {
        // This query's tables, then those of the queries enclosing it (not
        // those of a subquery beside it, whose rows are not current here).
        DMQUERYPLAN_S* owner = plan;
        for (; owner != nullptr; owner = owner->outer) {
            if ((resolved.table = QualifiedTable(c, owner, name)) != nullptr) {
                break;
            }
        }
        // Every query between this one and the one that owns the table
        // depends on the outer row, not only the innermost.
        if (owner != nullptr && owner != plan) {
            owner->innerreads = 1;
        }
        for (DMQUERYPLAN_S* inner = plan; owner != nullptr && inner != owner;
             inner = inner->outer) {
            inner->correlated = 1;
            if (inner->outerreferences == nullptr) {
                inner->outerreferences = c.List();
            }
            if (!Holds(inner->outerreferences, resolved.table)) {
                c.Append(inner->outerreferences, resolved.table);
            }
        }
        if (resolved.table == nullptr && !temporary) {
            c.Error(kTableNotFound, QuotedName(name->catalog, name->schema, name->tablename));
            return {};
        }
        // A name of the rows read that no enclosing query holds either is
        // a column not found among them.
        resolved.column =
            resolved.table != nullptr ? FindColumn(resolved.table, name->columnid) : nullptr;
    } else {
        // Unqualified names are looked up in this query's tables only.
        int holders = 0;
        if (Indexed(plan)) {
            DMNAMEINDEX_S* index = NameIndexOf(c, plan);
            if (index == nullptr) {
                return {};
            }
            const NamedColumn named = ColumnNamed(index, name->columnid);
            resolved = {named.table, named.column};
            holders = named.holders;
        } else {
            ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* table) {
                if (PDSCOLUMN_S column = FindColumn(table, name->columnid)) {
                    if (holders++ == 0) {
                        resolved = {table, column};
                    }
                }
            });
        }
        if (holders > 1) {
            c.Error(kAmbiguousColumn, name->columnid);
            return {};
        }
    }
    if (resolved.column == nullptr) {
        c.Error(kColumnNotFound, QuotedColumnName(name), "42S22");
        return {};
    }
    return resolved;
}

// A column of a table on the null-supplying side of an outer join may be
// NULL whatever its definition says; its stored values read as declared.
int NullableIn(const DMBASETABLE_S* table, const DSCOLUMN_S* column) {
    return table->nullable != 0 ? 1 : column->nullable;
}

DESCRIPTOR ColumnType(const DMBASETABLE_S* table, const DSCOLUMN_S* column) {
    return GetColumnType(column->sqltype, column->precision, column->scale,
                         NullableIn(table, column));
}

// The description of a plain column: names from the table, type from the
// catalog.
void DescribeColumn(RESULTCOLUMN* result, const DMBASETABLE_S* table, PDSCOLUMN_S column) {
    SQLRESCOLDESC_S& desc = result->base.desc;
    desc.catalog = table->catalog;
    desc.schema = table->table != nullptr ? table->table->schema : nullptr;
    desc.table = table->name;
    desc.name = column->name;
    desc.label = column->name;
    desc.type.sqltype = column->sqltype;
    desc.type.length = column->length;
    desc.type.precision = column->precision;
    desc.type.scale = column->scale;
    desc.type.nullable = NullableIn(table, column);
    result->base.column = column;
    result->descriptor = ColumnType(table, column);
    result->valuelength = GetColumnValueLength(&result->descriptor);
}

}  // namespace

DBCLEN CreateColumnReference(const Compile& c, DMQUERYPLAN_S* plan, const DMBASETABLE_S* table,
                             PDSCOLUMN_S column, SQLCOLUMNREF_S** made) {
    auto* reference = c.New<SQLCOLUMNREF_S>();
    if (reference == nullptr) {
        return -1;
    }
    reference->table = table->handle;
    reference->column = column;
    reference->value = c.Cell();
    c.Append(plan->referencelist, reference);
    if (made != nullptr) {
        *made = reference;
    }
    return SQLGeneratePushDataS(c.queue, c.code(), reference->value);
}

DBCLEN ResolveColumnName(const Compile& c, DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name,
                         DESCRIPTOR* descriptor, RESULTCOLUMN* column) {
    if (name == nullptr) {
        return -1;
    }
    // Outside a query (VALUES, SET of a positioned UPDATE) no column is in scope.
    if (plan == nullptr) {
        c.Error(kColumnNotFound, QuotedColumnName(name), "42S22");
        return -1;
    }
    const Resolved resolved = Resolve(c, plan, name);
    if (resolved.column == nullptr) {
        return -1;
    }
    SQLCOLUMNREF_S* reference = nullptr;
    const DBCLEN code = CreateColumnReference(c, plan, resolved.table, resolved.column, &reference);
    if (descriptor != nullptr) {
        *descriptor = ColumnType(resolved.table, resolved.column);
    }
    if (column != nullptr) {
        DescribeColumn(column, resolved.table, resolved.column);
        column->base.reference = reference;
    }
    return code;
}

RESULTCOLUMN* AddResultColumn(const Compile& c, DMQUERYPLAN_S* plan, bool hidden) {
    auto* column = c.New<RESULTCOLUMN>();
    if (column == nullptr) {
        return nullptr;
    }
    column->descriptor = DESCRIPTOR{};
    column->base.expression = -1;
    if (hidden) {
        ++plan->extracolumns;
    } else {
        ++plan->columns;
    }
    ks_tbput(plan->columntable, plan->columns + plan->extracolumns, column);
    return column;
}

void PlaceInRow(DMQUERYPLAN_S* plan, RESULTCOLUMN* column) {
    column->base.offset = plan->rowsize + 1;
    plan->rowsize += column->valuelength + 1;
}

RESULTCOLUMN* PutColumnToResult(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                                PDSCOLUMN_S column) {
    RESULTCOLUMN* result = AddResultColumn(c, plan, false);
    if (result == nullptr) {
        return nullptr;
    }
    DescribeColumn(result, table, column);
    result->base.expression =
        CreateColumnReference(c, plan, table, column, &result->base.reference);
    SQLGenerateStopS(c.queue, c.code());
    PlaceInRow(plan, result);
    return result;
}

int GetResultColumn(const DMQUERYPLAN_S* plan, const char* table, const char* name) {
    for (int i = 1; i <= plan->columns; ++i) {
        const RESULTCOLUMN* column = DMQueryColumnAt(plan, i);
        if (column == nullptr) {
            continue;
        }
        const SQLRESCOLDESC_S& desc = column->base.desc;
        if (Given(table) && !SameName(desc.table, table)) {
            continue;
        }
        const char* shown = Given(desc.label) ? desc.label : desc.name;
        if (SameName(shown, name)) {
            return i;
        }
    }
    return 0;
}

}  // namespace ks::sql::compiler
