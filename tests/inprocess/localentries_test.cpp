// The in-process implementation called by the names of its operations,
// without the client's handles: a protected catalog made, logged on to,
// its tables listed, a user kept, and a statement prepared, run and fetched.
#include "lib/brisant/inprocess/localentries.h"
#include "tests/inprocess/inprocess_fixture.h"

namespace ks::brisant::testing {
namespace {

using namespace ks::brisant::inprocess;

std::size_t ListSize(KSLIST list) {
    std::size_t count = 0;
    for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
         e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
        ++count;
    }
    return count;
}

class LocalEntries : public InProcessTest {
  protected:
    std::unique_ptr<LOCATIONDATA> ConnectLocal(const std::string& more) {
        return BNConnectLocalS(queue(), nullptr, "", 0, nullptr, 0, Attributes(more).c_str(),
                               DBC_NTS);
    }
};

TEST_F(LocalEntries, AProtectedCatalogByTheLocalOperations) {
    ASSERT_EQ(BNCreateCatalogLocalS(queue(), "", 0, nullptr, 0,
                                    Attributes(";Protected=Yes;UID=ADMIN;PWD=s3cret").c_str(),
                                    DBC_NTS),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));

    // A wrong password: no location, code 99 and no message.
    EXPECT_EQ(ConnectLocal(";UID=ADMIN;PWD=wrong"), nullptr);
    EXPECT_EQ(Drain(queue()), (std::vector<std::string>{"code 99"}));

    std::unique_ptr<LOCATIONDATA> admin = ConnectLocal(";UID=ADMIN;PWD=s3cret;LoadPrivileges=Yes");
    ASSERT_NE(admin, nullptr) << ::testing::PrintToString(Drain(queue()));

    // The one user: the administrator, with SELECT on each system table.
    BNUSER_S* boss = BNLoadUserLocalS(queue(), admin.get(), heap(), "ADMIN", DBC_NTS);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->administrator, 1);
    KSLIST system = BNGetTableListLocalS(queue(), admin.get(), heap(), 1);
    EXPECT_GT(ListSize(system), 0u);
    EXPECT_EQ(Grants(boss).size(), ListSize(system));
    EXPECT_EQ(ListSize(BNGetTableListLocalS(queue(), admin.get(), heap(), 2)), 0u);

    // A user with DELETE and SELECT, read back with exactly those.
    ASSERT_EQ(BNNewUserLocalS(queue(), admin.get(), MakeUser("U1", "pw", false, {{"T", {1, 0, 1, 0}}})),
              DBC_SUCCESS);
    BNUSER_S* u1 = BNLoadUserLocalS(queue(), admin.get(), heap(), "U1", DBC_NTS);
    ASSERT_NE(u1, nullptr);
    EXPECT_EQ(Grants(u1), (std::vector<std::string>{"T:D-S-"}));
    ASSERT_EQ(BNDeleteUserLocalS(queue(), admin.get(), "U1", DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(BNLoadUserLocalS(queue(), admin.get(), heap(), "U1", DBC_NTS), nullptr);

    // A statement by the local operations.
    std::unique_ptr<STATEMENTDATA> statement =
        BNPrepareLocalS(queue(), admin.get(), "SELECT TABLE_NAME FROM SYSTABLES", DBC_NTS,
                        nullptr, 0);
    ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue()));
    ASSERT_EQ(BNExecuteLocalS(queue(), statement.get()), DBC_SUCCESS);
    EXPECT_EQ(BNNumResultColsLocalS(queue(), statement.get()), 1);
    std::size_t rows = 0;
    while (BNFetchLocalS(queue(), statement.get()) != nullptr) {
        ++rows;
    }
    EXPECT_EQ(rows, ListSize(BNGetTableListLocalS(queue(), admin.get(), heap(), 0)));
    DBCFreeMsgsS(queue());
    EXPECT_EQ(BNFreeStatementHandleLocalS(queue(), statement.get()), DBC_SUCCESS);
    EXPECT_EQ(BNDisconnectLocalS(queue(), admin.get()), DBC_SUCCESS);

    // Null records answer without touching anything.
    EXPECT_EQ(BNDisconnectLocalS(queue(), nullptr), DBC_INVALID_HANDLE);
    EXPECT_EQ(BNFetchLocalS(queue(), nullptr), nullptr);
    EXPECT_EQ(BNGetTableListLocalS(queue(), nullptr, heap(), 0), nullptr);
}

// Keeps the first column of each row an event delivers.
class FirstColumns final : public EventHandler {
  public:
    void OnEvent(DBCHANDLE queue, EventRow& row, std::string_view, std::string_view,
                 BNEVENTMASK) override {
        DBCVALUE value{};
        BNGetDataLocalS(queue, row, 1, &value);
        seen.push_back(value.type == DBC_VALUE_INTEGER ? value.data.i : -1);
    }
    std::vector<std::int32_t> seen;
};

TEST_F(LocalEntries, TableEventsByTheLocalOperations) {
    ASSERT_EQ(BNCreateCatalogLocalS(queue(), "", 0, nullptr, 0, Attributes().c_str(), DBC_NTS),
              DBC_SUCCESS);
    std::shared_ptr<ENVIRONMENTDATA> environment = BNCreateEnvironmentLocalS(queue());
    ASSERT_NE(environment, nullptr);
    FirstColumns inserts;
    ASSERT_EQ(BNRegisterEventHandlerLocalS(queue(), *environment, "", 0, "EV", DBC_NTS,
                                           BN_EVENT_INSERT, &inserts),
              DBC_SUCCESS);
    std::unique_ptr<LOCATIONDATA> location = BNConnectLocalS(
        queue(), environment, "", 0, nullptr, 0, Attributes().c_str(), DBC_NTS);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
    for (const char* sql : {"CREATE TABLE EV (N INTEGER PRIMARY KEY)",
                            "INSERT INTO EV (N) VALUES (7)", "INSERT INTO EV (N) VALUES (-2147483648)"}) {
        std::unique_ptr<STATEMENTDATA> statement =
            BNPrepareLocalS(queue(), location.get(), sql, DBC_NTS, "FileType=Temp", DBC_NTS);
        ASSERT_NE(statement, nullptr) << sql;
        EXPECT_EQ(BNExecuteLocalS(queue(), statement.get()), DBC_SUCCESS) << sql;
        BNFreeStatementHandleLocalS(queue(), statement.get());
    }
    EXPECT_EQ(inserts.seen, (std::vector<std::int32_t>{7, -2147483647 - 1}));
    EXPECT_EQ(BNDisconnectLocalS(queue(), location.get()), DBC_SUCCESS);
    EXPECT_EQ(BNDestroyEnvironmentLocalS(queue(), environment), DBC_SUCCESS);
    EXPECT_EQ(environment, nullptr);
    EXPECT_EQ(BNDestroyEnvironmentLocalS(queue(), environment), DBC_INVALID_HANDLE);
}

}  // namespace
}  // namespace ks::brisant::testing
