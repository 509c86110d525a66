// Reading a definition's constraints from SYSTABLECONSTRAINTS and the rows
// that depend on them.
#include <string>
#include <vector>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

namespace tc = tableconstraints;

// Rebuilds a table's constraints from the catalog. The constraint rows of the table are collected
// first; the type of each then selects a reader that appends a record to the matching list of the
// table and fills it from the dependent system tables. Texts and records live on the table's heap,
// so they outlast the row buffers. The table's columns must already be read, since constraint
// columns are checked against them. System tables that are not defined count as having no rows,
// not as errors.
KSTCHAR_T* Copy(Definition& d, const std::string& text) {
    return DBCStrAllocS(d.queue, d.table->heap, text.c_str(), static_cast<DBCLEN>(text.size()));
}

// The column names SYSKEYCOLUMNUSAGE lists for the constraint, in order.
bool ReadKeyColumnUsageDefintions(Definition& d, const ConstraintRow& c, KSLIST& list) {
    namespace k = keycolumns;
    SystemRows rows(d.queue, d.catalog, "SYSKEYCOLUMNUSAGE", "Select", k::kNames);
    if (!rows.defined()) {
        return true;
    }
    // Without these two columns the rows cannot be looked up by position, so the constraint is
    // left without columns and the load goes on.
    if (!rows.Has(k::CONSTRAINT_NAME) || !rows.Has(k::ORDINAL_POSITION)) {
        return true;
    }
    if (!rows.UseKey(k::CONSTRAINT_CATALOG, k::CONSTRAINT_SCHEMA,
                     {k::CONSTRAINT_NAME, k::ORDINAL_POSITION}) ||
        !rows.Open()) {
        return false;
    }
    // `list` refers to the constraint's own field, so the new list is attached at once, even if no
    // column follows.
    if (list == nullptr) {
        list = ks_lscreate(d.table->heap);
    }
    for (std::int32_t position = 1;
         FindConstraintRow(rows, k::CONSTRAINT_CATALOG, k::CONSTRAINT_SCHEMA, k::CONSTRAINT_NAME, c,
                           k::ORDINAL_POSITION, position);
         ++position) {
        const std::string name = rows.Text(k::COLUMN_NAME);
        // A name the table does not have is skipped without a message, and the positions after it
        // are still read.
        if (DSGetColumnByNameS(d.queue, d.table, name.c_str(), DBC_NTS) != nullptr) {
            ks_lsinsert(list, KS_LS_TAIL, Copy(d, name));
        }
    }
    // The loop ends the same way for a missing row and for a failed fetch; the queue's code tells
    // them apart.
    return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

// A new constraint record named after the row, appended to `list`.
template <typename Constraint>
Constraint* NewConstraint(Definition& d, const ConstraintRow& c, Constraint* constraint,
                          KSLIST& list) {
    // A failed allocation is passed on as null for the caller to test, and the list stays as it
    // was.
    if (constraint != nullptr) {
        constraint->constraint_schema = Copy(d, c.schema);
        constraint->constraint_name = Copy(d, c.name);
        if (list == nullptr) {
            list = ks_lscreate(d.table->heap);
        }
        // The record joins the list before its details are read. If that reading fails it stays
        // there half filled, and LoadDefinition then frees the whole table.
        ks_lsinsert(list, KS_LS_TAIL, constraint);
    }
    return constraint;
}

// Hands the constraint's row of `table` (keyed by constraint schema and name,
// the first three columns of `names`) to `visit` when there is one; false
// when the table lacks the key.
template <typename Names, typename Visit>
bool ReadConstraintRow(Definition& d, const char* table, const Names& names, const ConstraintRow& c,
                       Visit visit) {
    // The key below uses the fixed columns 0, 1 and 2 for catalog, schema and name. A table whose
    // names are ordered differently would be searched by the wrong columns, so the place of the
    // name is checked at compile time.
    static_assert(referential::CONSTRAINT_NAME == 2 && checks::CONSTRAINT_NAME == 2);
    SystemRows rows(d.queue, d.catalog, table, "Select", names);
    if (!rows.defined()) {
        return true;
    }
    if (!rows.UseKey(0, 1, {2}) || !rows.Open()) {
        return false;
    }
    // A constraint without its row here is no failure: `visit` is not called and the fields keep
    // their values from the allocation.
    if (FindConstraintRow(rows, 0, 1, 2, c)) {
        visit(rows);
    }
    return true;
}

bool ReadUniqueConstraintDefinition(Definition& d, const ConstraintRow& c) {
    auto* constraint = NewConstraint(d, c, DSAllocUniqueConstraintS(d.queue, d.table->heap),
                                     d.table->unique_constraint_list);
    if (constraint == nullptr) {
        return false;
    }
    // Primary keys and unique constraints share one list, and this field alone tells them apart.
    constraint->primary_key = c.type == "PRIMARY KEY" ? 1 : 0;
    return ReadKeyColumnUsageDefintions(d, c, constraint->column_list);
}

bool ReadReferentialConstraintDefinition(Definition& d, const ConstraintRow& c) {
    namespace r = referential;
    auto* constraint = NewConstraint(d, c, DSAllocReferentialConstraintS(d.queue, d.table->heap),
                                     d.table->referential_constraint_list);
    // The steps run in order and stop at the first failure: the record, then its referenced
    // constraint and rules, then the referencing columns.
    return constraint != nullptr &&
           ReadConstraintRow(d, "SYSREFERENTIALCONSTRAINTS", r::kNames, c,
                             [&](SystemRows& rows) {
                                 constraint->unique_constraint_schema =
                                     Copy(d, rows.Text(r::UNIQUE_CONSTRAINT_SCHEMA));
                                 constraint->unique_constraint_name =
                                     Copy(d, rows.Text(r::UNIQUE_CONSTRAINT_NAME));
                                 constraint->match_option = Copy(d, rows.Text(r::MATCH_OPTION));
                                 constraint->update_rule = Copy(d, rows.Text(r::UPDATE_RULE));
                                 constraint->delete_rule = Copy(d, rows.Text(r::DELETE_RULE));
                             }) &&
           ReadKeyColumnUsageDefintions(d, c, constraint->referencing_column_list);
}

bool ReadCheckConstraintDefinition(Definition& d, const ConstraintRow& c) {
    auto* constraint = NewConstraint(d, c, DSAllocCheckConstraintS(d.queue, d.table->heap),
                                     d.table->check_constraint_list);
    return constraint != nullptr &&
           ReadConstraintRow(d, "SYSCHECKCONSTRAINTS", checks::kNames, c, [&](SystemRows& rows) {
               constraint->check_clause = Copy(d, rows.Text(checks::CHECK_CLAUSE));
           });
}

}  // namespace

