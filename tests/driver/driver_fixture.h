// Calls the driver's ODBC entries directly, as the driver manager would,
// with the scripted stand-in for the data source behind the data-access
// client.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/brisant/records.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/brisantfake/fake.h"
#include "tests/support/odbc_intervals.h"

namespace ks::test::driver {

struct DiagRecord {
    std::string state;
    SQLINTEGER native = 0;
    std::string text;
};

inline std::vector<DiagRecord> Diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle) {
    std::vector<DiagRecord> records;
    for (SQLSMALLINT number = 1;; ++number) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (SQLGetDiagRec(handle_type, handle, number, state, &native, text, sizeof text,
                          &length) != SQL_SUCCESS) {
            return records;
        }
        records.push_back({reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(text)});
    }
}

inline std::string States(SQLSMALLINT handle_type, SQLHANDLE handle) {
    std::string states;
    for (const DiagRecord& record : Diagnostics(handle_type, handle)) {
        states += (states.empty() ? "" : " ") + record.state;
    }
    return states;
}

inline SQLCHAR* Text(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

// The pairs of an attribute string, keyword to value.
inline std::map<std::string, std::string> Pairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    auto context = ks::attr::MakeContext(text.data(), static_cast<DBCLEN>(text.size()));
    ks::attr::ATTRTOKEN token{};
    ks::attr::Pair pair{};
    while (ks::attr::NextPair(context, token, pair)) {
        pairs[std::string(pair.keyword)] = std::string(pair.value);
    }
    return pairs;
}

// One line of the driver's exports list: the name, whether it is exported
// plainly, and its decorated name (empty when it has none).
struct ListedExport {
    std::string name;
    bool plain;
    std::string decorated;
};

inline std::vector<ListedExport> ListedExports() {
    std::ifstream list(std::string(KS_SOURCE_DIR) + "/brisant/driver/isamdrv32.exports");
    std::vector<ListedExport> exports;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string forms = "plain";
        std::string bytes;
        if (!(fields >> name) || name[0] == '#') {
            continue;
        }
        fields >> forms >> bytes;
        exports.push_back({name, forms.find("plain") != std::string::npos,
                           forms.find("decorated") != std::string::npos ? "_" + name + "@" + bytes
                                                                        : std::string()});
    }
    return exports;
}

// An environment and a connection on it, freed at the end.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_SUCCESS);
    }
    void TearDown() override {
        if (env_ != nullptr) {
            EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, env_), SQL_SUCCESS);
        }
    }

    // Serves the connects of `connects` (one accepting connect by default).
    void UseFake(std::vector<ks::brisant::fake::ConnectStep> connects = {{}}) {
        ks::brisant::fake::Script script;
        script.connects = std::move(connects);
        UseScript(std::move(script));
    }
    void UseScript(ks::brisant::fake::Script script) {
        fake_.reset();  // the one before uninstalls itself
        fake_ = std::make_unique<ks::brisant::fake::Fake>(std::move(script));
    }

    // The attribute strings that reached the data source's connects.
    std::vector<std::string> ConnectAttributes() const {
        std::vector<std::string> attributes;
        for (const auto& call : fake_->Calls()) {
            if (call.operation == "Connect") {
                attributes.push_back(call.argument);
            }
        }
        return attributes;
    }

    SQLRETURN DriverConnect(const std::string& in, std::string* out = nullptr,
                            SQLSMALLINT out_size = 1024, SQLSMALLINT* out_length = nullptr) {
        std::vector<SQLCHAR> buffer(static_cast<std::size_t>(out_size > 0 ? out_size : 1), 0);
        // Strings with a NUL inside go with their length, the others as
        // SQL_NTS (a length takes no more than 16 bits).
        SQLSMALLINT length = in.find('\0') == std::string::npos
                                 ? SQLSMALLINT{SQL_NTS}
                                 : static_cast<SQLSMALLINT>(in.size());
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, Text(in.c_str()), length, buffer.data(),
                                        out_size, out_length, SQL_DRIVER_NOPROMPT);
        if (out != nullptr) {
            *out = reinterpret_cast<char*>(buffer.data());
        }
        return rc;
    }

    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    std::unique_ptr<ks::brisant::fake::Fake> fake_;
};

// The bytes of a datum, as a buffer holds it.
template <typename T>
std::string BytesOf(const T& datum) {
    return std::string(reinterpret_cast<const char*>(&datum), sizeof datum);
}

inline ks::brisant::fake::PrepareStep Step(
    std::string sql, std::vector<ks::brisant::fake::ExecuteStep> executions = {{}}) {
    ks::brisant::fake::PrepareStep step;
    step.sql = std::move(sql);
    step.executions = std::move(executions);
    return step;
}

inline BNPARAM_S Param(std::int32_t sqltype, DBCLEN length = 0) {
    return BNPARAM_S{sqltype, length, length, 0, 1};
}

// A connection and a statement on it over a data source that serves the
// prepares of a script; calls the script did not expect fail the test.
class StatementTest : public DriverTest {
  protected:
    // Connects with `connect` over a data source that serves `prepares`.
    void Start(std::vector<ks::brisant::fake::PrepareStep> prepares,
               const std::string& connect = "DBQ=/a") {
        ks::brisant::fake::Script script;
        script.connects = {{}};
        script.prepares = std::move(prepares);
        UseScript(std::move(script));
        ASSERT_EQ(DriverConnect(connect), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
        if (stmt_ == nullptr) {
            ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
        }
    }
    // A statement before the connect, for scripts that name its cursor.
    void Allocate() { ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS); }
    void TearDown() override {
        if (fake_) {
            for (const auto& mismatch : fake_->Mismatches()) {
                ADD_FAILURE() << mismatch;
            }
        }
        DriverTest::TearDown();
    }
    std::string CursorName() {
        SQLCHAR name[64] = {};
        SQLGetCursorName(stmt_, name, sizeof name, nullptr);
        return reinterpret_cast<char*>(name);
    }
    SQLRETURN ExecDirect(const char* sql) { return SQLExecDirect(stmt_, Text(sql), SQL_NTS); }
    SQLHSTMT stmt_ = nullptr;
};

}  // namespace ks::test::driver
