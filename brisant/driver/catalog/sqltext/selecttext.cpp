// The pieces the catalog statements are written from.
#include "brisant/driver/catalog/sqltext/selecttext.h"

#include <iterator>

namespace ks::driver::catalog {

// Builds a statement from left to right in one string: the select list, the source with its fixed
// condition, then the caller's arguments as filters. Filters keeps a reference to that string, so
// text added by hand between two filters lands in its place, and its joiner tells whether a filter
// has gone before. The layout becomes one pair of names, used by result columns and filters alike,
// so that both speak of the same columns.
std::string SelectList(bool distinct, const std::vector<ResultColumn>& columns,
                       std::string_view last_separator) {
    std::string text = distinct ? "select distinct " : "select ";
    std::size_t index = 0;
    for (const ResultColumn& column : columns) {
        if (index > 0) {
            // With three columns, a comma comes before the second and last_separator before the
            // third; a single column gets neither.
            text += index + 1 == columns.size() ? last_separator : ",";
        }
        text += column.expression;
        text += " as ";
        text += column.name;
        ++index;
    }
    return text;
}

std::vector<ResultColumn> TableColumns(const CatalogContext& context,
                                       std::vector<ResultColumn> more) {
    std::vector<ResultColumn> columns = {
        {CatalogColumn(context), "TABLE_CAT"},
        {SchemaColumn(context), "TABLE_SCHEM"},
        {"convert(coalesce(table_name, ''), sql_varchar)", "TABLE_NAME"},
    };
    columns.insert(columns.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
    return columns;
}

void AppendLiteral(std::string& out, std::string_view text) {
    out += '\'';
    // The text it's comes out as 'it''s', so its quote cannot end the literal early. Other
    // characters, the backslash included, go through unchanged.
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
}

void Filters::Join() {
    out_ += joiner_;
    joiner_ = " and ";
    ++count_;
}

void Filters::AppendComparison(std::string_view value) {
    out_ += identifiers_ ? " = " : " like ";
    AppendLiteral(out_, value);
    // As a pattern A_B also matches AXB, while "=" matches A_B alone; a pattern asks for the
    // underscore itself with a backslash before it. The two backslashes here are one in the SQL.
    if (!identifiers_) {
        out_ += " escape '\\'";
    }
}

void Filters::Add(std::string_view column, Argument argument) {
    // A null argument must leave the joiner unused, so that the next filter still starts with the
    // right one.
    if (!argument) {
        return;
    }
    Join();
    out_ += column;
    AppendComparison(*argument);
}

void Filters::AddTable(Layout layout, Argument catalog, Argument schema, Argument table) {
    const LayoutNames names = NamesOf(layout);
    // In the kSchema layout this compares a literal, not a column, so a given catalog lets through
    // either all rows or none.
    Add(names.catalog, catalog);
    Add(names.schema, schema);
    Add("table_name", table);
}

void AppendListedColumns(std::string& text, const CatalogContext& context, Argument catalog,
                         Argument schema, Argument table, Argument column) {
    text += " from syscolumns where bit_and(convert(flags, sql_integer), 1) = 0 ";
    Filters filters(text, context, " and ");
    filters.AddTable(context.layout, catalog, schema, table);
    filters.Add("column_name", column);
}

LayoutNames NamesOf(Layout layout) {
    return layout == Layout::kSchema ? LayoutNames{"''", "table_schema"}
                                     : LayoutNames{"table_qualifier", "table_owner"};
}

std::string CatalogColumn(const CatalogContext& context) {
    return "convert(nullif(" + std::string(NamesOf(context.layout).catalog) + ", ''), sql_varchar)";
}

std::string SchemaColumn(const CatalogContext& context) {
    return "convert(nullif(" + std::string(NamesOf(context.layout).schema) + ", ''), sql_varchar)";
}

std::string DataTypeValue(const CatalogContext& context) {
    // Codes other than 9, 10 and 11 pass unchanged, so a row that already holds 91 gives 91.
    return context.odbc3_types
               ? "case data_type when 9 then 91 when 10 then 92 when 11 then 93 else data_type end"
               : "data_type";
}

}  // namespace ks::driver::catalog
