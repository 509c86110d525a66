// Positioned UPDATE and DELETE reach the driver only where they can change
// no row but the one the cursor delivered: the cursor reads one table, the
// statement's, with the whole of its primary key. A driver that turns WHERE
// CURRENT OF into a statement matching the fetched values (MariaDB's) would
// otherwise change every row that matches them.
#include <memory>
#include <string>
#include <vector>

#include "runtime/esql/execute/executors.h"

namespace ks::esql {

namespace {

struct StatementCloser {
    void operator()(SQLHSTMT statement) const { SQLFreeHandle(SQL_HANDLE_STMT, statement); }
};
using OwnedStatement = std::unique_ptr<void, StatementCloser>;

// Where the cursor's columns come from: one base table, or none.
struct BaseTable {
    std::string catalog, schema, table;
    std::vector<std::string> columns;
};

bool ColumnText(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field, std::string& out) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(statement, column, field, text, sizeof text, &length, nullptr);
    if (!SQL_SUCCEEDED(rc) || length < 0 || static_cast<size_t>(length) >= sizeof text) {
        return false;
    }
    out.assign(text, static_cast<size_t>(length));
    return true;
}

std::optional<BaseTable> BaseTableOf(SQLHSTMT statement) {
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)) || count <= 0) {
        return std::nullopt;
    }
    BaseTable base;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        BaseTable each;
        std::string name;
        if (!ColumnText(statement, column, SQL_DESC_CATALOG_NAME, each.catalog) ||
            !ColumnText(statement, column, SQL_DESC_SCHEMA_NAME, each.schema) ||
            !ColumnText(statement, column, SQL_DESC_BASE_TABLE_NAME, each.table) ||
            !ColumnText(statement, column, SQL_DESC_BASE_COLUMN_NAME, name) || each.table.empty() ||
            name.empty()) {
            return std::nullopt;
        }
        if (column == 1) {
            base = each;
        } else if (each.catalog != base.catalog || each.schema != base.schema ||
                   each.table != base.table) {
            return std::nullopt;
        }
        base.columns.push_back(name);
    }
    return base;
}

SQLCHAR* NameOrNull(std::string& name) {
    return name.empty() ? nullptr : odbc::SqlText(name.c_str());
}

// The columns of the table's primary key; empty when it has none or the
// driver does not say.
std::vector<std::string> PrimaryKeyOf(SQLHDBC connection, BaseTable& base) {
    std::vector<std::string> key;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle))) {
        return key;
    }
    OwnedStatement statement(handle);
    SQLRETURN rc =
        SQLPrimaryKeys(handle, NameOrNull(base.catalog), SQL_NTS, NameOrNull(base.schema), SQL_NTS,
                       odbc::SqlText(base.table.c_str()), SQL_NTS);
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(handle))) {
        char name[256] = {};
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(handle, 4, SQL_C_CHAR, name, sizeof name, &length)) ||
            length <= 0 || static_cast<size_t>(length) >= sizeof name) {
            return {};
        }
        key.emplace_back(name, static_cast<size_t>(length));
    }
    return key;
}

bool DeliversKeyOf(SQLHDBC connection, const Cursor& cursor, const std::string& table) {
    std::optional<BaseTable> base = BaseTableOf(cursor.statement);
    if (!base || table.empty() || !SameWord(base->table, table)) {
        return false;
    }
    std::vector<std::string> key = PrimaryKeyOf(connection, *base);
    if (key.empty()) {
        return false;
    }
    for (const std::string& part : key) {
        bool read = false;
        for (const std::string& column : base->columns) {
            read = read || SameWord(column, part);
        }
        if (!read) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AllowPositioned(Run& run, Connection& connection, const PositionedTarget& target) {
    Cursor* cursor = connection.FindCursor(target.cursor);
    for (size_t i = 0; cursor == nullptr && i < connection.cursors.size(); ++i) {
        if (SameWord(connection.cursors[i]->name, target.cursor)) {
            cursor = connection.cursors[i].get();
        }
    }
    if (cursor == nullptr) {
        run.Raise("HY000", "Invalid cursor name");
        return false;
    }
    if (DeliversKeyOf(connection.connection, *cursor, target.table)) {
        return true;
    }
    std::string text = "Update by key: cursor " + target.cursor + " lacks its table's key";
    run.Raise("HY000", text.c_str());
    return false;
}

bool AllowPositioned(Run& run, Connection& connection, std::string_view sql) {
    std::optional<PositionedTarget> target = FindPositionedTarget(sql);
    return !target || AllowPositioned(run, connection, *target);
}

}  // namespace ks::esql
