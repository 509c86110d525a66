// The built driver on a data source whose "Location" names a data-access
// server (the test file server's "Brisant" service, over TCP and the local
// channel) answers as on the same catalog in process: parameterised
// inserts, a static cursor scrolled in every direction, and diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/driver/driver_library.h"
#include "tests/support/comparable_text.h"
#include "tests/support/file_server_setup.h"

namespace {

using ks::peers::Transport;
using ks::test::driver::DriverEntries;

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A diagnostic's text without what differs between the two places it
// comes from: the prefixes (a served message carries those of the server's
// program too, here the test program's) and the directories of file names.
std::string Comparable(std::string text) {
    while (text.starts_with('[') && text.find(']') != std::string::npos) {
        text.erase(0, text.find(']') + 1);
    }
    return ks::test::WithoutDirectories(text);
}

// One connection of the built driver and what its calls answer, line by
// line.
class DriverTranscript {
  public:
    DriverTranscript(const DriverEntries& odbc, const std::string& connect) : odbc_(odbc) {
        odbc_.alloc(SQL_HANDLE_ENV, nullptr, &env_);
        odbc_.alloc(SQL_HANDLE_DBC, env_, &dbc_);
        const SQLRETURN rc = odbc_.connect(dbc_, nullptr, Chars(connect), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
        Line("connect", rc, SQL_HANDLE_DBC, dbc_);
        if (SQL_SUCCEEDED(rc)) {
            odbc_.alloc(SQL_HANDLE_STMT, dbc_, &stmt_);
        }
    }
    ~DriverTranscript() {
        if (stmt_ != nullptr) {
            odbc_.free(SQL_HANDLE_STMT, stmt_);
        }
        odbc_.disconnect(dbc_);
        odbc_.free(SQL_HANDLE_DBC, dbc_);
        odbc_.free(SQL_HANDLE_ENV, env_);
    }
    DriverTranscript(const DriverTranscript&) = delete;
    DriverTranscript& operator=(const DriverTranscript&) = delete;

    bool connected() const { return stmt_ != nullptr; }

    void Exec(const std::string& sql) {
        odbc_.free_stmt(stmt_, SQL_CLOSE);
        Line(sql, odbc_.exec_direct(stmt_, Chars(sql), SQL_NTS), SQL_HANDLE_STMT, stmt_);
    }
    // INSERT INTO T with the id and name as parameters.
    void Insert(SQLINTEGER id, std::string name) {
        odbc_.free_stmt(stmt_, SQL_CLOSE);
        SQLLEN name_length = static_cast<SQLLEN>(name.size());
        odbc_.bind_parameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &id, 0,
                             nullptr);
        odbc_.bind_parameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 8, 0, name.data(),
                             name_length, &name_length);
        const std::string sql = "INSERT INTO T (ID, NAME) VALUES (?, ?)";
        Line("insert " + std::to_string(id) + " " + name,
             odbc_.exec_direct(stmt_, Chars(sql), SQL_NTS), SQL_HANDLE_STMT, stmt_);
        odbc_.free_stmt(stmt_, SQL_RESET_PARAMS);
    }
    void Static() {
        odbc_.free_stmt(stmt_, SQL_CLOSE);
        Line("static",
             odbc_.set_stmt_attr(stmt_, SQL_ATTR_CURSOR_TYPE,
                                 reinterpret_cast<SQLPOINTER>(SQLULEN{SQL_CURSOR_STATIC}), 0),
             SQL_HANDLE_STMT, stmt_);
    }
    // One scroll and the row it reached: "ID NAME" or the code.
    void Scroll(const char* what, SQLSMALLINT orientation, SQLLEN offset) {
        const SQLRETURN rc = odbc_.fetch_scroll(stmt_, orientation, offset);
        std::string line = std::string(what) + " " + std::to_string(offset);
        if (SQL_SUCCEEDED(rc)) {
            SQLINTEGER id = 0;
            char name[16] = {};
            odbc_.get_data(stmt_, 1, SQL_C_SLONG, &id, 0, nullptr);
            odbc_.get_data(stmt_, 2, SQL_C_CHAR, name, sizeof name, nullptr);
            line += " " + std::to_string(id) + " " + name;
        }
        Line(line, rc, SQL_HANDLE_STMT, stmt_);
    }

