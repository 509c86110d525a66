#include "runtime/filehandler/settings/typemap.h"

#include <algorithm>
#include <string>

#include "lib/base/registry/registry.h"
#include "lib/dbc/config/profile.h"
#include "lib/odbc/defaultctype.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

namespace {

// One SQL type of the mapping: its entries and built-in defaults.
struct TypeRow {
    std::string_view name;                  // after "SQL_"
    std::array<std::int16_t, 2> sql_types;  // the second repeats the first when alone
    std::int32_t type;                      // kinds 1, 3, 4, 5
    std::int32_t type_rm;                   // kind 2
    std::int32_t null_mapping;              // kinds 1 to 4; kind 5 always 4
    bool long_column;                       // has a *_LENGTH entry
};

constexpr std::int32_t kDefaultLongLength = 1024;

// In the order of the entries.
constexpr TypeRow kRows[] = {
    {"BIGINT", {SQL_BIGINT, SQL_BIGINT}, 9, 8, 3, false},
    {"BINARY", {SQL_BINARY, SQL_BINARY}, 1, 1, 2, false},
    {"BIT", {SQL_BIT, SQL_BIT}, 9, 8, 3, false},
    {"CHAR", {SQL_CHAR, SQL_WCHAR}, 1, 1, 1, false},
    {"DATE", {SQL_DATE, SQL_TYPE_DATE}, 100, 100, 2, false},
    {"DECIMAL", {SQL_DECIMAL, SQL_DECIMAL}, 12, 12, 3, false},
    {"DOUBLE", {SQL_DOUBLE, SQL_DOUBLE}, 6, 6, 3, false},
    {"FLOAT", {SQL_FLOAT, SQL_FLOAT}, 6, 6, 3, false},
    {"GUID", {SQL_GUID, SQL_GUID}, 103, 103, 2, false},
    {"INTEGER", {SQL_INTEGER, SQL_INTEGER}, 9, 8, 3, false},
    {"LONGVARBINARY", {SQL_LONGVARBINARY, SQL_LONGVARBINARY}, 1, 1, 2, true},
    {"LONGVARCHAR", {SQL_LONGVARCHAR, SQL_WLONGVARCHAR}, 1, 1, 1, true},
    {"NUMERIC", {SQL_NUMERIC, SQL_NUMERIC}, 12, 12, 3, false},
    {"REAL", {SQL_REAL, SQL_REAL}, 5, 5, 3, false},
    {"SMALLINT", {SQL_SMALLINT, SQL_SMALLINT}, 9, 8, 3, false},
    {"TIME", {SQL_TIME, SQL_TYPE_TIME}, 101, 101, 2, false},
    {"TIMESTAMP", {SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP}, 102, 102, 2, false},
    {"TINYINT", {SQL_TINYINT, SQL_TINYINT}, 9, 8, 3, false},
    {"VARBINARY", {SQL_VARBINARY, SQL_VARBINARY}, 1, 1, 2, false},
    {"VARCHAR", {SQL_VARCHAR, SQL_WVARCHAR}, 1, 1, 1, false},
};

enum class EntryKind { kType, kLength, kNull };

struct Entry {
    std::string name;
    const TypeRow* row;
    EntryKind kind;
};

// SQL_<TYPE>, SQL_<TYPE>_LENGTH for long columns, SQL_<TYPE>_NULL.
const std::array<Entry, kTypeMapEntries>& Entries() {
    static const std::array<Entry, kTypeMapEntries> entries = [] {
        std::array<Entry, kTypeMapEntries> built;
        size_t at = 0;
        for (const TypeRow& row : kRows) {
            std::string name = "SQL_" + std::string(row.name);
            built[at++] = {name, &row, EntryKind::kType};
            if (row.long_column) {
                built[at++] = {name + "_LENGTH", &row, EntryKind::kLength};
            }
            built[at++] = {name + "_NULL", &row, EntryKind::kNull};
        }
        return built;
    }();
    return entries;
}

size_t IndexOf(const TypeRow& row, EntryKind kind) {
    const auto& entries = Entries();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.row == &row && entry.kind == kind;
    });
    return static_cast<size_t>(found - entries.begin());
}

