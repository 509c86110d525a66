// SQLTablePrivileges (rows of sysprivileges) and SQLColumnPrivileges (every
// listed column of syscolumns, readable by everybody).
#include <string>

#include "brisant/driver/catalog/sqltext/selecttext.h"

namespace ks::driver::catalog {

// Writes the two privilege selects. The one for tables reports what sysprivileges holds; the one
// for columns looks up no privilege but pairs each listed column with a constant grant, SELECT to
// PUBLIC. Both start with the three columns that name the table, so the privilege fields follow in
// the places after them.
std::string TablePrivilegesText(const CatalogContext& context, Argument catalog, Argument schema,
                                Argument table) {
    std::string text = SelectList(
        false, TableColumns(context,
                            {
                                {"convert(grantor, sql_varchar)", "GRANTOR"},
                                {"convert(coalesce(grantee, ''), sql_varchar)", "GRANTEE"},
                                {"convert(coalesce(privilege, ''), sql_varchar)", "PRIVILEGE"},
                                {"convert(nullif(is_grantable, ''), sql_varchar)", "IS_GRANTABLE"},
                            }));
    text += " from sysprivileges ";
    // There is no fixed condition here, so the first filter opens the where clause itself; when
    // all arguments are null there is no such clause.
    Filters filters(text, context, " where ");
    filters.AddTable(context.layout, catalog, schema, table);
    // The sort names stored columns, so it must follow the layout: a name the table lacks would
    // fail the statement.
    text += context.layout == Layout::kSchema
                ? "order by table_schema, table_name, privilege"
                : "order by table_qualifier, table_owner, table_name, privilege";
    return text;
}

std::string ColumnPrivilegesText(const CatalogContext& context, Argument catalog, Argument schema,
                                 Argument table, Argument column) {
    // nullif of two equal literals is NULL, and convert gives that NULL a character type.
    std::string text = SelectList(
        false, TableColumns(context,
                            {
                                {"convert(coalesce(column_name, ''), sql_varchar)", "COLUMN_NAME"},
                                {"convert(nullif('', ''), sql_varchar)", "GRANTOR"},
                                {"convert('PUBLIC', sql_varchar)", "GRANTEE"},
                                {"convert('SELECT', sql_varchar)", "PRIVILEGE"},
                                {"convert(nullif('', ''), sql_varchar)", "IS_GRANTABLE"},
                            }));
    AppendListedColumns(text, context, catalog, schema, table, column);
    text += " order by table_name, column_name, privilege";
    return text;
}

}  // namespace ks::driver::catalog
