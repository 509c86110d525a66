// What DDL must not do: create over a file that exists, keep a definition
// whose file is gone, report success for privileges it could not write or
// delete, let anyone but an administrator change the tables of a protected
// catalog, touch the system tables, or place files outside the catalog.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "tests/ddl/ddl_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::DdlCatalog;
using ks::test::Messages;
using ks::test::TextValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;

// The message ends in two blanks, and the tests append the table's name. One side of that addition
// must be a std::string, as two character pointers cannot be added.
constexpr const char* kRefused = "42000 -1 No privilege for table  ";

class DdlFaults : public ks::test::DdlTest {};

// OTHER has the same record width as ONE, so its definition would suit the file; the refusal comes
// from the file being there.
TEST_P(DdlFaults, CreatingOverAnExistingFileFailsAndLeavesItIntact) {
    Make();
    ASSERT_THAT(catalog->Run("CREATE TABLE ONE (A CHAR(8), FILENAME 'shared.dat')"), IsEmpty());
    catalog->Insert("ONE", {{"A", TextValue("precious")}});
    EXPECT_THAT(catalog->Run("CREATE TABLE OTHER (B CHAR(8), FILENAME 'shared.dat')"),
                ElementsAre(HasSubstr("File already exists")));
    EXPECT_FALSE(catalog->Defines("OTHER"));
    EXPECT_THAT(catalog->Rows("ONE"), ElementsAre("precious"));
    // Running the same CREATE twice is the same case.
    EXPECT_THAT(catalog->Run("CREATE TABLE ONE (A CHAR(8), FILENAME 'shared.dat')"), SizeIs(1));
    // The second CREATE finds both the name and the file taken, so only the number of its messages
    // is checked, and the row must still be there.
    EXPECT_THAT(catalog->Rows("ONE"), ElementsAre("precious"));
}

TEST_P(DdlFaults, ATableWhoseFileIsGoneCanStillBeDropped) {
    MakeProtected();
    ASSERT_THAT(catalog->Run("CREATE TABLE LOST (A CHAR(2) PRIMARY KEY)"), IsEmpty());
    // Only the file is deleted; the definition stays and leads the DROP to a file that is not
    // there. SQLSTATE 01000 is a warning, so the drop still counts as done.
    catalog->DeleteFile("LOST");
    EXPECT_THAT(
        catalog->Run("DROP TABLE LOST"),
        ElementsAre(
            "01000 0 The file of the table was not found; its definition is removed  LOST"));
    EXPECT_FALSE(catalog->Defines("LOST"));
    EXPECT_THAT(catalog->Privileges(), IsEmpty());
    // And the name is free again.
    EXPECT_THAT(catalog->Run("CREATE TABLE LOST (A CHAR(2) PRIMARY KEY)"), IsEmpty());
}

TEST_P(DdlFaults, GrantsLeftBehindDoNotPassToANewTableOfTheName) {
    MakeProtected();
    // The row grants BOB a privilege on STALE before any such table exists. Had it been kept, the
    // list after the CREATE would have five rows instead of ALICE's four.
    catalog->Insert("SYSPRIVILEGES", {{"TABLE_NAME", TextValue("STALE")},
                                      {"GRANTOR", TextValue("ALICE")},
                                      {"GRANTEE", TextValue("BOB")},
                                      {"PRIVILEGE", TextValue("SELECT")},
                                      {"IS_GRANTABLE", TextValue("YES")}});
    EXPECT_THAT(catalog->Run("CREATE TABLE STALE (A CHAR(2))"), IsEmpty());
    EXPECT_THAT(
        catalog->Privileges(),
        UnorderedElementsAre("STALE|ALICE|ALICE|DELETE|YES", "STALE|ALICE|ALICE|INSERT|YES",
                             "STALE|ALICE|ALICE|SELECT|YES", "STALE|ALICE|ALICE|UPDATE|YES"));
}

// A protected catalog whose SYSPRIVILEGES cannot be loaded: neither CREATE
// nor DROP is a success, and CREATE leaves no table behind.
TEST_P(DdlFaults, PrivilegesThatCannotBeWrittenFailTheCreate) {
    MakeProtected();
    // Without its definition SYSPRIVILEGES cannot be loaded, so the CREATE fails at the privileges
    // and has to take back the table.
    catalog->DropDefinition("SYSPRIVILEGES");
    EXPECT_THAT(catalog->Run("CREATE TABLE T (A CHAR(2))"),
                ElementsAre("HY000 1 Missing system table: SYSPRIVILEGES"));
    EXPECT_FALSE(catalog->Defines("T"));
    // The same message a second time shows that the file was taken back too: a leftover file would
    // be refused as already existing.
    EXPECT_THAT(catalog->Run("CREATE TABLE T (A CHAR(2))"),
                ElementsAre("HY000 1 Missing system table: SYSPRIVILEGES"));
}

TEST_P(DdlFaults, PrivilegesThatCannotBeDeletedFailTheDrop) {
    MakeProtected();
    // The table has to be made while SYSPRIVILEGES can still be loaded, otherwise the CREATE
    // itself would fail and there would be nothing to drop.
    ASSERT_THAT(catalog->Run("CREATE TABLE T (A CHAR(2))"), IsEmpty());
    catalog->DropDefinition("SYSPRIVILEGES");
    EXPECT_THAT(catalog->Run("DROP TABLE T"),
                ElementsAre("HY000 1 Missing system table: SYSPRIVILEGES"));
}

