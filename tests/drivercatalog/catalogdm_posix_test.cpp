// The catalog functions reached through the unixODBC driver manager: libodbc
// is loaded at run time (this program carries the driver's own entries under
// the same names) and loads the test build of the driver, which carries the
// scripted data source, from a private odbcinst.ini.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/brisantfake/fake.h"

namespace {

namespace fake = ks::brisant::fake;
namespace text = ks::driver::catalog;

// ODBC declares its input texts as non-const SQLCHAR*, so a literal needs both casts. The callee
// must only read through the pointer, since writing to a literal is undefined.
SQLCHAR* Sql(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

// A library loaded for the test's length, its functions by name. It stays
// mapped after its handle closes: what the driver manager keeps in its
// globals for the process is then still reachable, not a leak.
class Loaded {
  public:
    // RTLD_LOCAL keeps the library's symbols out of the lookup for objects loaded later, which
    // matters because the program and the libraries define the same SQL... names. RTLD_NOW
    // resolves symbols at load time, so an unresolved function shows up as a null handle instead
    // of failing in the middle of a test.
    explicit Loaded(const char* file)
        : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}
    ~Loaded() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    // A copy would close the same handle a second time. Deleting the copy operations also leaves
    // the class without implicit moves.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    // Has to be asked before the functions are used: glibc gives RTLD_DEFAULT the value of a null
    // handle, so Get() on a failed load would search the program itself instead of failing.
    bool loaded() const { return handle_ != nullptr; }
    // Function is a plain function type such as decltype(SQLTables), and the result is a pointer
    // to it, null when the library has no such symbol. The caller's type has to match the real
    // signature, since dlsym knows only the name.
    template <typename Function>
    Function* Get(const char* name) const {
        return reinterpret_cast<Function*>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

// The driver manager's functions this test calls.
struct DriverManager {
    // decltype takes just the signature from the header's declaration, while the address comes
    // from the loaded library. Calls through these members therefore enter the driver manager and
    // not the driver's own entry of the same name linked into this program.
    explicit DriverManager(const Loaded& odbc)
        : alloc(odbc.Get<decltype(SQLAllocHandle)>("SQLAllocHandle")),
          free(odbc.Get<decltype(SQLFreeHandle)>("SQLFreeHandle")),
          set_env(odbc.Get<decltype(SQLSetEnvAttr)>("SQLSetEnvAttr")),
          connect(odbc.Get<decltype(SQLConnect)>("SQLConnect")),
          disconnect(odbc.Get<decltype(SQLDisconnect)>("SQLDisconnect")),
          diag(odbc.Get<decltype(SQLGetDiagRec)>("SQLGetDiagRec")),
          describe(odbc.Get<decltype(SQLDescribeCol)>("SQLDescribeCol")),
          tables(odbc.Get<decltype(SQLTables)>("SQLTables")),
          columns(odbc.Get<decltype(SQLColumns)>("SQLColumns")),
          statistics(odbc.Get<decltype(SQLStatistics)>("SQLStatistics")),
          primary_keys(odbc.Get<decltype(SQLPrimaryKeys)>("SQLPrimaryKeys")),
          special_columns(odbc.Get<decltype(SQLSpecialColumns)>("SQLSpecialColumns")),
          table_privileges(odbc.Get<decltype(SQLTablePrivileges)>("SQLTablePrivileges")),
          column_privileges(odbc.Get<decltype(SQLColumnPrivileges)>("SQLColumnPrivileges")),
          type_info(odbc.Get<decltype(SQLGetTypeInfo)>("SQLGetTypeInfo")) {}
    decltype(SQLAllocHandle)* alloc;
    decltype(SQLFreeHandle)* free;
    decltype(SQLSetEnvAttr)* set_env;
    decltype(SQLConnect)* connect;
    decltype(SQLDisconnect)* disconnect;
    decltype(SQLGetDiagRec)* diag;
    decltype(SQLDescribeCol)* describe;
    decltype(SQLTables)* tables;
    decltype(SQLColumns)* columns;
    decltype(SQLStatistics)* statistics;
    decltype(SQLPrimaryKeys)* primary_keys;
    decltype(SQLSpecialColumns)* special_columns;
    decltype(SQLTablePrivileges)* table_privileges;
    decltype(SQLColumnPrivileges)* column_privileges;
    decltype(SQLGetTypeInfo)* type_info;
};

// The data source "KDD" of the test build of the driver, in place before
// the driver manager first reads its files.
void RegisterDataSource() {
    // Falls back to /tmp when TMPDIR is unset. Opening the streams truncates the files, so each
    // test writes them afresh.
    const char* temp = std::getenv("TMPDIR");
    const std::string dir = temp != nullptr ? temp : "/tmp";
    std::ofstream(dir + "/odbcinst.ini")
        << "[KESTRUM Data Dictionary]\nDriver = " << KS_FAKE_DRIVER << "\n";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the driver manager can open it. "Nullable = NoNulls" has to agree with the
    // kNoNulls contexts the tests build their expected texts from.
    std::ofstream(dir + "/odbc.ini")
        << "[KDD]\nDriver = KESTRUM Data Dictionary\nDBQ = /s1\nNullable = NoNulls\n";
    // unixODBC takes ODBCSYSINI as the directory that holds odbcinst.ini, but ODBCINI as the path
    // of the file itself.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
}

// SetUp checks the libraries, Connect starts the scripted source and opens the handles, and
// TearDown releases them and reports what departed from the script.
class CatalogThroughDriverManager : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterDataSource();
        ASSERT_TRUE(odbc_.loaded()) << dlerror();
        ASSERT_TRUE(driver_.loaded()) << dlerror();
        ASSERT_NE(dm_.type_info, nullptr);
    }
    // Handles go child before parent: statement, connection, environment. The null checks cover a
    // Connect that stopped at a failed assertion and left the later handles unset.
    void TearDown() override {
        if (stmt_ != nullptr) {
            dm_.free(SQL_HANDLE_STMT, stmt_);
        }
        if (dbc_ != nullptr) {
            dm_.disconnect(dbc_);
            dm_.free(SQL_HANDLE_DBC, dbc_);
        }
        if (env_ != nullptr) {
            dm_.free(SQL_HANDLE_ENV, env_);
        }
        // Comes after the disconnect, so that whatever the driver does while closing still meets a
        // running fake. The fake lives in the driver's library, hence the lookup by name through
        // driver_.
        if (fake_ != nullptr) {
            std::vector<std::string> mismatches;
            driver_.Get<void(const fake::Fake*, std::vector<std::string>*)>("KsFakeMismatches")(
                fake_, &mismatches);
            for (const std::string& mismatch : mismatches) {
                ADD_FAILURE() << mismatch;
            }
            driver_.Get<void(fake::Fake*)>("KsFakeStop")(fake_);
        }
    }

    // Connects to "KDD" as an application of `version` over a data source
    // that answers each of `texts` with one described column.
    void Connect(SQLINTEGER version, const std::vector<std::string>& texts) {
        fake::Script script;
        // One default connect step, for the single SQLConnect made below.
        script.connects = {{}};
        for (const std::string& sql : texts) {
            fake::PrepareStep step;
            step.sql = sql;
            fake::ResultSet result;
            result.columns = {{.name = "TABLE_NAME", .sqltype = DBC_SQL_VARCHAR, .length = 128}};
            step.executions = {{.results = {result}}};
            script.prepares.push_back(step);
        }
        // Must precede the connect. The loader maps a file once per process, so driver_ and the
        // driver manager share one image of the driver, and the fake started here is the one the
        // driver talks to.
        fake_ = driver_.Get<fake::Fake*(const fake::Script*)>("KsFakeStart")(&script);
        ASSERT_EQ(dm_.alloc(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_SUCCESS);
        // ODBC passes integer attributes in the pointer argument; widening to SQLLEN first makes
        // the cast one between equal sizes. The version has to be set before a connection is
        // allocated, or the driver manager refuses the allocation.
        ASSERT_EQ(dm_.set_env(env_, SQL_ATTR_ODBC_VERSION,
                              reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(version)), 0),
                  SQL_SUCCESS);
        ASSERT_EQ(dm_.alloc(SQL_HANDLE_DBC, env_, &dbc_), SQL_SUCCESS);
        ASSERT_EQ(dm_.connect(dbc_, Sql("KDD"), SQL_NTS, nullptr, 0, nullptr, 0), SQL_SUCCESS)
            << States(SQL_HANDLE_DBC, dbc_);
        ASSERT_EQ(dm_.alloc(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }

    // Joins the handle's records as "state message" pairs for failure output. Records count from
    // 1, and the first return other than SQL_SUCCESS ends the loop; with no records the result is
    // empty. A state is five characters and a NUL.
    std::string States(SQLSMALLINT type, SQLHANDLE handle) {
        std::string states;
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        for (SQLSMALLINT i = 1; dm_.diag(type, handle, i, state, &native, message, sizeof message,
                                         &length) == SQL_SUCCESS;
             ++i) {
            states += std::string(states.empty() ? "" : " ") + reinterpret_cast<char*>(state) +
                      " " + reinterpret_cast<char*>(message);
        }
        return states;
    }

    // Keeps the order of the calls, so comparing the result with a list of texts checks the
    // sequence as well as the wording.
    std::vector<std::string> Prepared() const {
        std::vector<fake::Call> calls;
        driver_.Get<void(const fake::Fake*, std::vector<fake::Call>*)>("KsFakeCalls")(fake_,
                                                                                      &calls);
        std::vector<std::string> texts;
        for (const fake::Call& call : calls) {
            if (call.operation == "Prepare") {
                texts.push_back(call.argument);
            }
        }
        return texts;
    }

    // Members are initialized in declaration order, and dm_ reads its pointers out of odbc_, so
    // odbc_ has to stay above it.
    Loaded odbc_{"libodbc.so.2"};
    Loaded driver_{KS_FAKE_DRIVER};
    DriverManager dm_{odbc_};
    fake::Fake* fake_ = nullptr;
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    SQLHSTMT stmt_ = nullptr;
};

TEST_F(CatalogThroughDriverManager, EveryFunctionReachesTheDriver) {
    const text::CatalogContext c{.nullable = text::NullableSetting::kNoNulls};
    // The order must be that of the calls below, because the last check compares whole lists. {}
    // here matches a nullptr argument there.
    const std::vector<std::string> texts = {
        text::TablesText(c, {}, {}, "O'Brien", "TABLE, VIEW"),
        text::ColumnsText(c, {}, {}, "ORD%", {}),
        text::StatisticsText(c, {}, "T", SQL_INDEX_ALL),
        text::PrimaryKeysText(c, {}, "T"),
        text::SpecialColumnsText(c, SQL_BEST_ROWID, {}, {}, "T"),
        text::TablePrivilegesText(c, {}, {}, "T"),
        text::ColumnPrivilegesText(c, {}, {}, "T", "%"),
        text::TypeInfoText(c, SQL_TYPE_DATE),
    };
    // An assertion that fails inside Connect only returns from Connect. This check stops the test
    // as well, before it uses a null statement.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_OV_ODBC3, texts));
    // Describing column 1 shows that the scripted result came back through the driver manager, not
    // merely that the call returned success.
    auto ok = [&](SQLRETURN rc, const char* name) {
        EXPECT_EQ(rc, SQL_SUCCESS) << name << ": " << States(SQL_HANDLE_STMT, stmt_);
        SQLCHAR column[32] = {};
        EXPECT_EQ(dm_.describe(stmt_, 1, column, sizeof column, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
                  SQL_SUCCESS)
            << name;
        EXPECT_STREQ(reinterpret_cast<char*>(column), "TABLE_NAME") << name;
    };
    ok(dm_.tables(stmt_, nullptr, 0, nullptr, 0, Sql("O'Brien"), SQL_NTS, Sql("TABLE, VIEW"),
                  SQL_NTS),
       "SQLTables");
    ok(dm_.columns(stmt_, nullptr, 0, nullptr, 0, Sql("ORD%"), SQL_NTS, nullptr, 0), "SQLColumns");
    ok(dm_.statistics(stmt_, nullptr, 0, nullptr, 0, Sql("T"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK),
       "SQLStatistics");
    ok(dm_.primary_keys(stmt_, nullptr, 0, nullptr, 0, Sql("T"), SQL_NTS), "SQLPrimaryKeys");
    ok(dm_.special_columns(stmt_, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, Sql("T"), SQL_NTS,
                           SQL_SCOPE_CURROW, SQL_NULLABLE),
       "SQLSpecialColumns");
    ok(dm_.table_privileges(stmt_, nullptr, 0, nullptr, 0, Sql("T"), SQL_NTS),
       "SQLTablePrivileges");
    ok(dm_.column_privileges(stmt_, nullptr, 0, nullptr, 0, Sql("T"), SQL_NTS, Sql("%"), SQL_NTS),
       "SQLColumnPrivileges");
    ok(dm_.type_info(stmt_, SQL_TYPE_DATE), "SQLGetTypeInfo");
    EXPECT_EQ(Prepared(), texts);
}

// An ODBC 2 application asks for dates by the ODBC 2 code and is answered
// with the codes the data dictionary holds.
TEST_F(CatalogThroughDriverManager, AnOdbc2ApplicationGetsOdbc2Codes) {
    // The expected text has to be built with odbc3_types off and the same code the application
    // passes: SQL_DATE is 9, where SQL_TYPE_DATE is 91.
    const text::CatalogContext odbc2{.nullable = text::NullableSetting::kNoNulls,
                                     .odbc3_types = false};
    const std::vector<std::string> texts = {text::TypeInfoText(odbc2, SQL_DATE)};
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_OV_ODBC2, texts));
    EXPECT_EQ(dm_.type_info(stmt_, SQL_DATE), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(Prepared(), texts);
}

}  // namespace
