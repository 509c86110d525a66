// Statements executed end to end: a data dictionary in a private directory
// opened through the data-source facade, a session on it, statements
// prepared on it and executed with SQLExecuteStatementS; the rows of every
// result, the row counts, or the messages.
#pragma once

#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/containers/stream.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/sql/kepttable.h"
#include "lib/sql/sqlexecute.h"
#include "tests/catalog/catalog_fixture.h"

namespace ks::test {

using Row = std::vector<std::string>;  // "-" for null

// A value as text: numbers in full, text without trailing blanks.
inline std::string Shown(const DBCVALUE& v) {
    switch (v.type) {
        case DBC_VALUE_NULL:
            return "-";
        case DBC_VALUE_INTEGER:
            return std::to_string(v.data.i);
        case DBC_VALUE_DOUBLE: {
            std::string text = std::to_string(v.data.f);
            text.erase(text.find_last_not_of('0') + 1);
            if (!text.empty() && text.back() == '.') {
                text.pop_back();
            }
            return text;
        }
        case DBC_VALUE_CHAR: {
            std::string s = v.data.string.length == DBC_NTS
                                ? std::string(v.data.string.data)
                                : std::string(v.data.string.data,
                                              static_cast<std::size_t>(v.data.string.length));
            return s.substr(0, s.find_last_not_of(' ') + 1);
        }
        default:
            return "?" + std::to_string(v.type);
    }
}

// The current row of a result.
inline Row CurrentRow(const SQLRESULT_S& result) {
    Row row;
    for (int i = 1; i <= result.table->columns; ++i) {
        row.push_back(Shown(result.table->valuearray[i]));
    }
    return row;
}

// A statement prepared on the engine's catalog and freed with the scope.
class Prepared {
  public:
    Prepared(DBCHANDLE queue, DBCHANDLE catalog, std::string text, const std::string& attributes)
        : queue_(queue), text_(std::move(text)), heap_(ks_hpcreate(4096)) {
        stream_ = ks_ststring_s(heap_, text_.data(), text_.size());
        statement_ = SQLCreateStatementS(queue, catalog, stream_, attributes.c_str(), DBC_NTS);
    }
    ~Prepared() {
        SQLDestroyStatementS(queue_, statement_);
        ks_stclose_s(stream_);
        ks_hpdestroy(heap_);
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    SQLSTATEMENT_S* get() const { return statement_; }

  private:
    DBCHANDLE queue_;
    std::string text_;
    KSHEAP heap_;
    KSHANDLE stream_ = nullptr;
    SQLSTATEMENT_S* statement_ = nullptr;
};

// One execution kept open: a cursor whose rows are fetched one at a time.
class Cursor {
  public:
    Cursor(DBCHANDLE queue, DBCHANDLE catalog, SQL_SESSION_CONTEXT_S* session,
           const std::string& text, const std::string& attributes)
        : queue_(queue), statement_(queue, catalog, text, attributes) {
        if (statement_.get() != nullptr) {
            unit_ = SQLExecuteStatementS(queue, nullptr, session, statement_.get());
        }
    }
    ~Cursor() { SQLDestroyExecUnitS(queue_, unit_); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    SQLEXECUNIT_S* unit() const { return unit_; }
    SQLRESULT_S* result() const { return unit_ != nullptr ? unit_->current_result : nullptr; }
    // The next row, or {"no data"}, or {"error"}.
    Row Fetch() {
        const DBCRETURN code =
            SQLFetchRowS(queue_, unit_ != nullptr ? unit_->hrununit : nullptr, result());
        return Answer(code);
    }
    DBCRETURN Position(long position) {
        return SQLSetCursorPositionS(queue_, unit_ != nullptr ? unit_->hrununit : nullptr, result(),
                                     position);
    }
    Row Answer(DBCRETURN code) const {
        if (code == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            return {"no data"};
        }
        return code == DBC_SUCCESS ? CurrentRow(*result()) : Row{"error"};
    }

  private:
    DBCHANDLE queue_;
    Prepared statement_;
    SQLEXECUNIT_S* unit_ = nullptr;
};

// The engine on a catalog of temporary files; tables of `kind` (temporary
// files unless a test says otherwise).
// The name of a test of each kind of file.
inline std::string KindTestName(const ::testing::TestParamInfo<FileKind>& info) {
    return info.param.label == std::string("D-ISAM") ? "DIsam" : info.param.label;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { Start(""); }
    void TearDown() override { Stop(); }

    // Opens a new catalog (`more` are further catalog attributes, such as
    // ";Protected") with a session of the user ALICE.
    void Start(const std::string& more, const FileKind& kind = {"Temp", 11}) {
        SQLInitializeEngineS();
        kind_ = kind;
        catalog_ = std::make_unique<Catalog>(queue_, FileKind{"Temp", 11}, "Version5");
        ASSERT_EQ(catalog_->Create(more), DBC_SUCCESS) << Dump();
        location_ = DSConnectS(queue_, "", 0, nullptr, 0);
        ASSERT_NE(location_, nullptr) << Dump();
        handle_ = DSOpenCatalogS(queue_, location_, catalog_->Attributes(more).c_str(), DBC_NTS);
        ASSERT_NE(handle_, nullptr) << Dump();
        session_ = SQLGetSessionContextS(queue_);
        ASSERT_NE(session_, nullptr);
        session_->default_catalog = handle_;
        session_->user = DBCStrAllocS(queue_, session_->heap, "ALICE", DBC_NTS);
    }
    void Stop() {
        if (session_ != nullptr) {
            SQLFreeSessionContextS(queue_, session_);
            session_ = nullptr;
        }
        if (handle_ != nullptr) {
            DSCloseCatalogS(queue_, handle_);
            handle_ = nullptr;
        }
        if (location_ != nullptr) {
            DSDisconnectS(queue_, location_);
            location_ = nullptr;
        }
        catalog_.reset();
    }

    // A table of the CREATE TABLE text, its file and its definition in the
    // catalog, with the rows of the INSERT texts.
    void Table(const std::string& create, const std::vector<std::string>& inserts = {}) {
        SqlTable table(queue_, create, kind_.type);
        ASSERT_NE(table.get(), nullptr) << Dump();
        ASSERT_EQ(DSCreateTableFileS(queue_, handle_, table.get()), DBC_SUCCESS) << Dump();
        ASSERT_EQ(DSCreateTableDefinitionS(queue_, handle_, table.get(), nullptr, 0), DBC_SUCCESS)
            << Dump();
        for (const std::string& insert : inserts) {
            ASSERT_EQ(Run(insert), (std::vector<Row>{{"1"}})) << insert;
        }
    }

    // DIGITS (N INTEGER, D CHAR(1)) on a temporary file: 0 to 9 and their
    // digits, whose cross joins give a table its rows by INSERT ... SELECT.
    void DigitsTable() {
        const FileKind kind = kind_;
        kind_ = {"Temp", 11};
        Table("CREATE TABLE DIGITS (N INTEGER, D CHAR(1))");
        for (int n = 0; n < 10; ++n) {
            ASSERT_EQ(Run("INSERT INTO DIGITS VALUES (" + std::to_string(n) + ", '" +
                          std::to_string(n) + "')"),
                      (std::vector<Row>{{"1"}}));
        }
        kind_ = kind;
    }

    // Every result of the text: the rows of a query, a row count as {"n"};
    // then "error:" and the messages when the queue holds an error.
    // In `session` when given, else in the test's own; every message the
    // execution left, warnings too, into `messages` when given.
    std::vector<Row> Run(const std::string& text, const std::string& attributes = "",
                         SQL_SESSION_CONTEXT_S* session = nullptr,
                         std::vector<std::string>* messages = nullptr) {
        Prepared statement(queue_, handle_, text, attributes);
        return Execute(statement.get(), session, messages);
    }

    // Run(text) in a forked copy of this process as another program would
    // run it: the handles the parent keeps between its statements are let
    // go in the copy first (the copy's handle tables start empty, so their
    // closes only report that; the files stay the parent's), and the child
    // opens the files for itself.
    std::vector<Row> RunAsAnotherProcess(const std::string& text,
                                         const std::string& attributes = "") {
        ScopedQueue inherited;
        ks::sql::CloseKeptTables(inherited.get());
        return Run(text, attributes);
    }

    // Every result of one execution of a prepared statement, as Run gives
    // them.
    std::vector<Row> Execute(SQLSTATEMENT_S* statement, SQL_SESSION_CONTEXT_S* session = nullptr,
                             std::vector<std::string>* messages = nullptr) {
        std::vector<Row> rows;
        if (statement != nullptr) {
            SQLEXECUNIT_S* unit = SQLExecuteStatementS(
                queue_, events_, session != nullptr ? session : session_, statement);
            for (SQLRESULT_S* result = unit != nullptr ? unit->current_result : nullptr;
                 result != nullptr; result = SQLGetNextResultS(queue_, unit)) {
                if (result->type == SQL_RESULT_ROWCOUNT) {
                    rows.push_back({std::to_string(result->rowcount)});
                    continue;
                }
                while (SQLFetchRowS(queue_, unit->hrununit, result) == DBC_SUCCESS) {
                    rows.push_back(CurrentRow(*result));
                }
            }
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            SQLDestroyExecUnitS(queue_, unit);
        }
        const bool failed = DBCGetMsgCodeS(queue_) < 0;
        if (failed || messages != nullptr) {
            const std::vector<std::string> texts = Messages(queue_);
            if (failed) {
                Row error{"error:"};
                error.insert(error.end(), texts.begin(), texts.end());
                rows.push_back(error);
            }
            if (messages != nullptr) {
                *messages = texts;
            }
        }
        DBCFreeMsgsS(queue_);
        return rows;
    }

    std::string Dump() { return ::testing::PrintToString(Messages(queue_)); }

    // The files of a table on disk: the file itself, or its data and index
    // files; none for a file kept in memory.
    std::vector<std::filesystem::path> FilesOf(const std::string& name) {
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, name.c_str(), DBC_NTS, nullptr, 0);
        EXPECT_NE(table, nullptr) << Dump();
        std::vector<std::filesystem::path> files;
        if (table != nullptr && table->filename != nullptr) {
            for (const char* suffix : {"", ".dat", ".idx"}) {
                const std::filesystem::path file = std::string(table->filename) + suffix;
                if (std::filesystem::is_regular_file(file)) {
                    files.push_back(file);
                }
            }
        }
        DSFreeTableS(queue_, table);
        return files;
    }
    // Dates the files of a table `shift` from now.
    void Date(const std::string& name, std::chrono::hours shift) {
        for (const std::filesystem::path& file : FilesOf(name)) {
            std::filesystem::last_write_time(file,
                                             std::filesystem::file_time_type::clock::now() + shift);
        }
    }
    // Makes a table's files look settled (changed an hour ago), so that a
    // handle read through them may be kept open.
    void Settle(const std::string& name) { Date(name, -std::chrono::hours(1)); }

