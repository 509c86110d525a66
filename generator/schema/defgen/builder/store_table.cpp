// The table of the effective names in the repository, with the columns of
// COLUMNS (each mapped to its field) and the indexes of INDEXES.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generator/library/record_text.h"
#include "generator/repository/lookup.h"
#include "generator/schema/defgen/builder/builder.h"
#include "generator/schema/defgen/builder/steps.h"
#include "generator/schema/defgen/builder/table_fields.h"
#include "generator/schema/defgen/builder/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

namespace {

using ks::library::PutText;
using ks::repository::CollectRow;
using ks::repository::Field;
using ks::repository::Integer;
using ks::repository::KeyText;

// Builds the key shared by the three store steps, so that table, columns and indexes are filed
// under the same schema and table name.
TLMDB_TABLE_S TableOf(DBCHANDLE queue, const TLMDB_FILE_S& file) {
    TLMDB_TABLE_S table{};
    PutText(queue, table.SCHEMA_NAME, file.SCHEMA_NAME, "schema name");
    PutText(queue, table.TABLE_NAME, file.TABLE_NAME, "table name");
    return table;
}

// Readies the table for StoreColumns and StoreIndexes, which only insert. It must run before them:
// run later, it would delete the rows they have just stored.
void StoreTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    const TLMDB_TABLE_S table = TableOf(queue, file);
    // The select writes into a copy; the deletes and the insert use the plain key.
    TLMDB_TABLE_S stored = table;
    if (ks::repository::Found(
            queue, [&](DBCHANDLE own) { return TLMDBSelectTable(own, repository, &stored); })) {
        // Column-to-field mappings hang on the interface mapping, not on the table, so their
        // delete needs that record.
        const TLMDB_INTERFACE_TABLE_MAPPING_S mapping = MappingOf(queue, repository, file, nullptr);
        TLMDBDeleteColumns(queue, repository, &table);
        TLMDBDeleteIndexes(queue, repository, &table);
        TLMDBDeleteColumnFieldMappings(queue, repository, &mapping);
    } else {
        // A new table has no earlier columns or indexes to clear.
        TLMDBInsertTable(queue, repository, &table);
    }
}

// The rows of a work table, read on a connection of the step's own.
template <typename Row>
std::vector<Row> WorkRows(DBCHANDLE queue, const char* sql, std::span<const Field> columns) {
    // The result is also empty when the work connection could not be made; the callers then store
    // no rows.
    std::vector<Row> rows;
    // The connection closes on return, before the caller writes to the repository, because the
    // rows are copied out first.
    StepWork work(queue);
    if (work.get() != nullptr) {
        ks::repository::SelectRows(work.queue(), work.get(), sql, nullptr, {}, {}, columns,
                                   sizeof(Row), CollectRow<Row>, &rows);
    }
    return rows;
}

// Copies COLUMNS into the repository in record-layout order and links each column to its source
// field. It relies on StoreTable having cleared the old rows and on the interface mapping being
// stored already; without that mapping the columns are stored unlinked.
void StoreColumns(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    // The entries must keep the order of the select list. OFFSET takes part only in the sorting
    // and is not read into the row.
    constexpr Field kStored[] = {KeyText(offsetof(ColumnRow, COLUMN_NAME), 256),
                                 Integer(offsetof(ColumnRow, PRECISION)),
                                 Integer(offsetof(ColumnRow, SCALE)),
                                 Integer(offsetof(ColumnRow, SQL_TYPE)),
                                 KeyText(offsetof(ColumnRow, RECORD), 50),
                                 Integer(offsetof(ColumnRow, FIELD_SEQUENCE))};
    const TLMDB_INTERFACE_TABLE_MAPPING_S mapping = MappingOf(queue, repository, file, nullptr);
    const TLMDB_TABLE_S table = TableOf(queue, file);
    std::int32_t number = 0;
    // RECORD and FIELD_SEQUENCE settle the order of columns at equal offsets, so the numbering is
    // the same on each run.
    for (const ColumnRow& row : WorkRows<ColumnRow>(
             queue,
             R"(SELECT "COLUMN_NAME", "PRECISION", "SCALE", "SQL_TYPE", "RECORD", )"
             R"("FIELD_SEQUENCE" FROM "COLUMNS" ORDER BY "OFFSET", "RECORD", "FIELD_SEQUENCE")",
             kStored)) {
        TLMDB_COLUMN_S column{};
        std::memcpy(column.SCHEMA_NAME, table.SCHEMA_NAME, sizeof column.SCHEMA_NAME);
        std::memcpy(column.TABLE_NAME, table.TABLE_NAME, sizeof column.TABLE_NAME);
        std::memcpy(column.COLUMN_NAME, row.COLUMN_NAME, sizeof column.COLUMN_NAME);
        // Numbers run from 1 without gaps in the sorted order, whatever the field sequences are:
        // fields 2, 5 and 9 become columns 1, 2 and 3.
        column.SEQUENCE = ++number;
        column.SQL_TYPE = row.SQL_TYPE;
        column.PRECISION = row.PRECISION;
        column.SCALE = row.SCALE;
        // Each generated column is stored as not nullable.
        column.NULLABLE = 0;
        TLMDBInsertColumn(queue, repository, &column);
        // A sequence of 0 means that MappingOf found no mapping to attach the field to.
        if (mapping.SEQUENCE > 0) {
            TLMDB_COLUMN_FIELD_MAPPING_S field{};
            std::memcpy(field.INTERFACE_NAME, mapping.INTERFACE_NAME, sizeof field.INTERFACE_NAME);
            field.SEQUENCE = mapping.SEQUENCE;
            // The link pairs the column's new number with the record and sequence of its field, so
            // it must use the same number as the column inserted above.
            field.COLUMN_NUMBER = number;
            std::memcpy(field.RECORD, row.RECORD, sizeof field.RECORD);
            field.FIELD_NUMBER = row.FIELD_SEQUENCE;
            TLMDBInsertColumnFieldMapping(queue, repository, &field);
        }
    }
}

