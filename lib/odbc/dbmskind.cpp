// The DBMS kind of a driver's DBMS name, by the words it holds.
#include "lib/odbc/dbmskind.h"

#include <string>

#include "lib/base/text/charcase.h"

namespace ks::odbc {

namespace {

// Classifies a DBMS name by searching its upper-cased copy for known words, the first match
// deciding. Words beyond this many characters go unseen, and an empty name yields kOther.
constexpr std::size_t kNameCapacity = 256;

}  // namespace

DbmsKind KindOfDbms(std::string_view dbms_name) {
    std::string upper(dbms_name.substr(0, kNameCapacity));
    text::ToUpper(upper.data(), upper.size());
    auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    // Returns either way, so a Microsoft name never reaches the later tests: "Microsoft Access"
    // gives kOther.
    if (has("MICROSOFT")) {
        return has("SQL") && has("SERVER") ? DbmsKind::kSqlServer : DbmsKind::kOther;
    }
    if (has("INFORMIX")) {
        return DbmsKind::kInformix;
    }
    if (has("ORACLE")) {
        return DbmsKind::kOracle;
    }
    if (has("MYSQL") || has("MARIADB")) {
        return DbmsKind::kMySql;
    }
    if (has("POSTGRES")) {
        return DbmsKind::kPostgreSql;
    }
    return has("SQLITE") ? DbmsKind::kSqlite : DbmsKind::kOther;
}

}  // namespace ks::odbc
