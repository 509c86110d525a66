// The field dialog's SQL types and which of them fit a field's storage.
#include "generator/schema/editor/edits/sqltypechoices.h"

namespace ks::editor {

namespace {

constexpr SqlTypeChoice kChoices[] = {
    {"BIGINT", -5},        {"BINARY", -2},      {"CHAR", 1},       {"DATE", 91},
    {"DECIMAL", 3},        {"DOUBLE", 8},       {"FLOAT", 6},      {"INTEGER", 4},
    {"LONGVARBINARY", -4}, {"LONGVARCHAR", -1}, {"NUMERIC", 2},    {"REAL", 7},
    {"SMALLINT", 5},       {"TIME", 92},        {"TIMESTAMP", 93}, {"TINYINT", -6},
    {"VARBINARY", -3},     {"VARCHAR", 12},     {"WCHAR", -8},     {"WLONGVARCHAR", -10},
    {"WVARCHAR", -9},
};

constexpr std::int32_t kDate = 91;
constexpr std::int32_t kTime = 92;
constexpr std::int32_t kTimestamp = 93;

// The date or time type a field's storage carries, 0 for none: the file
// handler's ODBC date (100), time (101) and timestamp (102) structures and
// the Btrieve date (200).
std::int32_t DateTypeOfStorage(std::int32_t native_type) {
    switch (native_type) {
        case 100:
        case 200:
            return kDate;
        case 101:
            return kTime;
        case 102:
            return kTimestamp;
        default:
            return 0;
    }
}

bool IsDateOrTime(std::int32_t type) {
    return type == kDate || type == kTime || type == kTimestamp;
}

}  // namespace

std::span<const SqlTypeChoice> AllSqlTypeChoices() {
    return kChoices;
}

std::vector<SqlTypeChoice> SqlTypeChoicesFor(const TLMDB_FIELD_S& field) {
    std::vector<SqlTypeChoice> offered;
    const std::int32_t storage = DateTypeOfStorage(field.NATIVE_TYPE);
    for (const SqlTypeChoice& choice : kChoices) {
        if (!IsDateOrTime(choice.type) || choice.type == storage || choice.type == field.SQL_TYPE) {
            offered.push_back(choice);
        }
    }
    return offered;
}

}  // namespace ks::editor