// The index name of a key: the one chosen for it, but the default names of
// the import ("INDEX_n") and an empty one are made the table's own, so that
// the indexes of several tables in one script never clash.
std::string IndexNameOf(const TLMDB_KEY_S* key, std::int32_t number, const std::string& table) {
    // Where an empty name is kept as a blank, it is empty all the same.
    const std::string chosen = key != nullptr ? TrimmedText(key->INDEX_NAME) : "";
    // INDEX_3 counts as a default name, while INDEX_3A and INDEX_ are kept as chosen. The size
    // test is needed for the latter, because a search starting at its end finds no other character
    // and would pass it as all digits.
    const bool is_default =
        chosen.empty() || (chosen.starts_with("INDEX_") && chosen.size() > 6 &&
                           chosen.find_first_not_of("0123456789", 6) == std::string::npos);
    if (!is_default) {
        return chosen;
    }
    // For table ORDERS and key 2, an empty name gives ORDERS_INDEX_2. A default name keeps its own
    // number, so INDEX_5 gives ORDERS_INDEX_5 whatever the key.
    return table + "_" + (chosen.empty() ? "INDEX_" + std::to_string(number) : chosen);
}

// Stores one row per index column; the rows of a key share its number, name and uniqueness. It
// needs INDEXES filled and the table's old indexes already cleared by StoreTable.
void StoreIndexes(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file) {
    constexpr Field kStored[] = {KeyText(offsetof(IndexRow, COLUMN_NAME), 256),
                                 Integer(offsetof(IndexRow, NUMBER)),
                                 Integer(offsetof(IndexRow, UNIQUE))};
    std::vector<TLMDB_KEY_S> key_list;
    TLMDBSelectKeys(queue, repository, file.FILE_DESCRIPTOR, CollectRow<TLMDB_KEY_S>, &key_list);
    // Reading the keys may leave the no-data code on the queue. Left there, RunStep could return
    // it as the result of the step.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    std::map<std::int32_t, TLMDB_KEY_S> keys;
    for (const TLMDB_KEY_S& key : key_list) {
        // Keyed by the sequence, which is what KEY_INDEX, and so NUMBER in INDEXES, refers to. If
        // a sequence occurs twice, the first key is kept.
        keys.emplace(key.SEQUENCE, key);
    }
    const TLMDB_TABLE_S table = TableOf(queue, file);
    std::int32_t previous = 0;
    std::int32_t position = 0;
    bool first = true;
    for (const IndexRow& row :
         WorkRows<IndexRow>(queue,
                            R"(SELECT "COLUMN_NAME", "NUMBER", "UNIQUE" FROM "INDEXES" )"
                            R"(ORDER BY "NUMBER", "SEQUENCE")",
                            kStored)) {
        // The flag makes the first row open a key even when its number is 0, the starting value of
        // previous.
        if (first || row.NUMBER != previous) {
            position = 0;
            previous = row.NUMBER;
            first = false;
        }
        const auto key = keys.find(row.NUMBER);
        TLMDB_INDEX_S index{};
        std::memcpy(index.SCHEMA_NAME, table.SCHEMA_NAME, sizeof index.SCHEMA_NAME);
        std::memcpy(index.TABLE_NAME, table.TABLE_NAME, sizeof index.TABLE_NAME);
        // A number without a key record is not an error: IndexNameOf gets null and makes up a name
        // from table and number.
        PutText(
            queue, index.INDEX_NAME,
            IndexNameOf(key != keys.end() ? &key->second : nullptr, row.NUMBER, table.TABLE_NAME),
            "index name");
        std::memcpy(index.COLUMN_NAME, row.COLUMN_NAME, sizeof index.COLUMN_NAME);
        index.NUMBER = row.NUMBER;
        // Counted afresh from the sorted rows, since the select does not return the SEQUENCE of
        // INDEXES.
        index.SEQUENCE = ++position;
        index.UNIQUE = row.UNIQUE;
        TLMDBInsertIndex(queue, repository, &index);
    }
}

}  // namespace

}  // namespace ks::defgen

DBCRETURN DefGenStoreTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                           const TLMDB_FILE_S* File) {
    // Of the three steps that follow, this one comes first, as it removes what the other two
    // insert.
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::StoreTable(hMsgQueue, Connection, file);
    });
}

DBCRETURN DefGenStoreColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                             const TLMDB_FILE_S* File) {
    // Reads COLUMNS, so it must run before DefGenDropColumnWorkTables.
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::StoreColumns(hMsgQueue, Connection, file);
    });
}

DBCRETURN DefGenStoreIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                             const TLMDB_FILE_S* File) {
    // Likewise depends on the work tables still being there, here INDEXES as left by
    // DefGenDeriveIndexes.
    return ks::defgen::RunStep(hMsgQueue, File, [&](const TLMDB_FILE_S& file) {
        ks::defgen::StoreIndexes(hMsgQueue, Connection, file);
    });
}
