// SQLColumns and SQLSpecialColumns: rows of syscolumns.
#include <string>

#include "brisant/driver/catalog/sqltext/selecttext.h"

namespace ks::driver::catalog {

namespace {

// Writes two selects over syscolumns. Both go from the result columns to a fixed condition to the
// caller's filters, and they share the expressions for type and decimal digits, so that a column
// is described alike in both. Type codes are translated inside the SQL, row by row, since the
// stored code is known only there, while the connection's settings are spliced into the text
// beforehand.
constexpr std::string_view kDecimalDigits =
    "convert( case data_type  when 2 then scale when 3 then scale when 4 then scale when 5 then "
    "scale when -5 then scale when -6 then scale when -7 then scale when 10 then scale when 11 "
    "then scale when 92 then scale when 93 then scale else NULL end, sql_smallint)";

// A column declared nullable whose field holds no NULL (flag 4) has the
// field's empty value as its default: the number 0 (a byte type's zero
// bytes are not given). Other columns have none.
std::string ColumnDefault() {
    // Flags 5 has bit 4 set, so the inner case decides: data_type 4 gives '0', data_type -2 gives
    // NULL. Flags 3 lacks the bit and gives NULL at once.
    return "convert( case bit_and(convert(flags, sql_integer), 4) when 0 then NULL else   case "
           "data_type when -1 then NULL when -2 then NULL when -3 then NULL when -4 then NULL "
           "else '0'   end end, sql_varchar)";
}

std::string DataTypeColumn(const CatalogContext& context) {
    // A stored 10 comes out as 92 when the context asks for ODBC 3 codes and as 10 otherwise; a
    // NULL code becomes 0.
    return "convert(coalesce(" + DataTypeValue(context) + ", 0), sql_smallint)";
}

// What a column whose flags lack bit 64 reports as NULLABLE and as
// IS_NULLABLE: the connection's setting.
struct NullableValues {
    // Both fields are pieces of SQL, so the text carries its own single quotes.
    std::string code;
    std::string text;
};
// There is no default case: a number outside the enumerators, which the cast in ContextOf lets
// through, leaves the switch and counts as unknown.
NullableValues NullableOf(NullableSetting setting) {
    switch (setting) {
        case NullableSetting::kNoNulls:
            return {"0", "'No'"};
        case NullableSetting::kNulls:
            return {"1", "'Yes'"};
        case NullableSetting::kUnknown:
            break;
    }
    return {"2", "''"};
}

}  // namespace

std::string ColumnsText(const CatalogContext& context, Argument catalog, Argument schema,
                        Argument table, Argument column) {
    const NullableValues nullable = NullableOf(context.nullable);
    // The order is the one ODBC fixes for SQLColumns, since applications bind by number:
    // TableColumns gives 1 to 3, and the list goes on from COLUMN_NAME as 4 to IS_NULLABLE as 18.
    // A stored 11 or 93 gives SQL_DATA_TYPE 9 and SQL_DATETIME_SUB 3. Where flags has 64 set,
    // NULLABLE and IS_NULLABLE come from the row's own nullable, else from the setting.
    std::string text = SelectList(
        false,
        TableColumns(
            context,
            {
                {"convert(coalesce(column_name, ''), sql_varchar)", "COLUMN_NAME"},
                {DataTypeColumn(context), "DATA_TYPE"},
                {"convert(coalesce(type_name, ''), sql_varchar)", "TYPE_NAME"},
                {"\"PRECISION\"", "COLUMN_SIZE"},
                {"\"LENGTH\"", "BUFFER_LENGTH"},
                {std::string(kDecimalDigits), "DECIMAL_DIGITS"},
                {"radix", "NUM_PREC_RADIX"},
                {"convert( coalesce(  case bit_and(convert(flags, sql_integer), 64)  when 0 then " +
                     nullable.code + "  else nullable  end,  0), sql_smallint)",
                 "NULLABLE"},
                {"convert(remarks, sql_varchar)", "REMARKS"},
                {ColumnDefault(), "COLUMN_DEF"},
                {"convert( coalesce(  case data_type  when 91 then 9  when 9 then 9  when 92 then "
                 "9  "
                 "when 10 then 9  when 93 then 9  when 11 then 9  else data_type  end,  0), "
                 "sql_smallint)",
                 "SQL_DATA_TYPE"},
                {"convert( case data_type when 91 then 1 when 9 then 1 when 92 then 2 when 10 then "
                 "2 "
                 "when 93 then 3 when 11 then 3 else NULL end, sql_smallint)",
                 "SQL_DATETIME_SUB"},
                {"convert( case data_type when -1 then \"PRECISION\" when 1 then \"PRECISION\" "
                 "when 12 "
                 "then \"PRECISION\" else NULL end, sql_integer)",
                 "CHAR_OCTET_LENGTH"},
                {"coalesce(seq_in_table, 0)", "ORDINAL_POSITION"},
                {"convert( case bit_and(convert(flags, sql_integer), 64) when 0 then " +
                     nullable.text +
                     " else   case nullable   when 0 then 'No'   when 1 then 'Yes'   else ''   end "
                     "end, sql_varchar)",
                 "IS_NULLABLE"},
            }));
    AppendListedColumns(text, context, catalog, schema, table, column);
    // Within a table name the rows follow the number reported as ORDINAL_POSITION.
    text += " order by table_name, seq_in_table";
    return text;
}

std::string SpecialColumnsText(const CatalogContext& context, int identifier_type, Argument catalog,
                               Argument schema, Argument table) {
    // TableColumns is not used, as this result starts with SCOPE and names no table. The double
    // quotes keep words such as SCOPE and PRECISION from being read as keywords.
    std::string text =
        SelectList(false, {
                              {"convert(\"SCOPE\", sql_smallint)", "\"SCOPE\""},
                              {"convert(coalesce(column_name, ''), sql_varchar)", "COLUMN_NAME"},
                              {DataTypeColumn(context), "DATA_TYPE"},
                              {"convert(coalesce(type_name, ''), sql_varchar)", "TYPE_NAME"},
                              {"convert(\"PRECISION\", sql_integer)", "COLUMN_SIZE"},
                              {"convert(\"LENGTH\", sql_integer)", "BUFFER_LENGTH"},
                              {std::string(kDecimalDigits), "DECIMAL_DIGITS"},
                              {"convert(pseudo_column, sql_smallint)", "PSEUDO_COLUMN"},
                          });
    text += " from syscolumns ";
    // SQL_ROWVER: the columns with no place in the table; else (the best row
    // identifier, and any other value) the key components.
    text += identifier_type == 2 ? "where seq_in_table = 0" : "where index_component = 1";
    // Both branches have opened the where clause, so the first filter, too, starts with " and ".
    Filters filters(text, context, " and ");
    filters.AddTable(context.layout, catalog, schema, table);
    return text;
}

}  // namespace ks::driver::catalog
