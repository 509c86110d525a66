// Field type, null mapping and date format codes, and the type mapping (FHTYPEMAP) of columns.
#include "runtime/filehandler/settings/typemap.h"

#include <algorithm>
#include <string>

#include "lib/base/registry/registry.h"
#include "lib/dbc/config/profile.h"
#include "lib/odbc/defaultctype.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/settings.h"
#include "runtime/settingrows/settingrows.h"

namespace ks::fh {

namespace {

using cobol::MappingEntry;
using cobol::MappingEntryKind;
using cobol::SqlTypeMapping;

// The mapping's entries that the handler reads: all but the format entries,
// in their order.
const std::array<MappingEntry, kTypeMapEntries>& Entries() {
    // Built on the first call and then shared. The copy loop does not check `at`, so the table
    // must hold no more than kTypeMapEntries entries that are not of the format kind.
    static const std::array<MappingEntry, kTypeMapEntries> entries = [] {
        std::array<MappingEntry, kTypeMapEntries> built;
        size_t at = 0;
        for (const MappingEntry& entry : cobol::MappingEntries()) {
            // The position an entry gets here is its index in FHTYPEMAP::entries, so a change of
            // filter or order moves the meaning of every loaded value behind it.
            if (entry.kind != MappingEntryKind::kFormat) {
                built[at++] = entry;
            }
        }
        return built;
    }();
    return entries;
}

// Position of the entry of `kind` for `row`. Without a match it is kTypeMapEntries, one past the
// end, and callers index with the result unchecked: they must ask only for kinds the row has.
size_t IndexOf(const SqlTypeMapping& row, MappingEntryKind kind) {
    const auto& entries = Entries();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const MappingEntry& entry) {
        // Rows are compared by address, so `row` must be the table's own object; a copy with equal
        // contents is not found.
        return entry.row == &row && entry.kind == kind;
    });
    return static_cast<size_t>(found - entries.begin());
}

// An empty key, as for kHandlerKindDefaults, tells LoadTypeMap to stop after the built-in values.
std::string_view RegistryKey(int handler_kind) {
    switch (handler_kind) {
        case kHandlerKindMicroFocus:
            return settingrows::kMicroFocusKey;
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

// Writes every entry of the map, so nothing from an earlier load survives beneath the later
// layers.
void LoadDefaults(int handler_kind, FHTYPEMAP& map) {
    const auto& entries = Entries();
    for (size_t i = 0; i < kTypeMapEntries; ++i) {
        const SqlTypeMapping& row = *entries[i].row;
        switch (entries[i].kind) {
            case MappingEntryKind::kType:
                map.entries[i] = handler_kind == kHandlerKindRm ? row.rm_type : row.handler_type;
                break;
            case MappingEntryKind::kLength:
                map.entries[i] = cobol::kDefaultLongLength;
                break;
            case MappingEntryKind::kNull:
                // kHandlerKindDefaults takes the indicator code for every column type; the other
                // kinds take the row's own null mapping.
                map.entries[i] =
                    handler_kind == kHandlerKindDefaults ? kNullIndicator : row.null_mapping;
                break;
            // Entries() holds no format entries; the case only completes the switch.
            case MappingEntryKind::kFormat:
                break;
        }
    }
}

// Overlays the defaults value by value: a missing key, a missing value or one that is not a DWORD
// leaves the entry as LoadDefaults set it.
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
                // The number is taken over without a check against the known codes. A DWORD of
                // 0xFFFFFFFF becomes -1.
                map.entries[i] = static_cast<std::int32_t>(*number);
            }
        }
    }
}

