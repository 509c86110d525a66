// SQLGetTypeInfo: rows of systypes.
#include <string>

#include "brisant/driver/catalog/sqltext/selecttext.h"

namespace ks::driver::catalog {

namespace {

// The data dictionary holds dates, times and timestamps under their ODBC 2
// codes; an ODBC 3 application asks for them by the ODBC 3 ones.
int StoredTypeCode(int data_type) {
    // Three codes are mapped and the rest pass unchanged, the older 9, 10 and 11 included, so 93
    // and 11 both find the timestamp rows.
    switch (data_type) {
        case 91:
            return 9;
        case 92:
            return 10;
        case 93:
            return 11;
        default:
            return data_type;
    }
}

}  // namespace

// Builds one select over systypes, narrowed to a single type code unless data_type is 0. For 91
// the filter reads "where data_type = 9", because StoredTypeCode translates the request before it
// is compared with the stored rows.
std::string TypeInfoText(const CatalogContext& context, int data_type) {
    // The columns stand in the order ODBC sets for this result, since applications may read them
    // by number; a new expression must not shift them. The case expressions test the stored code,
    // not the one reported as DATA_TYPE, and give NULL for types an attribute does not apply to. A
    // row stored as 11 thus gets scales 0 to 0, SQL_DATA_TYPE 9 and SQL_DATETIME_SUB 3; a row
    // stored as 2 gets scales 0 to 18, radix 10 and its own create_params.
    std::string text = SelectList(
        false,
        {
            // The type table holds the two long names cut to nine characters.
            {"convert( coalesce(  case type_name  when 'LONGVARBI' then 'LONGVARBINARY'  when "
             "'LONGVARCH' then 'LONGVARCHAR'  else type_name  end,  ''), sql_varchar)",
             "TYPE_NAME"},
            {"coalesce(" + DataTypeValue(context) + ", 0)", "DATA_TYPE"},
            {"\"PRECISION\"", "COLUMN_SIZE"},
            {"convert( case data_type when 1 then literal_prefix when 12 then literal_prefix when "
             "-1 then literal_prefix when -2 then literal_prefix when -3 then literal_prefix when "
             "-4 then literal_prefix else NULL end, sql_varchar)",
             "LITERAL_PREFIX"},
            {"convert( case data_type when 1 then literal_suffix when 12 then literal_suffix when "
             "-1 then literal_suffix when -2 then literal_suffix when -3 then literal_suffix when "
             "-4 then literal_suffix else NULL end, sql_varchar)",
             "LITERAL_SUFFIX"},
            {"convert( case data_type when 1 then 'length' when 12 then 'length' when -1 then "
             "'length' when -2 then 'length' when -3 then 'length' when -4 then 'length' when 2 "
             "then create_params when 3 then create_params else NULL end, sql_varchar)",
             "CREATE_PARAMS"},
            {"coalesce(nullable, 0)", "NULLABLE"},
            {"coalesce(case_sensitive, 0)", "CASE_SENSITIVE"},
            {"coalesce(searchable, 3)", "SEARCHABLE"},
            {"convert( case data_type when 2 then unsigned_attributes when 3 then "
             "unsigned_attributes when 4 then unsigned_attributes when 5 then unsigned_attributes "
             "when 6 then unsigned_attributes when 7 then unsigned_attributes when 8 then "
             "unsigned_attributes when -5 then unsigned_attributes when -6 then "
             "unsigned_attributes else NULL end, sql_smallint)",
             "UNSIGNED_ATTRIBUTE"},
            {"coalesce(money, 0)", "FIXED_PREC_SCALE"},
            {"convert( case data_type when 2 then auto_increment when 3 then auto_increment when "
             "4 then auto_increment when 5 then auto_increment when -5 then auto_increment when "
             "-6 then auto_increment else NULL end, sql_smallint)",
             "AUTO_UNIQUE_VALUE"},
            {"convert(local_type_name, sql_varchar)", "LOCAL_TYPE_NAME"},
            {"convert( case data_type when 2 then 0 when 3 then 0 when 11 then 0 else NULL end, "
             "sql_smallint)",
             "MINIMUM_SCALE"},
            {"convert( case data_type when 2 then 18 when 3 then 18 when 11 then 0 else NULL end, "
             "sql_smallint)",
             "MAXIMUM_SCALE"},
            {"convert( coalesce(  case data_type  when 9 then 9  when 10 then 9  when 11 then 9  "
             "else data_type  end,  0), sql_smallint)",
             "SQL_DATA_TYPE"},
            {"convert( case data_type when 9 then 1 when 10 then 2 when 11 then 3 else NULL end, "
             "sql_smallint)",
             "SQL_DATETIME_SUB"},
            {"convert( case data_type when 2 then 10 when 3 then 10 when 6 then 2 when 7 then 2 "
             "when 8 then 2 else NULL end, sql_integer)",
             "NUM_PREC_RADIX"},
            {"convert(nullif(1, 1), sql_smallint)", "INTERVAL_PRECISION"},
        });
    // The leading blanks of this and the following pieces separate them from the text before;
    // without them the last alias and "from" would run together.
    text += " from systypes";
    // Zero asks for all types. It must not reach the filter, which would then look for rows whose
    // code is 0 instead of listing them all.
    if (data_type != 0) {  // SQL_ALL_TYPES
        // The code is written as a decimal number, sign included, so it needs no quoting: -5 gives
        // "where data_type = -5".
        text += " where data_type = " + std::to_string(StoredTypeCode(data_type));
    }
    // The result's DATA_TYPE, as reported.
    text += " order by data_type";
    return text;
}

}  // namespace ks::driver::catalog
