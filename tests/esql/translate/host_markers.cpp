/*
 * Replaces the host variables of an SQL text by "?" markers and lists their names in the same
 * order, which gives the binder its parameter numbers. MarkHostVariables scans from left to right,
 * copying literals and "::" casts unchanged, and the helpers read a name and a following indicator
 * by moving the shared position `at` forward.
 */
#include "tests/esql/translate/host_markers.h"

#include <cctype>

#include "tests/esql/translate/host_description.h"

namespace ks::test::translate {

namespace {

bool IsNameCharacter(char c) {
    // The cast is needed because isalnum is undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// The host variable name after the colon at `at`, `at` moved past it.
std::string ReadHostName(const std::string& sql, std::size_t& at) {
    // Expects `at` on the colon and leaves it on the first character after the name.
    const std::size_t start = ++at;
    while (at < sql.size() && IsNameCharacter(sql[at])) {
        ++at;
    }
    return UpperCase(sql.substr(start, at - start));
}

bool StartsHostName(const std::string& sql, std::size_t at) {
    return at + 1 < sql.size() && sql[at] == ':' && IsNameCharacter(sql[at + 1]);
}

// An indicator after a host variable: its name, `at` moved past it.
std::string ReadIndicator(const std::string& sql, std::size_t& at) {
    // Looks ahead on its own index, so that without an indicator `at` stays put and the blanks
    // remain: ":A FROM T" becomes "? FROM T".
    std::size_t look = at;
    while (look < sql.size() && sql[look] == ' ') {
        ++look;
    }
    if (UpperCase(sql.substr(look, 10)) == "INDICATOR ") {
        look += 10;
    }
    if (!StartsHostName(sql, look)) {
        return {};
    }
    at = look;
    return ReadHostName(sql, at);
}

}  // namespace

MarkedText MarkHostVariables(const std::string& sql) {
    MarkedText marked;
    char quote = 0;
    for (std::size_t at = 0; at < sql.size();) {
        const char c = sql[at];
        if (quote != 0 || c == '\'' || c == '"') {
            // Opens a literal at either quote and closes it only at the same one, so an apostrophe
            // inside double quotes does not end it.
            quote = quote == 0 ? c : (c == quote ? 0 : quote);
            marked.sql += sql[at++];
        } else if (sql.compare(at, 2, "::") == 0) {
            // Taken as a pair, because the second colon of A::TEXT would otherwise start a host
            // variable named TEXT.
            marked.sql += "::";
            at += 2;
        } else if (StartsHostName(sql, at)) {
            HostReference host;
            host.name = ReadHostName(sql, at);
            host.indicator = ReadIndicator(sql, at);
            marked.hosts.push_back(std::move(host));
            marked.sql += '?';
        } else {
            marked.sql += sql[at++];
        }
    }
    return marked;
}

}  // namespace ks::test::translate
