// An in-process location of the data-access client on a catalog of its own,
// with statements run through the client and their rows shown as text.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/inprocess/inprocess_fixture.h"
#include "tests/support/comparable_text.h"

namespace ks::brisant::testing {

using ks::test::FileKind;

inline DBCVALUE Integer(std::int32_t value) {
    DBCVALUE v{};
    v.type = DBC_VALUE_INTEGER;
    v.data.i = value;
    return v;
}

// A character value over `text`, which must outlive it.
inline DBCVALUE Char(std::string& text) {
    DBCVALUE v{};
    v.type = DBC_VALUE_CHAR;
    v.data.string = {static_cast<DBCLEN>(text.size()), text.data()};
    return v;
}

// A value as text: characters without trailing blanks, numbers, "NULL".
inline std::string Show(const DBCVALUE* value) {
    if (value == nullptr) {
        return "-";
    }
    switch (value->type) {
        case DBC_VALUE_CHAR: {
            std::string text(value->data.string.data,
                             static_cast<std::size_t>(value->data.string.length));
            return text.erase(text.find_last_not_of(' ') + 1);
        }
        case DBC_VALUE_INTEGER:
            return std::to_string(value->data.i);
        case DBC_VALUE_DOUBLE:
            // Whole numbers are the same number whichever type carries them.
            return value->data.f == static_cast<double>(static_cast<std::int64_t>(value->data.f))
                       ? std::to_string(static_cast<std::int64_t>(value->data.f))
                       : std::to_string(value->data.f);
        case DBC_VALUE_NULL:
            return "NULL";
        default:
            return "type " + std::to_string(value->type);
    }
}

// "step code [message] ..." of what the queue holds after `step`; the queue
// is emptied.
inline std::string DiagnosticsLine(DBCHANDLE queue, const std::string& step) {
    std::string line = step + " " + std::to_string(DBCGetMsgCodeS(queue));
    for (const std::string& message : Drain(queue)) {
        line += " [" + ks::test::WithoutDirectories(message) + "]";
    }
    return line;
}

// Two transcripts of the same cases are equal; the first line that differs
// is reported.
inline void ExpectSameTranscript(const std::vector<std::string>& served,
                                 const std::vector<std::string>& in_process) {
    for (std::size_t i = 0; i < std::max(served.size(), in_process.size()); ++i) {
        const std::string missing = "(none)";
        const std::string& left = i < served.size() ? served[i] : missing;
        const std::string& right = i < in_process.size() ? in_process[i] : missing;
        EXPECT_EQ(left, right) << "line " << i;
        if (left != right) {
            return;  // the first difference tells
        }
    }
}

// A statement handle freed at the end of the scope.
class Stmt {
  public:
    Stmt(DBCHANDLE queue, DBCHANDLE handle) : queue_(queue), handle_(handle) {}
    ~Stmt() { Free(); }
    void Free() {
        if (handle_ != nullptr) {
            BNFreeStatementHandleS(queue_, handle_);
            handle_ = nullptr;
        }
    }
    Stmt(Stmt&& other) noexcept : queue_(other.queue_), handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    DBCHANDLE get() const { return handle_; }

  private:
    DBCHANDLE queue_;
    DBCHANDLE handle_;
};

// A catalog in a private directory, created through the client, and a
// location connected to it, whose tables are files of one type. Tables of
// Micro Focus files are kept in a D-ISAM catalog: GnuCOBOL's handler cannot
// hold the system tables (their keys are split).
class EngineCatalog {
  public:
    explicit EngineCatalog(FileKind kind = {"Temp", 11})
        : kind_(kind), catalog_kind_(kind.type == 1 ? FileKind{"DISAM", 8} : kind) {}
    ~EngineCatalog() { Disconnect(); }
    EngineCatalog(const EngineCatalog&) = delete;
    EngineCatalog& operator=(const EngineCatalog&) = delete;

