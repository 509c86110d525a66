// SQL Server synonyms: the base table of a name the catalog does not know as a table.
#include "runtime/filehandler/tables/synonym.h"

#include <string>
#include <vector>

#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/sql/sqlscan.h"

namespace ks::fh {

namespace {

constexpr size_t kBaseNameCapacity = 499;

// SQLBindParameter keeps the addresses of value and length, and the driver reads them only at
// execution. Both must therefore outlive SQLExecDirect unchanged, which is why they come in as
// references to the caller's variables.
bool BindName(Statement& statement, SQLUSMALLINT number, std::string& value, SQLLEN& length) {
    length = static_cast<SQLLEN>(value.size());
    return SQL_SUCCEEDED(SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_CHAR,
                                          SQL_VARCHAR, value.size() + 1, 0, value.data(),
                                          static_cast<SQLLEN>(value.size() + 1), &length));
}

}  // namespace

// Names and periods must alternate, and want_name tells which is due; a token of the other kind
// refuses the whole text.
std::optional<TableName> SplitObjectName(std::string_view text) {
    std::vector<std::string> parts;
    bool want_name = true;
    SqlScan scan(text, true);
    while (scan.Next()) {
        int type = scan.token().type;
        if (want_name && (type == DBC_TOKEN_IDENTIFIER || type == DBC_TOKEN_DELIMITED_IDENTIFIER)) {
            parts.emplace_back(scan.text());
        } else if (!want_name && type == DBC_TOKEN_PERIOD) {
        } else {
            return std::nullopt;
        }
        want_name = !want_name;
    }
    // A name still due means that the text was empty or ended in a period. Four parts, as with a
    // linked server, are refused.
    if (want_name || parts.empty() || parts.size() > 3) {
        return std::nullopt;
    }
    // Fills up from the front: "dbo.cust" becomes an empty catalog, schema dbo and table cust.
    parts.insert(parts.begin(), 3 - parts.size(), std::string());
    return TableName{parts[0], parts[1], parts[2]};
}

std::optional<TableName> ResolveSynonym(FHCONNECT& connection, const TableName& name) {
    Statement statement(connection.data);
    // Copies, because binding needs writable text and the name is const.
    std::string table = name.table;
    std::string schema = name.schema;
    SQLLEN table_length = 0;
    SQLLEN schema_length = 0;
    // The table is parameter 1 in both queries, so only the second needs parameter 2. Without a
    // schema a synonym of any schema matches, and the first row fetched is taken.
    std::string query = schema.empty()
                            ? "select base_object_name from sys.synonyms where name = ?"
                            : "select b.base_object_name from sys.schemas a, sys.synonyms b "
                              "where b.name = ? and a.name = ? and a.schema_id = b.schema_id";
    // The order matters: the handle must exist before binding, and the parameters must be bound
    // before execution.
    bool ok = statement.ok() && BindName(statement, 1, table, table_length) &&
              (schema.empty() || BindName(statement, 2, schema, schema_length)) &&
              SQL_SUCCEEDED(SQLExecDirect(statement.handle(), OdbcText(query),
                                          static_cast<SQLINTEGER>(query.size())));
    if (!ok || !statement.Fetch()) {
        // An empty result comes here as well as a failed query. Without a statement handle there
        // is nothing to ask for diagnostics.
        if (statement.ok()) {
            PassOdbcDiagnostics(*connection.env, SQL_HANDLE_STMT, statement.handle());
        }
        return std::nullopt;
    }
    auto base = statement.Text(1);
    if (!base) {
        return std::nullopt;
    }
    return SplitObjectName(std::string_view(*base).substr(0, kBaseNameCapacity));
}

}  // namespace ks::fh
