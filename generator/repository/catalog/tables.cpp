// The repository tables as the catalog creation writes them.
#include "generator/repository/catalog/tables.h"

namespace ks::repository {

namespace {

// Describes the repository tables as constant data: one column array per table, most with a list
// of key column names, all gathered in kTables. CreateCatalog walks kTables, and the text builders
// walk the arrays it points to, so nothing here runs by itself. No array carries a count; each
// ends in a null entry, and a walk would run past the end without it. Key lists name columns by
// text, so renaming a column means changing its key lists too, and the compiler does not check
// that they agree.
constexpr std::int32_t kNotNull = 0;
// ColumnType's caller tests for 0 only: kNotNull adds NOT NULL to the column, and any other value
// adds nothing.
constexpr std::int32_t kNullable = 1;

// Each entry is name, type, length and nullability. SOURCE_FILE is the long text type, whose
// length of 1024 appears in the statement only if the database's long type takes a parameter.
const TLMDB_COLUMN_DESCRIPTOR_S kSourcesColumns[] = {
    {"FILE_NAME", kSqlVarchar, 254, kNotNull},
    {"SOURCE_FILE", kSqlLongVarchar, 1024, kNullable},
    {nullptr, 0, 0, 0},
};
// Becomes the PRIMARY KEY clause, the "_PK" unique index or both, depending on the connection's
// flags. The order of the names is the order of the columns in the key.
const char* const kSourcesKey[] = {"FILE_NAME", nullptr};

// Only the descriptor and record names must be present; the schema, table and source may be null,
// so a row can exist before it is assigned to a table.
const TLMDB_COLUMN_DESCRIPTOR_S kFilesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},    {"RECORD", kSqlVarchar, 50, kNotNull},
    {"SCHEMA_NAME", kSqlVarchar, 254, kNullable},      {"TABLE_NAME", kSqlVarchar, 254, kNullable},
    {"SOURCE_FILE", kSqlLongVarchar, 1024, kNullable}, {"SCHEMA_USAGE", kSqlVarchar, 32, kNullable},
    {"PREFIX_TABLE_NAME", kSqlVarchar, 5, kNullable},  {nullptr, 0, 0, 0},
};
const char* const kFilesKey[] = {"FILE_DESCRIPTOR", "RECORD", nullptr};

// The same columns as TLM_FILES except SOURCE_FILE, under the same key, so a row here can be
// matched to a file row by descriptor and record.
const TLMDB_COLUMN_DESCRIPTOR_S kFilePreferencesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"RECORD", kSqlVarchar, 50, kNotNull},
    {"SCHEMA_NAME", kSqlVarchar, 254, kNullable},
    {"TABLE_NAME", kSqlVarchar, 254, kNullable},
    {"SCHEMA_USAGE", kSqlVarchar, 32, kNullable},
    {"PREFIX_TABLE_NAME", kSqlVarchar, 5, kNullable},
    {nullptr, 0, 0, 0},
};
const char* const kFilePreferencesKey[] = {"FILE_DESCRIPTOR", "RECORD", nullptr};

// Integer columns give length 0 because ColumnType writes no length for them. QUALIFIER and
// INDEX_STRING are NOT NULL since they belong to the key; an empty text bound through a KeyText
// field goes in as one blank.
const TLMDB_COLUMN_DESCRIPTOR_S kFieldPreferencesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull}, {"RECORD", kSqlVarchar, 50, kNotNull},
    {"FIELD_NAME", kSqlVarchar, 50, kNotNull},      {"QUALIFIER", kSqlVarchar, 254, kNotNull},
    {"FILLER_INDEX", kSqlInteger, 0, kNotNull},     {"INDEX_STRING", kSqlVarchar, 100, kNotNull},
    {"COLUMN_NAME", kSqlVarchar, 254, kNullable},   {"SQL_TYPE", kSqlInteger, 0, kNullable},
    {"GENERATE", kSqlInteger, 0, kNullable},        {nullptr, 0, 0, 0},
};
// A field is identified by its names and indexes, not by the SEQUENCE that keys TLM_FILE_FIELDS,
// so a preference does not depend on a field's number. The text parts add up to 50 + 50 + 50 + 254
// + 100 = 504 characters, which counts against a database's limit on key size.
const char* const kFieldPreferencesKey[] = {
    "FILE_DESCRIPTOR", "RECORD",       "FIELD_NAME", "QUALIFIER",
    "FILLER_INDEX",    "INDEX_STRING", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kRedefinitionPreferencesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},   {"RECORD", kSqlVarchar, 50, kNotNull},
    {"REDEFINITION_NAME", kSqlVarchar, 50, kNotNull}, {"QUALIFIER", kSqlVarchar, 254, kNotNull},
    {"ALTERNATIVE_NAME", kSqlVarchar, 50, kNotNull},  {nullptr, 0, 0, 0},
};
// ALTERNATIVE_NAME comes before QUALIFIER here, unlike in the column array; the key follows this
// list. Since ALTERNATIVE_NAME is part of the key, one redefinition can have rows for several
// alternatives.
const char* const kRedefinitionPreferencesKey[] = {
    "FILE_DESCRIPTOR", "RECORD", "REDEFINITION_NAME", "ALTERNATIVE_NAME", "QUALIFIER", nullptr};

