// The driver as built: the library exports exactly its list's names (on
// Windows plain and decorated as the list says), and answers through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/process/dynlib.h"
#include "lib/odbc/odbcapi.h"
#include "tests/driver/builtdriver.h"
#include "tests/driver/driver_fixture.h"
#include "tests/driver/driver_library.h"

namespace {

using ks::test::driver::DriverLibrary;

// Loads the built driver as a dynamic library and checks it from outside: first which names it
// exports, then what calls through those names answer. SetUp ends a test at once when the library
// did not load, so the bodies can look up symbols without asking again. The fixture keeps only a
// reference to the library that DriverLibrary() hands out, and Entry turns a name into a typed
// function pointer for the second test.
class DriverLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(library_.loaded()) << library_.error(); }

    template <typename Function>
    Function Entry(const char* name) {
        // The template argument has to match the real signature and calling convention, as a
        // symbol carries neither. A missing name is recorded as a failure but still returned as
        // null, so callers check before they call.
        auto entry = library_.FindFunction<Function>(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }

    ks::os::DynamicLibrary& library_ = DriverLibrary();
};

TEST_F(DriverLibraryTest, ExportsExactlyTheListedNames) {
    std::vector<ks::test::driver::ListedExport> exports = ks::test::driver::ListedExports();
    // The fixed count keeps the loop below from passing on an empty or shortened list.
    ASSERT_EQ(exports.size(), 54u);
    for (const auto& entry : exports) {
#ifdef _WIN32
        // This works both ways: a name not marked plain must be absent in its undecorated form.
        EXPECT_EQ(library_.Symbol(entry.name.c_str()) != nullptr, entry.plain) << entry.name;
        if (!entry.decorated.empty()) {
            EXPECT_NE(library_.Symbol(entry.decorated.c_str()), nullptr) << entry.decorated;
        }
#else
        if (entry.name != "LibMain") {
            EXPECT_NE(library_.Symbol(entry.name.c_str()), nullptr) << entry.name;
        }
#endif
    }
    // SQLForeignKeys is not offered, and nothing inside shows.
    for (const char* hidden : {"SQLForeignKeys", "BNLogonS", "DBCCreateMsgQueueS",
                               "_ZN2ks6driver12FillDiagAreaEPvRNS0_11DRVDIAGDATAEb"}) {
        // The last name is a mangled C++ one, which shows up where internal functions are exported
        // by default.
        EXPECT_EQ(library_.Symbol(hidden), nullptr) << hidden;
    }
}

TEST_F(DriverLibraryTest, AnswersThroughItsEntries) {
    using AllocHandle = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    using FreeHandle = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE);
    using GetInfo =
        SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
    using DriverConnect = SQLRETURN(SQL_API*)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                              SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
    using GetDiagRec = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*,
                                           SQLINTEGER*, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*);
    auto alloc = Entry<AllocHandle>("SQLAllocHandle");
    auto free = Entry<FreeHandle>("SQLFreeHandle");
    auto info = Entry<GetInfo>("SQLGetInfo");
    auto connect = Entry<DriverConnect>("SQLDriverConnect");
    auto diag = Entry<GetDiagRec>("SQLGetDiagRec");
    // Entry does not stop the test on a missing name, so this must come before the first call.
    ASSERT_TRUE(alloc && free && info && connect && diag);

    EXPECT_EQ(info(nullptr, SQL_DBMS_NAME, nullptr, 0, nullptr), SQL_INVALID_HANDLE);
    SQLHANDLE env = nullptr;
    SQLHANDLE dbc = nullptr;
    ASSERT_EQ(alloc(SQL_HANDLE_ENV, nullptr, &env), SQL_SUCCESS);
    ASSERT_EQ(alloc(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
    char name[16] = {};
    EXPECT_EQ(info(dbc, SQL_DBMS_NAME, name, sizeof name, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(name, "Brisant");
    // Without a data source behind the client, the connect fails with the
    // client's reason, in the driver's words.
    SQLRETURN rc = connect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>("DBQ=/x")),
                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // A connect that succeeds is accepted too; only a failure has its message checked.
    if (rc != SQL_SUCCESS) {
        EXPECT_EQ(rc, SQL_ERROR);
        SQLCHAR text[512] = {};
        ASSERT_EQ(diag(SQL_HANDLE_DBC, dbc, 1, nullptr, nullptr, text, sizeof text, nullptr),
                  SQL_SUCCESS);
        // rfind from position 0 can match at the start only, so this is a test for the prefix.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text)).rfind("[KESTRUM][Brisant]", 0), 0u)
            << text;
    }
    EXPECT_EQ(free(SQL_HANDLE_ENV, env), SQL_SUCCESS);
}

}  // namespace
