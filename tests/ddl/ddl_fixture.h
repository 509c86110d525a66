// A local catalog in a private directory reached through the data-source
// facade, a session on it, and DDL statements prepared and executed there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/base/containers/stream.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/sql/planner/ddlplan.h"
#include "lib/sql/execution/ddlexecute.h"
#include "lib/sql/execution/execunit.h"
#include "lib/sql/sqlservice.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/datasrc/field_cases.h"

namespace ks::test {

// A catalog opened through the facade, the session's user and the
// statements run on it.
class DdlCatalog {
  public:
    DdlCatalog(DBCHANDLE queue, const FileKind& kind, const char* layout)
        : queue_(queue), local_(queue, kind, layout) {}
    ~DdlCatalog() { Close(); }
    DdlCatalog(const DdlCatalog&) = delete;
    DdlCatalog& operator=(const DdlCatalog&) = delete;

    // Creates the catalog with the extra attributes and opens it.
    bool Make(const std::string& more = "") {
        if (local_.Create(more) != DBC_SUCCESS) {
            return false;
        }
        location_ = DSConnectS(queue_, "", 0, nullptr, 0);
        handle_ = DSOpenCatalogS(queue_, location_, local_.Attributes(more).c_str(), DBC_NTS);
        return handle_ != nullptr;
    }
    void Close() {
        if (handle_ != nullptr) {
            DSCloseCatalogS(queue_, handle_);
            handle_ = nullptr;
        }
        if (location_ != nullptr) {
            DSDisconnectS(queue_, location_);
            location_ = nullptr;
        }
    }

    // Prepares `sql` and executes its plans as `user`; the messages of both.
    std::vector<std::string> Run(const std::string& sql, const char* user = "ALICE",
                                 const std::string& attributes = "") {
        std::string text = sql;
        KSHEAP heap = ks_hpcreate(4096);
        KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
        // The client names the data source's file type for new tables.
        const std::string all = "FileType=" + std::string(FileTypeName(local_.kind())) +
                                (attributes.empty() ? "" : ";" + attributes);
        SQLSTATEMENT_S* statement =
            SQLCreateStatementS(queue_, handle_, stream, all.c_str(), DBC_NTS);
        if (statement != nullptr) {
            SQL_SESSION_CONTEXT_S session{};
            session.user = const_cast<char*>(user);
            session.default_catalog = handle_;
            for (auto* node = statement->planlist->first; node != nullptr; node = node->next) {
                SQLEXECUNIT_S unit{};
                unit.session_context = &session;
                unit.statement_context = statement;
                auto* plan = static_cast<SQL_ACCESS_PLAN_S*>(node->element);
                SQLRESULT_S* result =
                    plan->type == SQL_PLAN_CREATE_TABLE
                        ? DDExecuteCreateTableS(queue_, &unit, &plan->data.createtable)
                        : DDExecuteDropTableS(queue_, &unit, &plan->data.droptable);
                EXPECT_EQ(result, nullptr);
            }
        }
        SQLDestroyStatementS(queue_, statement);
        ks_stclose_s(stream);
        ks_hpdestroy(heap);
        // A code without a message (a stray "no data") shows as one.
        const DBCRETURN code = DBCGetMsgCodeS(queue_);
        auto messages = Messages(queue_);
        if (messages.empty() && code != DBC_SUCCESS) {
            messages.push_back("code " + std::to_string(code));
        }
        return messages;
    }

    // The catalog behind the facade's handle.
    DBCHANDLE local() const { return ks::datasrc::CatalogOf(handle_)->hcatalog; }
    DBCHANDLE handle() const { return handle_; }
    const Catalog& files() const { return local_; }

