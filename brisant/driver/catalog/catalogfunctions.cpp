// The ODBC catalog functions over the statement texts of catalog/sqltext.
#include "brisant/driver/catalog/catalogfunctions.h"

#include <array>
#include <tuple>

#include "brisant/driver/catalog/catalogrun.h"
#include "brisant/driver/connect/connsettings.h"
#include "brisant/driver/convert/outcome.h"

namespace ks::driver {

using catalog::Argument;
using catalog::CatalogContext;

namespace {

// The text of `name` into `out`; false with "HY090" when it cannot be
// taken as the caller gave it.
bool Take(DBCHANDLE queue, NameArgument name, Argument& out) {
    if (name.text == nullptr) {
        out = std::nullopt;
        return true;
    }
    // SQL_NTS is itself negative, so it has to be let through by name. A null pointer has already
    // returned above, whatever its length.
    if (name.length < 0 && name.length != SQL_NTS) {
        convert::RegisterBadLength(queue);
        return false;
    }
    std::string_view text = ArgumentText(name.text, name.length);
    // Of five counted bytes "AB" and three NULs, the last other byte is at 1, so two bytes stay.
    // With NULs alone the search gives npos, npos + 1 wraps to 0, and the text is empty but still
    // given.
    text = text.substr(0, text.find_last_not_of('\0') + 1);
    if (text.find('\0') != std::string_view::npos) {
        convert::RegisterBadLength(queue);
        return false;
    }
    // Argument is a view, not a copy, so the bytes must stay in place until the statement text is
    // built.
    out = text;
    return true;
}

// Runs the text `build` writes from the statement's settings and the
// names' texts, when every name can be taken.
template <typename Build, typename... Names>
void RunWithNames(DRVSTMTDATA& statement, Build build, Names... names) {
    [[maybe_unused]] DBCHANDLE queue = statement.queue.get();
    std::array<Argument, sizeof...(Names)> arguments;
    std::size_t next = 0;
    // The fold goes from left to right, so next++ gives each name its own place, and it stops at
    // the first refused name, before any statement runs. With no names it is true.
    if (!(Take(queue, names, arguments[next++]) && ...)) {
        return;
    }
    // The lambda may be called twice, once per layout, with the same arguments. It refers to
    // locals, which works because RunCatalogQuery calls it before returning.
    RunCatalogQuery(statement, [&](const CatalogContext& context) {
        return std::apply([&](const auto&... texts) { return build(context, texts...); },
                          arguments);
    });
}

}  // namespace

void Tables(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
            NameArgument table_types) {
    RunWithNames(statement, catalog::TablesText, catalog, schema, table, table_types);
}

void Columns(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
             NameArgument column) {
    // The names must stand in the order of the builder's parameters: all have one type, so a swap
    // would compile and filter the wrong columns.
    RunWithNames(statement, catalog::ColumnsText, catalog, schema, table, column);
}

void SpecialColumns(DRVSTMTDATA& statement, SQLUSMALLINT identifier_type, NameArgument catalog,
                    NameArgument schema, NameArgument table) {
    // The lambda is needed because identifier_type stands between the context and the names, where
    // RunWithNames can put nothing.
    RunWithNames(
        statement,
        [&](const CatalogContext& context, Argument c, Argument s, Argument t) {
            return catalog::SpecialColumnsText(context, identifier_type, c, s, t);
        },
        catalog, schema, table);
}

void ColumnPrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                      NameArgument table, NameArgument column) {
    RunWithNames(statement, catalog::ColumnPrivilegesText, catalog, schema, table, column);
}

void TablePrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                     NameArgument table) {
    RunWithNames(statement, catalog::TablePrivilegesText, catalog, schema, table);
}

void Statistics(DRVSTMTDATA& statement, NameArgument schema, NameArgument table,
                SQLUSMALLINT unique) {
    RunWithNames(
        statement,
        [&](const CatalogContext& context, Argument s, Argument t) {
            return catalog::StatisticsText(context, s, t, unique);
        },
        schema, table);
}

void PrimaryKeys(DRVSTMTDATA& statement, NameArgument schema, NameArgument table) {
    RunWithNames(statement, catalog::PrimaryKeysText, schema, table);
}

void GetTypeInfo(DRVSTMTDATA& statement, SQLSMALLINT data_type) {
    // Without names the array is empty and nothing can be refused; the builder gets the context
    // alone.
    RunWithNames(statement, [&](const CatalogContext& context) {
        return catalog::TypeInfoText(context, data_type);
    });
}

}  // namespace ks::driver
