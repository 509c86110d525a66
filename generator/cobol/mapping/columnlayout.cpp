// Source columns to COBOL fields: lengths, data names, an object's layout in the work tables.
#include "generator/cobol/mapping/columnlayout.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/cobol/fieldtypes.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// A binary field holds at most 18 digits.
constexpr std::int32_t kMaxDigits = 18;

// Digits of a date, time or timestamp format code.
std::int32_t FormatDigits(std::int32_t format) {
    // An unknown format gives 0 digits, which for a field of one byte per digit means length 0 and
    // so the error in MapSourceColumn.
    switch (format) {
        case 1:
        case 5:
            return 8;
        case 2:
        case 6:
        case 9:
            return 6;
        case 3:
        case 7:
            return 7;
        case 4:
        case 8:
            return 5;
        case 10:
            return 4;
        default:
            return 0;
    }
}

// PRECISION and COBOL_FORMAT of a date, time or timestamp column: as text
// (code 1) of `text_size`, as the ODBC structure (`struct_code`) of
// `struct_size`, else in the digits of the format.
void MapTemporal(ColumnLayout& row, std::int32_t format, std::int32_t struct_code,
                 std::int32_t text_size, std::int32_t struct_size) {
    if (row.cobol_type == 1) {
        row.precision = text_size;
    } else if (row.cobol_type == struct_code || (struct_code == 100 && row.cobol_type == 200)) {
        // For codes 100 to 102 this precision does not set the length: CobolItemLength gives them
        // fixed sizes.
        row.precision = struct_size;
    } else {
        row.precision = FormatDigits(format);
        // The format is set only for a column held as digits; MapColumn looks at it afterwards to
        // decide on the split year.
        row.cobol_format = format;
    }
}

// Chooses the digits or characters by the ODBC type code of the column. The field type must
// already be in `row`, since binary fields and dates depend on it.
void MapPrecision(const TypeDefaults& defaults, const SourceColumn& column,
                  const MappingContext& context, ColumnLayout& row) {
    const bool binary = cobol::IsBinaryFieldType(row.cobol_type);
    switch (column.data_type) {
        case -7:
            row.precision = 1;
            break;
        case -6:
            // Binary fields get one digit fewer than others for the small integer types: 2, 4 and
            // 9 against 3, 5 and 10. The digits go into BinaryBytes, so changing them can change
            // the field's width and every offset after it.
            row.precision = binary ? 2 : 3;
            break;
        case 5:
            row.precision = binary ? 4 : 5;
            break;
        case 4:
            row.precision = binary ? 9 : 10;
            break;
        case -5:
        case 6:
        case 8:
            row.precision = 18;
            break;
        case 7:
            row.precision = 13;
            break;
        case 2:
        case 3:
            // The digits are capped but the scale is kept: a DECIMAL(30,4) gets precision 18 and
            // scale 4, thus 14 digits before the decimal point.
            row.precision = std::min(column.column_size, kMaxDigits);
            row.scale = column.decimal_digits;
            break;
        case -4:
            // Long columns take their length from the caller's limit; the size the source reports
            // is not used.
            row.precision = context.longvarbinary_length;
            break;
        case -1:
        case -10:
            row.precision = context.longvarchar_length;
            break;
        case 9:
        case 91:
            MapTemporal(row, defaults.date_format, 100, 10, 8);
            break;
        case 10:
        case 92:
            MapTemporal(row, defaults.time_format, 101, 8, 6);
            break;
        case 11:
        case 93:
            MapTemporal(row, defaults.timestamp_format, 102, 19, 18);
            break;
        case -11:
            row.precision = 16;
            break;
        default:
            row.precision = column.column_size;
            break;
    }
}

// The names a field's description adds beside its data name: the
// sub-fields of dates, times and timestamps, the group of a numeric field
// whose NULL is spaces or low values.
std::vector<std::string_view> DerivedSuffixes(const ColumnLayout& row) {
    // These cases must match the names WriteRecordField writes. A suffix missing here could let
    // two fields of a record share a name.
    switch (row.cobol_type) {
        case 100:
            return {"-YEAR", "-MONTH", "-DAY"};
        case 101:
            return {"-HOUR", "-MINUTE", "-SECOND"};
        case 102:
            return {"-YEAR", "-MONTH", "-DAY", "-HOUR", "-MINUTE", "-SECOND", "-FRACTION"};
        default:
            break;
    }
    if (row.cobol_type >= 2 && row.cobol_type <= 24 &&
        (row.null_mapping == 1 || row.null_mapping == 2)) {
        return {"-G"};
    }
    return {};
}

// A data name that, with the names its description adds, no earlier
// column of the object has taken.
std::string UniqueDataName(const ColumnLayout& row, MappingContext& context) {
    // A name is taken only if it and all its derived names are free, and then they are entered
    // together. If a date START has taken START-YEAR, a later column whose name comes to
    // START-YEAR gets a number. The derived names are cut as in the record text, so long names
    // that become equal through the cut are noticed too.
    const std::vector<std::string_view> suffixes = DerivedSuffixes(row);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? MakeCobolName(row.column_name)
                                        : MakeCobolName(row.column_name, "-" + std::to_string(n));
        std::vector<std::string> names = {name};
        for (std::string_view suffix : suffixes) {
            names.push_back(
                MakeCobolName(std::string_view(name).substr(0, kCutBeforeSuffix), suffix));
        }
        const bool free = std::none_of(names.begin(), names.end(), [&](const std::string& taken) {
            return context.data_names.count(taken) != 0;
        });
        if (free) {
            context.data_names.insert(names.begin(), names.end());
            return name;
        }
    }
}

}  // namespace

