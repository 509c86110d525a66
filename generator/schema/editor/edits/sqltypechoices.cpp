// The field dialog's SQL types and which of them fit a field's storage.
#include "generator/schema/editor/edits/sqltypechoices.h"

#include <algorithm>
#include <string_view>

#include "lib/odbc/sqltypelist.h"

namespace ks::editor {

namespace {

// The types a field can have, sorted by name.
std::vector<SqlTypeChoice> SortedChoices() {
    std::vector<SqlTypeChoice> choices;
    for (const ks::odbc::NamedSqlType& type :
         ks::odbc::NamedSqlTypesOf(ks::odbc::TypeList::kFieldDialog)) {
        choices.push_back({type.name, type.code});
    }
    std::stable_sort(choices.begin(), choices.end(),
                     [](const SqlTypeChoice& a, const SqlTypeChoice& b) {
                         return std::string_view(a.name) < std::string_view(b.name);
                     });
    return choices;
}

const std::vector<SqlTypeChoice>& Choices() {
    static const std::vector<SqlTypeChoice> choices = SortedChoices();
    return choices;
}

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
    return Choices();
}

std::vector<SqlTypeChoice> SqlTypeChoicesFor(const TLMDB_FIELD_S& field) {
    std::vector<SqlTypeChoice> offered;
    const std::int32_t storage = DateTypeOfStorage(field.NATIVE_TYPE);
    for (const SqlTypeChoice& choice : Choices()) {
        if (!IsDateOrTime(choice.type) || choice.type == storage || choice.type == field.SQL_TYPE) {
            offered.push_back(choice);
        }
    }
    return offered;
}

}  // namespace ks::editor
