// Connection strings as generated sources carry them: without passwords, values quoted.
#include "generator/cobol/connectstring.h"

#include <algorithm>
#include <cctype>

namespace ks::cobolgen {

namespace {

// Splits a connection string at its semicolons and rebuilds it without the attributes whose key,
// trimmed of spaces and compared in upper case, is PWD or PASSWORD. Kept attributes are copied as
// they stand, braces included. A separate helper puts braces around a single value that holds a
// separator.
bool IsPasswordKey(std::string_view key) {
    while (!key.empty() && key.back() == ' ') {
        key.remove_suffix(1);
    }
    while (!key.empty() && key.front() == ' ') {
        key.remove_prefix(1);
    }
    std::string upper(key);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "PWD" || upper == "PASSWORD";
}

}  // namespace

std::string WithoutPassword(std::string_view connection) {
    std::string kept;
    std::size_t at = 0;
    while (at < connection.size()) {
        // One attribute: key, "=", a value that may be wrapped in braces.
        std::size_t end = connection.find_first_of(";=", at);
        const std::string_view key =
            connection.substr(at, end == std::string_view::npos ? end : end - at);
        if (end != std::string_view::npos && connection[end] == '=') {
            std::size_t value = end + 1;
            // A semicolon inside braces belongs to the value: in `PWD={a;b};DSN=X` the search for
            // the end resumes after `}`, so the whole password goes and `DSN=X` stays.
            if (value < connection.size() && connection[value] == '{') {
                const std::size_t close = connection.find('}', value);
                value = close == std::string_view::npos ? connection.size() : close + 1;
            }
            end = connection.find(';', value);
        }
        const std::size_t stop = end == std::string_view::npos ? connection.size() : end;
        // Empty attributes are dropped too, so `A=1;;B=2;` becomes `A=1;B=2`.
        if (!IsPasswordKey(key) && stop > at) {
            if (!kept.empty()) {
                kept += ';';
            }
            kept.append(connection.substr(at, stop - at));
        }
        // Steps over the semicolon; after the last attribute this passes the end and stops the
        // loop.
        at = stop + 1;
    }
    return kept;
}

std::string AttributeValue(std::string_view value) {
    if (value.find_first_of(";=") == std::string_view::npos) {
        return std::string(value);
    }
    return "{" + std::string(value) + "}";
}

}  // namespace ks::cobolgen
