// Names from outside quoted for SQL text and file paths, so that no name changes the statement.
#include "runtime/filehandler/sql/sqlquote.h"

namespace ks::fh {

namespace {

// An empty name passes here; QuoteIdentifier turns it away beforehand.
bool IsPlainIdentifier(std::string_view name) {
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '$' && c != '#') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> QuoteIdentifier(std::string_view name, char quote) {
    // A NUL byte would cut the statement short wherever its text is read as a C string, so quoting
    // cannot help.
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (quote == '\0') {
        return IsPlainIdentifier(name) ? std::optional<std::string>(name) : std::nullopt;
    }
    std::string quoted(1, quote);
    // Doubling keeps an inner quote from ending the name: a"b in double quotes becomes "a""b".
    for (char c : name) {
        quoted += c;
        if (c == quote) {
            quoted += c;
        }
    }
    quoted += quote;
    return quoted;
}

std::optional<std::string> QualifiedTableName(std::string_view schema, std::string_view table,
                                              char quote) {
    auto quoted_table = QuoteIdentifier(table, quote);
    // Returns a refused table as nothing and, without a schema, the table alone.
    if (!quoted_table || schema.empty()) {
        return quoted_table;
    }
    auto quoted_schema = QuoteIdentifier(schema, quote);
    if (!quoted_schema) {
        return std::nullopt;
    }
    return *quoted_schema + "." + *quoted_table;
}

bool IsPlainFileName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b" fails as well.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) {
        return false;
    }
    // The explicit length 4 puts the NUL byte into the set; without it the literal would end
    // before that byte.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace ks::fh
