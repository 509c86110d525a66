// The database servers of a test run, as ODBC connection strings.
//
// The fixture "test_databases" (TestDatabases.cmake) starts them and writes
// their details to $KS_TEST_DATABASES/servers.txt. Under CI (CI=true) a
// database that is not there fails the test that asks for it. SQLite needs no server:
// without the fixture it is reached through its driver's file name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ks::test {

// A path of this program as the host's drivers see it. A Windows program
// under Wine reaches the host's ODBC drivers, which need the Unix name.
inline std::string HostPath(const std::string& path) {
#ifdef _WIN32
    using ToUnix = char* (*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    int wide = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (toUnix == nullptr || wide <= 0) {
        return path;
    }
    std::wstring name(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, name.data(), wide);
    char* unix = toUnix(name.c_str());
    if (unix == nullptr) {
        return path;
    }
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
#else
    return path;
#endif
}

// Names of the databases: "sqlite", "postgresql", "mariadb".
struct TestDatabase {
    std::string connection;  // ODBC connection string, empty when unavailable
    std::string why;         // why it is unavailable
};

namespace detail {

inline std::string DetailsFile() {
    const char* dir = std::getenv("KS_TEST_DATABASES");
    if (dir == nullptr || *dir == '\0') {
        return {};
    }
    std::string path = std::string(dir) + "/servers.txt";
#ifdef _WIN32
    if (path[0] == '/') {
        path = "Z:" + path;  // Wine's drive of the host's root
    }
#endif
    return path;
}

inline std::map<std::string, std::string> ReadDetails() {
    std::map<std::string, std::string> details;
    std::string path = DetailsFile();
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return details;
    }
    char line[2048];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (auto eq = text.find('='); eq != std::string::npos) {
            details[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    std::fclose(file);
    return details;
}

}  // namespace detail

namespace detail {

inline TestDatabase LookUp(const std::string& name) {
    static const std::map<std::string, std::string> details = ReadDetails();
    if (auto it = details.find(name); it != details.end()) {
        return {it->second, {}};
    }
    if (name == "sqlite") {
        return {"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", {}};
    }
    if (auto it = details.find(name + "-missing"); it != details.end()) {
        return {{}, name + " is not available: " + it->second};
    }
    return {{},
            name +
                " runs only under the ctest fixture test_databases (or with "
                "KS_TEST_DATABASES, ODBCSYSINI and ODBCINI set by hand, see "
                "tests/support/databases/README.md)"};
}

}  // namespace detail

// Whether this run is CI's (CI=true): there every database must be there.
inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// The database `name`. Under CI one that is not there fails the test that
// asks for it (which then also skips): a run whose servers are missing must
// not pass by skipping their tests.
inline TestDatabase FindTestDatabase(const std::string& name) {
    TestDatabase found = detail::LookUp(name);
    if (found.connection.empty() && UnderCi()) {
        ADD_FAILURE() << "CI=true and a database test cannot run: " << found.why;
    }
    return found;
}

}  // namespace ks::test
