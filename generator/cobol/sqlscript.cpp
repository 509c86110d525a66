// A column's type name in the target's TYPES and its fallbacks; the column definitions of scripts.
#include "generator/cobol/sqlscript.h"

#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// Finds a target type name for a source column and writes that column's line of a table
// definition. WriteColumnDefinition quotes and pads the name, then asks ResolveTypeName, which
// looks up the column's own type in TYPES and runs Fallback when it is missing; Fallback may call
// ResolveTypeName again for another type. The column carries state along this path: its type, size
// and digits may change, so they are ready to print only after the lookup. The numbers below are
// ODBC SQL type codes, with both the older and the newer date and time codes.
constexpr std::int16_t kBit = -7, kTinyint = -6, kSmallint = 5, kInteger = 4, kNumeric = 2,
                       kDecimal = 3, kReal = 7, kFloat = 6, kDouble = 8, kChar = 1, kVarchar = 12,
                       kLongvarchar = -1, kWchar = -8, kWvarchar = -9, kBinary = -2,
                       kVarbinary = -3, kLongvarbinary = -4, kDate = 9, kTime = 10,
                       kTimestamp = 11, kTypeDate = 91, kTypeTime = 92, kTypeTimestamp = 93;
constexpr std::size_t kQuoteMax = 9;
constexpr std::int32_t kDoubleText = 24;

bool Read(DBCHANDLE queue, PDBSCONNECTION_S work, std::int16_t type, TypeRow& row) {
    const bool found = ReadType(queue, work, type, row) == DBC_SUCCESS;
    // A type that TYPES lacks is an expected answer here, so the no-data code must not stay behind
    // as the run's result.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return found;
}

// The first of `types` TYPES has.
bool TryTypes(DBCHANDLE queue, PDBSCONNECTION_S work, std::initializer_list<std::int16_t> types,
              TypeRow& row) {
    for (std::int16_t type : types) {
        if (Read(queue, work, type, row)) {
            return true;
        }
    }
    return false;
}

void SetSize(SourceColumn& column, std::int32_t size) {
    column.column_size = size;
    column.decimal_digits = 0;
}

// The fallback chain of `column`'s type once TYPES lacks it.
bool Fallback(DBCHANDLE queue, PDBSCONNECTION_S work, SourceColumn& column, TypeRow& row) {
    // Sets the new type first, so that ResolveTypeName can follow that type's own chain: DOUBLE
    // may go on to VARCHAR and then CHAR. A new case must not lead back to an earlier type, or the
    // two functions would call each other without end.
    auto as = [&](std::int16_t type) {
        column.data_type = type;
        row = ResolveTypeName(queue, work, column);
        return row.type_name != kNoMatchingType;
    };
    switch (column.data_type) {
        case kBit:
            // A substitute found by TryTypes changes only `row`; the column keeps its own type,
            // size and digits.
            if (TryTypes(queue, work, {kTinyint, kSmallint, kInteger, kDecimal, kNumeric}, row)) {
                return true;
            }
            SetSize(column, 1);
            return TryTypes(queue, work, {kVarchar}, row);
        case kTinyint:
            if (TryTypes(queue, work, {kSmallint, kInteger, kDecimal, kNumeric}, row)) {
                return true;
            }
            // The result can be ignored: if nothing is found, `row` already holds kNoMatchingType
            // and ResolveTypeName hands it on.
            as(kVarchar);
            SetSize(column, 4);
            return true;
        case kSmallint:
            if (TryTypes(queue, work, {kInteger, kDecimal, kNumeric}, row)) {
                return true;
            }
            as(kVarchar);
            SetSize(column, 6);
            return true;
        case kInteger:
            if (TryTypes(queue, work, {kDecimal, kNumeric}, row)) {
                return true;
            }
            as(kDouble);
            // Must follow the lookup: without DOUBLE the nested chain sets 24, which 11 replaces
            // here, enough for -2147483648.
            SetSize(column, 11);
            return true;
        case kNumeric:
        case kDecimal: {
            if (TryTypes(queue, work, {kDecimal}, row)) {
                return true;
            }
            // Room for the sign, and for the point where there are decimals.
            const std::int32_t size = column.column_size + (column.decimal_digits != 0 ? 2 : 1);
            // The size is worked out before this call, which may overwrite it: (10,2) gives 12 and
            // (10,0) gives 11.
            as(kDouble);
            SetSize(column, size);
            return true;
        }
        case kReal:
        case kFloat: return as(kDouble);
        case kDouble:
            // As text: room for every digit, sign, point and exponent.
            as(kVarchar);
            SetSize(column, kDoubleText);
            return true;
        case kChar: return TryTypes(queue, work, {kVarchar, kLongvarchar}, row);
        case kVarchar:
        case kWchar: return as(kChar);
        case kWvarchar: return as(kVarchar);
        case kBinary: return TryTypes(queue, work, {kVarbinary, kLongvarbinary}, row);
        case kVarbinary: {
            // Two characters for each byte, so a size of 16 becomes 32.
            const std::int32_t size = column.column_size * 2;
            as(kChar);
            SetSize(column, size);
            return true;
        }
        case kDate:
            SetSize(column, 10);
            return as(kTimestamp);
        case kTime:
            as(kTimestamp);
            // Replaces the 25 that a missing TIMESTAMP would have set on its way to VARCHAR.
            SetSize(column, 8);
            return true;
        case kTimestamp:
        case kTypeTimestamp:
            as(kVarchar);
            SetSize(column, 25);
            return true;
        case kTypeDate:
            as(kTypeTimestamp);
            SetSize(column, 10);
            return true;
        case kTypeTime:
            as(kTypeTimestamp);
            SetSize(column, 8);
            return true;
        default: return false;
    }
}

}  // namespace