    // Deletes the data file of a table; its definition stays. The handles
    // the engine keeps open between statements are closed first, as DROP
    // TABLE closes them (a temporary file with a handle open refuses it).
    void DropFile(const char* name) {
        ks::sql::CloseKeptTables(queue_);
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, name, DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << Dump();
        EXPECT_EQ(DSDropTableFileS(queue_, handle_, table), DBC_SUCCESS) << Dump();
        DSFreeTableS(queue_, table);
    }

    std::unique_ptr<Cursor> Open(const std::string& text, const std::string& attributes = "") {
        return std::make_unique<Cursor>(queue_, handle_, session_, text, attributes);
    }

    // Grants `privilege` on `table` to `grantee` in the catalog's
    // SYSPRIVILEGES.
    void Grant(const char* table, const char* grantee, const char* privilege) {
        PDSTABLE_S privileges = DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "SYSPRIVILEGES",
                                                       DBC_NTS, nullptr, 0);
        ASSERT_NE(privileges, nullptr) << Dump();
        DBCHANDLE rows = DSOpenTableS(queue_, privileges, "Mode=Insert", DBC_NTS);
        ASSERT_NE(rows, nullptr) << Dump();
        DSSetRowS(queue_, rows, 4, ' ');
        const std::pair<const char*, const char*> values[] = {
            {"TABLE_NAME", table}, {"GRANTEE", grantee}, {"PRIVILEGE", privilege}};
        for (const auto& [column, text] : values) {
            DBCVALUE value{};
            value.type = DBC_VALUE_CHAR;
            value.data.string = {static_cast<DBCLEN>(std::strlen(text)), const_cast<char*>(text)};
            DSPutDataS(queue_, rows,
                       DSGetColumnByNameS(queue_, privileges, column, DBC_NTS)->sequence, &value,
                       1);
        }
        EXPECT_EQ(DSInsertS(queue_, rows), DBC_SUCCESS) << Dump();
        DSCloseTableS(queue_, rows);
        DSFreeTableS(queue_, privileges);
    }

    ScopedQueue queue_;
    FileKind kind_{"Temp", 11};
    std::unique_ptr<Catalog> catalog_;
    DBCHANDLE location_ = nullptr;
    DBCHANDLE handle_ = nullptr;
    SQL_SESSION_CONTEXT_S* session_ = nullptr;
    EVENTENV* events_ = nullptr;
};

inline std::vector<Row> Rows(std::initializer_list<Row> rows) {
    return rows;
}

}  // namespace ks::test
