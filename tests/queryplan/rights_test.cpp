// Rights on a protected catalog: catalog qualifiers name catalog variables
// of the statement only (never of the process environment), cannot reach a
// catalog that is not protected, and need the right in the connection's
// catalog as well; a positioned DELETE needs the Delete right.
#include <gmock/gmock.h>

#include "lib/base/platform/process/environment.h"
#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::Refusal;
using ks::test::TableSource;

// Ends in two blanks so a table name can be appended. Refusal puts the state and native code in
// front, giving "42000 -1 No privilege for table  SECRETS", which must match the whole message.
const std::string kNoPrivilege = "No privilege for table  ";

class Rights : public ::testing::Test {
  protected:
    // SECRETS is added to both Open and Guarded, but only Guarded is protected here. The tests
    // that need the connection's own catalog protected call Protect() themselves.
    Rights() {
        ks::test::AddTables(source_);
        source_.Table("CREATE TABLE SECRETS (WHO CHAR(8), WHAT CHAR(8))", "Open")
            .Table("CREATE TABLE SECRETS (WHO CHAR(8), WHAT CHAR(8))", "Guarded")
            .Protect("Guarded");
        EXPECT_EQ(source_.refused(), 0);
    }
    TableSource source_;
};

TEST_F(Rights, CatalogVariablesComeFromTheStatement) {
    Compiled named(source_, "SELECT * FROM OTHER..SECRETS", "Variables={OTHER=Open}");
    EXPECT_THAT(named.messages(), ::testing::IsEmpty());
    // The table carries the variable's value, Open, and not the qualifier OTHER as written.
    EXPECT_STREQ(ks::test::Items<DMBASETABLE_S>(named.query()->tablelist).at(0)->connstr, "Open");
}

TEST_F(Rights, TheProcessEnvironmentNamesNoCatalog) {
    // Without the variable set, the refusal below would prove nothing. Compiled does its work in
    // the constructor, so the variable can be removed before the check.
    ASSERT_TRUE(ks::os::SetEnv("KSQUERYPLANCAT", "Open"));
    Compiled compiled(source_, "SELECT * FROM KSQUERYPLANCAT..SECRETS");
    ks::os::UnsetEnv("KSQUERYPLANCAT");
    EXPECT_THAT(compiled.messages(),
                ::testing::ElementsAre(Refusal("Table not found  \"KSQUERYPLANCAT..SECRETS\"")));
}

TEST_F(Rights, AProtectedCatalogCannotBeLeftThroughAQualifier) {
    // Select is granted, so the refusal for Open comes from the catalog reached and not from a
    // missing grant.
    source_.Protect().Grant("SECRETS", "Select");
    Compiled open(source_, "SELECT * FROM OTHER..SECRETS", "Variables={OTHER=Open}");
    EXPECT_THAT(open.messages(), ::testing::ElementsAre(Refusal(kNoPrivilege + "SECRETS")));
    Compiled guarded(source_, "SELECT * FROM OTHER..SECRETS", "Variables={OTHER=Guarded}");
    EXPECT_THAT(guarded.messages(), ::testing::IsEmpty());
}

TEST_F(Rights, AQualifiedTableNeedsTheRightInTheConnectionsCatalog) {
    // Only Select is granted: the qualifier that passes for a SELECT is refused for an UPDATE.
    source_.Protect().Grant("SECRETS", "Select");
    Compiled update(source_, "UPDATE OTHER..SECRETS SET WHAT = 'x'", "Variables={OTHER=Guarded}");
    EXPECT_THAT(update.messages(), ::testing::ElementsAre(Refusal(kNoPrivilege + "SECRETS")));
}

TEST_F(Rights, APositionedDeleteNeedsTheDeleteRight) {
    // Compiled before Protect(), because source_ is shared and each Compiled meets the rights in
    // force when it is constructed.
    Compiled unprotected(source_, "DELETE FROM A WHERE CURRENT OF C1");
    EXPECT_THAT(unprotected.messages(), ::testing::IsEmpty());
    EXPECT_STREQ(unprotected.plan()->data.delete_.cursorname, "C1");
    EXPECT_STREQ(unprotected.plan()->data.delete_.tablename, "A");

    // Select and Update together must not stand in for Delete.
    source_.Protect().Grant("A", "Select").Grant("A", "Update");
    Compiled refused(source_, "DELETE FROM A WHERE CURRENT OF C1");
    EXPECT_THAT(refused.messages(), ::testing::ElementsAre(Refusal(kNoPrivilege + "A")));

    source_.Grant("A", "Delete");
    Compiled allowed(source_, "DELETE FROM A WHERE CURRENT OF C1");
    EXPECT_THAT(allowed.messages(), ::testing::IsEmpty());
}

}  // namespace
