// The definition of one selected table: columns from the fields of its file
// descriptions, indexes from their keys, the interface and the mapping of
// every column to its field, stored in the repository.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/library/workstore.h"
#include "generator/repository/access.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/table_fields.h"
#include "generator/schema/lookup.h"
#include "generator/library/record_text.h"
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"

namespace ks::defgen {

namespace {

using ks::schema::CollectRow;

using ks::schema::Found;
using ks::library::PutText;

// Builds the stored definition of one table from its file descriptions. Build reads the fields
// once into a TableFields, and the Store steps write the work data source and the repository from
// it. The mapping comes before the table and columns, because its SEQUENCE keys the column-field
// mappings that StoreTable deletes and StoreColumns inserts. StoreTable must run before
// StoreColumns and StoreIndexes, as it clears the rows they replace. The steps share the message
// queue and one Names, whose table name already carries any prefix.
struct Names {
    std::string descriptor;
    std::string schema;
    std::string table;
};

// Reads the key fields of all keys of the descriptor in one query. KeyColumns relies on the ORDER
// BY: it does not sort, so the row order here becomes the column order of the index.
std::vector<TLMDB_KEY_FIELD_S> KeyFields(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                         const TLMDB_FILE_S& file) {
    using ks::repository::Field;
    constexpr Field kDescriptor[] = {ks::repository::KeyText(0, 50)};
    constexpr Field kColumns[] = {
        ks::repository::Integer(offsetof(TLMDB_KEY_FIELD_S, KEY_INDEX)),
        ks::repository::Integer(offsetof(TLMDB_KEY_FIELD_S, SEQUENCE)),
        ks::repository::Text(offsetof(TLMDB_KEY_FIELD_S, RECORD), 50),
        ks::repository::Text(offsetof(TLMDB_KEY_FIELD_S, FIELD_NAME), 50)};
    TLMDB_KEY_FIELD_S key{};
    // The descriptor is the only part of the key that is filled; it is bound to the single
    // parameter of the WHERE clause.
    std::memcpy(key.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof key.FILE_DESCRIPTOR);
    std::vector<TLMDB_KEY_FIELD_S> rows;
    ks::repository::SelectRows(
        queue, repository,
        R"(SELECT "KEY_INDEX", "SEQUENCE", "RECORD", "FIELD_NAME" FROM "TLM_KEY_FIELDS" )"
        R"(WHERE "FILE_DESCRIPTOR" = ? ORDER BY "KEY_INDEX", "SEQUENCE")",
        &key, kDescriptor, kDescriptor, kColumns, sizeof key, CollectRow<TLMDB_KEY_FIELD_S>,
        &rows);
    return rows;
}

// The columns of one key: every column that lies wholly within the bytes
// of a key field, in field order, each once.
std::vector<std::string> KeyColumns(const TableFields& fields, const std::set<std::string>& columns,
                                    const std::vector<TLMDB_KEY_FIELD_S>& key_fields,
                                    std::int32_t key) {
    // A vector and not a set, because the order of first appearance is the order of the columns in
    // the index.
    std::vector<std::string> out;
    for (const TLMDB_KEY_FIELD_S& key_field : key_fields) {
        if (key_field.KEY_INDEX != key) {
            continue;
        }
        for (const TableSource& source : fields.sources) {
            // An empty RECORD in the key field matches every record of the table; otherwise only
            // the named record is searched.
            if (key_field.RECORD[0] != '\0' &&
                std::strcmp(key_field.RECORD, source.file.RECORD) != 0) {
                continue;
            }
            for (const TLMDB_FIELD_S& named : source.fields) {
                if (std::strcmp(named.FIELD_NAME, key_field.FIELD_NAME) != 0) {
                    continue;
                }
                // The end is exclusive. A key field at offset 10 with size 8 ends at 18: fields at
                // 10 and 14 of size 4 are taken, one at 16 of size 4 ends at 20 and is left out.
                // The key field itself also qualifies if it is a column, so elementary and group
                // keys take the same path.
                const std::int32_t end = named.OFFSET + named.SIZE;
                for (const TLMDB_FIELD_S& inside : source.fields) {
                    // GENERATE alone is not enough: the name must also be among the table's
                    // columns, or the index would refer to a column that StoreColumns did not
                    // write. The search in out keeps a column once when key fields overlap.
                    if (inside.GENERATE > 0 && inside.OFFSET >= named.OFFSET &&
                        inside.OFFSET + inside.SIZE <= end && columns.contains(inside.COLUMN_NAME) &&
                        std::find(out.begin(), out.end(), inside.COLUMN_NAME) == out.end()) {
                        out.push_back(inside.COLUMN_NAME);
                    }
                }
            }
        }
    }
    return out;
}

// The index name of a key: the one chosen for it, but the default names of
// the import ("INDEX_n") and an empty one are made the table's own, so that
// the indexes of several tables in one script never clash.
std::string IndexNameOf(const TLMDB_KEY_S& key, const std::string& table) {
    const std::string chosen = key.INDEX_NAME;
    // Only "INDEX_" followed by nothing but digits counts as a default. For table ORDERS,
    // "INDEX_3" becomes "ORDERS_INDEX_3", while "INDEX_3A" and a bare "INDEX_" stay as chosen. The
    // size test is needed because find_first_not_of also gives npos when no characters follow the
    // prefix.
    const bool is_default =
        chosen.empty() || (chosen.starts_with("INDEX_") && chosen.size() > 6 &&
                           chosen.find_first_not_of("0123456789", 6) == std::string::npos);
    if (!is_default) {
        return chosen;
    }
    // An empty name takes its number from the key: SEQUENCE 2 of table ORDERS gives
    // "ORDERS_INDEX_2".
    return table + "_" + (chosen.empty() ? "INDEX_" + std::to_string(key.SEQUENCE) : chosen);
}

// Writes one row per index column. Needs at least one source, since the descriptor is taken from
// the first; Build returns before this step when there is none.
void StoreIndexes(DBCHANDLE queue, PDBSCONNECTION_S repository, const TableFields& fields,
                  const Names& names) {
    std::set<std::string> columns;
    for (const ColumnField& column : fields.columns) {
        columns.insert(column.field->COLUMN_NAME);
    }
    std::vector<TLMDB_KEY_S> keys;
    TLMDBSelectKeys(queue, repository, names.descriptor.c_str(), CollectRow<TLMDB_KEY_S>, &keys);
    // A table without keys is a normal case, so a no-data code is not carried into the steps that
    // follow.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    const auto key_fields = KeyFields(queue, repository, fields.sources.front().file);
    for (const TLMDB_KEY_S& key : keys) {
        std::int32_t position = 0;
        // The SEQUENCE of a key is what its key fields hold as KEY_INDEX. A key for which no
        // column is found writes no row, and so yields no index.
        for (const std::string& column : KeyColumns(fields, columns, key_fields, key.SEQUENCE)) {
            TLMDB_INDEX_S index{};
            PutText(queue, index.SCHEMA_NAME, names.schema, "schema name");
            PutText(queue, index.TABLE_NAME, names.table, "table name");
            PutText(queue, index.INDEX_NAME, IndexNameOf(key, names.table), "index name");
            PutText(queue, index.COLUMN_NAME, column, "column name");
            // NUMBER tells the indexes of the table apart and SEQUENCE orders the columns within
            // one: key 2 with three columns gives three rows of NUMBER 2 with SEQUENCE 1, 2 and 3.
            index.NUMBER = key.SEQUENCE;
            index.SEQUENCE = ++position;
            index.UNIQUE = key.UNIQUE;
            TLMDBInsertIndex(queue, repository, &index);
        }
    }
}

// Adds the interface named after the descriptor if it is missing; an existing one is left
// unchanged, including its program id.
void StoreInterface(DBCHANDLE queue, PDBSCONNECTION_S repository, const Names& names) {
    TLMDB_INTERFACE_S interface{};
    PutText(queue, interface.INTERFACE_NAME, names.descriptor, "interface name");
    PutText(queue, interface.FILE_DESCRIPTOR, names.descriptor, "file descriptor");
    // The lookup works on a copy, so whatever it writes there cannot reach the row inserted below.
    TLMDB_INTERFACE_S stored = interface;
    if (!Found(queue, [&](DBCHANDLE own) {
            return TLMDBSelectInterface(own, repository, &stored);
        })) {
        PutText(queue, interface.PROGRAM_ID, "TLMIF-" + names.descriptor, "program id");
        TLMDBInsertInterface(queue, repository, &interface);
    }
}

// The mapping of the interface to the table, made when missing.
TLMDB_INTERFACE_TABLE_MAPPING_S StoreMapping(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                             const Names& names) {
    TLMDB_INTERFACE_TABLE_MAPPING_S mapping{};
    PutText(queue, mapping.INTERFACE_NAME, names.descriptor, "interface name");
    PutText(queue, mapping.SCHEMA_NAME, names.schema, "schema name");
    PutText(queue, mapping.TABLE_NAME, names.table, "table name");
    // Here the lookup fills the mapping itself, because the caller needs the stored SEQUENCE of an
    // existing row.
    if (!Found(queue, [&](DBCHANDLE own) {
            return TLMDBSelectInterfaceTableMapping(own, repository, &mapping);
        })) {
        // The next free number within this interface: with a highest SEQUENCE of 2, the new
        // mapping gets 3.
        mapping.SEQUENCE =
            TLMDBGetMaxInterfaceTableMappingSequence(queue, repository, mapping.INTERFACE_NAME) + 1;
        TLMDBInsertInterfaceTableMapping(queue, repository, &mapping);
    }
    return mapping;
}

// Prepares the table row for a fresh set of columns and indexes. An existing row is kept and only
// its dependent rows are deleted; without that, a second build would insert them on top of the
// first.
void StoreTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const Names& names,
                const TLMDB_INTERFACE_TABLE_MAPPING_S& mapping) {
    TLMDB_TABLE_S table{};
    PutText(queue, table.SCHEMA_NAME, names.schema, "schema name");
    PutText(queue, table.TABLE_NAME, names.table, "table name");
    TLMDB_TABLE_S stored = table;
    if (Found(queue, [&](DBCHANDLE own) { return TLMDBSelectTable(own, repository, &stored); })) {
        TLMDBDeleteColumns(queue, repository, &table);
        TLMDBDeleteIndexes(queue, repository, &table);
        // Deleted by mapping and not by table, so the mapping must carry its SEQUENCE by now.
        TLMDBDeleteColumnFieldMappings(queue, repository, &mapping);
    } else {
        TLMDBInsertTable(queue, repository, &table);
    }
}

// Columns are numbered from 1 in the order of fields.columns, and the same number links each
// column to its field mapping.
void StoreColumns(DBCHANDLE queue, PDBSCONNECTION_S repository, const TableFields& fields,
                  const Names& names, const TLMDB_INTERFACE_TABLE_MAPPING_S& mapping) {
    std::int32_t number = 0;
    for (const ColumnField& column : fields.columns) {
        TLMDB_COLUMN_S row{};
        PutText(queue, row.SCHEMA_NAME, names.schema, "schema name");
        PutText(queue, row.TABLE_NAME, names.table, "table name");
        // Copies the whole fixed-size array, so the source array must be at least as large as the
        // target.
        std::memcpy(row.COLUMN_NAME, column.field->COLUMN_NAME, sizeof row.COLUMN_NAME);
        row.SEQUENCE = ++number;
        row.SQL_TYPE = column.field->SQL_TYPE;
        row.PRECISION = column.field->PRECISION;
        row.SCALE = column.field->SCALE;
        row.NULLABLE = 0;
        TLMDBInsertColumn(queue, repository, &row);
        // Without a mapping number there is nothing to attach the field to; the column is still
        // stored.
        if (mapping.SEQUENCE > 0) {
            TLMDB_COLUMN_FIELD_MAPPING_S field{};
            std::memcpy(field.INTERFACE_NAME, mapping.INTERFACE_NAME, sizeof field.INTERFACE_NAME);
            field.SEQUENCE = mapping.SEQUENCE;
            field.COLUMN_NUMBER = number;
            std::memcpy(field.RECORD, column.source->file.RECORD, sizeof field.RECORD);
            // COLUMN_NUMBER is the position in the table, FIELD_NUMBER the position in the record.
            // They differ as soon as a field before this one is not a column.
            field.FIELD_NUMBER = column.field->SEQUENCE;
            TLMDBInsertColumnFieldMapping(queue, repository, &field);
        }
    }
}

// The fields of the table's records that lie in an unselected alternative,
// kept in the work data source's TLM_UNGENERATED_FIELDS in place of what an
// earlier build of these records left there.
void StoreUngeneratedFields(DBCHANDLE queue, const TableFields& fields) {
    using ks::repository::Field;
    // These offsets are used on both TLMDB_FILE_S and TLMDB_FIELD_S, so both must begin with the
    // descriptor and the record, 50 bytes each.
    constexpr Field kRecordKey[] = {ks::repository::KeyText(0, 50),
                                    ks::repository::KeyText(50, 50)};
    constexpr Field kRow[] = {kRecordKey[0], kRecordKey[1],
                              ks::repository::Integer(offsetof(TLMDB_FIELD_S, SEQUENCE))};
    ks::library::WorkConnection work(queue);
    if (work.get() == nullptr) {
        return;
    }
    for (const TableSource& source : fields.sources) {
        // Runs for every source, even one with no such fields now, so that rows of an earlier
        // build do not survive.
        ks::repository::Write(queue, work.get(),
                              {R"(DELETE FROM "TLM_UNGENERATED_FIELDS" WHERE "FILE_DESCRIPTOR" = ? )"
                               R"(AND "RECORD" = ?)"},
                              &source.file, kRecordKey);
        for (const TLMDB_FIELD_S& field : source.fields) {
            if (source.ungenerated.contains(field.SEQUENCE)) {
                ks::repository::Write(queue, work.get(),
                                      {R"(INSERT INTO "TLM_UNGENERATED_FIELDS" VALUES (?, ?, ?))"},
                                      &field, kRow);
            }
        }
    }
}

// Reads first and writes only after the table is known to have a source, so an unknown table
// leaves the repository as it was.
DBCRETURN Build(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                const char* table) {
    if (table == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    const std::string schema_name = schema != nullptr ? schema : "";
    const TableFields fields = ReadTableFields(queue, repository, schema_name, table);
    // Only negative codes stop the build; warnings and no-data are positive and pass.
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (fields.sources.empty()) {
        const std::string reason = "no file description stands for the table " +
                                   (schema_name.empty() ? "" : schema_name + ".") + table;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return DBCGetMsgCodeS(queue);
    }
    StoreUngeneratedFields(queue, fields);
    const TLMDB_FILE_S& file = fields.sources.front().file;
    Names names{file.FILE_DESCRIPTOR, schema_name, table};
    // The prefix is added after the fields are read, because the lookup uses the selected name.
    // With prefix "X_", ORDERS is stored as "X_ORDERS", also in its default index names.
    if (std::string(file.PREFIX_TABLE_NAME) == "YES") {
        names.table = AttributeText(queue, repository, "TableNamePrefix") + table;
    }
    StoreInterface(queue, repository, names);
    const TLMDB_INTERFACE_TABLE_MAPPING_S mapping = StoreMapping(queue, repository, names);
    StoreTable(queue, repository, names, mapping);
    StoreColumns(queue, repository, fields, names, mapping);
    StoreIndexes(queue, repository, fields, names);
    // A lookup that found nothing is no failure of the build, so its no-data code must not become
    // the result.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace

}  // namespace ks::defgen

// Entry point for callers outside the namespace: an exception from the build is reported in the
// queue and answered with DBC_ERROR instead of leaving the function.
DBCRETURN DefGenBuildTableDefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const KSCHAR_T* SchemaName, const KSCHAR_T* TableName) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return ks::defgen::Build(hMsgQueue, Connection, SchemaName, TableName); },
        ks::dbc::ReportTo(hMsgQueue));
}
