// SQLColAttribute: the attributes of a result column, from the IRD. The
// ODBC 2 identifiers of the count, name, length, precision, scale and
// nullability are answered as their ODBC 3 counterparts.
#include <optional>
#include <string_view>

#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/descriptor/outstring.h"
#include "brisant/driver/descriptor/typetables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// The ODBC 2 identifiers SQLColAttributes took.
constexpr SQLUSMALLINT kColumnCount = 0;
constexpr SQLUSMALLINT kColumnName = 1;
// The values 2 and 6 have no constant here because the ODBC 3 identifiers SQL_DESC_CONCISE_TYPE
// and SQL_DESC_DISPLAY_SIZE kept them; a second case with the same value would not compile.
constexpr SQLUSMALLINT kColumnLength = 3;
constexpr SQLUSMALLINT kColumnPrecision = 4;
constexpr SQLUSMALLINT kColumnScale = 5;
constexpr SQLUSMALLINT kColumnNullable = 7;

// The column's label: the name it was given in the select list, else its
// own name.
std::string_view Label(const DRVDESCREC& r) {
    return r.label.empty() ? std::string_view(r.name) : std::string_view(r.label);
}

// The views point into the record's own strings, so they must be used before the record is
// refilled or freed. An empty string still counts as an answer; nullopt means that the field is
// not a text, and ColAttribute then tries NumericAttribute.
std::optional<std::string_view> StringAttribute(const DRVDESCREC& r, SQLUSMALLINT field) {
    switch (field) {
        case SQL_DESC_TYPE_NAME:
            return r.type_name;
        case SQL_DESC_TABLE_NAME:
            return r.table_name;
        case SQL_DESC_SCHEMA_NAME:
            return r.schema_name;
        case SQL_DESC_CATALOG_NAME:
            return r.catalog_name;
        // All three give the label first. FillRowDescriptor builds the name by the same rule, so
        // they agree for a described column.
        case SQL_DESC_LABEL:
        case SQL_DESC_NAME:
        case kColumnName:
            return Label(r);
        case SQL_DESC_BASE_COLUMN_NAME:
            return r.base_column_name;
        case SQL_DESC_BASE_TABLE_NAME:
            return r.base_table_name;
        case SQL_DESC_LITERAL_PREFIX:
            return r.literal_prefix;
        case SQL_DESC_LITERAL_SUFFIX:
            return r.literal_suffix;
        case SQL_DESC_LOCAL_TYPE_NAME:
            return r.local_type_name;
        default:
            return std::nullopt;
    }
}

// Fields of different widths are widened to SQLLEN here, so that ColAttribute can write them all
// through one pointer.
std::optional<SQLLEN> NumericAttribute(const DRVDESCREC& r, SQLUSMALLINT field) {
    switch (field) {
        case SQL_DESC_CONCISE_TYPE:
            return r.concise_type;
        // This differs from SQL_DESC_LENGTH: a DECIMAL(10,2) column answers 12 here, but 0 there,
        // because FillTyped keeps no length for numerics.
        case kColumnLength:
            return ColumnOctetLength(r);
        // Character and binary columns answer their length, because the precision field is 16 bits
        // wide and stops at 32767: a column of 40000 characters answers 40000.
        case kColumnPrecision:
        case SQL_DESC_PRECISION:
            return IsCharacterType(r.concise_type) || IsBinaryType(r.concise_type)
                       ? static_cast<SQLLEN>(r.length)
                       : r.precision;
        case kColumnScale:
        case SQL_DESC_SCALE:
            return r.scale;
        case SQL_DESC_DISPLAY_SIZE:
            return r.display_size;
        case SQL_DESC_UNSIGNED:
            return r.is_unsigned;
        case SQL_DESC_FIXED_PREC_SCALE:
            return r.fixed_prec_scale;
        case SQL_DESC_UPDATABLE:
            return r.updatable;
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            return r.auto_unique_value;
        case SQL_DESC_CASE_SENSITIVE:
            return r.case_sensitive;
        case SQL_DESC_SEARCHABLE:
            return r.searchable;
        case SQL_DESC_NUM_PREC_RADIX:
            return r.num_prec_radix;
        case SQL_DESC_TYPE:
            return r.type;
        case SQL_DESC_LENGTH:
            return static_cast<SQLLEN>(r.length);
        case SQL_DESC_NULLABLE:
        case kColumnNullable:
            return r.nullable;
        case SQL_DESC_UNNAMED:
            return r.unnamed;
        case SQL_DESC_OCTET_LENGTH:
            return r.octet_length;
        default:
            return std::nullopt;
    }
}

}  // namespace

// The type alone decides the size except for character and binary types, which use their length,
// and exact numerics, which use their precision.
SQLLEN ColumnOctetLength(const DRVDESCREC& record) {
    const SQLSMALLINT type = record.concise_type;
    if (IsCharacterType(type) || IsBinaryType(type)) {
        return static_cast<SQLLEN>(record.length);
    }
    switch (type) {
        // Two more than the digits leaves room for a sign and a decimal point: precision 10 gives
        // 12.
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return record.precision + 2;
        case SQL_BIT:
        case SQL_TINYINT:
            return 1;
        case SQL_SMALLINT:
            return 2;
        case SQL_INTEGER:
        case SQL_REAL:
            return 4;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 8;
        // Dates and times take the size of the ODBC structures, three 16-bit fields; a timestamp
        // has six of them and a 32-bit fraction.
        case SQL_DATE:
        case SQL_TYPE_DATE:
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return 6;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return 16;
        default:
            return 0;
    }
}

void ColAttribute(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                  SQLSMALLINT buffer_length, SQLSMALLINT* text_length, SQLLEN* number) {
    DBCHANDLE queue = statement.queue.get();
    // The count belongs to the whole descriptor, so it is answered before the column number is
    // looked at; any column number will do.
    if (field == SQL_DESC_COUNT || field == kColumnCount) {
        if (number != nullptr) {
            *number = statement.ird->count;
        }
        return;
    }
    const DRVDESCREC* r =
        GetDescriptorRecord(queue, *statement.ird, static_cast<SQLSMALLINT>(column));
    // GetDescriptorRecord has already queued 07009 for a column beyond the count.
    if (r == nullptr) {
        return;
    }
    // A text field leaves the number untouched, and a numeric field leaves the text and its length
    // untouched. The identifier is refused only when neither lookup knows it.
    if (const auto answer = StringAttribute(*r, field)) {
        CopyOutString(queue, *answer, text, buffer_length, text_length);
    } else if (const auto value = NumericAttribute(*r, field)) {
        if (number != nullptr) {
            *number = *value;
        }
    } else {
        DBCRegisterMsgS(queue, "HY091", 0, DBC_ERROR, "Invalid descriptor field identifier");
    }
}

}  // namespace ks::driver
