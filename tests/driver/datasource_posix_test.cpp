// Data sources: the keys of a data source's ODBC.INI section, and what the
// connection string changes of them. The section is read through the
// installer library from a private odbc.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// The private ODBC.INI, in place before the first call of the program reads
// one.
struct PrivateOdbcIni {
    // Writes an empty odbcinst.ini and an odbc.ini with two sections, then points the environment
    // at them. Each ofstream is a temporary, closed at the end of its statement, so both files are
    // complete before anything can read them.
    PrivateOdbcIni() {
        const char* temp = std::getenv("TMPDIR");
        std::string dir = temp != nullptr ? temp : "/tmp";
        std::ofstream(dir + "/odbcinst.ini") << "";
        std::ofstream(dir + "/odbc.ini")
            << "[D1]\nDriver = KESTRUM Data Dictionary\nDBQ = /s1\nFileType = Temp\n"
               "Nullable = Nulls\nProtected = Yes\nUID = from_section\nPWD = from_section\n"
               "Variables = V=1\nDataFormat = Fixed\nY2KSplit = 40   \n"
               "[D2]\nDBQ = /s2\n";
        // The last argument replaces a value already in the environment, so the machine's own
        // settings do not reach the tests.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    }
};
// Being at namespace scope it is constructed before main starts the first test.
const PrivateOdbcIni private_odbc_ini;

class DataSourceTest : public DriverTest {
  protected:
    // Cuts the user of the process, which depends on the machine, off the first logon. Without a
    // SystemUser, find gives npos and the text stays whole; without a logon, at(0) throws.
    std::string Logon() const {
        std::string attributes = ConnectAttributes().at(0);
        return attributes.substr(0, attributes.find(";SystemUser="));
    }
};

TEST_F(DataSourceTest, TheSectionGivesWhatTheStringDoesNot) {
    struct Case {
        const char* in;
        const char* logon;
        const char* out;
    };
    // The user, password, Variables and DataFormat of D1 appear in neither result, and Y2KSplit
    // loses its trailing blanks. A key given empty still outranks the section: "Protected=" turns
    // the Yes of D1 into No. DSN leads the completed string wherever it stood, and a source
    // without a section adds nothing but its name.
    const Case cases[] = {
        {"DSN=D1", "Qualifier=/s1;FileType=Temp;Protected=Yes;Y2KSplit=40;Nullable=Nulls",
         "DSN=D1;DBQ=/s1;FileType=Temp;Protected=Yes;Y2KSplit=40;Nullable=Nulls"},
        // The string wins wherever "DSN" stands.
        {"DBQ=/mine;DSN=D1;Nullable=NoNulls",
         "Qualifier=/mine;FileType=Temp;Protected=Yes;Y2KSplit=40;Nullable=NoNulls",
         "DSN=D1;DBQ=/mine;FileType=Temp;Protected=Yes;Y2KSplit=40;Nullable=NoNulls"},
        {"DSN=D1;DBQ=/mine;Protected=", "Qualifier=/mine;FileType=Temp;Y2KSplit=40;Nullable=Nulls",
         "DSN=D1;DBQ=/mine;FileType=Temp;Protected=No;Y2KSplit=40;Nullable=Nulls"},
        // Only the first data source is read.
        {"DSN=D2;DSN=D1", "Qualifier=/s2;FileType=Undefined;Nullable=Unknown",
         "DSN=D2;DBQ=/s2;FileType=Undefined;Protected=No;Nullable=Unknown"},
        {"DSN=NoSuchSource;DBQ=/x", "Qualifier=/x;FileType=Undefined;Nullable=Unknown",
         "DSN=NoSuchSource;DBQ=/x;FileType=Undefined;Protected=No;Nullable=Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Begins each round with no logons recorded, so Logon() reads the one of this case.
        UseFake();
        std::string out;
        ASSERT_EQ(DriverConnect(c.in, &out), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
        EXPECT_EQ(Logon(), ks::brisant::fake::CompletedLogon(c.logon));
        EXPECT_EQ(out, c.out);
        ASSERT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
    }
}

TEST_F(DataSourceTest, ConnectTakesTheUserFromItsArguments) {
    UseFake();
    // The user and password given here are passed on, not those in the section of D1. The
    // semicolon in the password would end the value, so it goes to the logon in braces.
    ASSERT_EQ(SQLConnect(dbc_, Text("D1"), SQL_NTS, Text("ann"), SQL_NTS, Text("pw;1"), SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    EXPECT_EQ(Logon(), ks::brisant::fake::CompletedLogon(
                           "Qualifier=/s1;FileType=Temp;Protected=Yes;Y2KSplit=40;Nullable=Nulls;"
                           "UID=ann;PWD={pw;1}"));
    struct Info {
        SQLUSMALLINT type;
        const char* value;
    };
    // The server and database names are empty even while connected.
    for (const Info& info : {Info{SQL_DATA_SOURCE_NAME, "D1"}, Info{SQL_USER_NAME, "ann"},
                             Info{SQL_SERVER_NAME, ""}, Info{SQL_DATABASE_NAME, ""}}) {
        // Both start with something other than the answer, so an empty string and a length of 0
        // have to be written to pass.
        char value[32] = "x";
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQLGetInfo(dbc_, info.type, value, sizeof value, &length), SQL_SUCCESS);
        EXPECT_STREQ(value, info.value) << info.type;
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(std::string(info.value).size()));
    }
    ASSERT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
    char value[32] = "x";
    // After the disconnect the call still succeeds, but the name of the data source is gone.
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_DATA_SOURCE_NAME, value, sizeof value, nullptr), SQL_SUCCESS);
    EXPECT_STREQ(value, "");
}

}  // namespace
