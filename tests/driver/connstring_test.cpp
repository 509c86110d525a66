// Connection strings: what reaches the data source's logon, the completed
// string given back, and the strings that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "brisant/driver/connect/systemuser.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::Diagnostics;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// The logon attributes less the user the process runs as, which ends them.
std::string WithoutSystemUser(std::string attributes) {
    // Only a suffix is removed. A SystemUser that stands elsewhere stays in the text and makes the
    // comparison fail, and so does one with another name.
    const std::string user = ";SystemUser=" + ks::driver::SystemUserName();
    // The size is checked before the subtraction, which is unsigned and would wrap around for a
    // text shorter than the suffix.
    if (!ks::driver::SystemUserName().empty() && attributes.size() >= user.size() &&
        attributes.compare(attributes.size() - user.size(), user.size(), user) == 0) {
        attributes.resize(attributes.size() - user.size());
    }
    return attributes;
}

// One connection string and the two strings made from it. They differ in more than the key DBQ,
// which the logon calls Qualifier: Protected=No is told to the caller but left out of the logon.
struct ConnectCase {
    const char* in;
    const char* logon;  // without ";SystemUser=..."
    const char* out;
};

// Both results list the keys in a fixed order, whatever order they were given in, and fill in
// FileType=Undefined, Nullable=Unknown and Protected=No where the string says nothing. Values are
// case-exact like keys: "nulls" counts as not given, "Nulls" is taken. A LayoutFile displaces
// Layout, which is passed on only when it stands alone. Braces keep a semicolon inside a value, as
// in PWD={se;cr=et}, and are written again in the results.
const ConnectCase kConnectCases[] = {
    {"DBQ=/data;FileType=Temp;Protected=No", "Qualifier=/data;FileType=Temp;Nullable=Unknown",
     "DBQ=/data;FileType=Temp;Protected=No;Nullable=Unknown"},
    // Keys are case-exact; unknown keys, the driver manager's among them,
    // are ignored; the last occurrence wins.
    {"dbq=/x;DRIVER={KESTRUM Data Dictionary};Qualifier=/q;DBQ=/a;DBQ=/b;FileType=Temp",
     "Qualifier=/b;FileType=Temp;Nullable=Unknown",
     "DBQ=/b;FileType=Temp;Protected=No;Nullable=Unknown"},
    {"dsn=X;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"DSN=;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"DBQ=/a;Nullable=nulls", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"DBQ=/a;Nullable=Nulls", "Qualifier=/a;FileType=Undefined;Nullable=Nulls",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Nulls"},
    {"Nullable=NoNulls;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=NoNulls",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=NoNulls"},
    {"Layout=Version5;LayoutFile=/l/x.lay;DBQ=/a",
     "Qualifier=/a;LayoutFile=/l/x.lay;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;LayoutFile=/l/x.lay;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"Layout=Version5;DBQ=/a", "Qualifier=/a;Layout=Version5;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;Layout=Version5;FileType=Undefined;Protected=No;Nullable=Unknown"},
    // Without a user id neither it nor the password is passed on.
    {"PWD=secret;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"UID=ann;PWD={se;cr=et};DBQ=/a",
     "Qualifier=/a;FileType=Undefined;Nullable=Unknown;UID=ann;PWD={se;cr=et}",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown;UID=ann;PWD={se;cr=et}"},
    // Trailing blanks go; a value empty after them is none.
    {"DBQ=/a   ;FileType=Temp  ;Protected=No;Y2KSplit=   ",
     "Qualifier=/a;FileType=Temp;Nullable=Unknown",
     "DBQ=/a;FileType=Temp;Protected=No;Nullable=Unknown"},
    // The data format is kept but passed on nowhere.
    {"DataFormat=Fixed;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    {"SuppressLogonDialog=No;DBQ=/a", "Qualifier=/a;FileType=Undefined;Nullable=Unknown",
     "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown"},
    // Every key in its place.
    {"CompliantSql=Yes;PromptEnvironment=No;Environment=E1;Variables={A=1;B=2};Y2KSplit=50;"
     "SuppressLogonDialog=Yes;Protected=Yes;FileType=Temp;DBQ=/a;UID=u;PWD=p",
     "Qualifier=/a;FileType=Temp;Protected=Yes;SuppressLogonDialog=Yes;Y2KSplit=50;"
     "Nullable=Unknown;Variables={A=1;B=2};Environment=E1;PromptEnvironment=No;CompliantSql=Yes;"
     "UID=u;PWD=p",
     "DBQ=/a;FileType=Temp;Protected=Yes;SuppressLogonDialog=Yes;Y2KSplit=50;Nullable=Unknown;"
     "Variables={A=1;B=2};Environment=E1;PromptEnvironment=No;CompliantSql=Yes;UID=u;PWD=p"},
    // Nested braces read back as they were given.
    {"DBQ={/a{;}b};FileType=Temp;Protected=No", "Qualifier={/a{;}b};FileType=Temp;Nullable=Unknown",
     "DBQ={/a{;}b};FileType=Temp;Protected=No;Nullable=Unknown"},
};

TEST_F(DriverTest, ConnectionStringsBecomeLogonAttributesAndCompletedStrings) {
    for (const ConnectCase& c : kConnectCases) {
        SCOPED_TRACE(c.in);
        // A new fake for each case, so the single logon expected below is the one of this round.
        UseFake();
        std::string out;
        SQLSMALLINT length = -1;
        ASSERT_EQ(DriverConnect(c.in, &out, 1024, &length), SQL_SUCCESS)
            << States(SQL_HANDLE_DBC, dbc_);
        auto attributes = ConnectAttributes();
        // Exactly one logon, checked before the first element is read.
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(WithoutSystemUser(attributes[0]), ks::brisant::fake::CompletedLogon(c.logon));
        EXPECT_EQ(out, c.out);
        // The buffer of 1024 holds each of these strings whole, so the length told is the length
        // received.
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(out.size()));
        // Frees the handle for the next round: a second connect on a connected handle is refused.
        ASSERT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
        EXPECT_TRUE(fake_->Mismatches().empty());
    }
}

TEST_F(DriverTest, TheSystemUserEndsTheLogonAttributes) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    std::string user = ks::driver::SystemUserName();
    // Without this check an empty name could compare equal to a key that is not there.
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(ks::test::driver::Pairs(ConnectAttributes().at(0))["SystemUser"], user);
}

TEST_F(DriverTest, ACutCompletedStringKeepsItsFullLength) {
    UseFake();
    std::string out;
    SQLSMALLINT length = -1;
    // Ten bytes hold nine characters and the NUL, just "DBQ=/data".
    ASSERT_EQ(DriverConnect("DBQ=/data;FileType=Temp;Protected=No", &out, 10, &length),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(out, "DBQ=/data");
    // The length is that of the uncut string, 53, from which a caller can tell how large a buffer
    // it needs.
    EXPECT_EQ(length,
              static_cast<SQLSMALLINT>(
                  std::string("DBQ=/data;FileType=Temp;Protected=No;Nullable=Unknown").size()));
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "01004");
}

// Strings that cannot be passed on as given are refused before any logon.
struct RefusedCase {
    // A std::string and not a pointer, because one case holds a NUL in its middle and another is
    // built at run time.
    std::string in;
    const char* state;
};

TEST_F(DriverTest, StringsThatCannotBePassedOnAsGivenAreRefused) {
    // A closing brace in a value without braces is refused, in DSN as in other keys, and so is a
    // value of 100000 characters. The last case counts 21: twenty characters, the NUL after "/a"
    // among them, and the literal's own NUL. Text follows that first NUL, which sets it apart from
    // NULs that only trail.
    const RefusedCase cases[] = {
        {"DBQ=a}b;FileType=Temp;Protected=No", "HY000"},
        {"Environment=E}1;Protected=No", "HY000"},
        {"DSN=a}b;DBQ=/x", "HY000"},
        {"DBQ=/a;Variables=" + std::string(100000, 'v'), "HY000"},
        {std::string("DBQ=/a\0;Protected=No", 21), "HY090"},
    };
    for (const RefusedCase& c : cases) {
        // Cut to 40 characters to keep the very long case out of the failure output.
        SCOPED_TRACE(c.in.substr(0, 40));
        // The list of logon steps is empty: no logon is due.
        UseFake({});
        EXPECT_EQ(DriverConnect(c.in), SQL_ERROR);
        EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), c.state);
        // The message is evaluated only when the expectation fails, that is when there is a first
        // element for at(0) to give.
        EXPECT_TRUE(ConnectAttributes().empty()) << ConnectAttributes().at(0).substr(0, 200);
        // Disconnecting succeeds even though no connection was made.
        EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
    }
}

