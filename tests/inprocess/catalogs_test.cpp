// Data dictionaries made by the client: the rows of SYSTYPES, the one
// administrator of a protected catalog, and table lists.
#include "lib/brisant/records/storedpassword.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "tests/inprocess/inprocess_fixture.h"

namespace ks::brisant::testing {
namespace {

// Data dictionaries are created from attribute strings, connected to and then questioned through
// lists, statements and table calls. A protected catalog has SYSUSERS and is entered with its
// administrator's id and password; an unprotected one lets anyone in and has no such table. Drain
// returns the queued messages followed by the last code and empties the queue, so it is called
// after an expected failure before the next one is checked. SystemTableNames supplies the names
// from which the administrator's expected grants are built.
std::vector<std::string> SystemTableNames(DBCHANDLE queue, DBCHANDLE location, KSHEAP heap) {
    std::vector<std::string> names;
    KSLIST list = BNGetTableListS(queue, location, heap, BN_TABLES_SYSTEM);
    for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
        names.push_back(Str(static_cast<BNTABLEENTRY_S*>(e)->table) + ":-+S-");
    }
    return names;
}

TEST_F(InProcessTest, ANewProtectedCatalogHoldsOneAdministratorWithSelectOnTheSystemTables) {
    CreateProtected();
    // LoadPrivileges=Yes is given on this connection, whose user entry has its grants compared
    // below.
    DBCHANDLE location = Connect(";UID=ADMIN;PWD=s3cret;LoadPrivileges=Yes");
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
    KSLIST users = BNGetUserListS(queue(), location, heap());
    ASSERT_EQ(ks_lscount(users), 1);
    const auto* admin = static_cast<BNUSER_S*>(ks_lssetpos(users, KS_LS_FIRST, nullptr));
    EXPECT_EQ(Str(admin->userid), "ADMIN");
    EXPECT_EQ(admin->administrator, 1);
    // The stored password is taken with its explicit length and must be in hashed form, not the
    // text given at logon.
    EXPECT_TRUE(IsHashedForm({admin->password, static_cast<std::size_t>(admin->passwordlength)}));

    std::vector<std::string> expected = SystemTableNames(queue(), location, heap());
    for (std::string& name : expected) {
        // Overwrites the four characters after the colon, so "SYSTABLES:-+S-" becomes
        // "SYSTABLES:--S-": the administrator is expected to have Select alone on the system
        // tables.
        name.replace(name.size() - 4, 4, "--S-");
    }
    // Without a lower bound, two empty lists would compare equal and the grant check would prove
    // nothing.
    EXPECT_GE(expected.size(), 4u);
    EXPECT_EQ(Grants(admin), expected);
    // Filter 2 finds nothing in a new catalog, while filter 0, used further down, lists every
    // table.
    EXPECT_EQ(ks_lscount(BNGetTableListS(queue(), location, heap(), 2)), 0);

    // The list of every table is the rows of SYSTABLES.
    DBCHANDLE statement =
        BNPrepareS(queue(), location, "SELECT TABLE_NAME FROM SYSTABLES", DBC_NTS, nullptr, 0);
    ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue()));
    ASSERT_EQ(BNExecuteS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNNumResultColsS(queue(), statement), 1);
    int rows = 0;
    // The loop ends at the first null. A fetch that stopped early would show up as a count lower
    // than that of the table list.
    while (BNFetchS(queue(), statement) != nullptr) {
        ++rows;
    }
    EXPECT_EQ(rows, ks_lscount(BNGetTableListS(queue(), location, heap(), 0)));
    EXPECT_EQ(BNFreeStatementHandleS(queue(), statement), DBC_SUCCESS);
    EXPECT_EQ(BNDisconnectS(queue(), location), DBC_SUCCESS);
}