// Runs after ReadRegistry, so a phrase in the profile wins over a registry value of the same name.
void ReadProfile(FHTYPEMAP& map) {
    constexpr DBCLEN kValueCapacity = 128;
    std::string path = ProfileFilePath();
    const auto& entries = Entries();
    for (size_t i = 0; i < kTypeMapEntries; ++i) {
        char buffer[kValueCapacity];
        // The profile call needs a NUL-terminated name, which a string_view does not promise;
        // hence the copy.
        const std::string name(entries[i].name);
        DBCLEN length = DBCGetProfileStringS("Type Mappings", name.c_str(), "", buffer,
                                             kValueCapacity, path.c_str());
        // The default passed is "", so a name that is absent or has no value gives length 0 and
        // keeps what the earlier layers set.
        if (length <= 0) {
            continue;
        }
        std::string_view value(buffer, static_cast<size_t>(length));
        std::int32_t& entry = map.entries[i];
        switch (entries[i].kind) {
            case MappingEntryKind::kType:
                // The current entry goes in as `previous`: a phrase that matches no rule leaves
                // the registry value or default standing.
                entry = TypePhrase(value, entry);
                break;
            case MappingEntryKind::kLength:
                // Unlike the other kinds, a length has no fallback to the earlier value: any text
                // that is not empty replaces it.
                entry = DecimalPrefix(value);
                break;
            case MappingEntryKind::kNull:
                entry = NullPhrase(value, entry);
                break;
            case MappingEntryKind::kFormat:
                break;
        }
    }
}

// Compares characters directly, so neither the locale nor a negative `char` matters, as they would
// with std::isspace.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool StartsWithDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// The next run of characters that are not white space, from `pos` on.
std::string_view NextWord(std::string_view text, size_t& pos) {
    // `pos` ends up just behind the word, ready for the next call. At the end of the text the
    // result is empty, so a missing word equals none of the keywords.
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) {
        ++pos;
    }
    return text.substr(start, pos - start);
}

// Only the exact word SIGNED selects the signed code; a missing or different second word gives the
// unsigned one.
std::int32_t SignedOr(std::string_view second, std::int32_t is_signed, std::int32_t is_unsigned) {
    return second == "SIGNED" ? is_signed : is_unsigned;
}

// Takes the words after DISPLAY. "SIGN LEADING SEPARATE" gives kDisplayLeadingSeparate and "SIGN
// LEADING" kDisplayLeading. SIGN with no third word, or an unknown one, falls back to
// kDisplayTrailing, even when SEPARATE follows.
std::int32_t DisplayType(std::string_view second, std::string_view third, std::string_view fourth) {
    if (second == "SIGN") {
        if (third == "LEADING") {
            return fourth == "SEPARATE" ? kDisplayLeadingSeparate : kDisplayLeading;
        }
        return third == "TRAILING" && fourth == "SEPARATE" ? kDisplayTrailingSeparate
                                                           : kDisplayTrailing;
    }
    // SIGNED without a SIGN clause means a trailing sign; any other word, or none, means unsigned.
    return second == "SIGNED" ? kDisplayTrailing : kDisplay;
}

}  // namespace

const std::array<std::string_view, kTypeMapEntries>& TypeMapNames() {
    static const std::array<std::string_view, kTypeMapEntries> names = [] {
        std::array<std::string_view, kTypeMapEntries> built;
        for (size_t i = 0; i < kTypeMapEntries; ++i) {
            // Name i belongs to FHTYPEMAP::entries[i], since both follow the order of Entries().
            built[i] = Entries()[i].name;
        }
        return built;
    }();
    return names;
}

// The order of the three layers is their rank: each later one overwrites only the entries it has a
// value for.
void LoadTypeMap(int handler_kind, FHTYPEMAP& map) {
    if (handler_kind < kHandlerKindMicroFocus || handler_kind > kHandlerKindDefaults) {
        return;
    }
    LoadDefaults(handler_kind, map);
    std::string_view key = RegistryKey(handler_kind);
    // kHandlerKindDefaults ends here and reads neither the registry nor the profile.
    if (key.empty()) {
        return;
    }
    ReadRegistry(key, map);
    ReadProfile(map);
}

