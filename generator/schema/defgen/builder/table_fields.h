// What a selected table is made of in the repository: the file records
// whose effective schema and table names are the table's, the rows of one
// record, the fields of a record in unselected alternatives, and the name
// the table is stored under. The builder and the writers read them alike.
#pragma once

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "generator/repository/access.h"
#include "generator/repository/lookup.h"
#include "generator/repository/tlmdb.h"

namespace ks::defgen {

// The effective schema name of a file record: empty for the usage "NONE",
// `default_schema` for "DEFAULT" (empty when the repository has none, as
// TLMGENGetEffectiveSchemaName gives it), else the record's, blanks trimmed.
std::string EffectiveSchemaOf(const TLMDB_FILE_S& file, const std::string& default_schema);

// The file records of the table: those whose effective schema and table
// names are these, by descriptor, then record.
std::vector<TLMDB_FILE_S> TableFiles(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                     const std::string& schema, const std::string& table);

// The rows `sql` gives for one file record, whose descriptor and record are
// its two markers, laid out as `Row` (which has both, carried into each row).
template <typename Row>
std::vector<Row> RecordRows(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file,
                            const char* sql, ks::repository::Fields columns) {
    constexpr ks::repository::Field kRecordKey[] = {
        ks::repository::KeyText(offsetof(Row, FILE_DESCRIPTOR), 50),
        ks::repository::KeyText(offsetof(Row, RECORD), 50)};
    Row key{};
    std::memcpy(key.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof key.FILE_DESCRIPTOR);
    std::memcpy(key.RECORD, file.RECORD, sizeof key.RECORD);
    std::vector<Row> rows;
    ks::repository::SelectRows(queue, repository, sql, &key, kRecordKey, kRecordKey, columns,
                               sizeof key, ks::repository::CollectRow<Row>, &rows);
    return rows;
}

// The sequences of the record's fields that lie in an alternative of a
// redefinition that is not selected.
std::set<std::int32_t> UngeneratedSequences(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                            const TLMDB_FILE_S& file);

// The name a selected table is stored under: after the table-name prefix
// where its file record asks for it with exactly "YES".
std::string PrefixedTableName(const TLMDB_FILE_S& file, const std::string& prefix,
                              const std::string& table);
// The same for a selected table looked up by its first file record; a
// table without one (imported from a database) keeps its name.
std::string StoredTableName(DBCHANDLE queue, PDBSCONNECTION_S repository, const std::string& schema,
                            const std::string& table);

// The text without its trailing blanks.
std::string TrimmedText(const char* text);

// The repository attribute, empty when it is missing.
std::string AttributeText(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* name);

}  // namespace ks::defgen
