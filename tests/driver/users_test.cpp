// Users and table privileges of a protected catalog as an application sees
// them: an administrator keeps them through the data-access client, and
// every change shows in what the driver's entries let each user do (called
// directly: the catalog's temporary files live in this process).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/platform/process/passwordhash.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/queue_records.h"

namespace {

// The hashed stored form of a password, with few rounds so that the test
// stays fast (the form carries its own count).
std::vector<KSBYTE_T> QuickHashedForm(const std::string& password) {
    // The count is written as its high and low byte: 1000 is 0x03E8, giving 3 and 232. It has to
    // stay below 65536, or the high part no longer fits in one byte.
    constexpr std::uint32_t kRounds = 1000;
    std::vector<KSBYTE_T> form = {'K', 'S', 'P', '2', 1, 0, 0, kRounds >> 8, kRounds & 0xFF};
    std::array<std::uint8_t, 16> salt{};
    // A new salt for each call, so the same password gives a different stored form every time.
    EXPECT_TRUE(ks::os::SecureRandomBytes(salt));
    std::array<std::uint8_t, 32> hash{};
    EXPECT_TRUE(ks::os::DerivePbkdf2Sha256(password, salt, kRounds, hash));
    // Salt and hash follow the 9 leading bytes, which makes 9 + 16 + 32 = 57 bytes in all.
    form.insert(form.end(), salt.begin(), salt.end());
    form.insert(form.end(), hash.begin(), hash.end());
    return form;
}

// Writes two digits per byte, the high half first, so 0x4B becomes "4B" and a 57-byte form becomes
// 114 characters.
std::string StoredFormHex(const std::vector<KSBYTE_T>& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text;
    for (KSBYTE_T byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// Sets up a protected catalog with one table and keeps two ways into it: the administrator's
// client connection, which creates and changes users, and an ODBC environment, on which AsUser
// logs on as those users. User records are built on the heap and stay valid until TearDown.
class ProtectedCatalogUsers : public ::testing::Test {
  protected:
    void SetUp() override {
        // The id and password given at creation are the ones the administrator logs on with next.
        ASSERT_EQ(BNCreateCatalogS(queue_, "", 0, nullptr, 0,
                                   Attributes(";Protected=Yes;UID=BOSS;PWD=b0ss").c_str(), DBC_NTS),
                  DBC_SUCCESS);
        admin_ = BNConnectS(queue_, nullptr, "", 0, nullptr, 0,
                            Attributes(";UID=BOSS;PWD=b0ss").c_str(), DBC_NTS);
        ASSERT_NE(admin_, nullptr);
        // The table has to exist before the tests grant privileges on it.
        AdminRuns("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, V CHAR(8))");
        AdminRuns("INSERT INTO ORDERS (ID, V) VALUES (1, 'one')");
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &env_), SQL_SUCCESS);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so either handle may still
        // be null. The queue goes last, because disconnecting still needs it.
        if (admin_ != nullptr) {
            BNDisconnectS(queue_, admin_);
        }
        if (env_ != nullptr) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
        }
        DBCDestroyHeapS(heap_);
        DBCDestroyMsgQueueS(queue_);
    }

    // The text in `more` must bring its own leading semicolon, as it is appended directly.
    std::string Attributes(const std::string& more) const {
        return "Qualifier=" + dir_.path() + ";FileType=Temp;Layout=Version5" + more;
    }

    void AdminRuns(const std::string& sql) {
        // The messages are streamed into the assertions, so the queue is read only when a check
        // fails.
        DBCHANDLE statement = BNPrepareS(queue_, admin_, sql.c_str(), DBC_NTS, "FileType=Temp", DBC_NTS);
        ASSERT_NE(statement, nullptr) << sql << Messages();
        EXPECT_EQ(BNExecuteS(queue_, statement), DBC_SUCCESS) << sql << Messages();
        BNFreeStatementHandleS(queue_, statement);
    }

    std::string Messages() {
        std::string text;
        for (const ks::test::QueueRecord& record : ks::test::DrainQueue(queue_)) {
            text += " " + record.state + " " + record.text;
        }
        return text;
    }

