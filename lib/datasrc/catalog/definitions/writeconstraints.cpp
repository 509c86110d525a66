// Writing a definition's constraints: SYSTABLECONSTRAINTS,
// SYSREFERENTIALCONSTRAINTS, SYSCHECKCONSTRAINTS and SYSKEYCOLUMNUSAGE.
#include <string>

#include "lib/datasrc/catalog/definitions/definitionrows.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

namespace tc = tableconstraints;

// Whether SYSTABLECONSTRAINTS holds a constraint of that schema and name.
bool ConstraintExists(Definition& d, std::string_view schema, std::string_view name) {
    // The look-up reports into a queue of its own, so whatever it finds or fails at leaves the
    // definition's queue as it was.
    DBCHANDLE probe = DBCCreateMsgQueueS(nullptr);
    bool found = false;
    {
        // The inner block ends the life of `rows` before the queue it was given is destroyed
        // below.
        SystemRows rows(probe, d.catalog, "SYSTABLECONSTRAINTS", "Select", tc::kNames);
        // A key or table that cannot be used counts as not found, which makes WriteConstraintRow
        // stop instead of drawing another name.
        if (rows.UseKey(tc::CONSTRAINT_CATALOG, tc::CONSTRAINT_SCHEMA, {tc::CONSTRAINT_NAME}) &&
            rows.Open()) {
            rows.ClearRow();
            rows.Put(tc::CONSTRAINT_CATALOG, "");
            rows.Put(tc::CONSTRAINT_SCHEMA, schema);
            rows.Put(tc::CONSTRAINT_NAME, name);
            found = Found(rows.Fetch());
        }
    }
    DBCDestroyMsgQueueS(probe);
    return found;
}

// One SYSTABLECONSTRAINTS row. A constraint without a name gets a generated
// one, drawn anew while the name is taken.
void WriteConstraintRow(Definition& d, const char* type, const char* prefix, KSTCHAR_T*& schema,
                        KSTCHAR_T*& name) {
    // Settled once, before the loop: the first pass fills `name`, so a test inside the loop would
    // take a generated name for a given one on the second pass.
    const bool generated = name == nullptr || *name == '\0';
    for (;;) {
        if (generated) {
            const std::string made = CreateUniqueName(d.catalog, prefix);
            // `name` is a reference to the field in the constraint record, so the generated name
            // stays in the table's definition, in the table's heap. The writers of the other
            // constraint tables read it from there.
            name = DBCStrAllocS(d.queue, d.table->heap, made.c_str(), DBC_NTS);
            if (name == nullptr) {
                return;
            }
        }
        // An insert with a generated name may fail just because the name is taken, so its messages
        // are held apart until the outcome is known. A given name has no second try and reports
        // straight to the definition's queue.
        DBCHANDLE attempt = generated ? DBCCreateMsgQueueS(d.queue) : d.queue;
        {
            // `one` lives only inside this block, so it is gone before the attempt's queue is
            // judged and destroyed.
            SystemRows one(attempt, d.catalog, "SYSTABLECONSTRAINTS", "Insert", tc::kNames);
            one.Open();
            one.ClearRow();
            one.Put(tc::CONSTRAINT_CATALOG, "");
            one.Put(tc::CONSTRAINT_SCHEMA, TextOf(schema));
            one.Put(tc::CONSTRAINT_NAME, TextOf(name));
            one.Put(tc::CONSTRAINT_TYPE, type);
            one.Put(tc::TABLE_CATALOG, "");
            one.Put(tc::TABLE_SCHEMA, d.schema);
            one.Put(tc::TABLE_NAME, d.name);
            one.Put(tc::IS_DEFERRABLE, "");
            one.Put(tc::INITIALLY_DEFERRED, "");
            one.Insert(d.journal);
        }
        if (!generated) {
            return;
        }
        // Both halves are needed. Without the look-up, an error that has nothing to do with the
        // name would repeat for ever; with it, only an insert that failed while the name is
        // present in the table is tried again.
        const bool retry = DBCGetMsgCodeS(attempt) == DBC_ERROR &&
                           ConstraintExists(d, TextOf(schema), TextOf(name));
        if (!retry) {
            // The final attempt's messages, errors included, reach the caller's queue. Those of an
            // attempt that will be repeated vanish with its queue, so a name clash that was
            // overcome is not reported.
            DBCMoveMessagesS(d.queue, attempt);
        }
        DBCDestroyMsgQueueS(attempt);
        if (!retry) {
            return;
        }
    }
}

// One SYSKEYCOLUMNUSAGE row per column name of `columns`.
void WriteKeyColumns(Definition& d, SystemRows& rows, const KSTCHAR_T* schema,
                     const KSTCHAR_T* name, KSLIST columns) {
    namespace k = keycolumns;
    // Counts from 1 and starts afresh on each call. A unique constraint on A and B followed by a
    // foreign key on C gives positions 1, 2 and 1.
    std::int32_t position = 0;
    ForEachElement<KSTCHAR_T>(columns, [&](KSTCHAR_T* column) {
        // The same `rows` object serves many inserts, so each row starts cleared and carries
        // nothing over from the one before.
        rows.ClearRow();
        rows.Put(k::CONSTRAINT_CATALOG, "");
        rows.Put(k::CONSTRAINT_SCHEMA, TextOf(schema));
        rows.Put(k::CONSTRAINT_NAME, TextOf(name));
        rows.Put(k::TABLE_CATALOG, "");
        rows.Put(k::TABLE_SCHEMA, d.schema);
        rows.Put(k::TABLE_NAME, d.name);
        rows.Put(k::COLUMN_NAME, TextOf(column));
        rows.Put(k::ORDINAL_POSITION, ++position);
        rows.PutNull(k::POSITION_IN_UNIQUE_CONSTRAINT);
        rows.Insert(d.journal);
    });
}

}  // namespace

