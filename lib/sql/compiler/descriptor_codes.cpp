// The descriptor codes and what each stands for: SQL type, argument-type bit
// of the scalar functions, native type of a temporary-table column, value
// length in a result row and default precision.
#include <array>

#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/descriptor.h"

namespace {

// Answers questions about a descriptor's type code from one constant table, kCodes, indexed by
// that code. The Get functions read one field of the entry through Info and return 0 for a null
// descriptor. SetDescriptorDataType searches the same table the other way, from SQL type to code,
// and GetColumnType builds on it. MakeDescriptor takes its default precision from there.
struct CodeInfo {
    int sqltype;
    int argument;
    int native;
    DBCLEN length;  // -1: the precision
    // 0 means no default, so MakeDescriptor keeps the caller's precision.
    DBCLEN precision;
};

constexpr DBCLEN kByPrecision = -1;

// The position of an entry is its DM_DESC code, so the entries must stay in the order of those
// constants; a new code needs its entry at the same index.
constexpr std::array<CodeInfo, 25> kCodes{{
    {0, 0, 0, 0, 0},                                    // undefined
    {0, 0, 0, 1, 0},                                    // null
    {DBC_SQL_BINARY, 0x40, 4, kByPrecision, 0},         // binary
    {DBC_SQL_BIT, 0x02, 20, 1, 1},                      // bit
    {DBC_SQL_CHAR, 0x01, 1, kByPrecision, 0},           // char
    {DBC_SQL_DATE, 0x08, 40, 6, 0},                     // date
    {DBC_SQL_DECIMAL, 0, 15, 8, 0},                     // decimal
    {DBC_SQL_DOUBLE, 0x04, 22, 8, 15},                  // double
    {DBC_SQL_FLOAT, 0x04, 22, 8, 15},                   // float
    {DBC_SQL_INTEGER, 0x02, 20, 4, 10},                 // integer
    {DBC_SQL_NUMERIC, 0, 15, 8, 0},                     // numeric
    {DBC_SQL_REAL, 0, 21, 4, 7},                        // real
    {DBC_SQL_SMALLINT, 0x02, 20, 2, 5},                 // smallint
    {DBC_SQL_TIME, 0x10, 41, 6, 0},                     // time
    {DBC_SQL_TIMESTAMP, 0x20, 42, 16, 0},               // timestamp
    {DBC_SQL_TINYINT, 0x02, 20, 1, 3},                  // tinyint
    {DBC_SQL_TYPE_DATE, 0x08, 40, 6, 0},                // type date
    {DBC_SQL_TYPE_TIME, 0x10, 41, 6, 0},                // type time
    {DBC_SQL_TYPE_TIMESTAMP, 0x20, 42, 16, 0},          // type timestamp
    {DBC_SQL_VARBINARY, 0x40, 4, kByPrecision, 0},      // varbinary
    {DBC_SQL_VARCHAR, 0x01, 1, kByPrecision, 0},        // varchar
    {DBC_SQL_LONGVARBINARY, 0x40, 4, kByPrecision, 0},  // long varbinary
    {DBC_SQL_LONGVARCHAR, 0x01, 1, kByPrecision, 0},    // long varchar
    {0, 0x80, 0, 0, 0},                                 // data type keyword
    {0, 0x100, 0, 0, 0},                                // interval keyword
}};

// A code outside 0 to 24 gets the undefined entry, whose fields are all 0, instead of reading past
// the table.
const CodeInfo& Info(int type) {
    return type >= 0 && type < static_cast<int>(kCodes.size())
               ? kCodes[static_cast<std::size_t>(type)]
               : kCodes[0];
}

}  // namespace

int GetDescriptorSqlType(const DESCRIPTOR* Descriptor) {
    return Descriptor != nullptr ? Info(Descriptor->type).sqltype : 0;
}

int GetDescriptorArgumentType(const DESCRIPTOR* Descriptor) {
    return Descriptor != nullptr ? Info(Descriptor->type).argument : 0;
}

int GetDescriptorNativeType(const DESCRIPTOR* Descriptor) {
    return Descriptor != nullptr ? Info(Descriptor->type).native : 0;
}

DBCLEN GetColumnValueLength(const DESCRIPTOR* Descriptor) {
    if (Descriptor == nullptr) {
        return 0;
    }
    DBCLEN length = Info(Descriptor->type).length;
    // A varchar of precision 30 takes 30 bytes, while an integer takes 4 whatever its precision of
    // 10 digits.
    return length == kByPrecision ? Descriptor->precision : length;
}

void SetDescriptorDataType(DESCRIPTOR* Descriptor, int SqlType) {
    if (Descriptor == nullptr) {
        return;
    }
    Descriptor->type = DM_DESC_UNDEFINED;
    // The search skips undefined, null and the two keyword codes, whose SQL type is 0 and stands
    // for no column type. The first match wins, and without one the code stays undefined.
    for (int type = DM_DESC_BINARY; type <= DM_DESC_LONGVARCHAR; ++type) {
        if (kCodes[static_cast<std::size_t>(type)].sqltype == SqlType) {
            Descriptor->type = type;
            return;
        }
    }
}

DESCRIPTOR GetColumnType(int SqlType, DBCLEN Precision, int Scale, int Nullable) {
    DESCRIPTOR descriptor;
    SetDescriptorDataType(&descriptor, SqlType);
    // The column's own precision is stored as given; the table's defaults play no part here.
    descriptor.precision = Precision;
    descriptor.scale = Scale;
    descriptor.nullable = Nullable;
    return descriptor;
}

namespace ks::sql::compiler {

DESCRIPTOR MakeDescriptor(int type, DBCLEN precision) {
    DESCRIPTOR descriptor;
    descriptor.type = type;
    DBCLEN fixed = Info(type).precision;
    // A default wins over the argument: integer with 4 gives 10, char with 4 gives 4.
    descriptor.precision = fixed != 0 ? fixed : precision;
    return descriptor;
}

DESCRIPTOR NullDescriptor() {
    DESCRIPTOR descriptor;
    descriptor.type = DM_DESC_NULL;
    descriptor.nullable = 1;
    descriptor.flags = DM_DESC_NOT_FROM_ROW;
    return descriptor;
}

}  // namespace ks::sql::compiler
