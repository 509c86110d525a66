// Index names a script leaves out: a database's own indexes of key constraints and reserved ones.
#include "generator/cobol/indexnames.h"

#include <algorithm>
#include <cctype>

namespace ks::cobolgen {

namespace {

// Tells from a name alone whether an index is one the database makes or reserves for itself. Fixed
// names and prefixes are compared without regard to case, names built from the table and its
// columns exactly.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool BeginsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && SameLetters(text.substr(0, head.size()), head);
}

}  // namespace

bool IsConstraintIndexName(std::string_view name, std::string_view table,
                           const std::vector<std::string>& columns) {
    if (BeginsWith(name, "sqlite_autoindex_") || SameLetters(name, "PRIMARY") ||
        name == std::string(table) + "_pkey") {
        return true;
    }
    // Without columns there is no first name to compare, and front() on an empty vector is
    // undefined.
    if (columns.empty()) {
        return false;
    }
    // For table "orders" with columns "customer" and "day" the names matched are
    // "orders_customer_day_key" and "customer".
    std::string unique_key(table);
    for (const std::string& column : columns) {
        unique_key += "_" + column;
    }
    return name == unique_key + "_key" || name == columns.front();
}

bool IsReservedIndexName(std::string_view name) {
    return BeginsWith(name, "sqlite_") || SameLetters(name, "PRIMARY");
}

}  // namespace ks::cobolgen