// Tries the rules in turn: plain type words, DISPLAY, ODBC, BTRIEVE, then a number. Case does not
// matter, and characters after the first 999 are ignored.
std::int32_t TypePhrase(std::string_view phrase, std::int32_t previous) {
    constexpr size_t kPhraseCapacity = 999;
    std::string upper = UpperCase(phrase.substr(0, kPhraseCapacity));
    std::string_view text = upper;
    size_t pos = 0;
    // Leading white space is not skipped here: a phrase that starts with a blank has an empty
    // first word, matches no rule and yields `previous`.
    while (pos < text.size() && !IsSpace(text[pos])) {
        ++pos;
    }
    std::string_view first = text.substr(0, pos);
    std::string_view second = NextWord(text, pos);
    std::string_view third = NextWord(text, pos);
    std::string_view fourth = NextWord(text, pos);
    // One row per first word. Both codes are the same where SIGNED makes no difference, as for
    // COMP-1 or COMP-6.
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
    // Whole words are compared, so COMP does not catch COMP-3 and the row order is free. "comp-3
    // signed" gives kComp3Signed, "comp-3" alone kComp3.
    for (const Plain& plain : kPlain) {
        if (first == plain.word) {
            return SignedOr(second, plain.is_signed, plain.is_unsigned);
        }
    }
    if (first == "DISPLAY") {
        return DisplayType(second, third, fourth);
    }
    // Once the first word is ODBC or BTRIEVE, an unknown second word keeps `previous`; the number
    // rule is not tried.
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
    // A phrase that starts with a digit gives the type code itself as a number.
    return StartsWithDigit(text) ? DecimalPrefix(text) : previous;
}

// Compares the whole phrase, not its first word: "zeros" gives kNullZero, but "ZERO" with a
// trailing blank matches nothing and yields `previous`.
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
    const SqlTypeMapping* row = cobol::SqlTypeMappingOf(sql_type);
    // A type without a row in the table does not consult the map at all; it is treated as text
    // with spaces for NULL.
    if (row == nullptr) {
        return {kAlphanumeric, kNullSpaces};
    }
    return {map.entries[IndexOf(*row, MappingEntryKind::kType)],
            map.entries[IndexOf(*row, MappingEntryKind::kNull)]};
}

// The row is dereferenced without a check: the table must keep a row with a length entry for
// SQL_LONGVARCHAR, and likewise for SQL_LONGVARBINARY below.
std::int32_t LongVarcharLength(const FHTYPEMAP& map) {
    return map.entries[IndexOf(*cobol::SqlTypeMappingOf(cobol::kSqlLongvarchar),
                               MappingEntryKind::kLength)];
}

std::int32_t LongVarbinaryLength(const FHTYPEMAP& map) {
    return map.entries[IndexOf(*cobol::SqlTypeMappingOf(cobol::kSqlLongvarbinary),
                               MappingEntryKind::kLength)];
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

std::optional<std::int64_t> FieldLengthOfDigits(std::int32_t type, std::int64_t digits,
                                                std::int64_t display_size) {
    constexpr std::int64_t kMaxComp0Digits = 18;
    // Binary types are settled before the switch because their size depends on the sign as well as
    // on the digits.
    if (cobol::IsBinaryFieldType(type)) {
        return cobol::BinaryBytes(digits, cobol::IsSignedBinaryFieldType(type));
    }
    switch (type) {
        case kAlphanumeric:
            return display_size;
        // For example 3 digits take 2 bytes, 7 take 7, and 20 are capped at 18.
        case kComp0:
            // Two bytes up to five digits, then a byte per digit, as the
            // compiler allocates, up to 18.
            return digits <= 0 ? 0 : digits <= 5 ? 2 : std::min(digits, kMaxComp0Digits);
        case kComp1:
            return 4;
        case kComp2:
            return 8;
        // Two digits to a byte plus a sign nibble, rounded up: 4 digits and 5 digits both take 3
        // bytes. The unsigned codes keep the nibble too.
        case kComp3Signed:
        case kPackedSigned:
        case kComp3:
        case kPacked:
            return (digits + 2) / 2;
        // Without the sign nibble 4 digits take 2 bytes and 5 take 3.
        case kComp6:
            return (digits + 1) / 2;
        // A sign that is not separate shares a byte with a digit and adds no length.
        case kDisplayTrailing:
        case kDisplayLeading:
        case kDisplay:
            return digits;
        case kDisplayTrailingSeparate:
        case kDisplayLeadingSeparate:
            return digits + 1;
        // Three 16-bit members, as in ODBC's date and time structures.
        case kOdbcDate:
        case kOdbcTime:
            return 6;
        // The timestamp structure has six 16-bit members and a 32-bit fraction, 16 bytes like a
        // GUID.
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