    bool Defines(const char* table) const {
        PDSTABLE_S loaded =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, table, DBC_NTS, nullptr, 0);
        DSFreeTableS(queue_, loaded);
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        EXPECT_THAT(Messages(queue_), ::testing::IsEmpty()) << table;
        return loaded != nullptr;
    }
    // SYSPRIVILEGES as "table|grantor|grantee|privilege|grantable".
    std::vector<std::string> Privileges() const {
        return SystemRows(queue_, local(), "SYSPRIVILEGES",
                          {"TABLE_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE", "IS_GRANTABLE"});
    }
    // Adds a SYSUSERS row.
    void AddUser(const char* user, bool administrator) {
        Insert("SYSUSERS",
               {{"USERID", TextValue(user)}, {"FLAGS", BinaryByte(administrator ? 0x80 : 0)}});
    }
    // Adds a row of one text column to `table`.
    void Insert(const char* table, const std::vector<std::pair<const char*, DBCVALUE>>& values) {
        PDSTABLE_S loaded =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, table, DBC_NTS, nullptr, 0);
        ASSERT_NE(loaded, nullptr) << table;
        DBCHANDLE file = DSOpenTableS(queue_, loaded, "Mode=Insert", DBC_NTS);
        ASSERT_NE(file, nullptr) << ::testing::PrintToString(Messages(queue_));
        DSSetRowS(queue_, file, 4, 0);
        for (const auto& [column, value] : values) {
            DSPutDataS(queue_, file, DSGetColumnByNameS(queue_, loaded, column, DBC_NTS)->sequence,
                       &value, 1);
        }
        EXPECT_EQ(DSInsertS(queue_, file), DBC_SUCCESS)
            << ::testing::PrintToString(Messages(queue_));
        DSCloseTableS(queue_, file);
        DSFreeTableS(queue_, loaded);
    }
    // The rows of `table` as texts of its first column.
    std::vector<std::string> Rows(const char* table) const {
        auto rows = SystemRows(queue_, local(), table, {FirstColumn(table)});
        EXPECT_THAT(Messages(queue_), ::testing::IsEmpty()) << table;
        return rows;
    }
    // Deletes a table's definition behind the catalog's back.
    void DropDefinition(const char* table) {
        EXPECT_EQ(DSDropTableDefinitionS(queue_, handle_, nullptr, 0, table, DBC_NTS), DBC_SUCCESS)
            << ::testing::PrintToString(Messages(queue_));
    }
    // Deletes a table's file behind the catalog's back.
    void DeleteFile(const char* table) {
        PDSTABLE_S loaded =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, table, DBC_NTS, nullptr, 0);
        ASSERT_NE(loaded, nullptr) << table;
        EXPECT_EQ(DSDropTableFileS(queue_, handle_, loaded), DBC_SUCCESS)
            << ::testing::PrintToString(Messages(queue_));
        DSFreeTableS(queue_, loaded);
    }

  private:
    static DBCVALUE BinaryByte(int byte) {
        static KSBYTE_T bytes[2] = {0, 0x80};
        DBCVALUE value{};
        value.type = DBC_VALUE_BINARY;
        value.data.binary.data = &bytes[byte != 0 ? 1 : 0];
        value.data.binary.length = 1;
        return value;
    }
    std::string FirstColumn(const char* table) const {
        PDSTABLE_S loaded =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, table, DBC_NTS, nullptr, 0);
        std::string name =
            loaded != nullptr && loaded->columns > 0 ? DSColumnAt(loaded, 1)->name : "";
        DSFreeTableS(queue_, loaded);
        return name;
    }

    DBCHANDLE queue_;
    Catalog local_;
    DBCHANDLE location_ = nullptr;
    DBCHANDLE handle_ = nullptr;
};

// A test on one catalog case: the catalog made by Make or MakeProtected.
class DdlTest : public ::testing::TestWithParam<CatalogCase> {
  protected:
    void SetUp() override {
        if (!CatalogsAvailable(GetParam().kind)) {
            GTEST_SKIP() << kNoMicroFocusCatalogs;
        }
        catalog = std::make_unique<DdlCatalog>(queue.get(), GetParam().kind, GetParam().layout);
    }
    void Make(const std::string& more = "") {
        ASSERT_TRUE(catalog->Make(more)) << ::testing::PrintToString(Messages(queue.get()));
    }
    // A protected catalog whose administrator is ALICE; BOB is a user.
    void MakeProtected() {
        Make(";Protected=Yes");
        catalog->AddUser("ALICE", true);
        catalog->AddUser("BOB", false);
    }

    ScopedQueue queue;
    std::unique_ptr<DdlCatalog> catalog;
};

// Every local file type, with both layouts where the catalogs' tests have
// them.
inline const CatalogCase kDdlCases[] = {
    {{"Temp", 11}, "Version3"}, {{"Temp", 11}, "Version5"},      {{"DISAM", 8}, "Version3"},
    {{"DISAM", 8}, "Version5"}, {{"MicroFocus", 1}, "Version5"},
};

}  // namespace ks::test
