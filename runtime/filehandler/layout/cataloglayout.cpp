// The record layout of a table without a record-definition file, made from its catalog columns.
#include "runtime/filehandler/layout/cataloglayout.h"

#include <algorithm>

#include "lib/cobol/fieldtypes.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

// Lays the catalog columns of a table out as one COBOL record. For each column in order it looks
// up the field type and null mapping, sets the offset to the record length so far, and derives the
// field length from the column's display size and digits. Wide character types and the older date
// and time codes are first folded onto one code per kind, so the size rules need a single case for
// each. The field type must be set before the size is computed, because binary fields count fewer
// digits.
std::int16_t MappedType(std::int16_t sql_type) {
    switch (sql_type) {
        case SQL_WCHAR:
            return SQL_CHAR;
        case SQL_WVARCHAR:
            return SQL_VARCHAR;
        case SQL_WLONGVARCHAR:
            return SQL_LONGVARCHAR;
        case SQL_DATE:
            return SQL_TYPE_DATE;
        case SQL_TIME:
            return SQL_TYPE_TIME;
        case SQL_TIMESTAMP:
            return SQL_TYPE_TIMESTAMP;
        default:
            return sql_type;
    }
}

// Sizes as wide integers: a driver may report any column size, and the
// record's limit decides, never an overflow.
struct Size {
    std::int64_t display;
    std::int64_t digits;
    std::int64_t scale;
};

Size SizeOf(const FHENV& env, const FHFIELD& field) {
    bool binary = cobol::IsBinaryFieldType(field.type);
    const std::int64_t size = field.column_size;
    switch (MappedType(field.sql_type)) {
        case SQL_LONGVARCHAR:
        case SQL_LONGVARBINARY: {
            const std::int64_t length = LongColumnLength(env, MappedType(field.sql_type));
            return {length, length, 0};
        }
        case SQL_BIT:
            return {1, 1, 0};
        case SQL_TINYINT:
            // Binary fields get the digits that surely fit the integer: a SMALLINT reaches 32767,
            // so 4 full digits fit but not every 5-digit number. Other field types get room for
            // the longest value, here 3 digits for a TINYINT.
            return {4, binary ? 2 : 3, 0};
        case SQL_SMALLINT:
            return {6, binary ? 4 : 5, 0};
        case SQL_INTEGER:
            return {11, binary ? 9 : 10, 0};
        case SQL_BIGINT:
            return {20, 18, 0};
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // The display size adds a place for the sign and, with decimals, one for the point:
            // DECIMAL(7,2) gives display 9, digits 7, scale 2. Digits stop at 18, so DECIMAL(31,0)
            // gives display 32 but digits 18.
            return {size + (field.decimal_digits != 0 ? 2 : 1), std::min<std::int64_t>(size, 18),
                    field.decimal_digits};
        case SQL_REAL:
            return {14, 13, 0};
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return {24, 18, 0};
        case SQL_TYPE_DATE:
            return {10, 8, 0};
        case SQL_TYPE_TIME:
            return {8, 6, 0};
        case SQL_TYPE_TIMESTAMP:
            // Display counts yyyy-mm-dd hh:mm:ss without a fraction, 19 characters; digits leave
            // out the separators, 14.
            return {19, 14, 0};
        case SQL_GUID:
            return {36, 16, 0};
        default:
            return {size, size, 0};
    }
}

}  // namespace

ColumnMapping MapCatalogType(const FHENV& env, std::int16_t sql_type) {
    return MapColumnType(env.type_map, sql_type);
}

std::int32_t LongColumnLength(const FHENV& env, std::int16_t sql_type) {
    // Any type other than LONGVARBINARY gets the LONGVARCHAR cap, so the answer means something
    // only for long columns.
    return MappedType(sql_type) == SQL_LONGVARBINARY ? LongVarbinaryLength(env.type_map)
                                                     : LongVarcharLength(env.type_map);
}

std::optional<std::uint16_t> ComputeCatalogLayout(const FHENV& env, std::vector<FHFIELD>& fields) {
    std::int64_t record_length = 0;
    for (FHFIELD& field : fields) {
        ColumnMapping mapping = MapCatalogType(env, field.sql_type);
        field.type = mapping.type;
        field.null_mapping = mapping.null_mapping;
        // The cast loses nothing, since the check below keeps the running length at 0xFFFF or less
        // after each field.
        field.offset = static_cast<std::uint16_t>(record_length);
        Size size = SizeOf(env, field);
        field.scale = static_cast<std::uint16_t>(size.scale);
        // The indicator byte comes before the data and is not part of field.length, while the
        // offset points at the indicator. A nullable 10-byte field at offset 20 thus has length
        // 10, and the next field starts at 31.
        if (field.nullable == SQL_NULLABLE && field.null_mapping == kNullIndicator) {
            ++record_length;
        }
        auto length = FieldLengthOfDigits(field.type, size.digits, size.display);
        // On failure the fields handled so far keep their new values, so the caller must not use
        // the vector as a layout.
        if (!length || *length < 0 || record_length + *length > 0xFFFF) {
            return std::nullopt;
        }
        field.length = static_cast<std::uint16_t>(*length);
        record_length += *length;
    }
    return static_cast<std::uint16_t>(record_length);
}

}  // namespace ks::fh
