// Rights on a protected catalog, as statements run: a catalog qualifier
// leads only to another protected catalog, and the user needs the right
// both there and in the connection's catalog, so that no qualifier lifts
// the protection. The refusal comes when the statement's tables are opened.
#include <filesystem>

#include "tests/inprocess/inprocess_fixture.h"

namespace ks::brisant::testing {
namespace {

// Flags of MakeUser: delete, insert, select, update.
const std::vector<int> kSelect = {0, 0, 1, 0};
const std::vector<int> kSelectUpdate = {0, 0, 1, 1};

class QualifiedRights : public InProcessTest {
  protected:
    void SetUp() override {
        CreateProtected();
        DBCHANDLE admin = Connect(";UID=ADMIN;PWD=s3cret");
        ASSERT_NE(admin, nullptr) << ::testing::PrintToString(Drain(queue()));
        MakeSecrets(admin);
        ASSERT_EQ(BNNewUserS(queue(), admin, MakeUser("U1", "pw", false, {{"SECRETS", kSelect}})),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(queue()));
        BNDisconnectS(queue(), admin);

        MakeOther("open", "", {});
        MakeOther("guarded", ";Protected=Yes;UID=ADMIN;PWD=s3cret", kSelectUpdate);

        user_ = Connect(";UID=U1;PWD=pw");
        ASSERT_NE(user_, nullptr) << ::testing::PrintToString(Drain(queue()));
    }
    void TearDown() override { BNDisconnectS(queue(), user_); }

    // The attribute string of the catalog in the subdirectory `name`.
    std::string OtherAttributes(const std::string& name) const {
        return "Qualifier=" + CatalogFile(name) + ";FileType=Temp;Layout=Version5";
    }

    // What one run of `sql` by U1 gives, OTHER naming the catalog `other`:
    // "rows N" for a query, "done" for a change, else the queue's records.
    std::vector<std::string> Run(const std::string& sql, const std::string& other) {
        const std::string attributes = "Variables={OTHER={" + OtherAttributes(other) + "}}";
        return RunOn(user_, sql, attributes);
    }

    std::vector<std::string> RunOn(DBCHANDLE location, const std::string& sql,
                                   const std::string& attributes = "") {
        DBCHANDLE statement = BNPrepareS(queue(), location, sql.c_str(), DBC_NTS,
                                         attributes.c_str(), DBC_NTS);
        if (statement == nullptr) {
            return Drain(queue());
        }
        std::vector<std::string> result;
        if (BNExecuteS(queue(), statement) < 0) {
            result = Drain(queue());
        } else if (BNNumResultColsS(queue(), statement) > 0) {
            int rows = 0;
            while (BNFetchS(queue(), statement) != nullptr) {
                ++rows;
            }
            result = {"rows " + std::to_string(rows)};
        } else {
            result = {"done"};
        }
        BNFreeStatementHandleS(queue(), statement);
        return result;
    }

  private:
    void MakeSecrets(DBCHANDLE location) {
        for (const char* sql : {"CREATE TABLE SECRETS (WHO CHAR(8), WHAT CHAR(8))",
                                "INSERT INTO SECRETS (WHO, WHAT) VALUES ('me', 'it')"}) {
            ASSERT_EQ(RunOn(location, sql, "FileType=Temp"), std::vector<std::string>{"done"})
                << sql;
        }
    }
    // A catalog in the subdirectory `name` with SECRETS; a protected one
    // gives U1 the rights of `grants` there.
    void MakeOther(const std::string& name, const std::string& more, std::vector<int> grants) {
        std::filesystem::create_directory(CatalogFile(name));
        const std::string attributes = OtherAttributes(name) + more;
        ASSERT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0, attributes.c_str(), DBC_NTS),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(queue()));
        DBCHANDLE location =
            BNConnectS(queue(), nullptr, "", 0, nullptr, 0, attributes.c_str(), DBC_NTS);
        ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
        MakeSecrets(location);
        if (!grants.empty()) {
            EXPECT_EQ(BNNewUserS(queue(), location,
                                 MakeUser("U1", "pw", false, {{"SECRETS", std::move(grants)}})),
                      DBC_SUCCESS)
                << ::testing::PrintToString(Drain(queue()));
        }
        BNDisconnectS(queue(), location);
    }

    DBCHANDLE user_ = nullptr;
};

const std::vector<std::string> kRefused = {"42000 No privilege for table  SECRETS", "code -1"};

TEST_F(QualifiedRights, AQualifierLeadsOnlyWhereTheRightIsHeldOnBothSides) {
    struct Case {
        const char* sql;
        const char* other;  // the catalog OTHER names
        std::vector<std::string> result;
    };
    const Case cases[] = {
        // The connection's own table, by the right held there.
        {"SELECT WHO FROM SECRETS", "guarded", {"rows 1"}},
        {"UPDATE SECRETS SET WHAT = 'x'", "guarded", kRefused},
        // A catalog without protection is not reached from a protected one.
        {"SELECT WHO FROM OTHER..SECRETS", "open", kRefused},
        // A protected one is, with the right held in both catalogs.
        {"SELECT WHO FROM OTHER..SECRETS", "guarded", {"rows 1"}},
        // The right to update is held in the other catalog only.
        {"UPDATE OTHER..SECRETS SET WHAT = 'x'", "guarded", kRefused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.sql, c.other), c.result) << c.sql << " on " << c.other;
    }
    // Nothing was changed anywhere.
    DBCHANDLE admin = Connect(";UID=ADMIN;PWD=s3cret");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(RunOn(admin, "SELECT WHO FROM SECRETS WHERE WHAT = 'it'"),
              std::vector<std::string>{"rows 1"});
    BNDisconnectS(queue(), admin);
}

}  // namespace
}  // namespace ks::brisant::testing
