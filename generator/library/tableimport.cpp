// The import of one table of an ODBC database into the repository.
#include "generator/library/tableimport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generator/library/catalogrows.h"
#include "generator/library/record_text.h"
#include "generator/repository/tlmdb.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::library {

// Copies one table's description from a source database's catalog into the repository: the table
// record, its columns and its indexes, but no rows of data. The import reads the whole description
// into memory first, then deletes any stored table of that name and inserts the new records. The
// lookup works on a copy, so the caller's record stays as it was, and it resets the no-data code
// because a missing table is an ordinary answer.
bool RepositoryHoldsTable(DBCHANDLE queue, PDBSCONNECTION_S repository,
                          const TLMDB_TABLE_S& table) {
    TLMDB_TABLE_S stored = table;
    const bool exists = TLMDBSelectTable(queue, repository, &stored) == DBC_SUCCESS;
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return exists;
}

namespace {

// The table's columns and indexes as the source database's catalog gives
// them, read before the repository is touched.
struct CatalogTable {
    std::vector<TLMDB_COLUMN_S> columns;
    std::vector<TLMDB_INDEX_S> indexes;
};

// False, with the reason in the queue, when a catalog call failed or the
// source names no column of the table.
bool ReadCatalogTable(DBCHANDLE queue, PDBSCONNECTION_S source, const TLMDB_TABLE_S& record,
                      CatalogTable& read) {
    const std::string schema = record.SCHEMA_NAME;
    const std::string table = record.TABLE_NAME;
    // An empty schema becomes a null pointer, since in ODBC catalog calls an empty string would
    // ask for tables that have no schema.
    const char* schema_text = schema.empty() ? nullptr : schema.c_str();
    const DBCLEN schema_length = schema.empty() ? 0 : DBC_NTS;
    // The 11 matches the highest column the row callback reads, as the 9 does for the indexes
    // below; keep them in step when reading further columns.
    const bool columns_read = EachCatalogRow(
        queue, source, 11,
        [&](PDBSSTATEMENT_S statement) {
            return DBSColumnsS(queue, statement, nullptr, 0, schema_text, schema_length,
                               table.c_str(), DBC_NTS, "%", DBC_NTS);
        },
        [&](const CatalogRows& row) {
            TLMDB_COLUMN_S column{};
            std::memcpy(column.SCHEMA_NAME, record.SCHEMA_NAME, sizeof column.SCHEMA_NAME);
            std::memcpy(column.TABLE_NAME, record.TABLE_NAME, sizeof column.TABLE_NAME);
            PutText(queue, column.COLUMN_NAME, row.Text(4), "column name");
            // Numbered by arrival, starting at 1: the third row gets 3 because two columns are
            // already stored.
            column.SEQUENCE = static_cast<std::int32_t>(read.columns.size()) + 1;
            column.SQL_TYPE = row.Integer(5);
            column.PRECISION = row.Integer(7);
            column.SCALE = row.Integer(9);
            column.NULLABLE = row.Integer(11);
            read.columns.push_back(column);
            return true;
        });
    // A listing that succeeds without rows is refused too, so a table without columns never
    // replaces a stored one.
    if (!columns_read || read.columns.empty()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        ("the source database gives no columns of the table \"" + table +
                         "\"; it is not imported")
                            .c_str());
        return false;
    }
    std::int32_t number = 0;
    std::string last_index;
    const bool indexes_read = EachCatalogRow(
        queue, source, 9,
        [&](PDBSSTATEMENT_S statement) {
            return DBSStatisticsS(queue, statement, nullptr, 0, schema_text, schema_length,
                                  table.c_str(), DBC_NTS);
        },
        [&](const CatalogRows& row) {
            if (row.IsNull(6)) {
                return true;  // the table's statistics, no index
            }
            const std::string name = row.Text(6);
            // Rows of one index share a number: IX_A, IX_A, IX_B give 1, 1, 2. This relies on an
            // index's rows arriving together, as a name that came back later would get a new
            // number. The test for 0 starts the first index even if its name is empty like
            // last_index.
            if (number == 0 || name != last_index) {
                ++number;
                last_index = name;
            }
            TLMDB_INDEX_S index{};
            std::memcpy(index.SCHEMA_NAME, record.SCHEMA_NAME, sizeof index.SCHEMA_NAME);
            std::memcpy(index.TABLE_NAME, record.TABLE_NAME, sizeof index.TABLE_NAME);
            PutText(queue, index.INDEX_NAME, name, "index name");
            PutText(queue, index.COLUMN_NAME, row.Text(9), "column name");
            index.NUMBER = number;
            index.SEQUENCE = row.Integer(8);
            // The catalog column says whether the index is non-unique, so its sense is turned
            // round: 1 gives 0, and other values give 1.
            index.UNIQUE = row.Integer(4) == 1 ? 0 : 1;
            read.indexes.push_back(index);
            return true;
        });
    if (!indexes_read) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        ("the indexes of the table \"" + table +
                         "\" cannot be read from the source database; it is not imported")
                            .c_str());
    }
    return indexes_read;
}

}  // namespace

bool ImportDatabaseTable(DBCHANDLE queue, PDBSCONNECTION_S repository, PDBSCONNECTION_S source,
                         const std::string& schema, const std::string& table,
                         ExistingTable existing) {
    TLMDB_TABLE_S record{};
    PutText(queue, record.SCHEMA_NAME, schema, "schema name");
    PutText(queue, record.TABLE_NAME, table, "table name");
    // With kKeep a stored table ends the import before the source is read.
    if (RepositoryHoldsTable(queue, repository, record) && existing == ExistingTable::kKeep) {
        return false;
    }
    CatalogTable read;
    // This must come before the delete: if the source cannot be read, the stored table remains
    // untouched.
    if (!ReadCatalogTable(queue, source, record, read)) {
        return false;
    }
    if (RepositoryHoldsTable(queue, repository, record)) {
        TLMDBDeleteTable(queue, repository, &record);
    }
    // Only a negative code stops the import; a warning lets it go on. Columns and indexes follow
    // only once their table record is in.
    if (TLMDBInsertTable(queue, repository, &record) < 0) {
        return false;
    }
    // A failing insert ends its loop; the queue tells which.
    for (TLMDB_COLUMN_S& column : read.columns) {
        if (TLMDBInsertColumn(queue, repository, &column) < 0) {
            break;
        }
    }
    for (TLMDB_INDEX_S& index : read.indexes) {
        if (TLMDBInsertIndex(queue, repository, &index) < 0) {
            break;
        }
    }
    // True means that the table record was inserted; a failed column or index shows only in the
    // queue.
    return true;
}

}  // namespace ks::library
