// Deleting a definition's rows from the system tables.
#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/rows/sysnames.h"

namespace ks::catalog {
namespace {

// Deletes the rows of a constraint in `table` by schema and name, or with
// `position_column` by ordinal positions 1, 2, ... until one is missing.
void DeleteConstraintRows(Definition& d, const char* table, std::span<const char* const> names,
                          int catalog, int schema, int name, const ConstraintRow& c,
                          int position_column = -1) {
    SystemRows rows(d.queue, d.catalog, table, "Delete", names);
    // A catalog without this system table has no such rows, so there is nothing to delete and
    // nothing to report.
    if (!rows.defined()) {
        return;
    }
    // The key has to match the columns FindConstraintRow fills, so the position is part of it
    // exactly when the caller names a position column.
    const bool keyed = position_column >= 0 ? rows.UseKey(catalog, schema, {name, position_column})
                                            : rows.UseKey(catalog, schema, {name});
    if (!keyed || !rows.Open()) {
        return;
    }
    for (std::int32_t position = 1;
         FindConstraintRow(rows, catalog, schema, name, c, position_column, position); ++position) {
        rows.Delete();
        // Without a position column the lookup ignores `position`, and each pass would search for
        // the same constraint again; one row is deleted and the loop ends.
        if (position_column < 0) {
            break;
        }
    }
}

void DeleteKeyColumnUsageDefinitions(Definition& d, const ConstraintRow& c) {
    namespace k = keycolumns;
    DeleteConstraintRows(d, "SYSKEYCOLUMNUSAGE", k::kNames, k::CONSTRAINT_CATALOG,
                         k::CONSTRAINT_SCHEMA, k::CONSTRAINT_NAME, c, k::ORDINAL_POSITION);
}

void DeleteReferentialConstraintDefinitions(Definition& d, const ConstraintRow& c) {
    namespace r = referential;
    DeleteConstraintRows(d, "SYSREFERENTIALCONSTRAINTS", r::kNames, r::CONSTRAINT_CATALOG,
                         r::CONSTRAINT_SCHEMA, r::CONSTRAINT_NAME, c);
}

void DeleteCheckConstraintDefinitions(Definition& d, const ConstraintRow& c) {
    namespace k = checks;
    DeleteConstraintRows(d, "SYSCHECKCONSTRAINTS", k::kNames, k::CONSTRAINT_CATALOG,
                         k::CONSTRAINT_SCHEMA, k::CONSTRAINT_NAME, c);
}

}  // namespace

// The result is false as well when the key or the table cannot be used, so a caller has to look at
// the queue to tell a missing row from an error.
bool DeleteTableDefinitions(Definition& d) {
    namespace t = tables;
    SystemRows rows(d.queue, d.catalog, "SYSTABLES", "Delete", t::kNames);
    if (!rows.UseKey(t::TABLE_CATALOG, t::TABLE_SCHEMA, {t::TABLE_NAME}) || !rows.Open() ||
        !FindTableRow(d, rows, t::TABLE_CATALOG, t::TABLE_SCHEMA, t::TABLE_NAME)) {
        return false;
    }
    rows.Delete();
    return true;
}

void DeleteColumnDefinitions(Definition& d) {
    namespace c = columns;
    SystemRows rows(d.queue, d.catalog, "SYSCOLUMNS", "Delete", c::kNames);
    if (!rows.UseKey(c::TABLE_CATALOG, c::TABLE_SCHEMA, {c::TABLE_NAME, c::SEQ_IN_TABLE}) ||
        !rows.Open()) {
        return;
    }
    // Each row is fetched anew by its number, so deleting one does not disturb the search for the
    // next. The first missing number ends the loop: with columns 1 to 3 the lookup of 4 fails.
    for (std::int32_t seq = 1; FindTableRow(d, rows, c::TABLE_CATALOG, c::TABLE_SCHEMA,
                                            c::TABLE_NAME, {c::SEQ_IN_TABLE}, {seq});
         ++seq) {
        rows.Delete();
    }
}

void DeleteIndexDefinitions(Definition& d) {
    IndexRows index(d, "Delete");
    if (!index.ready()) {
        return;
    }
    // Deletes one row if it is there; the result steers the loops below, which stop at the first
    // gap on each level.
    auto take = [&](std::int32_t reference, std::int32_t seq, std::int32_t seq_in_component) {
        if (!index.Find(reference, seq, seq_in_component)) {
            return false;
        }
        index.rows().Delete();
        return true;
    };
    // The row numbered 0, 0, 0 belongs to the table, not to a key: ReadIndexDefinitions takes the
    // table's row count from it. The loops start components at 1 and would miss it.
    take(0, 0, 0);
    // Walks keys from 0, components from 1 and columns from 1. If key 0 has a component of two
    // columns and one of a single column, it deletes (0,1,1), (0,1,2) and (0,2,1), leaves `c` at
    // 3, and then finds no (1,1,1).
    for (std::int32_t k = 0;; ++k) {
        std::int32_t c = 1;
        while (take(k, c, 1)) {
            // The body is empty because the condition does the deleting; it starts at 2 since the
            // enclosing loop has already taken column 1.
            for (std::int32_t n = 2; take(k, c, n); ++n) {
            }
            ++c;
        }
        // `c` still at 1 means that this key had not even a first component, so there are no
        // further keys.
        if (c == 1) {
            break;
        }
    }
}

void DeleteTableConstraintDefinitions(Definition& d) {
    std::vector<ConstraintRow> found;
    // The constraints are collected before any is deleted, because their rows hold the names and
    // types needed to find the dependent rows.
    ConstraintsOfTable(d, found);
    namespace tc = tableconstraints;
    for (const ConstraintRow& c : found) {
        DeleteConstraintRows(d, "SYSTABLECONSTRAINTS", tc::kNames, tc::CONSTRAINT_CATALOG,
                             tc::CONSTRAINT_SCHEMA, tc::CONSTRAINT_NAME, c);
        // The type tells which tables hold dependent rows: keys have column rows, a foreign key
        // has a referential row besides, and a check has its clause.
        if (c.type == "PRIMARY KEY" || c.type == "UNIQUE") {
            DeleteKeyColumnUsageDefinitions(d, c);
        } else if (c.type == "FOREIGN KEY") {
            DeleteReferentialConstraintDefinitions(d, c);
            DeleteKeyColumnUsageDefinitions(d, c);
        } else if (c.type == "CHECK") {
            DeleteCheckConstraintDefinitions(d, c);
        }
    }
}

}  // namespace ks::catalog
