// The pieces the catalog statements are written from: result columns,
// literals, filters and the layout's names of catalog and schema.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"

namespace ks::driver::catalog {

struct ResultColumn {
    std::string expression;
    std::string_view name;
};

// "select " (or "select distinct ") and every column as "expression as
// NAME", joined by `separator`; the last one joined by `last_separator`.
std::string SelectList(bool distinct, const std::vector<ResultColumn>& columns,
                       std::string_view last_separator = ",");

// TABLE_CAT, TABLE_SCHEM and TABLE_NAME of the rows of a system table, then
// `more`.
std::vector<ResultColumn> TableColumns(const CatalogContext& context,
                                       std::vector<ResultColumn> more);

// `text` as one character literal: in single quotes, each quote doubled.
void AppendLiteral(std::string& out, std::string_view text);

// Writes "column comparison 'argument'" conditions into a statement text,
// the first after `first_joiner`, every further one after " and ".
class Filters {
  public:
    Filters(std::string& out, const CatalogContext& context, std::string_view first_joiner)
        : out_(out), identifiers_(context.identifiers), joiner_(first_joiner) {}

    // A filter on `column` for an argument that is given (an empty text
    // too); a null argument makes none.
    void Add(std::string_view column, Argument argument);
    // The filters on the catalog, schema and table names of the rows.
    void AddTable(Layout layout, Argument catalog, Argument schema, Argument table);
    // The text of the joiner the next filter starts with, for conditions
    // written by hand.
    void Join();
    bool empty() const { return count_ == 0; }
    // " like " or " = ", and the value as a literal (with the escape
    // character for a pattern).
    void AppendComparison(std::string_view value);

  private:
    std::string& out_;
    bool identifiers_;
    std::string_view joiner_;
    int count_ = 0;
};

// " from syscolumns", the condition that leaves out columns whose flags
// have bit 1 set, and the filters on the table's names and the column name.
void AppendListedColumns(std::string& text, const CatalogContext& context, Argument catalog,
                         Argument schema, Argument table, Argument column);

// The columns holding a table's catalog and schema names: for a layout
// without a catalog column, the empty literal stands in for it.
struct LayoutNames {
    std::string_view catalog;
    std::string_view schema;
};
LayoutNames NamesOf(Layout layout);

// TABLE_CAT and TABLE_SCHEM of the rows of a system table: null for an
// empty name.
std::string CatalogColumn(const CatalogContext& context);
std::string SchemaColumn(const CatalogContext& context);

// The value of DATA_TYPE: the stored code, with the ODBC 3 codes of dates,
// times and timestamps where the context asks for them.
std::string DataTypeValue(const CatalogContext& context);

}  // namespace ks::driver::catalog
