// The connection information equals what the driver answers.
#include <map>

#include "tests/dbsclient/client_fixture.h"

namespace {

using ks::test::DatabaseTest;
using ks::test::DirectOdbc;

// Gives a null pointer a printable form, since building a std::string from null is undefined. The
// expected side uses the same "(null)" for a type the driver does not offer, so the two compare
// equal.
std::string Str(const char* text) {
    return text != nullptr ? text : "(null)";
}

// The first row of each SQL type in the driver's type list that is neither
// unsigned nor auto-unique: its name and whether it takes create parameters.
std::map<int, std::pair<std::string, bool>> FirstPlainTypes(const DirectOdbc& odbc) {
    std::map<int, std::pair<std::string, bool>> types;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // The statement is allocated on the direct ODBC connection, so the list comes from the driver
    // without passing through the client calls under test.
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc(), &stmt);
    SQLGetTypeInfo(stmt, SQL_ALL_TYPES);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        char name[128] = {}, params[256] = {};
        SQLSMALLINT type = 0, unsignedAttr = 0, autoUnique = 0;
        SQLLEN nameInd = 0, typeInd = 0, paramsInd = 0, unsignedInd = 0, autoInd = 0;
        // Columns of the ODBC type list: 1 is the name, 2 the SQL type, 6 the create parameters,
        // 10 the unsigned attribute and 12 the auto-unique value. They are read in ascending order
        // because a driver need not support SQLGetData in any other.
        SQLGetData(stmt, 1, SQL_C_CHAR, name, sizeof name, &nameInd);
        SQLGetData(stmt, 2, SQL_C_SSHORT, &type, 0, &typeInd);
        SQLGetData(stmt, 6, SQL_C_CHAR, params, sizeof params, &paramsInd);
        SQLGetData(stmt, 10, SQL_C_SSHORT, &unsignedAttr, 0, &unsignedInd);
        SQLGetData(stmt, 12, SQL_C_SSHORT, &autoUnique, 0, &autoInd);
        // A null attribute means that it does not apply to the type, as with character types, so
        // such a row counts as plain. A null name or type rules the row out.
        bool plain = nameInd != SQL_NULL_DATA && typeInd != SQL_NULL_DATA &&
                     (unsignedInd == SQL_NULL_DATA || unsignedAttr == 0) &&
                     (autoInd == SQL_NULL_DATA || autoUnique != 1);
        // The first plain row wins; later rows of the same SQL type are ignored.
        if (plain && !types.contains(type)) {
            types[type] = {name, paramsInd != SQL_NULL_DATA && params[0] != '\0'};
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return types;
}

TEST_P(DatabaseTest, ConnectionInformationIsTheDriversAnswer) {
    PDBSINFO_S info = DBSGetConnectInfoS(queue_, Conn());
    ASSERT_NE(info, nullptr);
    DirectOdbc odbc(connection_);
    ASSERT_TRUE(odbc.ok());

    EXPECT_EQ(Str(info->dbmsname), odbc.Text(SQL_DBMS_NAME));
    EXPECT_EQ(Str(info->dbmsversion), odbc.Text(SQL_DBMS_VER));
    EXPECT_EQ(Str(info->drivername), odbc.Text(SQL_DRIVER_NAME));
    EXPECT_EQ(Str(info->driverversion), odbc.Text(SQL_DRIVER_VER));
    EXPECT_EQ(Str(info->driverodbcversion), odbc.Text(SQL_DRIVER_ODBC_VER));
    EXPECT_EQ(Str(info->quotechar), odbc.Text(SQL_IDENTIFIER_QUOTE_CHAR));

    // Both are bit masks. The comparisons below turn each tested bit into true or false, so the
    // information record must hold exactly 1 or 0, not the masked bit.
    SQLUINTEGER createTable = odbc.Bits(SQL_CREATE_TABLE), ddlIndex = odbc.Bits(SQL_DDL_INDEX);
    EXPECT_EQ(info->createtable, (createTable & SQL_CT_CREATE_TABLE) != 0);
    EXPECT_EQ(info->tableconstraints, (createTable & SQL_CT_TABLE_CONSTRAINT) != 0);
    EXPECT_EQ(info->createindex, (ddlIndex & SQL_DI_CREATE_INDEX) != 0);
    EXPECT_EQ(info->dropindex, (ddlIndex & SQL_DI_DROP_INDEX) != 0);
    // What the drivers are known to say, so that the comparisons mean
    // something: only PostgreSQL's driver offers table constraints, and
    // MariaDB's marks every integer type auto-unique, which leaves no name.
    EXPECT_EQ(info->tableconstraints, IsPostgres() ? 1 : 0);
    EXPECT_EQ(info->createtable, 1);
    EXPECT_EQ(info->integername == nullptr, IsMariaDB());

    auto types = FirstPlainTypes(odbc);
    struct Slot {
        int sqltype;
        const char* name;
    };
    // Only the first element spells out Slot, and the element type of the whole list is deduced
    // from it, so it must stay that way if the rows are reordered.
    for (const Slot& slot : {Slot{SQL_CHAR, info->charname},
                             {SQL_NUMERIC, info->numericname},
                             {SQL_DECIMAL, info->decimalname},
                             {SQL_INTEGER, info->integername},
                             {SQL_SMALLINT, info->smallintname},
                             {SQL_FLOAT, info->floatname},
                             {SQL_REAL, info->realname},
                             {SQL_DOUBLE, info->doublename},
                             {SQL_VARCHAR, info->varcharname},
                             {SQL_TINYINT, info->tinyintname},
                             {SQL_BINARY, info->binaryname},
                             {SQL_VARBINARY, info->varbinaryname},
                             {SQL_LONGVARBINARY, info->longvarbinaryname},
                             {SQL_LONGVARCHAR, info->longvarcharname}}) {
        // Testing contains first keeps operator[] from adding an empty entry. Both a missing type
        // and an empty name are expected as a null pointer in the record.
        std::string expected = types.contains(slot.sqltype) && !types[slot.sqltype].first.empty()
                                   ? types[slot.sqltype].first
                                   : "(null)";
        EXPECT_EQ(Str(slot.name), expected) << "SQL type " << slot.sqltype;
    }
    // If the driver lists no such type, operator[] adds an entry whose flag is false, so 0 is
    // expected for it.
    EXPECT_EQ(info->longvarcharparams, types[SQL_LONGVARCHAR].second);
    EXPECT_EQ(info->longvarbinaryparams, types[SQL_LONGVARBINARY].second);
    EXPECT_EQ(ks::test::StatesAndCodes(queue_), "");
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

// The call must fail on the error already registered, although the connection itself is good. Once
// the code is reset the same call succeeds, so the refusal leaves the connection usable.
TEST_P(DatabaseTest, ConnectionInformationIsRefusedWhileTheQueueHoldsAnError) {
    ASSERT_NE(Conn(), nullptr);
    DBCRegisterMsgCodeS(queue_, DBC_ERROR);
    EXPECT_EQ(DBSGetConnectInfoS(queue_, Conn()), nullptr);
    DBCResetMsgCodeS(queue_, DBC_ERROR);
    EXPECT_NE(DBSGetConnectInfoS(queue_, Conn()), nullptr);
}

// googletest applies this to every DatabaseTest case linked into the program, including those in
// other source files. A second instantiation would run them again.
INSTANTIATE_TEST_SUITE_P(Databases, DatabaseTest, ::testing::ValuesIn(ks::test::kDatabases));

}  // namespace
