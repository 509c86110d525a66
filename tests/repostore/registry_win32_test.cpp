// TLMDBConnect from the current user's registry as Windows keeps it, the
// values imported by Wine's reg tool the way a set-up script writes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/repostore/repository_fixture.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;

constexpr char kDatabaseKeyPath[] = "SOFTWARE\\KESTRUM\\Tallowmere\\Database";
// A driver registered with Windows' ODBC under a name of this test's own.
constexpr char kWindowsDriverPath[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\KestrumTest Windows Dictionary";
const std::string kWindowsDriverKey = std::string("[HKEY_LOCAL_MACHINE\\") + kWindowsDriverPath;

// Runs "reg.exe" with `arguments` and waits for it: its exit code.
DWORD RunReg(const std::string& arguments) {
    std::string command = "reg.exe " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        return GetLastError() | 0x80000000U;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// `text` as a quoted string of a registry file.
std::string RegString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

int AddTableName(void* row, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(
        static_cast<TLMDB_TABLE_S*>(row)->TABLE_NAME);
    return 1;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kDatabaseKeyPath); }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kDatabaseKeyPath);
        DBCDestroyMsgQueueS(queue_);
    }
    // The connection string TLMDBConnect would use; "none" for none.
    std::string Lookup() {
        bool odbc = false;
        return ks::repository::RepositoryConnectString(queue_, odbc).value_or("none");
    }
    void SetType(const char* type) {
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kDatabaseKeyPath, "Type", REG_SZ, type,
                                  static_cast<DWORD>(std::strlen(type) + 1)),
                  ERROR_SUCCESS);
    }

    ks::os::ScopedTempDirectory scratch_{"repostore"};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

TEST_F(RegistryTest, RepositoriesOfBothKindsFromImportedValues) {
    const std::string sqlite = ks::test::FindTestDatabase("sqlite").connection;
    ASSERT_FALSE(sqlite.empty());
    const std::string connection =
        sqlite + ";SyncPragma=OFF;Database=" + ks::test::HostPath(scratch_.File("r.db"));
    const std::string key = std::string("[HKEY_CURRENT_USER\\") + kDatabaseKeyPath;
    const std::string file = scratch_.File("repository.reg");
    ks::test::WriteFileBytes(
        file, "REGEDIT4\r\n\r\n" + key + "]\r\n\"Type\"=\"ODBC\"\r\n\r\n" + key +
                  "\\ODBC]\r\n\"ConnectString\"=" + RegString(connection) + "\r\n\r\n" + key +
                  "\\Internal]\r\n\"Driver\"=\"KestrumTest Windows Dictionary\"\r\n" +
                  "\"DBQ\"=" + RegString("C:\\REPO;Driver=other") + "\r\n" +
                  "\"FileType\"=\"Micro Focus\"\r\n\r\n" + kWindowsDriverKey +
                  "]\r\n\"Driver\"=\"isamdrv32.dll\"\r\n");
    ASSERT_EQ(RunReg("import \"" + file + "\""), 0U);

    // The ODBC kind: the catalog made and a table written and read.
    ASSERT_EQ(Lookup(), connection);
    PDBSCONNECTION_S repository = TLMDBConnect(queue_);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    TLMDB_TABLE_S table{};
    Put(table.SCHEMA_NAME, "shop");
    Put(table.TABLE_NAME, "ORDERS");
    EXPECT_EQ(TLMDBInsertTable(queue_, repository, &table), DBC_SUCCESS) << QueueText(queue_);
    std::vector<std::string> tables;
    EXPECT_EQ(TLMDBSelectTables(queue_, repository, AddTableName, &tables), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(tables, std::vector<std::string>{"ORDERS"});
    EXPECT_EQ(TLMDBDisconnect(queue_, repository), DBC_SUCCESS) << QueueText(queue_);

    // The internal kind: the type compared exactly, a directory that would
    // add keywords kept in braces.
    ASSERT_NO_FATAL_FAILURE(SetType("internal"));
    EXPECT_EQ(Lookup(), "none");
    EXPECT_EQ(TLMDBConnect(queue_), nullptr);
    ASSERT_NO_FATAL_FAILURE(SetType("Internal"));
    EXPECT_EQ(Lookup(),
              "Driver=KestrumTest Windows Dictionary;DBQ={C:\\REPO;Driver=other};"
              "FileType=Micro Focus;DataFormat=;Layout=;"
              "Variables={SYSPATH={C:\\REPO;Driver=other}}");
    EXPECT_EQ(QueueText(queue_), "");

    // A driver that Windows' ODBC does not know is the host's under Wine,
    // reached through Wine's odbc32: it gets the directory's Unix name.
    const std::string internal = std::string(kDatabaseKeyPath) + "\\Internal";
    const char host_driver[] = "KestrumTest Host Dictionary";
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, internal.c_str(), "Driver", REG_SZ, host_driver,
                              sizeof host_driver),
              ERROR_SUCCESS);
    const std::string host = ks::test::HostPath("C:\\REPO;Driver=other");
    ASSERT_EQ(host.front(), '/') << host;
    EXPECT_EQ(Lookup(), "Driver=KestrumTest Host Dictionary;DBQ={" + host +
                            "};FileType=Micro Focus;DataFormat=;Layout=;Variables={SYSPATH={" +
                            host + "}}");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kWindowsDriverPath);
}

}  // namespace