// There is no RECORD column: key preferences belong to the file descriptor as a whole and are told
// apart by SEQUENCE, as the rows of TLM_KEYS are.
const TLMDB_COLUMN_DESCRIPTOR_S kKeyPreferencesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"INDEX_NAME", kSqlVarchar, 254, kNullable},
    {nullptr, 0, 0, 0},
};
const char* const kKeyPreferencesKey[] = {"FILE_DESCRIPTOR", "SEQUENCE", nullptr};

// This table has no key list, and its entry in kTables holds null instead. It therefore gets
// neither a key clause nor an index, and the database does not refuse a repeated FILE_NAME.
const TLMDB_COLUMN_DESCRIPTOR_S kSelectedSourceFilesColumns[] = {
    {"FILE_NAME", kSqlVarchar, 254, kNotNull},
    {nullptr, 0, 0, 0},
};

// Both columns form the key, so a descriptor and record pair can be selected only once where the
// key is enforced.
const TLMDB_COLUMN_DESCRIPTOR_S kSelectedDefinitionFilesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"RECORD", kSqlVarchar, 50, kNotNull},
    {nullptr, 0, 0, 0},
};
const char* const kSelectedDefinitionFilesKey[] = {"FILE_DESCRIPTOR", "RECORD", nullptr};

// Both columns are NOT NULL as parts of the key, so a table without a schema needs some non-null
// text in SCHEMA_NAME.
const TLMDB_COLUMN_DESCRIPTOR_S kSelectedTablesColumns[] = {
    {"SCHEMA_NAME", kSqlVarchar, 254, kNotNull},
    {"TABLE_NAME", kSqlVarchar, 254, kNotNull},
    {nullptr, 0, 0, 0},
};
const char* const kSelectedTablesKey[] = {"SCHEMA_NAME", "TABLE_NAME", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kSelectedInterfacesColumns[] = {
    {"INTERFACE_NAME", kSqlVarchar, 254, kNotNull},
    {nullptr, 0, 0, 0},
};
const char* const kSelectedInterfacesKey[] = {"INTERFACE_NAME", nullptr};

// Same columns and key as TLM_SELECTED_TABLES, which lets the two be matched on schema and table
// name.
const TLMDB_COLUMN_DESCRIPTOR_S kTablesColumns[] = {
    {"SCHEMA_NAME", kSqlVarchar, 254, kNotNull},
    {"TABLE_NAME", kSqlVarchar, 254, kNotNull},
    {nullptr, 0, 0, 0},
};
const char* const kTablesKey[] = {"SCHEMA_NAME", "TABLE_NAME", nullptr};

// The name alone identifies an interface. FILE_DESCRIPTOR and PROGRAM_ID may be null, so neither
// can be relied on when a row is read.
const TLMDB_COLUMN_DESCRIPTOR_S kInterfacesColumns[] = {
    {"INTERFACE_NAME", kSqlVarchar, 254, kNotNull},
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNullable},
    {"PROGRAM_ID", kSqlVarchar, 50, kNullable},
    {nullptr, 0, 0, 0},
};
const char* const kInterfacesKey[] = {"INTERFACE_NAME", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kInterfaceTableMappingColumns[] = {
    {"INTERFACE_NAME", kSqlVarchar, 254, kNotNull},
    {"SCHEMA_NAME", kSqlVarchar, 254, kNotNull},
    {"TABLE_NAME", kSqlVarchar, 254, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNullable},
    {nullptr, 0, 0, 0},
};
// SEQUENCE is left out of the key: an interface can hold a given table only once, while the
// database does not stop two of its tables from having the same sequence number.
const char* const kInterfaceTableMappingKey[] = {"INTERFACE_NAME", "SCHEMA_NAME", "TABLE_NAME",
                                                 nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kInterfacePropertiesColumns[] = {
    {"INTERFACE_NAME", kSqlVarchar, 254, kNotNull},
    {"PROPERTY_NAME", kSqlVarchar, 254, kNotNull},
    {"PROPERTY_VALUE", kSqlVarchar, 254, kNullable},
    {nullptr, 0, 0, 0},
};
// One row for each property of an interface, so a new property needs a new row and no new column.
const char* const kInterfacePropertiesKey[] = {"INTERFACE_NAME", "PROPERTY_NAME", nullptr};

// RECORD and FIELD_NUMBER are nullable, so a column can have a row here without a field mapped to
// it.
const TLMDB_COLUMN_DESCRIPTOR_S kColumnFieldMappingColumns[] = {
    {"INTERFACE_NAME", kSqlVarchar, 254, kNotNull}, {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"COLUMN_NUMBER", kSqlInteger, 0, kNotNull},    {"RECORD", kSqlVarchar, 50, kNullable},
    {"FIELD_NUMBER", kSqlInteger, 0, kNullable},    {nullptr, 0, 0, 0},
};
// The interface, SEQUENCE and COLUMN_NUMBER together allow one field at most for each column.
const char* const kColumnFieldMappingKey[] = {"INTERFACE_NAME", "SEQUENCE", "COLUMN_NUMBER",
                                              nullptr};

// Name and value pairs, with one value for each name. VALUE may be null, which differs from having
// no row.
const TLMDB_COLUMN_DESCRIPTOR_S kAttributesColumns[] = {
    {"ATTRIBUTE", kSqlVarchar, 254, kNotNull},
    {"VALUE", kSqlVarchar, 254, kNullable},
    {nullptr, 0, 0, 0},
};
const char* const kAttributesKey[] = {"ATTRIBUTE", nullptr};

// Several of these names, GROUP among them, are SQL keywords and work as column names only because
// the statement texts quote them. Hand-written SQL against this table has to quote them as well.
const TLMDB_COLUMN_DESCRIPTOR_S kFileFieldsColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"RECORD", kSqlVarchar, 50, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"FIELD_NAME", kSqlVarchar, 50, kNullable},
    {"QUALIFIER", kSqlVarchar, 254, kNullable},
    {"LEVEL", kSqlInteger, 0, kNullable},
    {"FIELD_ID", kSqlInteger, 0, kNullable},
    {"REDEFINES_ID", kSqlInteger, 0, kNullable},
    {"INDEX", kSqlInteger, 0, kNullable},
    {"INDEX_STRING", kSqlVarchar, 100, kNullable},
    {"FILLER_INDEX", kSqlInteger, 0, kNullable},
    {"REDEFINITION_ID", kSqlInteger, 0, kNullable},
    {"COLUMN_NAME", kSqlVarchar, 254, kNullable},
    {"GROUP", kSqlInteger, 0, kNullable},
    {"NATIVE_TYPE", kSqlInteger, 0, kNullable},
    {"OFFSET", kSqlInteger, 0, kNullable},
    {"SIZE", kSqlInteger, 0, kNullable},
    {"PRECISION", kSqlInteger, 0, kNullable},
    {"SCALE", kSqlInteger, 0, kNullable},
    {"SQL_TYPE", kSqlInteger, 0, kNullable},
    {"GENERATE", kSqlInteger, 0, kNullable},
    {nullptr, 0, 0, 0},
};
// Fields are numbered within a descriptor and record, so SEQUENCE may start again for each record.
const char* const kFileFieldsKey[] = {"FILE_DESCRIPTOR", "RECORD", "SEQUENCE", nullptr};
// The only unique list in the catalog: two fields of one record may not have the same column name.
// It gives a UNIQUE clause under the constraint flag and the index TLM_FILE_FIELDS_UN where
// indexes are made; without either, nothing in the database enforces it.
const char* const kFileFieldsUnique[] = {"FILE_DESCRIPTOR", "RECORD", "COLUMN_NAME", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kRedefinitionsColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"RECORD", kSqlVarchar, 50, kNotNull},
    {"REDEFINITION_INDEX", kSqlInteger, 0, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNullable},
    {nullptr, 0, 0, 0},
};
// SEQUENCE is an ordinary nullable column here, while in TLM_REDEFINITION_FIELDS it is part of the
// key.
const char* const kRedefinitionsKey[] = {"FILE_DESCRIPTOR", "RECORD", "REDEFINITION_INDEX",
                                         nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kRedefinitionFieldsColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},   {"RECORD", kSqlVarchar, 50, kNotNull},
    {"REDEFINITION_INDEX", kSqlInteger, 0, kNotNull}, {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"ALTERNATIVE", kSqlInteger, 0, kNullable},       {nullptr, 0, 0, 0},
};
// ALTERNATIVE stays outside the key, so each SEQUENCE within a redefinition belongs to one
// alternative at most.
const char* const kRedefinitionFieldsKey[] = {"FILE_DESCRIPTOR", "RECORD", "REDEFINITION_INDEX",
                                              "SEQUENCE", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kSelectedAlternativesColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull},
    {"RECORD", kSqlVarchar, 50, kNotNull},
    {"REDEFINITION_INDEX", kSqlInteger, 0, kNotNull},
    {"ALTERNATIVE", kSqlInteger, 0, kNotNull},
    {nullptr, 0, 0, 0},
};
// Here ALTERNATIVE is part of the key, so one redefinition may have several alternatives selected,
// each of them once.
const char* const kSelectedAlternativesKey[] = {"FILE_DESCRIPTOR", "RECORD", "REDEFINITION_INDEX",
                                                "ALTERNATIVE", nullptr};

