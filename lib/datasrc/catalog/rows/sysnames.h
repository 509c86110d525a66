// The columns the catalog looks up by name in each system table, in the
// order of lookup; a layout may lack any of them. Each table's list gives
// the indexes (enum) and the names (kNames) alike.
#pragma once

#include <array>

// Adds the comma after each entry, so a list can be expanded whole inside the braces of the enum;
// the trailing comma is allowed there and in the array.
#define KS_SYSCOLUMN_INDEX(name) name,
// Takes the spelling of the entry as text, so an entry must be written just as the system table
// names its column.
#define KS_SYSCOLUMN_NAME(name) #name,
// Expands one list twice, so kNames[i] is the text of enumerator i: with the schemata list
// SCHEMA_ID is 3 and kNames[3] is "SCHEMA_ID". Each use needs a namespace of its own, because
// kNames and enumerators such as TABLE_NAME come back in several tables.
#define KS_SYSCOLUMNS(list)            \
    enum { list(KS_SYSCOLUMN_INDEX) }; \
    inline constexpr std::array kNames = {list(KS_SYSCOLUMN_NAME)};

// clang-format off
namespace ks::catalog {

#define KS_SCHEMATA_COLUMNS(X) \
    X(CATALOG_NAME) \
    X(SCHEMA_NAME) \
    X(SCHEMA_OWNER) \
    X(SCHEMA_ID) \
    X(DEFAULT_CHARACTER_SET_CATALOG) \
    X(DEFAULT_CHARACTER_SET_SCHEMA) \
    X(DEFAULT_CHARACTER_SET_NAME) \
    X(SQL_PATH)
namespace schemata {
// The enumerators are unscoped and turn into int by themselves, which is how they reach the int
// parameters of SystemRows.
KS_SYSCOLUMNS(KS_SCHEMATA_COLUMNS)
}  // namespace schemata

#define KS_TABLES_COLUMNS(X) \
    X(TABLE_QUALIFIER) \
    X(TABLE_OWNER) \
    X(TABLE_NAME) \
    X(TABLE_TYPE) \
    X(REMARKS) \
    X(FILE_NAME) \
    X(NO_OF_INDEXES) \
    X(MAX_RECORD_LENGTH) \
    X(MIN_RECORD_LENGTH) \
    X(RECORDING_MODE) \
    X(FILE_ORGANIZATION) \
    X(FILE_FORMAT) \
    X(FLAGS) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA)
namespace tables {
KS_SYSCOLUMNS(KS_TABLES_COLUMNS)
}  // namespace tables

// An index holds only for its own table: FLAGS is 18 here but 12 in the list of tables, where
// SEQ_IN_TABLE stands at 12 here. The compiler accepts an enumerator of the wrong namespace, so
// SystemRows would then address another column.
#define KS_COLUMNS_COLUMNS(X) \
    X(TABLE_QUALIFIER) \
    X(TABLE_OWNER) \
    X(TABLE_NAME) \
    X(COLUMN_NAME) \
    X(DATA_TYPE) \
    X(TYPE_NAME) \
    X(PRECISION) \
    X(LENGTH) \
    X(SCALE) \
    X(RADIX) \
    X(NULLABLE) \
    X(REMARKS) \
    X(SEQ_IN_TABLE) \
    X(OFFSET) \
    X(INDEX_COMPONENT) \
    X(COBOL_TYPE) \
    X(SCOPE) \
    X(PSEUDO_COLUMN) \
    X(FLAGS) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA)
namespace columns {
KS_SYSCOLUMNS(KS_COLUMNS_COLUMNS)
}  // namespace columns

// COLUMN_NAME is 8 here and 3 in the list of columns. Inserting an entry shifts those after it in
// enum and names together, so code that uses the enumerators needs only to be recompiled.
#define KS_INDEXES_COLUMNS(X) \
    X(TABLE_QUALIFIER) \
    X(TABLE_OWNER) \
    X(TABLE_NAME) \
    X(NON_UNIQUE) \
    X(INDEX_QUALIFIER) \
    X(INDEX_NAME) \
    X(INDEX_TYPE) \
    X(SEQ_IN_INDEX) \
    X(COLUMN_NAME) \
    X(COLLATION) \
    X(CARDINALITY) \
    X(PAGES) \
    X(FILTER_CONDITION) \
    X(INDEX_OF_REFERENCE) \
    X(COMPONENT_OFFSET) \
    X(COMPONENT_LENGTH) \
    X(VALID_INDEX) \
    X(SEQ_IN_COMPONENT) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA)
namespace indexes {
KS_SYSCOLUMNS(KS_INDEXES_COLUMNS)
}  // namespace indexes

#define KS_PRIVILEGES_COLUMNS(X) \
    X(TABLE_QUALIFIER) \
    X(TABLE_OWNER) \
    X(TABLE_NAME) \
    X(GRANTOR) \
    X(GRANTEE) \
    X(PRIVILEGE) \
    X(IS_GRANTABLE) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA)
namespace privileges {
KS_SYSCOLUMNS(KS_PRIVILEGES_COLUMNS)
}  // namespace privileges

#define KS_TABLECONSTRAINTS_COLUMNS(X) \
    X(CONSTRAINT_CATALOG) \
    X(CONSTRAINT_SCHEMA) \
    X(CONSTRAINT_NAME) \
    X(CONSTRAINT_TYPE) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA) \
    X(TABLE_NAME) \
    X(IS_DEFERRABLE) \
    X(INITIALLY_DEFERRED)
namespace tableconstraints {
KS_SYSCOLUMNS(KS_TABLECONSTRAINTS_COLUMNS)
}  // namespace tableconstraints

// Two name triples stand side by side: entries 0 to 2 name the constraint itself, 3 to 5 the
// unique constraint it refers to.
#define KS_REFERENTIAL_COLUMNS(X) \
    X(CONSTRAINT_CATALOG) \
    X(CONSTRAINT_SCHEMA) \
    X(CONSTRAINT_NAME) \
    X(UNIQUE_CONSTRAINT_CATALOG) \
    X(UNIQUE_CONSTRAINT_SCHEMA) \
    X(UNIQUE_CONSTRAINT_NAME) \
    X(MATCH_OPTION) \
    X(UPDATE_RULE) \
    X(DELETE_RULE)
namespace referential {
KS_SYSCOLUMNS(KS_REFERENTIAL_COLUMNS)
}  // namespace referential

#define KS_KEYCOLUMNS_COLUMNS(X) \
    X(CONSTRAINT_CATALOG) \
    X(CONSTRAINT_SCHEMA) \
    X(CONSTRAINT_NAME) \
    X(TABLE_CATALOG) \
    X(TABLE_SCHEMA) \
    X(TABLE_NAME) \
    X(COLUMN_NAME) \
    X(ORDINAL_POSITION) \
    X(POSITION_IN_UNIQUE_CONSTRAINT)
namespace keycolumns {
KS_SYSCOLUMNS(KS_KEYCOLUMNS_COLUMNS)
}  // namespace keycolumns

#define KS_CHECKS_COLUMNS(X) \
    X(CONSTRAINT_CATALOG) \
    X(CONSTRAINT_SCHEMA) \
    X(CONSTRAINT_NAME) \
    X(CHECK_CLAUSE)
namespace checks {
KS_SYSCOLUMNS(KS_CHECKS_COLUMNS)
}  // namespace checks

}  // namespace ks::catalog
// clang-format on
