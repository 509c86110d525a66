// Every C type of the bindings goes into a real table as a parameter and
// comes back through a bound column, NULL included.
#include <cstring>
#include <vector>

#include "generator/client/local/dbslocal.h"
#include "tests/dbsclient/client_fixture.h"
#include "tests/dbsclient/ctype_cases.h"

namespace {

using ks::test::DatabaseTest;
using ks::test::StatesAndCodes;

using ks::test::Bytes;
using ks::test::CTypeCase;
using ks::test::kCases;

// The value as read back: a numeric's precision is the driver's choice.
Bytes Comparable(const CTypeCase& c, Bytes bytes) {
    // SQL_NUMERIC_STRUCT begins with its one-byte precision. Clearing that byte in both the sent
    // and the fetched value leaves scale, sign and digits to be compared.
    if (c.ctype == SQL_C_NUMERIC) {
        bytes[0] = 0;
    }
    return bytes;
}

TEST_P(DatabaseTest, EveryCTypeRoundTripsThroughATable) {
    // The number selects the column type in c.columns and the bit in the refusedBy and
    // readAsTextBy masks: PostgreSQL is 1, so its bit is 1u << 1 = 2.
    int db = IsSqlite() ? 0 : IsPostgres() ? 1 : 2;
    // A failed ASSERT returns from the enclosing function. Inside a lambda that ends one case, and
    // the loop below goes on with the next type.
    auto roundTrip = [&](const CTypeCase& c) {
        std::string table = CreateTable(std::string("id integer, v ") + c.columns[db]);
        PDBSSTATEMENT_S insert = Statement();
        std::string sql = "INSERT INTO " + table + " (id, v) VALUES (?, ?)";
        ASSERT_EQ(DBSPrepareS(queue_, insert, sql.c_str(), DBC_NTS), DBC_SUCCESS);

        std::int32_t id = 1;
        Bytes value = c.value;
        auto length = static_cast<std::int32_t>(value.size());
        // For parameters the size is the room in the buffer and the indicator the length of the
        // value; here the two are equal, since each buffer holds exactly its value.
        DBSBINDING_S params[2] = {{4, 0, 0, 0, nullptr, sizeof id, sizeof id, &id},
                                  {c.ctype, 0, 0, 0, nullptr, length, length, value.data()}};
        DBSBINDINGS_S bound{2, 2, params};
        ASSERT_EQ(DBSBindParamsS(queue_, insert, &bound), DBC_SUCCESS) << StatesAndCodes(queue_);
        if (c.refusedBy & (1u << db)) {
            // The driver's refusal reaches the queue as an error with its state.
            EXPECT_EQ(DBSExecuteS(queue_, insert), DBC_ERROR);
            auto records = ks::test::DrainQueue(queue_);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records[0].code, DBC_ERROR);
            EXPECT_NE(records[0].state, "00000");
            return;
        }
        ASSERT_EQ(DBSExecuteS(queue_, insert), DBC_SUCCESS) << StatesAndCodes(queue_);
        // The bound buffers are read again at each execution.
        id = 2;
        // An indicator of -1 means NULL. With the id changed as well, the second execution inserts
        // the row (2, NULL) without a new bind.
        params[1].indicator = -1;
        ASSERT_EQ(DBSExecuteS(queue_, insert), DBC_SUCCESS) << StatesAndCodes(queue_);
        Free(insert);

        PDBSSTATEMENT_S select = Statement();
        sql = "SELECT id, v FROM " + table + " ORDER BY id";
        ASSERT_EQ(DBSExecDirectS(queue_, select, sql.c_str(), DBC_NTS), DBC_SUCCESS);
        std::int32_t gotId = 0;
        // Variable-length types get 30 spare bytes, so a 10-byte value is read into 40 and its
        // real length must come from the indicator. The 0xAA filling keeps bytes the fetch never
        // wrote from passing as data.
        Bytes got(value.size() + (c.variable ? 30 : 0), 0xAA);
        DBSBINDING_S columns[2] = {
            {-16, 0, 0, 0, nullptr, sizeof gotId, 0, &gotId},
            {c.ctype, 0, 0, 0, nullptr, static_cast<std::int32_t>(got.size()), 0, got.data()}};
        DBSBINDINGS_S out{2, 2, columns};
        ASSERT_EQ(DBSBindColumnsS(queue_, select, &out), DBC_SUCCESS);
        // Where the value comes back as text it does not fit the buffer, so the fetch succeeds
        // with the truncation warning 01004 and there are no original bytes to compare.
        if (c.readAsTextBy & (1u << db)) {
            EXPECT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS_WITH_INFO);
            EXPECT_EQ(StatesAndCodes(queue_), "01004:1");
            return;
        }
        ASSERT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS) << StatesAndCodes(queue_);
        EXPECT_EQ(gotId, 1);
        if (c.variable) {
            EXPECT_EQ(columns[1].indicator, length);
            // Shrinking a vector does not reallocate, so the data pointer bound in columns[1]
            // stays valid for the fetch of the second row. Growing it here could leave that
            // binding dangling.
            got.resize(value.size());
        }
        EXPECT_EQ(Comparable(c, got), Comparable(c, value));
        ASSERT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS) << StatesAndCodes(queue_);
        EXPECT_EQ(gotId, 2);
        // For NULL the indicator is the whole result; the value buffer is not looked at.
        EXPECT_EQ(columns[1].indicator, -1);
        EXPECT_EQ(DBSFetchS(queue_, select), DBC_NO_DATA);
        // The no-data code would otherwise remain in the queue through the free and into the
        // requests that follow.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        Free(select);
        EXPECT_EQ(StatesAndCodes(queue_), "");
    };
    for (const CTypeCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.columns[db]);
        roundTrip(c);
        // A refused, truncated or failed case can leave messages behind, and an error still in the
        // queue would make the requests of the next type fail.
        DBCFreeMsgsS(queue_);
    }
}

}  // namespace