    const std::vector<std::string>& lines() const { return lines_; }

  private:
    // `what`, the code and the SQLSTATEs with their texts.
    void Line(const std::string& what, SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
        std::string line = what + " -> " + std::to_string(rc);
        for (SQLSMALLINT record = 1;; ++record) {
            SQLCHAR state[6] = {};
            SQLCHAR text[512] = {};
            if (odbc_.diag(type, handle, record, state, nullptr, text, sizeof text, nullptr) !=
                SQL_SUCCESS) {
                break;
            }
            line += std::string(" [") + reinterpret_cast<char*>(state) + " " +
                    Comparable(reinterpret_cast<char*>(text)) + "]";
        }
        lines_.push_back(line);
    }

    const DriverEntries& odbc_;
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    SQLHSTMT stmt_ = nullptr;
    std::vector<std::string> lines_;
};

std::vector<std::string> RunCases(const DriverEntries& odbc, const std::string& connect) {
    DriverTranscript t(odbc, connect);
    if (!t.connected()) {
        return t.lines();
    }
    t.Exec("CREATE TABLE T (ID INTEGER, NAME CHAR(8), PRIMARY KEY (ID))");
    const std::pair<SQLINTEGER, const char*> rows[] = {
        {-2147483647 - 1, "min"}, {-1, "minus"}, {0, ""}, {7, "seven"}, {2147483647, "max"}};
    for (const auto& [id, name] : rows) {
        t.Insert(id, name);
    }
    t.Insert(7, "again");
    t.Static();
    t.Exec("SELECT ID, NAME FROM T ORDER BY ID");
    t.Scroll("next", SQL_FETCH_NEXT, 0);
    t.Scroll("last", SQL_FETCH_LAST, 0);
    t.Scroll("prior", SQL_FETCH_PRIOR, 0);
    t.Scroll("absolute", SQL_FETCH_ABSOLUTE, 2);
    t.Scroll("relative", SQL_FETCH_RELATIVE, 2);
    t.Scroll("relative", SQL_FETCH_RELATIVE, -3);
    t.Scroll("absolute", SQL_FETCH_ABSOLUTE, -2);
    t.Scroll("absolute", SQL_FETCH_ABSOLUTE, 100);
    t.Scroll("first", SQL_FETCH_FIRST, 0);
    t.Exec("SELECT X FROM MISSING");
    return t.lines();
}

class DriverThroughServer : public ::testing::TestWithParam<Transport> {};

TEST_P(DriverThroughServer, AnswersAsInProcess) {
    DriverEntries odbc;
    ASSERT_TRUE(odbc.complete()) << ks::test::driver::DriverLibrary().error();
    ks::os::ScopedTempDirectory catalog("ksdrvsrv");
    const std::vector<std::string> in_process =
        RunCases(odbc, "DBQ=" + catalog.path() + ";FileType=Temp;Layout=Version5");
    ks::test::FileServerSetup setup(GetParam());
    const std::vector<std::string> served =
        RunCases(odbc, "DBQ=cat;FileType=Temp;Layout=Version5;Location=SRV");
    EXPECT_EQ(served, in_process);
    // The cases ran: the last row was reached and a scroll past the end
    // found none.
    for (const char* expected : {"last 0 2147483647 max -> 0", "absolute 100 -> 100"}) {
        EXPECT_NE(std::find(in_process.begin(), in_process.end(), expected), in_process.end())
            << expected << " in " << ::testing::PrintToString(in_process);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, DriverThroughServer,
                         ::testing::Values(Transport::kTcp, Transport::kLocal),
                         [](const auto& param_info) {
                             return param_info.param == Transport::kTcp ? "Tcp" : "Local";
                         });

}  // namespace