TEST_F(DriverTest, AUserNameCannotAddLogonAttributes) {
    UseFake({});
    // Simply put between braces this would read PWD={x};Protected=No;y={}: the value would end
    // after the x, and Protected=No would stand as an attribute of its own.
    const char* password = "x};Protected=No;y={";
    EXPECT_EQ(SQLConnect(dbc_, Text("NoSuchSource"), SQL_NTS, Text("ann"), SQL_NTS, Text(password),
                         SQL_NTS),
              SQL_ERROR);
    auto records = Diagnostics(SQL_HANDLE_DBC, dbc_);
    ASSERT_EQ(records.size(), 1u);
    // The message of the refusal must not repeat the password, as diagnostics may end up in logs.
    EXPECT_EQ(records[0].text.find(password), std::string::npos) << "the password is shown";
    EXPECT_TRUE(ConnectAttributes().empty());
}

TEST_F(DriverTest, TrailingNulsOfAGivenLengthAreNoPartOfTheString) {
    UseFake();
    // The count of 9 is six characters and three NULs; without it the string would end at the
    // first NUL.
    const std::string in("DBQ=/a\0\0\0", 9);
    std::string out;
    ASSERT_EQ(DriverConnect(in, &out), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
    EXPECT_EQ(out, "DBQ=/a;FileType=Undefined;Protected=No;Nullable=Unknown");
}

TEST_F(DriverTest, ASecondConnectIsRefusedAndKeepsTheFirst) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    // Refused by the state of the handle, before the new string gets as far as a logon: the count
    // below stays at 1.
    EXPECT_EQ(DriverConnect("DBQ=/b"), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "08002");
    char dsn[16] = "x";
    // The first connection still answers after the refusal.
    EXPECT_EQ(SQLGetInfo(dbc_, SQL_DATA_SOURCE_NAME, dsn, sizeof dsn, nullptr), SQL_SUCCESS);
    EXPECT_EQ(ConnectAttributes().size(), 1u);
    EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
}

