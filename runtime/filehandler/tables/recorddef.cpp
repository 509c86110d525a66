// Record-definition files (".rdf"): the table's columns placed in the COBOL record.
#include "runtime/filehandler/tables/recorddef.h"

#include <algorithm>
#include <cstdio>

#include "lib/base/platform/files/windir.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/config/profile_text.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

namespace {

// Numeric attributes are read into 32 characters.
constexpr size_t kNumberCapacity = 32;

// Keeps at most 31 characters, one fewer than the capacity; digits beyond them have no effect.
std::int32_t Number(std::string_view text) {
    return DecimalPrefix(text.substr(0, kNumberCapacity - 1));
}

// Keeps the low 16 bits only: 65536 becomes 0 and -1 becomes 65535. Offsets and lengths are
// therefore also tested with IsPlace on the same text.
std::uint16_t Number16(std::string_view text) {
    return static_cast<std::uint16_t>(Number(text));
}

// An offset or length in the record: a number from 0 to 65535.
bool IsPlace(std::string_view text) {
    // Tested as a signed 32-bit number, before narrowing could hide a sign or an excess.
    std::int32_t number = Number(text);
    return number >= 0 && number <= 0xFFFF;
}

// Opens the file instead of asking whether it exists, so a file that may not be read counts as
// absent and the search goes on elsewhere.
bool Readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// A colon in second place is enough, so a drive-relative name such as "C:cust.rdf" counts as
// absolute too and gets no directory put before it.
bool IsAbsolute(std::string_view name) {
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
           (name.size() > 1 && name[1] == ':');
}

// The value of the one entry of a raw section line, by the profile rules.
std::string EntryValue(std::string_view line) {
    // The line is wrapped in a section of its own so that the profile parser splits key from
    // value. With a single entry in the section, a key repeated elsewhere in the file cannot
    // supply the wrong value.
    profile::ProfileText entry({"[E]\n", std::string(line)});
    auto keys = entry.KeyNames("E");
    if (keys.empty()) {
        return {};
    }
    return entry.Value("E", keys.front()).value_or("");
}

// Leaves out blank lines, lines starting with ";", lines with nothing before "=" and section
// headers. A line without any "=" still passes.
bool IsEntryLine(std::string_view line) {
    size_t start = line.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && line[start] != ';' && line[start] != '=' &&
           line[start] != '[';
}

}  // namespace

// For the plain numeric codes the scale decides: type 3 with scale 2 gives kSqlDecimal, with scale
// 0 kSqlInteger. Codes 5 and 6 have returned before the range test, and a code not listed ends as
// kSqlVarchar.
std::int16_t SqlTypeOfField(std::int32_t type, std::uint16_t scale) {
    switch (type) {
        case 1:
            return kSqlVarchar;
        case 2:
            return kSqlBinary;
        case 5:
            return kSqlReal;
        case 6:
            return kSqlDouble;
        case 100:
        case 200:
            return kSqlDate;
        case 101:
            return kSqlTime;
        case 102:
            return kSqlTimestamp;
        case 103:
            return kSqlGuid;
        default:
            break;
    }
    if (type == 3 || type == 4 || (type >= 7 && type <= 24)) {
        return scale != 0 ? kSqlDecimal : kSqlInteger;
    }
    return kSqlVarchar;
}

// Takes the pairs in the order they come. A repeated keyword overwrites the earlier value, an
// unknown one is passed over, and a field comes back even from a string without any known keyword.
FHFIELD ParseFieldDefinition(std::string_view attributes, std::int32_t text_conversion) {
    FHFIELD field;
    auto context = attr::MakeContext(attributes.data(), static_cast<DBCLEN>(attributes.size()));
    attr::ATTRTOKEN token{};
    attr::Pair pair{};
    while (attr::NextPair(context, token, pair)) {
        std::string_view name = pair.keyword;
        std::string_view value = pair.value;
        if (name == "Column") {
            field.column = value;
        } else if (name == "Expression") {
            field.expression = value;
        } else if (name == "Offset") {
            field.offset = Number16(value);
            // Once false, this stays false. Offset=70000 is stored as 4464 (70000 - 65536), and a
            // valid Length after it does not make the field placed again.
            field.placed = field.placed && IsPlace(value);
        } else if (name == "Length") {
            field.length = Number16(value);
            field.placed = field.placed && IsPlace(value);
        } else if (name == "Type") {
            field.type = Number(value);
        } else if (name == "Scale") {
            field.scale = Number16(value);
        } else if (name == "NullMapping") {
            field.null_mapping = Number(value);
        } else if (name == "Format") {
            field.format = Number(value);
        } else if (name == "SplitYear") {
            field.split_year = Number(value);
        } else if (name == "AutoUnique") {
            // The keyword alone switches this on; its value is not read.
            field.auto_unique = true;
        }
    }
    // Worked out after the loop because Scale may follow Type in the string, and both are needed.
    field.sql_type = SqlTypeOfField(field.type, field.scale);
    // The length in the record serves as column size until MergeCatalogColumns puts the catalog's
    // size here; a field without a catalog column keeps it.
    field.column_size = field.length;
    field.decimal_digits = 0;
    field.nullable = kNullableUnknown;
    field.text_conversion = text_conversion;
    return field;
}