TEST_P(DdlFaults, OnlyAnAdministratorChangesTheTablesOfAProtectedCatalog) {
    MakeProtected();
    ASSERT_THAT(catalog->Run("CREATE TABLE MINE (A CHAR(2))"), IsEmpty());
    struct Case {
        const char* sql;
        const char* user;
        const char* table;
    };
    // BOB is a user of the catalog, EVE is not listed in SYSUSERS, and the empty name stands for
    // no user given. Each gets the same single refusal, naming the table of the statement.
    for (const Case& c :
         {Case{"CREATE TABLE HIS (A CHAR(2))", "BOB", "HIS"},
          Case{"DROP TABLE MINE", "BOB", "MINE"}, Case{"CREATE TABLE HIS (A CHAR(2))", "", "HIS"},
          Case{"DROP TABLE MINE", "EVE", "MINE"}}) {
        EXPECT_THAT(catalog->Run(c.sql, c.user), ElementsAre(kRefused + std::string(c.table)))
            << c.sql << " as " << c.user;
    }
    EXPECT_FALSE(catalog->Defines("HIS"));
    EXPECT_TRUE(catalog->Defines("MINE"));
    // The refused statements must not have added or removed users either.
    EXPECT_THAT(catalog->Rows("SYSUSERS"), ElementsAre("ALICE", "BOB"));
}

// A catalog qualifier does not lead from a protected connection to a
// catalog without protection, not even for an administrator.
TEST_P(DdlFaults, AQualifierCannotLeaveTheProtection) {
    MakeProtected();
    // This catalog is set up by Make, without the protection that MakeProtected gives the
    // connection's own. Both share the queue, kind and layout, so protection is the difference
    // under test.
    DdlCatalog open(queue.get(), GetParam().kind, GetParam().layout);
    ASSERT_TRUE(open.Make()) << ::testing::PrintToString(Messages(queue.get()));
    const std::string variables = "Variables={OPEN={" + open.files().Attributes() + "}}";
    EXPECT_THAT(catalog->Run("CREATE TABLE OPEN..T (A CHAR(2))", "ALICE", variables),
                ElementsAre(kRefused + std::string("T")));
    // The target catalog is checked as well as the message, because a refusal reported after the
    // table was made would still be a way around the protection.
    EXPECT_FALSE(open.Defines("T"));
}

TEST_P(DdlFaults, SystemTablesAreNeitherDroppedNorMade) {
    MakeProtected();
    // Run is given no user here, as in the tests where ALICE creates tables, so the refusal holds
    // for the administrator too.
    for (const char* table : {"SYSUSERS", "SYSPRIVILEGES", "SYSTABLES", "SYSCOLUMNS"}) {
        EXPECT_THAT(catalog->Run(std::string("DROP TABLE ") + table),
                    ElementsAre(kRefused + std::string(table)));
        EXPECT_TRUE(catalog->Defines(table)) << table;
    }
    EXPECT_THAT(catalog->Rows("SYSUSERS"), ElementsAre("ALICE", "BOB"));
}

TEST_P(DdlFaults, AnUnprotectedCatalogMakesNoTablesOnlyAProtectedOneHas) {
    Make();
    // Nothing of these names exists in an unprotected catalog, so the refusal depends on the name
    // alone and not on a table already there.
    for (const char* table : {"SYSUSERS", "SYSPRIVILEGES"}) {
        EXPECT_THAT(catalog->Run(std::string("CREATE TABLE ") + table + " (USERID CHAR(8))"),
                    ElementsAre(kRefused + std::string(table)));
        EXPECT_FALSE(catalog->Defines(table)) << table;
    }
    EXPECT_THAT(catalog->Run("DROP TABLE SYSTABLES"),
                ElementsAre(kRefused + std::string("SYSTABLES")));
}

TEST_P(DdlFaults, FileNamesStayInTheCatalogsDirectory) {
    Make();
    // The victim lies in a temporary directory of its own, outside the catalog's, and is written
    // before any statement runs.
    ks::os::ScopedTempDirectory elsewhere("ksddl");
    const std::string victim = elsewhere.File("victim.dat");
    ASSERT_TRUE(ks::test::WriteFileBytes(victim, "keep me"));
    // Three ways out: a step up, an absolute path, and a path that enters a folder first.
    // "a/../../victim.dat" reduces to "../victim.dat", so looking only at the start of the name
    // would miss it.
    for (const std::string& name :
         {std::string("../victim.dat"), victim, std::string("a/../../victim.dat")}) {
        // Any message will do, since the three names may be refused for different reasons; what
        // counts is that no table is kept.
        EXPECT_THAT(catalog->Run("CREATE TABLE T (A CHAR(2), FILENAME '" + name + "')"),
                    ::testing::Not(IsEmpty()))
            << name;
        EXPECT_FALSE(catalog->Defines("T")) << name;
    }
    EXPECT_EQ(ks::test::ReadFileBytes(victim), "keep me");
}

// The whole suite runs once for each catalog case, so a refusal has to read the same on all the
// file types listed there.
INSTANTIATE_TEST_SUITE_P(Catalogs, DdlFaults, ::testing::ValuesIn(ks::test::kDdlCases),
                         ks::test::CatalogCaseName());

}  // namespace