TEST_F(DriverTest, ARefusedLogonWithoutADialogIsAnError) {
    // The data source refuses a user id or password with code 99.
    {
        ks::brisant::fake::ConnectStep refused;
        ks::brisant::fake::Diagnostic answer;
        answer.code = DBC_NEED_DATA;
        refused.diagnostics.push_back(answer);
        // Two steps, one for each of the two connects below.
        UseFake({refused, refused});
        EXPECT_EQ(DriverConnect("DBQ=/a;UID=ann;PWD=wrong"), SQL_ERROR);
        auto records = Diagnostics(SQL_HANDLE_DBC, dbc_);
        ASSERT_FALSE(records.empty());
        // The last record is the one compared, since others may come before it.
        EXPECT_EQ(records.back().state, "28000");
        EXPECT_EQ(records.back().text, "[KESTRUM][Brisant]Invalid user id or password");
        // The same refusal through SQLConnect. A data source without a section does not stop the
        // connect before the logon, so the state is again that of the refused user.
        EXPECT_EQ(SQLConnect(dbc_, Text("NoSuchSource"), SQL_NTS, Text("ann"), SQL_NTS,
                             Text("wrong"), SQL_NTS),
                  SQL_ERROR);
        EXPECT_EQ(Diagnostics(SQL_HANDLE_DBC, dbc_).back().state, "28000");
    }
}

TEST_F(DriverTest, BrowseConnectConnectsNothingAndSaysSo) {
    // The text and the -1 are there to be found unchanged: the call may write neither output.
    char out[16] = "untouched";
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLBrowseConnect(dbc_, Text("DBQ=/a"), SQL_NTS, reinterpret_cast<SQLCHAR*>(out),
                               sizeof out, &length),
              SQL_ERROR);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(length, -1);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HYC00");
}

