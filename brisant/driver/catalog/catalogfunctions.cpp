// The ODBC catalog functions over the statement texts of catalog/sqltext.
#include "brisant/driver/catalog/catalogfunctions.h"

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
    if (name.length < 0 && name.length != SQL_NTS) {
        convert::RegisterBadLength(queue);
        return false;
    }
    std::string_view text = ArgumentText(name.text, name.length);
    text = text.substr(0, text.find_last_not_of('\0') + 1);
    if (text.find('\0') != std::string_view::npos) {
        convert::RegisterBadLength(queue);
        return false;
    }
    out = text;
    return true;
}

}  // namespace

void Tables(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
            NameArgument table_types) {
    DBCHANDLE queue = statement.queue.get();
    Argument c, s, t, y;
    if (Take(queue, catalog, c) && Take(queue, schema, s) && Take(queue, table, t) &&
        Take(queue, table_types, y)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::TablesText(context, c, s, t, y);
        });
    }
}

void Columns(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
             NameArgument column) {
    DBCHANDLE queue = statement.queue.get();
    Argument c, s, t, n;
    if (Take(queue, catalog, c) && Take(queue, schema, s) && Take(queue, table, t) &&
        Take(queue, column, n)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::ColumnsText(context, c, s, t, n);
        });
    }
}

void SpecialColumns(DRVSTMTDATA& statement, SQLUSMALLINT identifier_type, NameArgument catalog,
                    NameArgument schema, NameArgument table) {
    DBCHANDLE queue = statement.queue.get();
    Argument c, s, t;
    if (Take(queue, catalog, c) && Take(queue, schema, s) && Take(queue, table, t)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::SpecialColumnsText(context, identifier_type, c, s, t);
        });
    }
}

void ColumnPrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                      NameArgument table, NameArgument column) {
    DBCHANDLE queue = statement.queue.get();
    Argument c, s, t, n;
    if (Take(queue, catalog, c) && Take(queue, schema, s) && Take(queue, table, t) &&
        Take(queue, column, n)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::ColumnPrivilegesText(context, c, s, t, n);
        });
    }
}

void TablePrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                     NameArgument table) {
    DBCHANDLE queue = statement.queue.get();
    Argument c, s, t;
    if (Take(queue, catalog, c) && Take(queue, schema, s) && Take(queue, table, t)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::TablePrivilegesText(context, c, s, t);
        });
    }
}

void Statistics(DRVSTMTDATA& statement, NameArgument schema, NameArgument table,
                SQLUSMALLINT unique) {
    DBCHANDLE queue = statement.queue.get();
    Argument s, t;
    if (Take(queue, schema, s) && Take(queue, table, t)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::StatisticsText(context, s, t, unique);
        });
    }
}

void PrimaryKeys(DRVSTMTDATA& statement, NameArgument schema, NameArgument table) {
    DBCHANDLE queue = statement.queue.get();
    Argument s, t;
    if (Take(queue, schema, s) && Take(queue, table, t)) {
        RunCatalogQuery(statement, [&](const CatalogContext& context) {
            return catalog::PrimaryKeysText(context, s, t);
        });
    }
}

void GetTypeInfo(DRVSTMTDATA& statement, SQLSMALLINT data_type) {
    RunCatalogQuery(statement, [&](const CatalogContext& context) {
        return catalog::TypeInfoText(context, data_type);
    });
}

}  // namespace ks::driver