    // A user with the password's hashed form and the flags (DELETE, INSERT,
    // SELECT, UPDATE) on ORDERS.
    BNUSER_S* User(const std::string& id, const std::string& password, std::array<int, 4> flags) {
        BNUSER_S* user = BNAllocUserS(queue_, heap_);
        user->userid = Copy(id);
        const std::vector<KSBYTE_T> form = QuickHashedForm(password);
        // The length is stored beside the bytes because the form is binary and holds zero bytes,
        // so it cannot be measured as a string.
        user->passwordlength = static_cast<DBCLEN>(form.size());
        user->password = static_cast<KSBYTE_T*>(DBCAllocS(queue_, heap_, form.size()));
        std::copy(form.begin(), form.end(), user->password);
        BNTABLEPRIVILEGES_S* grant = BNAllocTablePrivilegesS(queue_, heap_);
        grant->schema = Copy("");
        grant->table = Copy("ORDERS");
        grant->userid = Copy(id);
        // The order of the flags is fixed here: {0, 0, 1, 0} grants SELECT alone and {0, 1, 0, 0}
        // INSERT alone.
        grant->del = flags[0];
        grant->ins = flags[1];
        grant->sel = flags[2];
        grant->upd = flags[3];
        ks_lsinsert(user->privileges, KS_LS_TAIL, grant);
        return user;
    }
    KSTCHAR_T* Copy(const std::string& text) {
        // One more than the size, so that the terminating zero is copied too.
        auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue_, heap_, text.size() + 1));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
        return copy;
    }

    // The states a connection with `more` gives ("" when it connects), and
    // then those of each statement run on it, in order.
    std::vector<std::string> AsUser(const std::string& more, const std::vector<std::string>& sqls) {
        SQLHDBC dbc = nullptr;
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc);
        std::string connect = "DBQ=" + dir_.path() + ";FileType=Temp;Layout=Version5" + more;
        std::vector<std::string> states;
        SQLRETURN rc = SQLDriverConnect(dbc, nullptr, UserChars(connect), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
        // The logon always fills the first entry. A refused logon returns that entry alone, while
        // a successful one is followed by one entry per statement.
        states.push_back(SQL_SUCCEEDED(rc) ? "" : FirstStateOfHandle(SQL_HANDLE_DBC, dbc));
        if (SQL_SUCCEEDED(rc)) {
            for (const std::string& sql : sqls) {
                SQLHSTMT stmt = nullptr;
                SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
                rc = SQLExecDirect(stmt, UserChars(sql), SQL_NTS);
                // The state is read before the handle is freed, since the diagnostics belong to
                // the handle.
                states.push_back(SQL_SUCCEEDED(rc) ? "" : FirstStateOfHandle(SQL_HANDLE_STMT, stmt));
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            }
            SQLDisconnect(dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return states;
    }

    // ODBC takes non-const text, hence the cast. The pointer is valid only as long as the string
    // passed in, so callers pass named strings that outlive the call.
    static SQLCHAR* UserChars(const std::string& text) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
    }
    std::string FirstStateOfHandle(SQLSMALLINT type, SQLHANDLE handle) {
        // Five characters of SQLSTATE and the terminating zero.
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLGetDiagRec(type, handle, 1, state, nullptr, text, sizeof text, nullptr);
        return reinterpret_cast<char*>(state);
    }

    // Declared first and so destroyed last, after TearDown has released everything that uses the
    // directory.
    ks::os::ScopedTempDirectory dir_{"ksusers"};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap_ = DBCCreateHeapS(nullptr, 1024);
    DBCHANDLE admin_ = nullptr;
    SQLHENV env_ = nullptr;
};

const std::string kUsersSelect = "SELECT V FROM ORDERS";
// Row 1 is already there from SetUp, so this adds ID 2. It can succeed only once per catalog,
// because ID is the primary key.
const std::string kUsersInsert = "INSERT INTO ORDERS (ID, V) VALUES (2, 'two')";

using UserStates = std::vector<std::string>;

TEST_F(ProtectedCatalogUsers, CreatedUpdatedAndDeletedUsersAreEnforcedByTheDriver) {
    // A reader: SELECT only.
    ASSERT_EQ(BNNewUserS(queue_, admin_, User("CLERK", "pw", {0, 0, 1, 0})), DBC_SUCCESS);
    // Logon and SELECT succeed, and the INSERT is refused with 42000.
    EXPECT_EQ(AsUser(";UID=CLERK;PWD=pw", {kUsersSelect, kUsersInsert}), (UserStates{"", "", "42000"}));

    // Renamed with INSERT alone: exactly the new privileges, under the new
    // id only.
    ASSERT_EQ(BNUpdateUserS(queue_, admin_, "CLERK", DBC_NTS, User("AGENT", "pw2", {0, 1, 0, 0})),
              DBC_SUCCESS);
    // The statements are swapped, so the privilege just granted is tried first and the one
    // withdrawn second.
    EXPECT_EQ(AsUser(";UID=AGENT;PWD=pw2", {kUsersInsert, kUsersSelect}), (UserStates{"", "", "42000"}));
    EXPECT_EQ(AsUser(";UID=CLERK;PWD=pw", {}), (UserStates{"28000"}));

    // Deleted: no logon any more.
    ASSERT_EQ(BNDeleteUserS(queue_, admin_, "AGENT", DBC_NTS), DBC_SUCCESS);
    // The same id and password logged on before the deletion, so the refusal comes from the
    // deletion.
    EXPECT_EQ(AsUser(";UID=AGENT;PWD=pw2", {}), (UserStates{"28000"}));
}

TEST_F(ProtectedCatalogUsers, OnlyThePlainPasswordOpensAProtectedCatalogWhateverTheClientSays) {
    BNUSER_S* clerk = User("CLERK", "pw", {0, 0, 1, 0});
    // The two pointers form a range, so the vector receives the whole stored form, which is then
    // written as hexadecimal text to be tried as a password.
    const std::string stored = StoredFormHex({clerk->password, clerk->password + clerk->passwordlength});
    ASSERT_EQ(BNNewUserS(queue_, admin_, clerk), DBC_SUCCESS);
    // The stored form is no password.
    EXPECT_EQ(AsUser(";UID=CLERK;PWD=" + stored, {}), (UserStates{"28000"}));
    // Saying the catalog is not protected changes nothing.
    EXPECT_EQ(AsUser(";Protected=No", {}), (UserStates{"28000"}));
    // With the plain password the logon works despite Protected=No, but the privileges still hold:
    // SELECT runs and INSERT is refused.
    EXPECT_EQ(AsUser(";Protected=No;UID=CLERK;PWD=pw", {kUsersSelect, kUsersInsert}),
              (UserStates{"", "", "42000"}));
}

}  // namespace