namespace {

// NULL for a parameter the driver describes as not nullable is bound as the
// zero constant of its C type; otherwise the database refuses the NULL.
TEST_P(DatabaseTest, NullForANotNullableParameterFollowsTheDriversDescription) {
    std::string table = CreateTable("n integer not null");
    PDBSSTATEMENT_S insert = Statement();
    std::string sql = "INSERT INTO " + table + " (n) VALUES (?)";
    ASSERT_EQ(DBSPrepareS(queue_, insert, sql.c_str(), DBC_NTS), DBC_SUCCESS);
    SQLSMALLINT sqltype = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    // The test asks the driver directly which outcome to expect. Without describeparams, or when
    // the call fails, the && chain stops and the parameter counts as not known to refuse NULL.
    // ODBC numbers parameters from 1.
    bool notNullable = Conn()->local->describeparams &&
                       SQL_SUCCEEDED(SQLDescribeParam(insert->local->stmt, 1, &sqltype, &size,
                                                      &digits, &nullable)) &&
                       nullable == SQL_NO_NULLS;
    std::int32_t value = 77;
    // The indicator of -1 makes the parameter NULL although the buffer holds 77, so reading back 0
    // shows that the constant was sent and not the buffer.
    DBSBINDING_S param{-16, 0, 0, 0, nullptr, sizeof value, -1, &value};
    DBSBINDINGS_S params{1, 1, &param};
    ASSERT_EQ(DBSBindParamsS(queue_, insert, &params), DBC_SUCCESS) << StatesAndCodes(queue_);
    DBCRETURN code = DBSExecuteS(queue_, insert);
    // The code is kept first and the queue emptied after it, because either outcome is legitimate
    // here and a leftover error would spoil the SELECT.
    DBCFreeMsgsS(queue_);
    if (!notNullable) {
        EXPECT_EQ(code, DBC_ERROR) << "the database accepted NULL in a NOT NULL column";
        return;
    }
    EXPECT_EQ(code, DBC_SUCCESS);
    PDBSSTATEMENT_S select = Statement();
    sql = "SELECT n FROM " + table;
    // Starting from -1 keeps a fetch that writes nothing from looking like the expected zero.
    std::int32_t stored = -1;
    DBSBINDING_S column{-16, 0, 0, 0, nullptr, sizeof stored, 0, &stored};
    DBSBINDINGS_S columns{1, 1, &column};
    DBSExecDirectS(queue_, select, sql.c_str(), DBC_NTS);
    DBSBindColumnsS(queue_, select, &columns);
    EXPECT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS);
    EXPECT_EQ(stored, 0);
}

}  // namespace