TypeRow ResolveTypeName(DBCHANDLE queue, PDBSCONNECTION_S work, SourceColumn& column) {
    TypeRow row;
    if (Read(queue, work, column.data_type, row) || Fallback(queue, work, column, row)) {
        if (!row.type_name.empty()) {
            return row;
        }
    }
    return {kNoMatchingType, 0, ""};
}

std::string QuotedName(std::string_view name, std::string_view q) {
    std::string quoted(q);
    for (std::size_t at = 0; at < name.size(); ++at) {
        // With a double quote as `q`, a"b becomes "a""b"; an empty `q` leaves the name as it is.
        if (!q.empty() && name.substr(at, q.size()) == q) {
            quoted += std::string(q) + std::string(q);
            at += q.size() - 1;
        } else {
            quoted += name[at];
        }
    }
    return quoted + std::string(q);
}

void WriteColumnDefinition(DBCHANDLE queue, PDBSCONNECTION_S work,
                           ColumnDefinitionContext& context, SourceColumn column,
                           std::string& out) {
    if (!context.first) {
        out += ",";
    }
    context.first = false;
    std::string name = QuotedName(column.column_name, context.q) + " ";
    // The width counts quotes and blank: "ID" and its blank take 5 characters and get 25 more.
    // Longer names are not cut.
    if (name.size() < context.width) {
        name.append(context.width - name.size(), ' ');
    }
    out += "\n" + context.indent + name;
    // Has to come before the size is written, since it may change `column`, which is this
    // function's own copy.
    const TypeRow type = ResolveTypeName(queue, work, column);
    out += type.type_name;
    if (!type.create_params.empty()) {
        // Goes by the type found, not the one asked for, as a substitute may take other
        // parameters.
        switch (type.odbc_type) {
            case kWvarchar: case kWchar: case kVarbinary: case kBinary: case kChar: case kVarchar:
                out += "(" + std::to_string(column.column_size) + ")";
                break;
            case kNumeric: case kDecimal:
                out += "(" + std::to_string(column.column_size) + "," +
                       std::to_string(column.decimal_digits) + ")";
                break;
            default: break;
        }
    }
    if (column.nullable == 0) {
        out += " NOT NULL";
    }
}

std::string TargetQuote(DBCHANDLE queue, PDBSCONNECTION_S target) {
    if (target == nullptr) {
        return "\"";
    }
    PDBSINFO_S info = DBSGetConnectInfoS(queue, target);
    if (info == nullptr || info->quotechar == nullptr) {
        return "\"";
    }
    std::string q(info->quotechar);
    return q.substr(0, kQuoteMax);
}

}  // namespace ks::cobolgen
