// The built-in type mapping by SQL type, its entries' names, and the names of the field types.
#include "lib/cobol/typemap.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ks::cobol {

namespace {

// IsFieldType and FieldTypeText both search this table, so a new field type code is unknown to
// them until it has a row here. Rows stay in code order, which FieldTypeNames promises its
// callers.
constexpr FieldTypeName kFieldTypeNames[] = {
    {kAlphanumeric, "Alphanumeric (PIC X)"},
    {kBinarySigned, "BINARY"},
    {kCompSigned, "COMP"},
    {kComp0, "COMP-0"},
    {kComp1, "COMP-1"},
    {kComp2, "COMP-2"},
    {kComp3Signed, "COMP-3"},
    {kComp4Signed, "COMP-4"},
    {kComp5Signed, "COMP-5"},
    {kComp6, "COMP-6"},
    {kCompXSigned, "COMP-X"},
    {kDisplayTrailing, "DISPLAY SIGN TRAILING"},
    {kDisplayLeading, "DISPLAY SIGN LEADING"},
    {kDisplayTrailingSeparate, "DISPLAY SIGN TRAILING SEPARATE"},
    {kDisplayLeadingSeparate, "DISPLAY SIGN LEADING SEPARATE"},
    {kPackedSigned, "PACKED-DECIMAL"},
    {kBinary, "BINARY (unsigned)"},
    {kComp, "COMP (unsigned)"},
    {kComp3, "COMP-3 (unsigned)"},
    {kComp4, "COMP-4 (unsigned)"},
    {kComp5, "COMP-5 (unsigned)"},
    {kCompX, "COMP-X (unsigned)"},
    {kDisplay, "DISPLAY (unsigned)"},
    {kPacked, "PACKED-DECIMAL (unsigned)"},
    {kOdbcDate, "ODBC DATE Structure"},
    {kOdbcTime, "ODBC TIME Structure"},
    {kOdbcTimestamp, "ODBC TIMESTAMP Structure"},
    {kOdbcGuid, "ODBC GUID Structure"},
    {kBtrieveDate, "Btrieve DATE Structure"},
};

// The entry names, built once; the entries' views point into them.
struct BuiltEntries {
    // A short string may keep its characters inside the string object, so this vector must not
    // grow or be copied from once `entries` views it. Moving the whole struct is fine, as the
    // vector's storage moves along.
    std::vector<std::string> names;
    std::vector<MappingEntry> entries;
};

// Works in two passes: all names first, then the entries that view them. LONGVARCHAR gives
// SQL_LONGVARCHAR, then _LENGTH and _NULL; DATE gives SQL_DATE, then _NULL and _FORMAT.
BuiltEntries BuildEntries() {
    BuiltEntries built;
    built.names.reserve(MappingEntryCount(true));
    std::vector<std::pair<const SqlTypeMapping*, MappingEntryKind>> order;
    // Taken by reference, because the entries keep the row's address in the table.
    for (const SqlTypeMapping& row : kSqlTypeMappings) {
        const std::string name = "SQL_" + std::string(row.name);
        built.names.push_back(name);
        order.emplace_back(&row, MappingEntryKind::kType);
        if (row.long_column) {
            built.names.push_back(name + "_LENGTH");
            order.emplace_back(&row, MappingEntryKind::kLength);
        }
        built.names.push_back(name + "_NULL");
        order.emplace_back(&row, MappingEntryKind::kNull);
        if (row.format != 0) {
            built.names.push_back(name + "_FORMAT");
            order.emplace_back(&row, MappingEntryKind::kFormat);
        }
    }
    // Names and `order` are matched by index, so each name pushed above needs its partner pushed
    // with it.
    for (std::size_t i = 0; i < order.size(); ++i) {
        built.entries.push_back({built.names[i], order[i].first, order[i].second});
    }
    return built;
}

}  // namespace

const SqlTypeMapping* SqlTypeMappingOf(std::int16_t sql_type) {
    for (const SqlTypeMapping& row : kSqlTypeMappings) {
        // Either code finds the row: 9 and 91 both give DATE, and -8 gives CHAR.
        if (row.sql_types[0] == sql_type || row.sql_types[1] == sql_type) {
            return &row;
        }
    }
    return nullptr;
}

std::span<const MappingEntry> MappingEntries() {
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // the span and its names can be held.
    static const BuiltEntries built = BuildEntries();
    return built.entries;
}

std::string_view EntryName(const SqlTypeMapping& row, MappingEntryKind kind) {
    for (const MappingEntry& entry : MappingEntries()) {
        // Rows are compared by address, so `row` must be an element of kSqlTypeMappings; a copy
        // with equal values finds nothing.
        if (entry.row == &row && entry.kind == kind) {
            return entry.name;
        }
    }
    return {};
}

std::span<const FieldTypeName> FieldTypeNames() {
    return kFieldTypeNames;
}

// The code is compared at 64 bits, so a value such as 4294967297 is refused instead of being cut
// down to 1.
bool IsFieldType(std::int64_t code) {
    return std::any_of(std::begin(kFieldTypeNames), std::end(kFieldTypeNames),
                       [code](const FieldTypeName& type) { return type.code == code; });
}

std::string_view FieldTypeText(std::int32_t code) {
    for (const FieldTypeName& type : kFieldTypeNames) {
        if (type.code == code) {
            return type.text;
        }
    }
    return {};
}

}  // namespace ks::cobol
