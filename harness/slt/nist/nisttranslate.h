// The statements of the NIST modules and schema files in the dialect:
// schema qualifiers dropped ("HU.STAFF" as "STAFF"), SOME written ANY, the
// column types the dialect spells otherwise mapped, and what it has no
// statement for (transactions, privileges, CREATE SCHEMA) left out.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness/slt/sqltokens.h"

namespace ks::slt {

// DECIMAL and NUMERIC without a precision.
inline constexpr int kNistDefaultPrecision = 15;

struct NistSql {
    enum class Action {
        kRun,
        kSkip,  // not a statement of the dialect: COMMIT, ROLLBACK, GRANT, ...
        kView,  // CREATE VIEW: there are no views
    };
    Action action = Action::kRun;
    std::string sql;     // in the dialect
    Tokens tokens;       // of `sql`
    std::string target;  // the table an INSERT, UPDATE, DELETE or CREATE TABLE names
    std::string word;    // the statement's first word
};

// The names of the tables of the schemas in one catalog.
struct NistNames {
    std::set<std::string, std::less<>> qualifiers;  // the schemas (authorization ids)
    // A table whose name an earlier schema took: "CUGINI.VTABLE" as
    // "CUGINI_VTABLE".
    std::map<std::string, std::string, std::less<>> renamed;
    std::string authorization;  // whose tables unqualified names mean
};

NistSql TranslateNist(std::string_view sql, const NistNames& names);

// The columns of a CREATE TABLE in the dialect, in order, upper case.
std::vector<std::string> CreatedColumns(const Tokens& create);

// The result columns of a query as its select list writes them (upper
// case, no blanks; "*" and "T.*" spread over the columns of `tables`).
std::vector<std::string> ResultColumnNames(
    const Tokens& query,
    const std::map<std::string, std::vector<std::string>, std::less<>>& tables);

}  // namespace ks::slt
