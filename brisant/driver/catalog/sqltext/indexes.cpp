// SQLStatistics and SQLPrimaryKeys: rows of sysindexes, whose columns
// ORDINAL_POSITION and PRIMARY_KEY the data-source layer computes while
// reading.
#include <string>

#include "brisant/driver/catalog/sqltext/selecttext.h"

namespace ks::driver::catalog {

// Writes two selects over sysindexes, one for indexes and table statistics, one for primary keys
// alone. Each adds its fixed condition first, then the schema and table filters, then the order,
// because all of them append to one string. Neither takes a catalog argument, so the catalog is
// reported but never filtered on.
std::string StatisticsText(const CatalogContext& context, Argument schema, Argument table,
                           int unique) {
    // The statistics row has NULL in the index fields, and CARDINALITY and PAGES are given only
    // there: index type 0 with 12 pages shows PAGES 12 and INDEX_NAME NULL, while an index of type
    // 3 shows its name and PAGES NULL.
    std::string text = SelectList(
        false,
        TableColumns(
            context,
            {
                {"convert( case index_type when 0 then NULL else non_unique end, sql_smallint)",
                 "NON_UNIQUE"},
                {"convert( case index_type when 0 then NULL else index_qualifier end, sql_varchar)",
                 "INDEX_QUALIFIER"},
                {"convert( case index_type when 0 then NULL else coalesce(index_name, '') end, "
                 "sql_varchar)",
                 "INDEX_NAME"},
                {"convert(coalesce(index_type, 0), sql_smallint)", "\"TYPE\""},
                {"convert( case index_type when 0 then NULL else ordinal_position end, "
                 "sql_smallint)",
                 "ORDINAL_POSITION"},
                {"convert( case index_type when 0 then NULL else column_name end, sql_varchar)",
                 "COLUMN_NAME"},
                {"convert( case index_type when 0 then NULL else \"COLLATION\" end, sql_char)",
                 "ASC_OR_DESC"},
                {"convert( case index_type when 0 then \"CARDINALITY\" else NULL end, sql_integer)",
                 "\"CARDINALITY\""},
                {"convert( case index_type when 0 then pages else NULL end, sql_integer)", "PAGES"},
                {"convert( case index_type when 0 then NULL else filter_condition end, "
                 "sql_varchar)",
                 "FILTER_CONDITION"},
            }));
    // Valid indexes and the table-statistics row (index type 0).
    text += " from sysindexes where (valid_index <> x'00' or index_type = 0) ";
    // The parentheses in the condition above make the filters hold for both kinds of row; without
    // them "and" would bind to the index_type test alone.
    Filters filters(text, context, " and ");
    filters.Add(NamesOf(context.layout).schema, schema);
    filters.Add("table_name", table);
    if (unique == 0) {  // SQL_INDEX_UNIQUE
        // This condition has no argument to compare, so Join writes the " and " that Add would
        // have written.
        filters.Join();
        text += "non_unique = 0";
    }
    // Rows with non_unique 0 come before those with 1, and the columns of one index follow their
    // position in it.
    text += " order by non_unique, index_type, index_qualifier, index_name, ordinal_position ";
    return text;
}

std::string PrimaryKeysText(const CatalogContext& context, Argument schema, Argument table) {
    std::string text = SelectList(
        false, TableColumns(context,
                            {
                                {"convert(coalesce(column_name, ''), sql_varchar)", "COLUMN_NAME"},
                                {"convert(coalesce(ordinal_position, 0), sql_smallint)", "KEY_SEQ"},
                                {"convert(nullif(index_name, ''), sql_varchar)", "PK_NAME"},
                            }));
    // A key of two columns gives two rows, with KEY_SEQ 1 and 2; a row whose position is 0 or NULL
    // is left out.
    text += " from sysindexes where primary_key <> 0 and ordinal_position > 0 ";
    Filters filters(text, context, " and ");
    filters.Add(NamesOf(context.layout).schema, schema);
    filters.Add("table_name", table);
    text += " order by table_name, ordinal_position";
    return text;
}

}  // namespace ks::driver::catalog
