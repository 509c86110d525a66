// The fields a selected table is made of: the file records whose effective
// schema and table names are the table's, and of their generated fields
// those in no unselected alternative of a redefinition, the first field of
// each column name winning. Builder and record-definition writer read the
// same list, so the record-definition file holds exactly the columns.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "generator/repository/tlmdb.h"

namespace ks::defgen {

// The effective schema name of a file record: empty for the usage "NONE",
// `default_schema` for "DEFAULT" (empty when the repository has none, as
// TLMGENGetEffectiveSchemaName gives it), else the record's, blanks trimmed.
std::string EffectiveSchemaOf(const TLMDB_FILE_S& file, const std::string& default_schema);

struct TableSource {
    TLMDB_FILE_S file;
    std::vector<TLMDB_FIELD_S> fields;   // every field, in sequence order
    std::set<std::int32_t> ungenerated;  // sequences in unselected alternatives
};

struct ColumnField {
    const TableSource* source;
    const TLMDB_FIELD_S* field;
};

struct TableFields {
    std::vector<TableSource> sources;  // by descriptor, then record
    std::vector<ColumnField> columns;  // by offset, then derivation order
};

// Reads the sources and derives the columns of the table; errors of the
// repository are in the queue.
TableFields ReadTableFields(DBCHANDLE queue, PDBSCONNECTION_S repository, const std::string& schema,
                            const std::string& table);

// The repository attribute, empty when it is missing.
std::string AttributeText(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* name);

}  // namespace ks::defgen
