// What the tests that run generated programs share: text helpers, the ODBC
// data source a program names, the link options of a built library, and
// the rows of a table as python3-pyodbc reads them.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/pyodbc_rows.h"
#include "tests/support/scratch_files.h"

namespace ks::test::cobolgen {

// The programs are not sanitized; a sanitized library brings the
// sanitizer's run time in behind them, and the COBOL run time's leaks are
// not ours to find.
#if defined(__SANITIZE_ADDRESS__)
inline const std::string kRunPrefix = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
#else
inline const std::string kRunPrefix;
#endif

// `text` with every `from` replaced by `to`.
inline std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(separator, at);
        end = end == std::string::npos ? text.size() : end;
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The ODBC data source "qg_source" that the generated programs name, with
// the connection's attributes (its password among them: the generated
// source names only the DSN).
inline std::string DataSourceSection(const std::string& connection) {
    std::string section = "[qg_source]\n";
    for (const std::string& attribute : Split(connection, ';')) {
        if (attribute.empty()) {
            continue;
        }
        const std::size_t equals = attribute.find('=');
        std::string key = attribute.substr(0, equals);
        std::string value = attribute.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
            value = value.substr(1, value.size() - 2);
        }
        section += (key == "DRIVER" ? std::string("Driver") : key) + "=" + value + "\n";
        // PostgreSQL's driver names three of them otherwise in a data source.
        for (const auto& [name, alias] : {std::pair{"Server", "Servername"},
                                          std::pair{"UID", "Username"},
                                          std::pair{"PWD", "Password"}}) {
            if (key == name) {
                section += std::string(alias) + "=" + value + "\n";
            }
        }
    }
    return section;
}

// cobc's options that link the built library `library` (a full path).
inline std::string LinkOptions(const std::string& library) {
    const std::string directory = library.substr(0, library.find_last_of('/'));
    return "-L'" + directory + "' -l:" + library.substr(directory.size() + 1) +
           " -Q -Wl,-rpath,'" + directory + "'";
}

using ks::test::PyodbcRows;

}  // namespace ks::test::cobolgen