std::optional<std::vector<FHFIELD>> ReadRecordFields(const std::string& path,
                                                     std::int32_t text_conversion) {
    auto profile = profile::LoadProfile(path);
    if (!profile) {
        return std::nullopt;
    }
    // Each entry keeps its own value, also where two entries share a key.
    std::vector<FHFIELD> fields;
    for (std::string_view line : profile->SectionLines("Fields")) {
        if (IsEntryLine(line)) {
            // Every entry line yields a field, even one that names no column, so the result has as
            // many fields as the section has entry lines.
            fields.push_back(ParseFieldDefinition(EntryValue(line), text_conversion));
        }
    }
    return fields;
}

std::optional<std::uint16_t> ReadRecordLength(const std::string& path,
                                              const std::vector<FHFIELD>& fields) {
    std::string given = profile::LookupOrEmpty(path, "File", "MaxRecLen");
    if (!IsPlace(given)) {
        return std::nullopt;
    }
    // A given length wins even when the fields reach beyond it; the fields are looked at only for
    // 0.
    if (std::uint16_t length = Number16(given); length != 0) {
        return length;
    }
    // Added up in 32 bits: offset 65000 plus length 1000 is 66000, which is capped at 65535 below,
    // where 16 bits would wrap to 464.
    std::uint32_t end = 0;
    for (const FHFIELD& field : fields) {
        // The largest end counts, not the last field's, as fields may overlap or stand in any
        // order.
        end = std::max<std::uint32_t>(end, std::uint32_t{field.offset} + field.length);
    }
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(end, 0xFFFF));
}

std::string LocateRecordDefinitionFile(std::string_view name, std::string_view data_definitions) {
    std::string as_given(name);
    if (Readable(as_given)) {
        return IsAbsolute(name) ? as_given : JoinPath(".", name);
    }
    // Drops the name's leading separator when the directory already ends in one, so that the two
    // do not meet in the joined path.
    if (!data_definitions.empty() &&
        (data_definitions.back() == '\\' || data_definitions.back() == '/') && !name.empty() &&
        (name[0] == '\\' || name[0] == '/')) {
        name.remove_prefix(1);
    }
    // The result is not tested for existence; a missing file shows only when ReadRecordFields
    // fails to load it.
    return JoinPath(data_definitions, name);
}

void MergeCatalogColumns(std::vector<FHFIELD>& fields, const std::vector<CatalogColumn>& columns,
                         NameFolding folding) {
    // Where the catalog lists a name twice and two fields carry it, starting after the last match
    // gives the second column to the second field instead of overwriting the first.
    size_t next = 0;
    for (const CatalogColumn& column : columns) {
        auto find = [&](auto matches) {
            auto found = std::find_if(fields.begin() + static_cast<std::ptrdiff_t>(next),
                                      fields.end(), matches);
            return found != fields.end() ? found
                                         : std::find_if(fields.begin(), fields.end(), matches);
        };
        // The exact search covers all fields before folding is tried, so a folded match cannot
        // displace an exact one.
        auto found = find([&](const FHFIELD& field) {
            return !field.column.empty() && field.column == column.name;
        });
        if (found == fields.end()) {
            // A column made without quotes: the field takes the name the
            // catalog keeps, which every statement then quotes (unless the
            // catalog has a column of exactly the field's name too).
            found = find([&](const FHFIELD& field) {
                // With upper-case folding and catalog columns CUST and cust, a field "cust" is
                // refused to CUST here, because the column cust claims it by its exact name.
                return !field.column.empty() &&
                       FoldedNameMatches(folding, field.column, column.name) &&
                       std::none_of(
                           columns.begin(), columns.end(),
                           [&](const CatalogColumn& other) { return other.name == field.column; });
            });
            if (found != fields.end()) {
                found->column = column.name;
            }
        }
        if (found == fields.end()) {
            // A column without a field leaves the search position where it was.
            continue;
        }
        // Replaces the type guessed from the field type code; offset, length and the code itself
        // stay as the definition file gave them.
        found->sql_type = column.sql_type;
        found->type_name = column.type_name;
        found->column_size = column.column_size.value_or(0);
        found->decimal_digits = column.decimal_digits.value_or(0);
        found->nullable = column.nullable;
        next = static_cast<size_t>(found - fields.begin()) + 1;
    }
}

// Offset, length and field type code keep their defaults: the catalog knows no place in a record,
// so that has to be set after this call.
FHFIELD CatalogField(const CatalogColumn& column, std::int32_t text_conversion) {
    FHFIELD field;
    field.column = column.name;
    field.sql_type = column.sql_type;
    field.type_name = column.type_name;
    field.column_size = column.column_size.value_or(0);
    field.decimal_digits = column.decimal_digits.value_or(0);
    field.nullable = column.nullable;
    field.text_conversion = text_conversion;
    return field;
}

}  // namespace ks::fh