// Has to run before the other constraint writers of this file: this is where unnamed constraints
// get their names, and the others copy constraint_name from the same records to tie their rows to
// these.
void WriteTableConstraintDefinitions(Definition& d) {
    if (GetCatalogTable(d.catalog, "SYSTABLECONSTRAINTS") == nullptr) {
        return;
    }
    ForEachElement<DS_UNIQUE_CONSTRAINT_S>(
        d.table->unique_constraint_list, [&](PDS_UNIQUE_CONSTRAINT_S c) {
            // The primary key is kept in the same list as the unique constraints; primary_key
            // picks both the stored type and the prefix of a generated name.
            WriteConstraintRow(d, c->primary_key != 0 ? "PRIMARY KEY" : "UNIQUE",
                               c->primary_key != 0 ? "PK_" : "U_", c->constraint_schema,
                               c->constraint_name);
        });
    ForEachElement<DS_REFERENTIAL_CONSTRAINT_S>(
        d.table->referential_constraint_list, [&](PDS_REFERENTIAL_CONSTRAINT_S c) {
            WriteConstraintRow(d, "FOREIGN KEY", "FK_", c->constraint_schema, c->constraint_name);
        });
    ForEachElement<DS_CHECK_CONSTRAINT_S>(
        d.table->check_constraint_list, [&](PDS_CHECK_CONSTRAINT_S c) {
            WriteConstraintRow(d, "CHECK", "C_", c->constraint_schema, c->constraint_name);
        });
}

void WriteReferentialConstraintDefinitions(Definition& d) {
    namespace r = referential;
    SystemRows rows(d.queue, d.catalog, "SYSREFERENTIALCONSTRAINTS", "Insert", r::kNames);
    // The table is opened last, so a catalog without it, or a definition without foreign keys,
    // costs no open and is no error.
    if (!rows.defined() || d.table->referential_constraint_list == nullptr || !rows.Open()) {
        return;
    }
    ForEachElement<DS_REFERENTIAL_CONSTRAINT_S>(
        d.table->referential_constraint_list, [&](PDS_REFERENTIAL_CONSTRAINT_S c) {
            rows.ClearRow();
            rows.Put(r::CONSTRAINT_CATALOG, "");
            rows.Put(r::CONSTRAINT_SCHEMA, TextOf(c->constraint_schema));
            // Reads the name as it stands after WriteTableConstraintDefinitions, which may have
            // generated it.
            rows.Put(r::CONSTRAINT_NAME, TextOf(c->constraint_name));
            rows.Put(r::UNIQUE_CONSTRAINT_SCHEMA, TextOf(c->unique_constraint_schema));
            rows.Put(r::UNIQUE_CONSTRAINT_NAME, TextOf(c->unique_constraint_name));
            rows.Put(r::MATCH_OPTION, TextOf(c->match_option));
            rows.Put(r::UPDATE_RULE, TextOf(c->update_rule));
            rows.Put(r::DELETE_RULE, TextOf(c->delete_rule));
            rows.Insert(d.journal);
        });
}

void WriteCheckConstraintDefinitions(Definition& d) {
    namespace k = checks;
    SystemRows rows(d.queue, d.catalog, "SYSCHECKCONSTRAINTS", "Insert", k::kNames);
    // As with the foreign keys, an undefined table or a null list ends the work before anything is
    // opened.
    if (!rows.defined() || d.table->check_constraint_list == nullptr || !rows.Open()) {
        return;
    }
    ForEachElement<DS_CHECK_CONSTRAINT_S>(
        d.table->check_constraint_list, [&](PDS_CHECK_CONSTRAINT_S c) {
            rows.ClearRow();
            rows.Put(k::CONSTRAINT_CATALOG, "");
            rows.Put(k::CONSTRAINT_SCHEMA, TextOf(c->constraint_schema));
            rows.Put(k::CONSTRAINT_NAME, TextOf(c->constraint_name));
            rows.Put(k::CHECK_CLAUSE, TextOf(c->check_clause));
            rows.Insert(d.journal);
        });
}

void WriteKeyColumnUsageDefinitions(Definition& d) {
    SystemRows rows(d.queue, d.catalog, "SYSKEYCOLUMNUSAGE", "Insert", keycolumns::kNames);
    // Either list is reason enough to open the table. Check constraints play no part, since they
    // have no column list to record here.
    if (!rows.defined() ||
        (d.table->unique_constraint_list == nullptr &&
         d.table->referential_constraint_list == nullptr) ||
        !rows.Open()) {
        return;
    }
    ForEachElement<DS_UNIQUE_CONSTRAINT_S>(
        d.table->unique_constraint_list, [&](PDS_UNIQUE_CONSTRAINT_S c) {
            WriteKeyColumns(d, rows, c->constraint_schema, c->constraint_name, c->column_list);
        });
    ForEachElement<DS_REFERENTIAL_CONSTRAINT_S>(
        d.table->referential_constraint_list, [&](PDS_REFERENTIAL_CONSTRAINT_S c) {
            // These are the columns of the table being defined, not those of the table referred
            // to, in keeping with the table name that WriteKeyColumns puts in each row.
            WriteKeyColumns(d, rows, c->constraint_schema, c->constraint_name,
                            c->referencing_column_list);
        });
}

}  // namespace ks::catalog
