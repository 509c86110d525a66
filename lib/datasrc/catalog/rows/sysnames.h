// The columns the catalog looks up by name in each system table, in the
// order of lookup; a layout may lack any of them.
#pragma once

#include <array>

namespace ks::catalog {

namespace schemata {
enum {
    CATALOG_NAME,
    SCHEMA_NAME,
    SCHEMA_OWNER,
    SCHEMA_ID,
    DEFAULT_CHARACTER_SET_CATALOG,
    DEFAULT_CHARACTER_SET_SCHEMA,
    DEFAULT_CHARACTER_SET_NAME,
    SQL_PATH,
};
inline constexpr std::array kNames = {"CATALOG_NAME",
                                      "SCHEMA_NAME",
                                      "SCHEMA_OWNER",
                                      "SCHEMA_ID",
                                      "DEFAULT_CHARACTER_SET_CATALOG",
                                      "DEFAULT_CHARACTER_SET_SCHEMA",
                                      "DEFAULT_CHARACTER_SET_NAME",
                                      "SQL_PATH"};
}  // namespace schemata

namespace tables {
enum {
    TABLE_QUALIFIER,
    TABLE_OWNER,
    TABLE_NAME,
    TABLE_TYPE,
    REMARKS,
    FILE_NAME,
    NO_OF_INDEXES,
    MAX_RECORD_LENGTH,
    MIN_RECORD_LENGTH,
    RECORDING_MODE,
    FILE_ORGANIZATION,
    FILE_FORMAT,
    FLAGS,
    TABLE_CATALOG,
    TABLE_SCHEMA,
};
inline constexpr std::array kNames = {"TABLE_QUALIFIER", "TABLE_OWNER",       "TABLE_NAME",
                                      "TABLE_TYPE",      "REMARKS",           "FILE_NAME",
                                      "NO_OF_INDEXES",   "MAX_RECORD_LENGTH", "MIN_RECORD_LENGTH",
                                      "RECORDING_MODE",  "FILE_ORGANIZATION", "FILE_FORMAT",
                                      "FLAGS",           "TABLE_CATALOG",     "TABLE_SCHEMA"};
}  // namespace tables

namespace columns {
enum {
    TABLE_QUALIFIER,
    TABLE_OWNER,
    TABLE_NAME,
    COLUMN_NAME,
    DATA_TYPE,
    TYPE_NAME,
    PRECISION,
    LENGTH,
    SCALE,
    RADIX,
    NULLABLE,
    REMARKS,
    SEQ_IN_TABLE,
    OFFSET,
    INDEX_COMPONENT,
    COBOL_TYPE,
    SCOPE,
    PSEUDO_COLUMN,
    FLAGS,
    TABLE_CATALOG,
    TABLE_SCHEMA,
};
inline constexpr std::array kNames = {
    "TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME",    "COLUMN_NAME", "DATA_TYPE",
    "TYPE_NAME",       "PRECISION",   "LENGTH",        "SCALE",       "RADIX",
    "NULLABLE",        "REMARKS",     "SEQ_IN_TABLE",  "OFFSET",      "INDEX_COMPONENT",
    "COBOL_TYPE",      "SCOPE",       "PSEUDO_COLUMN", "FLAGS",       "TABLE_CATALOG",
    "TABLE_SCHEMA"};
}  // namespace columns

namespace indexes {
enum {
    TABLE_QUALIFIER,
    TABLE_OWNER,
    TABLE_NAME,
    NON_UNIQUE,
    INDEX_QUALIFIER,
    INDEX_NAME,
    INDEX_TYPE,
    SEQ_IN_INDEX,
    COLUMN_NAME,
    COLLATION,
    CARDINALITY,
    PAGES,
    FILTER_CONDITION,
    INDEX_OF_REFERENCE,
    COMPONENT_OFFSET,
    COMPONENT_LENGTH,
    VALID_INDEX,
    SEQ_IN_COMPONENT,
    TABLE_CATALOG,
    TABLE_SCHEMA,
};
inline constexpr std::array kNames = {
    "TABLE_QUALIFIER",  "TABLE_OWNER", "TABLE_NAME",       "NON_UNIQUE",         "INDEX_QUALIFIER",
    "INDEX_NAME",       "INDEX_TYPE",  "SEQ_IN_INDEX",     "COLUMN_NAME",        "COLLATION",
    "CARDINALITY",      "PAGES",       "FILTER_CONDITION", "INDEX_OF_REFERENCE", "COMPONENT_OFFSET",
    "COMPONENT_LENGTH", "VALID_INDEX", "SEQ_IN_COMPONENT", "TABLE_CATALOG",      "TABLE_SCHEMA"};
}  // namespace indexes

namespace privileges {
enum {
    TABLE_QUALIFIER,
    TABLE_OWNER,
    TABLE_NAME,
    GRANTOR,
    GRANTEE,
    PRIVILEGE,
    IS_GRANTABLE,
    TABLE_CATALOG,
    TABLE_SCHEMA,
};
inline constexpr std::array kNames = {"TABLE_QUALIFIER", "TABLE_OWNER",   "TABLE_NAME",
                                      "GRANTOR",         "GRANTEE",       "PRIVILEGE",
                                      "IS_GRANTABLE",    "TABLE_CATALOG", "TABLE_SCHEMA"};
}  // namespace privileges

namespace tableconstraints {
enum {
    CONSTRAINT_CATALOG,
    CONSTRAINT_SCHEMA,
    CONSTRAINT_NAME,
    CONSTRAINT_TYPE,
    TABLE_CATALOG,
    TABLE_SCHEMA,
    TABLE_NAME,
    IS_DEFERRABLE,
    INITIALLY_DEFERRED,
};
inline constexpr std::array kNames = {
    "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
    "CONSTRAINT_TYPE",    "TABLE_CATALOG",     "TABLE_SCHEMA",
    "TABLE_NAME",         "IS_DEFERRABLE",     "INITIALLY_DEFERRED"};
}  // namespace tableconstraints

namespace referential {
enum {
    CONSTRAINT_CATALOG,
    CONSTRAINT_SCHEMA,
    CONSTRAINT_NAME,
    UNIQUE_CONSTRAINT_CATALOG,
    UNIQUE_CONSTRAINT_SCHEMA,
    UNIQUE_CONSTRAINT_NAME,
    MATCH_OPTION,
    UPDATE_RULE,
    DELETE_RULE,
};
inline constexpr std::array kNames = {"CONSTRAINT_CATALOG",
                                      "CONSTRAINT_SCHEMA",
                                      "CONSTRAINT_NAME",
                                      "UNIQUE_CONSTRAINT_CATALOG",
                                      "UNIQUE_CONSTRAINT_SCHEMA",
                                      "UNIQUE_CONSTRAINT_NAME",
                                      "MATCH_OPTION",
                                      "UPDATE_RULE",
                                      "DELETE_RULE"};
}  // namespace referential

namespace keycolumns {
enum {
    CONSTRAINT_CATALOG,
    CONSTRAINT_SCHEMA,
    CONSTRAINT_NAME,
    TABLE_CATALOG,
    TABLE_SCHEMA,
    TABLE_NAME,
    COLUMN_NAME,
    ORDINAL_POSITION,
    POSITION_IN_UNIQUE_CONSTRAINT,
};
inline constexpr std::array kNames = {
    "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
    "TABLE_CATALOG",      "TABLE_SCHEMA",      "TABLE_NAME",
    "COLUMN_NAME",        "ORDINAL_POSITION",  "POSITION_IN_UNIQUE_CONSTRAINT"};
}  // namespace keycolumns

namespace checks {
enum {
    CONSTRAINT_CATALOG,
    CONSTRAINT_SCHEMA,
    CONSTRAINT_NAME,
    CHECK_CLAUSE,
};
inline constexpr std::array kNames = {"CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
                                      "CHECK_CLAUSE"};
}  // namespace checks

}  // namespace ks::catalog
