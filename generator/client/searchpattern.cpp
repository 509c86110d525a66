// Names as catalog search patterns: the driver's escape character, `_` and `%` escaped.
#include "generator/client/searchpattern.h"

#include "generator/client/local/dbslocal.h"

namespace ks::client {

// Prepares names for catalog calls that read an argument as a pattern. The first function asks the
// local connection's driver for its escape string; the second puts that string before each
// character that would otherwise act as a wildcard. An empty answer stands for every refusal or
// failure, and with it names pass through unchanged.
std::string SearchPatternEscape(PDBSCONNECTION_S connection) {
    if (connection == nullptr || connection->remote != 0 || connection->local == nullptr ||
        connection->local->dbc == nullptr) {
        return {};
    }
    SQLCHAR buffer[8] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection->local->dbc, SQL_SEARCH_PATTERN_ESCAPE, buffer,
                                  sizeof buffer, &length)) ||
        length <= 0 || length >= static_cast<SQLSMALLINT>(sizeof buffer)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string PatternOfName(std::string_view name, std::string_view escape) {
    if (escape.empty()) {
        return std::string(name);
    }
    std::string pattern;
    pattern.reserve(name.size() * 2);
    for (std::size_t at = 0; at < name.size(); ++at) {
        // The escape is compared as a whole string at this position. With the escape `\`, the name
        // A_B\C becomes A\_B\\C.
        if (name[at] == '_' || name[at] == '%' || name.substr(at).starts_with(escape)) {
            pattern += escape;
        }
        pattern += name[at];
    }
    return pattern;
}

}  // namespace ks::client