bool ConstraintsOfTable(Definition& d, std::vector<ConstraintRow>& found) {
    SystemRows rows(d.queue, d.catalog, "SYSTABLECONSTRAINTS", "Select", tc::kNames);
    if (!rows.defined()) {
        return true;
    }
    // The key is that of the table, not of the constraint, so several rows can share it: Fetch
    // finds the first and Next walks on through the others.
    if (!rows.UseKey(tc::TABLE_CATALOG, tc::TABLE_SCHEMA, {tc::TABLE_NAME}, true) || !rows.Open()) {
        return false;
    }
    rows.ClearRow();
    rows.Put(tc::TABLE_CATALOG, "");
    rows.Put(tc::TABLE_SCHEMA, d.schema);
    rows.Put(tc::TABLE_NAME, d.name);
    // Next can run past the table's last row into those of another table, so name and schema are
    // compared each time. With rows for A, A and B, a search for A stops at B. The schema test is
    // skipped when the system table has no such column.
    for (DBCRETURN rc = rows.Fetch();
         Found(rc) && rows.Text(tc::TABLE_NAME) == d.name &&
         (!rows.Has(tc::TABLE_SCHEMA) || rows.Text(tc::TABLE_SCHEMA) == d.schema);
         rc = rows.Next()) {
        found.push_back({rows.Text(tc::CONSTRAINT_SCHEMA), rows.Text(tc::CONSTRAINT_NAME),
                         rows.Text(tc::CONSTRAINT_TYPE)});
    }
    return DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

bool ReadTableConstraintDefinitions(Definition& d) {
    std::vector<ConstraintRow> found;
    if (!ConstraintsOfTable(d, found)) {
        return false;
    }
    bool ok = true;
    for (const ConstraintRow& c : found) {
        if (c.type == "PRIMARY KEY" || c.type == "UNIQUE") {
            // The reader stands before `&& ok` so that it runs even after an earlier constraint
            // failed; the other way round the remaining ones would be skipped.
            ok = ReadUniqueConstraintDefinition(d, c) && ok;
        } else if (c.type == "FOREIGN KEY") {
            ok = ReadReferentialConstraintDefinition(d, c) && ok;
        } else if (c.type == "CHECK") {
            ok = ReadCheckConstraintDefinition(d, c) && ok;
        }
    }
    // Constraint types other than the four tested above are passed over and do not affect the
    // result.
    return ok && DBCGetMsgCodeS(d.queue) != DBC_ERROR;
}

}  // namespace ks::catalog
