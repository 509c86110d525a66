// Catalog qualifiers name catalog variables of the statement only, never of
// the process environment. Rights on a protected catalog are checked when
// the statement's tables are opened (tests/inprocess/rights_test.cpp).
#include <gmock/gmock.h>

#include "lib/base/platform/process/environment.h"
#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::Refusal;
using ks::test::TableSource;

class CatalogVariables : public ::testing::Test {
  protected:
    CatalogVariables() {
        ks::test::AddTables(source_);
        source_.Table("CREATE TABLE SECRETS (WHO CHAR(8), WHAT CHAR(8))", "Open")
            .Table("CREATE TABLE SECRETS (WHO CHAR(8), WHAT CHAR(8))", "Guarded");
        EXPECT_EQ(source_.refused(), 0);
    }
    TableSource source_;
};

TEST_F(CatalogVariables, ComeFromTheStatement) {
    Compiled named(source_, "SELECT * FROM OTHER..SECRETS", "Variables={OTHER=Open}");
    EXPECT_THAT(named.messages(), ::testing::IsEmpty());
    EXPECT_STREQ(ks::test::Items<DMBASETABLE_S>(named.query()->tablelist).at(0)->connstr, "Open");
}

TEST_F(CatalogVariables, TheProcessEnvironmentNamesNoCatalog) {
    ASSERT_TRUE(ks::os::SetEnv("KSQUERYPLANCAT", "Open"));
    Compiled compiled(source_, "SELECT * FROM KSQUERYPLANCAT..SECRETS");
    ks::os::UnsetEnv("KSQUERYPLANCAT");
    EXPECT_THAT(compiled.messages(),
                ::testing::ElementsAre(Refusal("Table not found  \"KSQUERYPLANCAT..SECRETS\"")));
}

}  // namespace