    std::string Attributes(const std::string& more = "") const {
        return "Qualifier=" + dir_.path() + ";FileType=" + ks::test::FileTypeName(catalog_kind_) +
               ";Layout=Version5" + more;
    }
    DBCRETURN Create(const std::string& more = "") {
        return BNCreateCatalogS(queue(), "", 0, nullptr, 0, Attributes(more).c_str(), DBC_NTS);
    }
    DBCHANDLE Connect(const std::string& more = "", DBCHANDLE environment = nullptr) {
        return BNConnectS(queue(), environment, "", 0, nullptr, 0, Attributes(more).c_str(),
                          DBC_NTS);
    }
    // Creates the catalog and connects; the location stays until the end.
    DBCHANDLE Open(const std::string& more = "", DBCHANDLE environment = nullptr) {
        EXPECT_EQ(Create(more), DBC_SUCCESS) << ::testing::PrintToString(Drain(queue()));
        location_ = Connect(more, environment);
        EXPECT_NE(location_, nullptr) << ::testing::PrintToString(Drain(queue()));
        return location_;
    }
    // The table of the CREATE TABLE text made by a statement in the
    // catalog's file type.
    void CreateTable(const std::string& create) {
        Do(create, {}, std::string("FileType=") + ks::test::FileTypeName(kind_));
    }
    // The table of the CREATE TABLE text made in the catalog directly, its
    // file and its definition.
    void Table(const std::string& create) {
        DBCHANDLE facade = DSConnectS(queue(), "", 0, "", 0);
        DBCHANDLE catalog = facade != nullptr
                                ? DSOpenCatalogS(queue(), facade, Attributes().c_str(), DBC_NTS)
                                : nullptr;
        {
            ks::test::SqlTable table(queue(), create, kind_.type);
            EXPECT_NE(table.get(), nullptr);
            if (catalog != nullptr && table.get() != nullptr) {
                EXPECT_EQ(DSCreateTableFileS(queue(), catalog, table.get()), DBC_SUCCESS);
                EXPECT_EQ(DSCreateTableDefinitionS(queue(), catalog, table.get(), nullptr, 0),
                          DBC_SUCCESS);
            }
        }
        if (catalog != nullptr) {
            DSCloseCatalogS(queue(), catalog);
        }
        if (facade != nullptr) {
            DSDisconnectS(queue(), facade);
        }
        EXPECT_GE(DBCGetMsgCodeS(queue()), 0) << ::testing::PrintToString(Drain(queue()));
        DBCFreeMsgsS(queue());
    }
    void Disconnect() {
        if (location_ != nullptr) {
            BNDisconnectS(queue(), location_);
            location_ = nullptr;
        }
    }

    // `sql` prepared with `attributes` and executed with `params` (from 1);
    // the statement, whatever the execution gave.
    Stmt Run(DBCHANDLE location, const std::string& sql, std::vector<DBCVALUE> params = {},
             const std::string& attributes = "") {
        Stmt statement(queue(), BNPrepareS(queue(), location, sql.c_str(), DBC_NTS,
                                           attributes.c_str(), DBC_NTS));
        if (statement.get() != nullptr) {
            std::vector<PDBCVALUE> values{nullptr};
            for (DBCVALUE& value : params) {
                values.push_back(&value);
            }
            BNPutParamsS(queue(), statement.get(), static_cast<int>(params.size()), values.data());
            BNExecuteS(queue(), statement.get());
        }
        return statement;
    }
    Stmt Run(const std::string& sql, std::vector<DBCVALUE> params = {},
             const std::string& attributes = "") {
        return Run(location_, sql, std::move(params), attributes);
    }
    // Runs `sql` and expects it to succeed.
    void Do(const std::string& sql, std::vector<DBCVALUE> params = {},
            const std::string& attributes = "") {
        Stmt statement = Run(sql, std::move(params), attributes);
        EXPECT_NE(statement.get(), nullptr) << sql;
        EXPECT_GE(DBCGetMsgCodeS(queue()), 0)
            << sql << " " << ::testing::PrintToString(Drain(queue()));
        DBCFreeMsgsS(queue());
    }
    // The rows still to fetch, each "A|B|C"; the queue's 100 is cleared.
    std::vector<std::string> Rows(DBCHANDLE statement) {
        std::vector<std::string> rows;
        for (BNRESULTROW_S* row = BNFetchS(queue(), statement); row != nullptr;
             row = BNFetchS(queue(), statement)) {
            std::string line;
            for (int i = 1; i <= row->values; ++i) {
                line += (i > 1 ? "|" : "") + Show(row->valuearray[i]);
            }
            rows.push_back(line);
        }
        if (DBCGetMsgCodeS(queue()) == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue(), DBC_NO_DATA);
        }
        return rows;
    }
    std::vector<std::string> Select(const std::string& sql) {
        Stmt statement = Run(sql);
        return Rows(statement.get());
    }

    DBCHANDLE queue() const { return queue_.get(); }
    DBCHANDLE location() const { return location_; }
    const FileKind& kind() const { return kind_; }
    // The catalog's directory, where its tables' files are made.
    std::string Directory() const { return dir_.path(); }

  private:
    FileKind kind_;
    FileKind catalog_kind_;
    ks::os::ScopedTempDirectory dir_{"inprocstmt"};
    Queue queue_{DBCCreateMsgQueueS(nullptr)};
    DBCHANDLE location_ = nullptr;
};

}  // namespace ks::brisant::testing
