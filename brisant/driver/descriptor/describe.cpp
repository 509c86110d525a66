// SQLDescribeCol and SQLDescribeParam, and the implementation descriptors
// filled from the data-access client's descriptions. The IRD keeps copies
// of the description's texts, so that it never outlives them.
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/descriptor/outstring.h"
#include "brisant/driver/descriptor/typetables.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// The client's texts may be null, which a std::string cannot be built from; null and empty become
// the same.
std::string Text(const KSTCHAR_T* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// This and the next two helpers accept both the ODBC 2 and the ODBC 3 code, such as 9 and 91 for a
// date.
bool IsDate(SQLSMALLINT t) {
    return t == SQL_DATE || t == SQL_TYPE_DATE;
}
bool IsTime(SQLSMALLINT t) {
    return t == SQL_TIME || t == SQL_TYPE_TIME;
}
bool IsTimestamp(SQLSMALLINT t) {
    return t == SQL_TIMESTAMP || t == SQL_TYPE_TIMESTAMP;
}

// The characters needed to show a value as text; a type not covered gives 0.
SQLLEN DisplaySize(SQLSMALLINT type, SQLLEN length, SQLLEN precision) {
    if (IsCharacterType(type)) {
        return length;
    }
    if (IsBinaryType(type)) {
        // Each octet is shown as two hexadecimal digits, so 10 octets take 20 characters.
        return 2 * length;
    }
    switch (type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // The digits, a sign and a decimal point: precision 10 gives 12.
            return precision + 2;
        case SQL_BIT:
            return 1;
        // The integer widths hold the longest negative value: -128 takes 4 characters, -32768
        // takes 6 and -2147483648 takes 11.
        case SQL_TINYINT:
            return 4;
        case SQL_SMALLINT:
            return 6;
        case SQL_INTEGER:
            return 11;
        case SQL_BIGINT:
            return 20;
        case SQL_REAL:
            return 13;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 22;
        default:
            // The widths of yyyy-mm-dd, hh:mm:ss and the two joined by a blank.
            return IsDate(type) ? 10 : IsTime(type) ? 8 : IsTimestamp(type) ? 19 : 0;
    }
}

// Precision and scale are 16-bit fields; a description beyond them does not
// fit and is refused.
bool Narrow(DBCHANDLE queue, SQLLEN number, SQLSMALLINT& field) {
    // The test precedes the cast, which would turn 40000 into -25536. On failure the field keeps
    // its value.
    if (number < std::numeric_limits<SQLSMALLINT>::min() ||
        number > std::numeric_limits<SQLSMALLINT>::max()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Precision or scale out of range");
        return false;
    }
    field = static_cast<SQLSMALLINT>(number);
    return true;
}

// The fields a column and a parameter share, from the SQL type, length and
// scale.
bool FillTyped(DBCHANDLE queue, DRVDESCREC& r, SQLSMALLINT sql_type, SQLLEN length,
               SQLLEN precision, SQLLEN scale, SQLSMALLINT nullable) {
    const bool character = IsCharacterType(sql_type);
    const bool binary = IsBinaryType(sql_type);
    r.case_sensitive = character ? 1 : 0;
    // A type without a row gets zeros instead of keeping old types, so the record cannot mix two
    // descriptions.
    SetTypes(r, FindSqlType(sql_type).value_or(TypeRow{0, 0, 0}));
    r.fixed_prec_scale = (sql_type == SQL_NUMERIC || sql_type == SQL_DECIMAL) && scale != 0;
    // A negative length is raised to 0 first, as the cast to unsigned would make it huge. Numeric
    // types get 0, since their size is given by the precision.
    r.length = character || binary     ? static_cast<SQLULEN>(std::max<SQLLEN>(length, 0))
               : IsDate(sql_type)      ? 10
               : IsTime(sql_type)      ? 8
               : IsTimestamp(sql_type) ? 19
                                       : 0;
    // The radix says what the precision counts: decimal digits for exact numerics and bits for
    // floating-point types.
    switch (sql_type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
            r.num_prec_radix = 10;
            break;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            r.num_prec_radix = 2;
            break;
        default:
            r.num_prec_radix = 0;
            break;
    }
    r.octet_length = character || binary ? length : 0;
    r.type_name = Text(SqlTypeName(sql_type));
    switch (sql_type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_TINYINT:
            r.is_unsigned = 0;
            break;
        default:
            r.is_unsigned = 1;
            break;
    }
    r.nullable = nullable;
    // A character or binary column's size is its length; the 16-bit
    // precision field only mirrors it as far as it reaches.
    if (character || binary) {
        // A character column of 40000 gets precision 32767 and keeps 40000 in its length. A
        // DECIMAL with precision 40000 is not reduced and fails in Narrow.
        precision = std::min<SQLLEN>(precision, std::numeric_limits<SQLSMALLINT>::max());
    }
    // The scale is tried only if the precision fitted, so at most one message is queued. The
    // fields set above stay set even when this fails.
    return Narrow(queue, precision, r.precision) && Narrow(queue, scale, r.scale);
}

// What SQLDescribeCol and SQLDescribeParam both answer.
void WriteDescription(const DRVDESCREC& r, SQLSMALLINT* data_type, SQLSMALLINT* digits,
                      SQLSMALLINT* nullable) {
    // Each output is optional. The concise type is reported because the verbose one would give
    // SQL_DATETIME for dates, times and timestamps alike.
    if (data_type != nullptr) {
        *data_type = r.concise_type;
    }
    if (digits != nullptr) {
        *digits = r.scale;
    }
    if (nullable != nullptr) {
        *nullable = r.nullable;
    }
}

// The descriptor's count, from a number of columns or parameters: a
// descriptor counts its records in 16 bits, so a statement with more than
// it can count is refused rather than described in part.
bool CountOf(DBCHANDLE queue, int number, const char* what, SQLSMALLINT& count) {
    if (number > kMostDescribed) {
        const std::string text = "Too many " + std::string(what) +
                                 " in the statement: " + std::to_string(number) + " (at most " +
                                 std::to_string(kMostDescribed) + ")";
        DBCRegisterMsgS(queue, "54000", 0, DBC_ERROR, text.c_str());
        // With a count of 0 no record but the bookmark can be reached, so a refused statement does
        // not appear partly described.
        count = 0;
        return false;
    }
    // A negative number counts as no columns or parameters.
    count = static_cast<SQLSMALLINT>(std::max(number, 0));
    return true;
}

// Compares without a copy. Null reads as empty, just as in Text, so a null label matches the empty
// one stored in a source.
std::string_view TextView(const KSTCHAR_T* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// The values are given by position, so their order must follow the fields of ColumnSource. The
// texts are copied and can be compared after the client's description is gone.
ColumnSource SourceOf(const BNCOLUMN_S& description) {
    return ColumnSource{
        Text(description.schema),   Text(description.table),  Text(description.name),
        Text(description.label),    description.type.sqltype, description.type.length,
        description.type.precision, description.type.scale,   description.type.nullable};
}

// Compares every field that SourceOf copies; a field added there must be added here too, or a
// change in it would go unnoticed. The numbers come first, as they are cheaper to compare than
// texts.
bool IsSource(const ColumnSource& source, const BNCOLUMN_S& description) {
    const SQL_TYPE_DESC& type = description.type;
    return source.sql_type == type.sqltype && source.length == type.length &&
           source.precision == type.precision && source.scale == type.scale &&
           source.nullable == type.nullable && source.name == TextView(description.name) &&
           source.label == TextView(description.label) &&
           source.table == TextView(description.table) &&
           source.schema == TextView(description.schema);
}

// Whether `sources` are those of exactly these `columns` of the statement,
// described as they are now: records filled from them hold what filling
// them again would write.
bool DescribedBy(DRVSTMTDATA& statement, const std::vector<ColumnSource>& sources, int columns) {
    DBCHANDLE queue = statement.queue.get();
    // A partly filled list fails here. No columns and no sources do match, so a statement without
    // a result set passes as already described when its count is 0.
    if (sources.size() != static_cast<std::size_t>(columns)) {
        return false;
    }
    for (int column = 1; column <= columns; ++column) {
        const BNCOLUMN_S* description = BNDescribeColS(queue, statement.client_statement, column);
        // A column the client cannot describe now counts as changed, which leads to a full refill.
        if (description == nullptr ||
            !IsSource(sources[static_cast<std::size_t>(column - 1)], *description)) {
            return false;
        }
    }
    return true;
}

// Whether the IRD holds the records of exactly these `columns`, or had set
// aside such records of the statement before, which it takes back.
bool DescribedAsBefore(DRVSTMTDATA& statement, int columns) {
    DRVDESCDATA& ird = *statement.ird;
    // The first case is a repeated call: the current records stay in place, and so do pointers to
    // them.
    if (columns == ird.count && DescribedBy(statement, ird.sources, columns)) {
        return true;
    }
    // Spare records are considered only while the descriptor is empty, as
    // SetDescriptorRecordsAside leaves it; otherwise they would replace records in use.
    if (ird.count != 0 || columns <= 0 || !DescribedBy(statement, ird.spare_sources, columns)) {
        return false;
    }
    ird.records = std::move(ird.spare_records);
    ird.sources = std::move(ird.spare_sources);
    ird.spare_records.clear();
    ird.spare_sources.clear();
    // The cast loses nothing: the number equals that of the sources, which were set aside only
    // when it matched a 16-bit count.
    ird.count = static_cast<SQLSMALLINT>(columns);
    return true;
}

}  // namespace

// Limits the number quietly where CountOf refuses it: -1 gives 0, and anything above
// kMostDescribed gives kMostDescribed.
SQLSMALLINT DescribedNumber(int number) {
    return static_cast<SQLSMALLINT>(std::clamp(number, 0, kMostDescribed));
}

DBCRETURN FillRowDescriptor(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    DRVDESCDATA& ird = *statement.ird;
    const int columns = BNNumResultColsS(queue, statement.client_statement);
    // Must be asked before the clearing below, which drops the current and the spare records that
    // it compares.
    if (DescribedAsBefore(statement, columns)) {
        return DBCGetMsgCodeS(queue);
    }
    ClearDescriptorRecords(ird);
    // The count has to be set before the loop, because GetDescriptorRecord refuses numbers beyond
    // it.
    if (!CountOf(queue, columns, "result columns", ird.count)) {
        return DBCGetMsgCodeS(queue);
    }
    // The counters are wider than the count, so that the last record ends
    // the loop.
    for (int column = 1; column <= ird.count; ++column) {
        const BNCOLUMN_S* description = BNDescribeColS(queue, statement.client_statement, column);
        // The column keeps its number and still counts, but has no source. The sources then stop
        // short of the count, so the next call fills the records again.
        if (description == nullptr) {
            continue;
        }
        DRVDESCREC* r = GetDescriptorRecord(queue, ird, static_cast<SQLSMALLINT>(column));
        if (r == nullptr) {
            continue;
        }
        *r = DRVDESCREC{};
        const auto sql_type = static_cast<SQLSMALLINT>(description->type.sqltype);
        // A precision or scale that does not fit ends the filling. The count stays, later records
        // remain unfilled, and the queued error is returned.
        if (!FillTyped(queue, *r, sql_type, description->type.length, description->type.precision,
                       description->type.scale,
                       static_cast<SQLSMALLINT>(description->type.nullable))) {
            break;
        }
        r->base_column_name = Text(description->name);
        r->base_table_name = Text(description->table);
        // Uses the client's own values, since the record's precision may have been cut to 32767.
        r->display_size =
            DisplaySize(sql_type, description->type.length, description->type.precision);
        r->label = Text(description->label);
        // The literals quote a value for use in SQL text, as in 'abc' and x'0A'; other types have
        // none.
        if (IsCharacterType(sql_type)) {
            r->literal_prefix = "'";
            r->literal_suffix = "'";
        } else if (IsBinaryType(sql_type)) {
            r->literal_prefix = "x'";
            r->literal_suffix = "'";
        }
        // A column with neither label nor name, as an expression may be, gets an empty name and is
        // marked unnamed below.
        r->name = !r->label.empty() ? r->label : r->base_column_name;
        r->schema_name = Text(description->schema);
        r->searchable = SQL_SEARCHABLE;
        r->unnamed = r->name.empty() ? SQL_UNNAMED : SQL_NAMED;
        r->updatable = SQL_ATTR_READWRITE_UNKNOWN;
        // Only a full run of sources marks the records as filled.
        if (ird.sources.size() == static_cast<std::size_t>(column - 1)) {
            ird.sources.push_back(SourceOf(*description));
        }
    }
    return DBCGetMsgCodeS(queue);
}

// Unlike the IRD, the IPD keeps no sources, so each call describes all parameters again. Every
// record described is replaced whole, including what BindParameter had stored in it.
DBCRETURN FillParamDescriptor(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    DRVDESCDATA& ipd = *statement.ipd;
    if (!CountOf(queue, BNNumParamsS(queue, statement.client_statement), "parameter markers",
                 ipd.count)) {
        return DBCGetMsgCodeS(queue);
    }
    for (int number = 1; number <= ipd.count; ++number) {
        const BNPARAM_S* description = BNGetParamS(queue, statement.client_statement, number);
        // A marker without a description keeps the record it had.
        if (description == nullptr) {
            continue;
        }
        DRVDESCREC* r = GetDescriptorRecord(queue, ipd, static_cast<SQLSMALLINT>(number));
        if (r == nullptr) {
            continue;
        }
        *r = DRVDESCREC{};
        if (!FillTyped(queue, *r, static_cast<SQLSMALLINT>(description->sqltype),
                       description->length, description->precision, description->scale,
                       static_cast<SQLSMALLINT>(description->nullable))) {
            break;
        }
        // Input is assumed until BindParameter stores the direction the application gives.
        r->parameter_type = SQL_PARAM_INPUT;
        r->unnamed = SQL_UNNAMED;
    }
    return DBCGetMsgCodeS(queue);
}

void DescribeCol(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLCHAR* name,
                 SQLSMALLINT buffer_length, SQLSMALLINT* name_length, SQLSMALLINT* data_type,
                 SQLULEN* column_size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    DBCHANDLE queue = statement.queue.get();
    // Reads what FillRowDescriptor stored and does not ask the client, so the IRD has to be filled
    // first.
    DRVDESCREC* r = GetDescriptorRecord(queue, *statement.ird, static_cast<SQLSMALLINT>(column));
    if (r == nullptr) {
        return;
    }
    // An application may ask for the length alone, with a null name, to learn how large a buffer
    // it needs.
    if (name != nullptr || name_length != nullptr) {
        CopyOutString(queue, r->name, name, buffer_length, name_length);
    }
    WriteDescription(*r, data_type, digits, nullable);
    if (column_size != nullptr) {
        *column_size = ColumnSize(*r);
    }
}

void DescribeParam(DRVSTMTDATA& statement, SQLUSMALLINT number, SQLSMALLINT* data_type,
                   SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    DBCHANDLE queue = statement.queue.get();
    DRVDESCREC* r = GetDescriptorRecord(queue, *statement.ipd, static_cast<SQLSMALLINT>(number));
    if (r == nullptr) {
        return;
    }
    WriteDescription(*r, data_type, digits, nullable);
    // Character and binary sizes come from the length, as the precision stops at 32767: 40000
    // characters answer 40000, while a DECIMAL(10,2) answers 10. A negative precision is raised to
    // 0 before the unsigned cast.
    if (size != nullptr) {
        *size = IsCharacterType(r->concise_type) || IsBinaryType(r->concise_type)
                    ? r->length
                    : static_cast<SQLULEN>(std::max<SQLSMALLINT>(r->precision, 0));
    }
}

}  // namespace ks::driver