const TypeRow* RowNamed(std::string_view name) {
    for (const TypeRow& row : kRows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

std::string_view RegistryKey(int handler_kind) {
    switch (handler_kind) {
        case kHandlerKindMicroFocus:
            return "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";
        case kHandlerKindRm:
            return "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\RM";
        case kHandlerKindMbp:
            return "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\Mbp";
        case kHandlerKindAcu:
            return "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\Acu";
        default:
            return {};
    }
}

void LoadDefaults(int handler_kind, FHTYPEMAP& map) {
    const auto& entries = Entries();
    for (size_t i = 0; i < kTypeMapEntries; ++i) {
        const TypeRow& row = *entries[i].row;
        switch (entries[i].kind) {
            case EntryKind::kType:
                map.entries[i] = handler_kind == kHandlerKindRm ? row.type_rm : row.type;
                break;
            case EntryKind::kLength:
                map.entries[i] = kDefaultLongLength;
                break;
            case EntryKind::kNull:
                map.entries[i] =
                    handler_kind == kHandlerKindDefaults ? kNullIndicator : row.null_mapping;
                break;
        }
    }
}

void ReadRegistry(std::string_view key, FHTYPEMAP& map) {
    auto store = reg::ActiveStore();
    constexpr auto kHive = reg::Hive::kLocalMachine;
    if (!store->KeyExists(kHive, key).ok()) {
        return;
    }
    const auto& entries = Entries();
    for (size_t i = 0; i < kTypeMapEntries; ++i) {
        auto value = store->QueryValue(kHive, key, entries[i].name);
        if (value.ok() && value.value.type == reg::kRegDword) {
            if (auto number = value.value.AsDword()) {
                map.entries[i] = static_cast<std::int32_t>(*number);
            }
        }
    }
}

void ReadProfile(FHTYPEMAP& map) {
    constexpr DBCLEN kValueCapacity = 128;
    std::string path = ProfileFilePath();
    const auto& entries = Entries();
    for (size_t i = 0; i < kTypeMapEntries; ++i) {
        char buffer[kValueCapacity];
        DBCLEN length = DBCGetProfileStringS("Type Mappings", entries[i].name.c_str(), "", buffer,
                                             kValueCapacity, path.c_str());
        if (length <= 0) {
            continue;
        }
        std::string_view value(buffer, static_cast<size_t>(length));
        std::int32_t& entry = map.entries[i];
        switch (entries[i].kind) {
            case EntryKind::kType:
                entry = TypePhrase(value, entry);
                break;
            case EntryKind::kLength:
                entry = DecimalPrefix(value);
                break;
            case EntryKind::kNull:
                entry = NullPhrase(value, entry);
                break;
        }
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool StartsWithDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// The next run of characters that are not white space, from `pos` on.
std::string_view NextWord(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) {
        ++pos;
    }
    return text.substr(start, pos - start);
}

std::int32_t SignedOr(std::string_view second, std::int32_t is_signed, std::int32_t is_unsigned) {
    return second == "SIGNED" ? is_signed : is_unsigned;
}

std::int32_t DisplayType(std::string_view second, std::string_view third, std::string_view fourth) {
    if (second == "SIGN") {
        if (third == "LEADING") {
            return fourth == "SEPARATE" ? kDisplayLeadingSeparate : kDisplayLeading;
        }
        return third == "TRAILING" && fourth == "SEPARATE" ? kDisplayTrailingSeparate
                                                           : kDisplayTrailing;
    }
    return second == "SIGNED" ? kDisplayTrailing : kDisplay;
}

}  // namespace

const std::array<std::string_view, kTypeMapEntries>& TypeMapNames() {
    static const std::array<std::string_view, kTypeMapEntries> names = [] {
        std::array<std::string_view, kTypeMapEntries> built;
        for (size_t i = 0; i < kTypeMapEntries; ++i) {
            built[i] = Entries()[i].name;
        }
        return built;
    }();
    return names;
}

void LoadTypeMap(int handler_kind, FHTYPEMAP& map) {
    if (handler_kind < kHandlerKindMicroFocus || handler_kind > kHandlerKindDefaults) {
        return;
    }
    LoadDefaults(handler_kind, map);
    std::string_view key = RegistryKey(handler_kind);
    if (key.empty()) {
        return;
    }
    ReadRegistry(key, map);
    ReadProfile(map);
}

std::int32_t TypePhrase(std::string_view phrase, std::int32_t previous) {
    constexpr size_t kPhraseCapacity = 999;
    std::string upper = UpperCase(phrase.substr(0, kPhraseCapacity));
    std::string_view text = upper;
    size_t pos = 0;
    while (pos < text.size() && !IsSpace(text[pos])) {
        ++pos;
    }
    std::string_view first = text.substr(0, pos);
    std::string_view second = NextWord(text, pos);
    std::string_view third = NextWord(text, pos);
    std::string_view fourth = NextWord(text, pos);
    struct Plain {
        std::string_view word;
        std::int32_t is_signed;
        std::int32_t is_unsigned;
    };
    static constexpr Plain kPlain[] = {
        {"ALPHANUMERIC", kAlphanumeric, kAlphanumeric},
        {"BINARY", kBinarySigned, kBinary},
        {"COMP", kCompSigned, kComp},
        {"COMP-0", kComp0, kComp0},
        {"COMP-1", kComp1, kComp1},
        {"COMP-2", kComp2, kComp2},
        {"COMP-3", kComp3Signed, kComp3},
        {"COMP-4", kComp4Signed, kComp4},
        {"COMP-5", kComp5Signed, kComp5},
        {"COMP-6", kComp6, kComp6},
        {"COMP-X", kCompXSigned, kCompX},
        {"PACKED-DECIMAL", kPackedSigned, kPacked},
    };
    for (const Plain& plain : kPlain) {
        if (first == plain.word) {
            return SignedOr(second, plain.is_signed, plain.is_unsigned);
        }
    }
    if (first == "DISPLAY") {
        return DisplayType(second, third, fourth);
    }
    if (first == "ODBC") {
        if (second == "DATE") {
            return kOdbcDate;
        }
        if (second == "TIME") {
            return kOdbcTime;
        }
        if (second == "TIMESTAMP") {
            return kOdbcTimestamp;
        }
        return second == "GUID" ? kOdbcGuid : previous;
    }
    if (first == "BTRIEVE") {
        return second == "DATE" ? kBtrieveDate : previous;
    }
    return StartsWithDigit(text) ? DecimalPrefix(text) : previous;
}

std::int32_t NullPhrase(std::string_view phrase, std::int32_t previous) {
    constexpr size_t kPhraseCapacity = 199;
    std::string upper = UpperCase(phrase.substr(0, kPhraseCapacity));
    if (upper == "SPACE" || upper == "SPACES") {
        return kNullSpaces;
    }
    if (upper == "LOW-VALUE" || upper == "LOW-VALUES") {
        return kNullLowValues;
    }
    if (upper == "ZERO" || upper == "ZEROS" || upper == "ZEROES") {
        return kNullZero;
    }
    return StartsWithDigit(upper) ? DecimalPrefix(upper) : previous;
}

ColumnMapping MapColumnType(const FHTYPEMAP& map, std::int16_t sql_type) {
    for (const TypeRow& row : kRows) {
        if (row.sql_types[0] == sql_type || row.sql_types[1] == sql_type) {
            return {map.entries[IndexOf(row, EntryKind::kType)],
                    map.entries[IndexOf(row, EntryKind::kNull)]};
        }
    }
    return {kAlphanumeric, kNullSpaces};
}

std::int32_t LongVarcharLength(const FHTYPEMAP& map) {
    return map.entries[IndexOf(*RowNamed("LONGVARCHAR"), EntryKind::kLength)];
}

std::int32_t LongVarbinaryLength(const FHTYPEMAP& map) {
    return map.entries[IndexOf(*RowNamed("LONGVARBINARY"), EntryKind::kLength)];
}

std::int16_t CTypeOfSqlType(std::int16_t sql_type) {
    // Wide columns travel as text of the code page; intervals not at all.
    // Tiny integers travel as small ones: SQLite's driver reads a value
    // bound as SQL_C_STINYINT unsigned (-128 would arrive as 128).
    if (sql_type == SQL_TINYINT) {
        return SQL_C_SSHORT;
    }
    const SQLSMALLINT c_type = odbc::DefaultCTypeOf(sql_type);
    return c_type == SQL_C_WCHAR ? SQL_C_CHAR : odbc::IsIntervalSqlType(sql_type) ? 0 : c_type;
}

int SignedBinarySize(int digits) {
    constexpr int kSizes[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};
    return kSizes[std::clamp(digits, 0, 18)];
}

int UnsignedBinarySize(int digits) {
    constexpr int kSizes[] = {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8};
    return kSizes[std::clamp(digits, 0, 18)];
}

std::optional<int> FieldLengthOfDigits(std::int32_t type, int digits, int display_size) {
    switch (type) {
        case kAlphanumeric:
            return display_size;
        case kBinarySigned:
        case kCompSigned:
        case kComp4Signed:
        case kComp5Signed:
        case kCompXSigned:
            return SignedBinarySize(digits);
        case kBinary:
        case kComp:
        case kComp4:
        case kComp5:
        case kCompX:
            return UnsignedBinarySize(digits);
        case kComp0:
            return digits == 0 ? 0 : digits <= 5 ? 2 : digits;
        case kComp1:
            return 4;
        case kComp2:
            return 8;
        case kComp3Signed:
        case kPackedSigned:
        case kComp3:
        case kPacked:
            return (digits + 2) / 2;
        case kComp6:
            return (digits + 1) / 2;
        case kDisplayTrailing:
        case kDisplayLeading:
        case kDisplay:
            return digits;
        case kDisplayTrailingSeparate:
        case kDisplayLeadingSeparate:
            return digits + 1;
        case kOdbcDate:
        case kOdbcTime:
            return 6;
        case kOdbcTimestamp:
        case kOdbcGuid:
            return 16;
        case kBtrieveDate:
            return 4;
        default:
            return std::nullopt;
    }
}

}  // namespace ks::fh