TEST_F(DriverTest, ConnectionAttributes) {
    struct Case {
        SQLINTEGER attribute;
        SQLUINTEGER initial;
        SQLUINTEGER set;
        // Setting succeeds for every attribute listed, but not each one keeps the value.
        // Autocommit reads back as set, while the access mode still reads SQL_MODE_READ_WRITE
        // after SQL_MODE_READ_ONLY was accepted.
        SQLUINTEGER after;  // what is read back after setting
    };
    const Case cases[] = {
        {SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_WRITE, SQL_MODE_READ_ONLY, SQL_MODE_READ_WRITE},
        {SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_OFF, SQL_ASYNC_ENABLE_ON, SQL_ASYNC_ENABLE_ON},
        {SQL_ATTR_AUTO_IPD, SQL_TRUE, SQL_FALSE, SQL_TRUE},
        {SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON, SQL_AUTOCOMMIT_OFF, SQL_AUTOCOMMIT_OFF},
        {SQL_ATTR_CONNECTION_DEAD, SQL_CD_FALSE, SQL_CD_TRUE, SQL_CD_FALSE},
        {SQL_ATTR_CONNECTION_TIMEOUT, 0, 30, 30},
        {SQL_ATTR_LOGIN_TIMEOUT, 0, 30, 0},
        {SQL_ATTR_METADATA_ID, SQL_FALSE, SQL_TRUE, SQL_FALSE},
        {SQL_ATTR_PACKET_SIZE, 0, 4096, 0},
        {SQL_ATTR_TRANSLATE_OPTION, 0, 1, 0},
        {SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_COMMITTED, SQL_TXN_READ_UNCOMMITTED,
         SQL_TXN_READ_UNCOMMITTED},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so an answer that was not written shows. It is put back
        // before the second read for the same reason.
        SQLUINTEGER value = 0xDEADBEEF;
        ASSERT_EQ(SQLGetConnectAttr(dbc_, c.attribute, &value, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(value, c.initial) << c.attribute;
        // An integer attribute travels in the pointer argument itself, not behind it; going
        // through uintptr_t widens it to the size of a pointer first.
        ASSERT_EQ(
            SQLSetConnectAttr(dbc_, c.attribute,
                              reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(c.set)), 0),
            SQL_SUCCESS);
        value = 0xDEADBEEF;
        ASSERT_EQ(SQLGetConnectAttr(dbc_, c.attribute, &value, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(value, c.after) << c.attribute;
    }
    // The catalog is accepted in the same way, and reads back empty.
    ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, Text("cat"), SQL_NTS), SQL_SUCCESS);
    char catalog[8] = "x";
    SQLINTEGER length = -1;
    ASSERT_EQ(SQLGetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog, &length),
              SQL_SUCCESS);
    EXPECT_STREQ(catalog, "");
    EXPECT_EQ(length, 0);
    // A window handle is as wide as a pointer.
    SQLULEN quiet = ~SQLULEN{0};
    // All bits are set beforehand, so an answer of only 32 bits would leave the upper half of a
    // 64-bit value set and fail the comparison with 0.
    ASSERT_EQ(SQLGetConnectAttr(dbc_, SQL_ATTR_QUIET_MODE, &quiet, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(quiet, 0u);
}

TEST_F(DriverTest, LengthsThatAreNeitherACountNorNulTerminatedAreRefused) {
    UseFake({});
    // Of the negative lengths only SQL_NTS has a meaning for these strings, so -7 is an error and
    // not a string to measure.
    EXPECT_EQ(SQLDriverConnect(dbc_, nullptr, Text("DBQ=/a"), -7, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY090");
    // Here the data source name and the password are in order; the length of the user name alone
    // refuses the call.
    EXPECT_EQ(SQLConnect(dbc_, Text("D"), SQL_NTS, Text("ann"), -5, Text("pw"), SQL_NTS),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY090");
    EXPECT_TRUE(ConnectAttributes().empty());
}

}  // namespace
