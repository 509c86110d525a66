// Reads the SQL statements of outside test material where the machine has it
// (sqllogictest scripts, plain or gzip-compressed, and the NIST interactive
// SQL files), for the parser's robustness sweep, its benchmark and its fuzz
// seeds. Nothing of that material is kept in this repository.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ks::test {

struct CorpusFile {
    std::string group;  // "random/expr", "select", "nist", ...
    std::vector<std::string> statements;
};

// The folder of the material: $KESTRUM_SQL_TESTDATA, else the folder the
// build was configured with (KS_SQL_TESTDATA); empty when neither exists.
inline std::filesystem::path SqlTestdataFolder() {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (const char* env = std::getenv("KESTRUM_SQL_TESTDATA")) {
        candidates.emplace_back(env);
    }
#ifdef KS_SQL_TESTDATA
    candidates.emplace_back(KS_SQL_TESTDATA);
#endif
    for (const fs::path& folder : candidates) {
        std::error_code error;
        if (fs::is_directory(folder / "sqllogictest", error)) {
            return folder;
        }
    }
    return {};
}

inline std::string ReadWhole(const std::filesystem::path& file) {
    if (file.extension() == ".gz") {
#ifdef _WIN32
        return {};
#else
        std::string text;
        const std::string command = "gzip -dc '" + file.string() + "'";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[65536];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                text.append(buffer, n);
            }
            ::pclose(pipe);
        }
        return text;
#endif
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The SQL of every "statement" and "query" record of a sqllogictest script.
inline std::vector<std::string> SqllogictestStatements(const std::string& script) {
    std::vector<std::string> statements;
    std::istringstream in(script);
    std::string line;
    std::string sql;
    bool in_sql = false;
    auto finish = [&] {
        if (in_sql && !sql.empty()) {
            statements.push_back(sql);
        }
        sql.clear();
        in_sql = false;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (in_sql) {
            if (line.empty() || line == "----") {
                finish();
            } else {
                sql += sql.empty() ? line : "\n" + line;
            }
        } else if (line.rfind("statement ", 0) == 0 || line.rfind("query ", 0) == 0) {
            in_sql = true;
        }
    }
    finish();
    return statements;
}

// The statements of a NIST interactive SQL file: comment lines dropped, the
// rest split at ";".
inline std::vector<std::string> NistStatements(const std::string& text) {
    std::vector<std::string> statements;
    std::istringstream in(text);
    std::string line;
    std::string sql;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) {
            continue;
        }
        for (char c : line) {
            if (c == ';') {
                if (sql.find_first_not_of(" \t\n") != std::string::npos) {
                    statements.push_back(sql);
                }
                sql.clear();
            } else {
                sql += c;
            }
        }
        sql += '\n';
    }
    return statements;
}

// Every file of the material with its statements: sqllogictest random/*,
// select*.test and evidence/*, and NIST sql/*.sql.
inline std::vector<CorpusFile> SqlCorpus(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<CorpusFile> files;
    std::error_code error;
    const fs::path slt = folder / "sqllogictest";
    std::vector<std::pair<std::string, fs::path>> scripts;
    for (const char* group : {"aggregates", "expr", "groupby", "select"}) {
        for (const auto& entry : fs::directory_iterator(slt / "random" / group, error)) {
            scripts.emplace_back(std::string("random/") + group, entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator(slt, error)) {
        if (entry.path().extension() == ".test") {
            scripts.emplace_back("select", entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator(slt / "evidence", error)) {
        scripts.emplace_back("evidence", entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    for (const auto& [group, path] : scripts) {
        files.push_back({group, SqllogictestStatements(ReadWhole(path))});
    }
    std::vector<fs::path> nist;
    for (const auto& entry : fs::directory_iterator(folder / "nist" / "sql", error)) {
        if (entry.path().extension() == ".sql") {
            nist.push_back(entry.path());
        }
    }
    std::sort(nist.begin(), nist.end());
    for (const fs::path& path : nist) {
        files.push_back({"nist", NistStatements(ReadWhole(path))});
    }
    return files;
}

}  // namespace ks::test