// UNIQUE is an integer column and has nothing to do with the unique list in kTables; quoting keeps
// it from being read as the SQL keyword.
const TLMDB_COLUMN_DESCRIPTOR_S kKeysColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull}, {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"KEY_NAME", kSqlVarchar, 50, kNullable},       {"UNIQUE", kSqlInteger, 0, kNullable},
    {"INDEX_NAME", kSqlVarchar, 254, kNullable},    {nullptr, 0, 0, 0},
};
const char* const kKeysKey[] = {"FILE_DESCRIPTOR", "SEQUENCE", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kKeyFieldsColumns[] = {
    {"FILE_DESCRIPTOR", kSqlVarchar, 50, kNotNull}, {"KEY_INDEX", kSqlInteger, 0, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNotNull},         {"RECORD", kSqlVarchar, 50, kNullable},
    {"FIELD_NAME", kSqlVarchar, 50, kNullable},     {nullptr, 0, 0, 0},
};
// A key's fields are ordered by SEQUENCE under its KEY_INDEX. RECORD and FIELD_NAME are outside
// the key, so the database accepts the same field twice in one key.
const char* const kKeyFieldsKey[] = {"FILE_DESCRIPTOR", "KEY_INDEX", "SEQUENCE", nullptr};

const TLMDB_COLUMN_DESCRIPTOR_S kColumnsColumns[] = {
    {"SCHEMA_NAME", kSqlVarchar, 254, kNotNull},
    {"TABLE_NAME", kSqlVarchar, 254, kNotNull},
    {"COLUMN_NAME", kSqlVarchar, 254, kNotNull},
    {"SEQUENCE", kSqlInteger, 0, kNullable},
    {"SQL_TYPE", kSqlInteger, 0, kNullable},
    {"PRECISION", kSqlInteger, 0, kNullable},
    {"SCALE", kSqlInteger, 0, kNullable},
    {"NULLABLE", kSqlInteger, 0, kNullable},
    {nullptr, 0, 0, 0},
};
// Three names of up to 254 characters make a key of up to 762, the longest text key in the catalog
// along with the interface and table mapping.
const char* const kColumnsKey[] = {"SCHEMA_NAME", "TABLE_NAME", "COLUMN_NAME", nullptr};

// INDEX_NAME and COLUMN_NAME may be null and are not part of the key, so a reader has to handle
// rows without them.
const TLMDB_COLUMN_DESCRIPTOR_S kIndexesColumns[] = {
    {"SCHEMA_NAME", kSqlVarchar, 254, kNotNull}, {"TABLE_NAME", kSqlVarchar, 254, kNotNull},
    {"INDEX_NAME", kSqlVarchar, 254, kNullable}, {"COLUMN_NAME", kSqlVarchar, 254, kNullable},
    {"NUMBER", kSqlInteger, 0, kNullable},       {"SEQUENCE", kSqlInteger, 0, kNotNull},
    {"UNIQUE", kSqlInteger, 0, kNullable},       {nullptr, 0, 0, 0},
};
const char* const kIndexesKey[] = {"SCHEMA_NAME", "TABLE_NAME", "NUMBER", "SEQUENCE", nullptr};

// Each NATIVE_TYPE maps to one SQL_TYPE at most, and several native types may share the same SQL
// type.
const TLMDB_COLUMN_DESCRIPTOR_S kColumnTypesColumns[] = {
    {"NATIVE_TYPE", kSqlInteger, 0, kNotNull},
    {"SQL_TYPE", kSqlInteger, 0, kNullable},
    {nullptr, 0, 0, 0},
};
const char* const kColumnTypesKey[] = {"NATIVE_TYPE", nullptr};

}  // namespace