TEST_F(InProcessTest, SystypesHoldsTheTypesInOrderAndOlderLayoutsTheNamesBeginnings) {
    for (const char* layout : {"Version5", "Version3"}) {
        SCOPED_TRACE(layout);
        // Each layout gets a directory of its own, so the second catalog is not made on top of the
        // first. The catalog is closed before the directory goes out of scope.
        ks::os::ScopedTempDirectory dir("systypes");
        const std::string attributes =
            "Qualifier=" + dir.path() + ";FileType=Temp;Layout=" + layout;
        ASSERT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0, attributes.c_str(), DBC_NTS),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(queue()));
        DBCHANDLE catalog = DSOpenCatalogLocalS(queue(), attributes.c_str(), DBC_NTS);
        ASSERT_NE(catalog, nullptr);
        // The order of these names fixes the column indexes used by Text and Long below.
        const char* const names[] = {
            "TYPE_NAME",       "DATA_TYPE",           "PRECISION",    "LITERAL_PREFIX",
            "LITERAL_SUFFIX",  "CREATE_PARAMS",       "NULLABLE",     "CASE_SENSITIVE",
            "SEARCHABLE",      "UNSIGNED_ATTRIBUTES", "MONEY",        "AUTO_INCREMENT",
            "LOCAL_TYPE_NAME", "MINIMUM_SCALE",       "MAXIMUM_SCALE"};
        std::vector<std::string> rows;
        {
            // The inner block ends the life of this reader before the catalog it works on is
            // closed.
            ks::catalog::SystemRows types(queue(), *ks::catalog::CatalogOf(queue(), catalog),
                                          "SYSTYPES", "Select", names);
            ASSERT_TRUE(types.Open());
            for (DBCRETURN rc = types.FetchFirst(); ks::catalog::Found(rc); rc = types.Next()) {
                std::string row;
                for (int i = 0; i < 15; ++i) {
                    // Columns 0, 3 to 5 and 12 are text, the rest numbers. An empty text leaves
                    // two bars side by side: INTEGER has no literal prefix, suffix or parameters,
                    // hence "10||||1".
                    row += (i == 0 ? "" : "|") + (i == 0 || (i >= 3 && i <= 5) || i == 12
                                                      ? types.Text(i)
                                                      : std::to_string(types.Long(i)));
                }
                rows.push_back(row);
            }
        }
        // In the order written.
        const bool v5 = std::string(layout) == "Version5";
        // Version3 keeps nine characters of a type name, so LONGVARCHAR is read as LONGVARCH and
        // LONGVARBINARY as LONGVARBI. VARBINARY and TIMESTAMP have exactly nine and stay whole.
        // The comparison covers the order of the rows as well.
        const std::vector<std::string> expected = {
            "CHAR|1|254|'|'|max length|1|1|3|0|0|0||0|0",
            "VARCHAR|12|254|'|'|max length|1|1|3|0|0|0||0|0",
            std::string(v5 ? "LONGVARCHAR" : "LONGVARCH") +
                "|-1|4096|'|'|max length|1|1|3|0|0|0||0|0",
            "BINARY|-2|255|x'|'|max length|1|0|3|0|0|0||0|0",
            "VARBINARY|-3|255|x'|'|max length|1|0|3|0|0|0||0|0",
            std::string(v5 ? "LONGVARBINARY" : "LONGVARBI") +
                "|-4|4096|x'|'|max length|1|0|3|0|0|0||0|0",
            "INTEGER|4|10||||1|0|3|0|0|0||0|0",
            "SMALLINT|5|5||||1|0|3|0|0|0||0|0",
            "TINYINT|-6|3||||1|0|3|0|0|0||0|0",
            "BIT|-7|1||||1|0|3|1|0|0||0|0",
            "REAL|7|7||||1|0|3|0|0|0||0|0",
            "FLOAT|6|15||||1|0|3|0|0|0||0|0",
            "DOUBLE|8|15||||1|0|3|0|0|0||0|0",
            "DATE|9|10||||1|0|3|1|0|0||0|0",
            "TIME|10|8||||1|0|3|1|0|0||0|0",
            "TIMESTAMP|11|19||||1|0|3|1|0|0||0|0",
            "DECIMAL|3|18|||precision, scale|1|0|3|0|0|0||0|18",
            "NUMERIC|2|18|||precision, scale|1|0|3|0|0|0||0|18",
        };
        EXPECT_EQ(rows, expected);
        DSCloseCatalogLocalS(queue(), catalog);
        // A lone "code 0" means that neither the reading nor the closing left a message.
        EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 0"});
    }
}

