// The rows the work tables and the source catalog give, and the handlers
// that row iterations call: a handler returns 0 to stop the iteration.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ks::cobolgen {

// An object of the source catalog (AVAILABLE_OBJECTS, SELECTED_OBJECTS).
struct ObjectRow {
    std::string schema_name;
    std::string object_name;
    std::string object_type;
    std::string catalog_name;

    bool operator==(const ObjectRow&) const = default;
};

// "schema"."name", or "name" for an object without a schema.
inline std::string ObjectLabel(const ObjectRow& object) {
    const std::string name = "\"" + object.object_name + "\"";
    return object.schema_name.empty() ? name : "\"" + object.schema_name + "\"." + name;
}

// A type of the target (TYPES).
struct TypeRow {
    std::string type_name;
    std::int32_t odbc_type = 0;
    std::string create_params;

    bool operator==(const TypeRow&) const = default;
};

// A column with its COBOL layout (COLUMNS).
struct ColumnLayout {
    std::int32_t sequence = 0;
    std::string column_name;
    std::string data_name;
    std::int32_t offset = 0;
    std::int32_t cobol_type = 0;
    std::int32_t length = 0;
    std::int32_t precision = 0;
    std::int32_t scale = 0;
    std::int32_t null_mapping = 0;
    std::int32_t cobol_format = 0;
    std::int32_t split_year = -1;

    bool operator==(const ColumnLayout&) const = default;
};

// A key of the object (KEYS) and one of its columns (COMPONENTS).
struct KeyRow {
    std::int32_t sequence = 0;
    std::string key_name;
    std::int32_t unique = 0;

    bool operator==(const KeyRow&) const = default;
};

struct ComponentRow {
    std::int32_t key_number = 0;
    std::int32_t sequence = 0;
    std::string column_name;

    bool operator==(const ComponentRow&) const = default;
};

// A row of the source catalog's column list.
struct SourceColumn {
    std::string column_name;
    std::int16_t data_type = 0;
    std::int32_t column_size = 0;
    std::int16_t decimal_digits = 0;
    std::int16_t nullable = 0;
    std::string type_name;
};

// A row of the source catalog's statistics.
struct SourceIndex {
    std::string table_schem;
    std::string table_name;
    std::string index_name;
    std::int16_t non_unique = 0;
    std::int16_t type = 0;
    std::int16_t ordinal_position = 0;
    std::string column_name;
    // The index is the table's primary key as the driver names it.
    bool primary = false;
};

template <typename Row>
using RowHandler = std::function<int(const Row&)>;

}  // namespace ks::cobolgen