// Each entry is table name, columns, primary key and unique list, where null means the table has
// none. Tables are created in this order and the row of nulls ends the walk. There is no place for
// foreign keys and the statements write none, so the database does not remove dependent rows, such
// as the TLM_KEY_FIELDS of a deleted key; the code that deletes has to do it.
const TLMDB_TABLE_DESCRIPTOR_S kTables[] = {
    {"TLM_SOURCES", kSourcesColumns, kSourcesKey, nullptr},
    {"TLM_FILES", kFilesColumns, kFilesKey, nullptr},
    {"TLM_FILE_PREFERENCES", kFilePreferencesColumns, kFilePreferencesKey, nullptr},
    {"TLM_FIELD_PREFERENCES", kFieldPreferencesColumns, kFieldPreferencesKey, nullptr},
    {"TLM_REDEFINITION_PREFERENCES", kRedefinitionPreferencesColumns, kRedefinitionPreferencesKey,
     nullptr},
    {"TLM_KEY_PREFERENCES", kKeyPreferencesColumns, kKeyPreferencesKey, nullptr},
    {"TLM_SELECTED_SOURCE_FILES", kSelectedSourceFilesColumns, nullptr, nullptr},
    {"TLM_SELECTED_DEFINITION_FILES", kSelectedDefinitionFilesColumns, kSelectedDefinitionFilesKey,
     nullptr},
    {"TLM_SELECTED_TABLES", kSelectedTablesColumns, kSelectedTablesKey, nullptr},
    {"TLM_SELECTED_INTERFACES", kSelectedInterfacesColumns, kSelectedInterfacesKey, nullptr},
    {"TLM_TABLES", kTablesColumns, kTablesKey, nullptr},
    {"TLM_INTERFACES", kInterfacesColumns, kInterfacesKey, nullptr},
    {"TLM_INTERFACE_TABLE_MAPPING", kInterfaceTableMappingColumns, kInterfaceTableMappingKey,
     nullptr},
    {"TLM_INTERFACE_PROPERTIES", kInterfacePropertiesColumns, kInterfacePropertiesKey, nullptr},
    {"TLM_COLUMN_FIELD_MAPPING", kColumnFieldMappingColumns, kColumnFieldMappingKey, nullptr},
    {"TLM_ATTRIBUTES", kAttributesColumns, kAttributesKey, nullptr},
    {"TLM_FILE_FIELDS", kFileFieldsColumns, kFileFieldsKey, kFileFieldsUnique},
    {"TLM_REDEFINITIONS", kRedefinitionsColumns, kRedefinitionsKey, nullptr},
    {"TLM_REDEFINITION_FIELDS", kRedefinitionFieldsColumns, kRedefinitionFieldsKey, nullptr},
    {"TLM_SELECTED_ALTERNATIVES", kSelectedAlternativesColumns, kSelectedAlternativesKey, nullptr},
    {"TLM_KEYS", kKeysColumns, kKeysKey, nullptr},
    {"TLM_KEY_FIELDS", kKeyFieldsColumns, kKeyFieldsKey, nullptr},
    {"TLM_COLUMNS", kColumnsColumns, kColumnsKey, nullptr},
    {"TLM_INDEXES", kIndexesColumns, kIndexesKey, nullptr},
    {"TLM_COLUMN_TYPES", kColumnTypesColumns, kColumnTypesKey, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace ks::repository