TEST_F(InProcessTest, AnUnprotectedCatalogConnectsAsAdministratorWithoutLogon) {
    ASSERT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0, Attributes().c_str(), DBC_NTS),
              DBC_SUCCESS);
    // No user of this name was ever created and no password is given, yet the connection succeeds.
    DBCHANDLE location = Connect(";UID=nobody");
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
    BNUSER_S* user = MakeUser("U1", "pw", false);
    // Administrator rights do not help here: system tables are refused to every connection in
    // these tests.
    EXPECT_EQ(BNDeleteTableS(queue(), location, "", 0, "SYSTABLES", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(Drain(queue()), (std::vector<std::string>{
                                  "28000 System tables cannot be updated or deleted.", "code -1"}));
    // No SYSUSERS in an unprotected catalog: the user cannot be written.
    EXPECT_EQ(BNNewUserS(queue(), location, user), DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{"HY000 Missing system table: SYSUSERS", "code -1"}));
    EXPECT_EQ(BNDisconnectS(queue(), location), DBC_SUCCESS);
}

// File information comes from the file layer, which knows no file that no
// type of this build recognises: 100, and the type as it was.
TEST_F(InProcessTest, FileInformationAsksTheFileLayer) {
    ASSERT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0, Attributes().c_str(), DBC_NTS),
              DBC_SUCCESS);
    DBCHANDLE location = Connect("");
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
    const std::string missing = CatalogFile("missing.dat");
    // The odd start value shows whether the call writes to type when it finds nothing.
    int type = 42;
    KSTCHAR_T attributes[64] = "";
    EXPECT_EQ(BNGetFileInfoS(queue(), location, missing.c_str(), DBC_NTS, "", 0, &type, attributes,
                             sizeof attributes),
              DBC_NO_DATA);
    EXPECT_EQ(type, 42);
    EXPECT_STREQ(attributes, "");
    // Whatever the call left on the queue is not part of the check; it is only cleared.
    Drain(queue());
    EXPECT_EQ(BNDisconnectS(queue(), location), DBC_SUCCESS);
}

TEST_F(InProcessTest, SystemTablesLoadButNeitherChangeNorGo) {
    CreateProtected();
    DBCHANDLE admin = Connect(";UID=ADMIN;PWD=s3cret");
    ASSERT_NE(admin, nullptr);
    // Loading a system table is allowed and gives its full definition; only the update and the
    // delete below are refused.
    BNTABLE_S* users = BNLoadTableS(queue(), admin, heap(), "", 0, "SYSUSERS", DBC_NTS);
    ASSERT_NE(users, nullptr) << ::testing::PrintToString(Drain(queue()));
    ASSERT_NE(users->definition, nullptr);
    EXPECT_EQ(BNIsSystemTableS(queue(), users), 1);
    // The definition passed is the one just loaded, unchanged, so the refusal can only come from
    // the table being a system table.
    EXPECT_EQ(BNUpdateTableS(queue(), admin, "", 0, "SYSUSERS", DBC_NTS, users), DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{"28000 System tables may not be changed.", "code -1"}));
    EXPECT_EQ(BNDeleteTableS(queue(), admin, "", 0, "SYSUSERS", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(Drain(queue()), (std::vector<std::string>{
                                  "28000 System tables cannot be updated or deleted.", "code -1"}));
    // An unknown name gives null and no table to free, unlike users, which is released below
    // before the disconnect.
    EXPECT_EQ(BNLoadTableS(queue(), admin, heap(), "", 0, "NO_SUCH_TABLE", DBC_NTS), nullptr);
    Drain(queue());
    BNFreeTableS(queue(), users);
    EXPECT_EQ(BNDisconnectS(queue(), admin), DBC_SUCCESS);
}

TEST_F(InProcessTest, AProtectedCatalogNeedsItsAdministratorsId) {
    // A password alone is not enough: Protected=Yes without a UID is refused when the catalog is
    // created, not at the first logon.
    EXPECT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0,
                               Attributes(";Protected=Yes;PWD=pw").c_str(), DBC_NTS),
              DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{"HY000 A protected data dictionary needs the user id "
                                        "(\"UID\") of its administrator",
                                        "code -1"}));
    // Nothing was made: an unprotected catalog can be made there after.
    EXPECT_EQ(BNCreateCatalogS(queue(), "", 0, nullptr, 0, Attributes().c_str(), DBC_NTS),
              DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::brisant::testing