// Packed fields hold two digits a byte plus a half byte for the sign, so 5 digits take 3 bytes and
// 6 take 4; code 10 has no sign, and 6 digits take 3. A separate sign adds a byte. Dates and times
// are three two-byte items, a timestamp six of them and a four-byte fraction, 16 in all.
std::int32_t CobolItemLength(std::int32_t code, std::int32_t precision) {
    if (cobol::IsBinaryFieldType(code)) {
        return cobol::BinaryBytes(precision, cobol::IsSignedBinaryFieldType(code));
    }
    switch (code) {
        case 5:
            return 4;
        case 6:
            return 8;
        case 7:
        case 16:
        case 19:
        case 24:
            return (precision + 2) / 2;
        case 10:
            return (precision + 1) / 2;
        case 4:
            return precision <= 5 ? 2 : precision;
        case 14:
        case 15:
            return precision + 1;
        case 100:
        case 101:
            return 6;
        case 102:
        case 103:
            return 16;
        default:
            return precision;
    }
}

// The order of the steps matters: the data name depends on field type and NULL mapping, the length
// on the precision, and the next offset on the length. Offsets start at 0 and leave no gaps, so
// after a first column of 10 bytes the second lies at offset 10.
ColumnLayout MapColumn(const TypeDefaults& defaults, const SourceColumn& column,
                       MappingContext& context) {
    ColumnLayout row;
    row.sequence = ++context.sequence;
    row.column_name = column.column_name;
    row.offset = context.offset;
    row.cobol_type = FieldTypeOf(defaults, column.data_type);
    row.null_mapping = NullMappingOf(defaults, column.data_type);
    row.data_name = UniqueDataName(row, context);
    MapPrecision(defaults, column, context, row);
    row.length = CobolItemLength(row.cobol_type, row.precision);
    // Only formats 2 and 4 carry a split year; -1 stands for none.
    row.split_year = row.cobol_format == 2 || row.cobol_format == 4 ? defaults.split_year : -1;
    context.offset += row.length;
    return row;
}

int MapSourceColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const SourceColumn& column,
                    MappingContext& context) {
    const ColumnLayout row = MapColumn(LoadTypeDefaults(), column, context);
    // A field that cannot hold the column's values is the run's error; the
    // row still shows the layout.
    std::string reason;
    // A character column for which the source reports size 0 ends here, for instance.
    if (row.length <= 0) {
        reason = "The column " + column.column_name + " (SQL type " +
                 std::to_string(column.data_type) + ", size " + std::to_string(column.column_size) +
                 ") gives a COBOL field of no length";
    } else if (cobol::IsBinaryFieldType(row.cobol_type) && row.precision > kMaxDigits) {
        reason = "The column " + column.column_name + " needs " + std::to_string(row.precision) +
                 " digits; its binary field holds at most 18";
    }
    // NUMERIC and DECIMAL were capped at 18 digits in MapPrecision, so the digit error arises for
    // columns that take their size or a long-column limit unchanged.
    if (!reason.empty()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
    }
    InsertColumn(queue, work, row);
    return 1;
}

PDBSCONNECTION_S LoadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                                  std::int32_t longvarchar_length,
                                  std::int32_t longvarbinary_length, bool with_keys,
                                  const std::set<std::string>& taken) {
    PDBSCONNECTION_S work = ConnectWorkDataSource(queue);
    if (work == nullptr) {
        return nullptr;
    }
    ClearWorkTable(queue, work, WorkTable::kColumns);
    if (with_keys) {
        ClearWorkTable(queue, work, WorkTable::kKeys);
        ResetComponents(queue, work);
    }
    MappingContext context;
    context.data_names = taken;
    context.longvarchar_length = longvarchar_length;
    context.longvarbinary_length = longvarbinary_length;
    // Noted before the columns are read, so that an error already in the queue does not keep this
    // object's indexes from being read.
    const bool failed_before = DBCGetMsgCodeS(queue) < 0;
    ReadSourceColumns(
        queue, source, object.catalog_name, object.schema_name, object.object_name,
        [&](const SourceColumn& column) { return MapSourceColumn(queue, work, column, context); });
    // A source that failed the columns fails the indexes for the same reason.
    if (!with_keys || (!failed_before && DBCGetMsgCodeS(queue) < 0)) {
        return work;
    }
    std::string previous;
    std::int32_t keys = 0;
    std::int32_t components = 0;
    ReadSourceIndexes(
        queue, source, object.catalog_name, object.schema_name, object.object_name,
        [&](const SourceIndex& index) {
            // In ODBC's statistics a row of type 0 describes the table itself and names no index.
            if (index.type == 0) {
                return 1;
            }
            // A change of name starts a new key, so the rows of one index must arrive together: A,
            // A, B gives key 1 with components 1 and 2 and key 2 with component 1. The test for 0
            // keys lets a first index with an empty name start a key as well.
            if (keys == 0 || index.index_name != previous) {
                previous = index.index_name;
                components = 0;
                InsertKey(queue, work,
                          {++keys, MakeCobolName(index.index_name), index.non_unique == 0 ? 1 : 0});
            }
            InsertComponent(queue, work, {keys, ++components, index.column_name});
            return 1;
        });
    return work;
}

}  // namespace ks::cobolgen
