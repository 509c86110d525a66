// Every C type of the bindings goes into a real table as a parameter and
// comes back through a bound column, NULL included.
#include <cstring>
#include <vector>

#include "generator/client/dbslocal.h"
#include "tests/client/client_fixture.h"

namespace {

using ks::test::DatabaseTest;
using ks::test::StatesAndCodes;

using Bytes = std::vector<unsigned char>;

// Copies the object representation, so T must be trivially copyable. The results are compared byte
// by byte, which means that padding inside T would count as well.
template <typename T>
Bytes BytesOf(const T& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// 12345 is 0x3039, stored with the low byte first: val[0] is 0x39 and val[1] is 0x30. The scale
// stays 0 from the initialisation, and sign 1 means positive.
Bytes Numeric12345() {
    SQL_NUMERIC_STRUCT n{};
    n.precision = 10;
    n.sign = 1;
    n.val[0] = 12345 & 0xff;
    n.val[1] = 12345 >> 8;
    return BytesOf(n);
}

// One C type with the column that stores it on each database. The value is kept as raw bytes so
// that a single routine can handle numbers, structures and texts alike.
struct Case {
    const char* name;
    std::int16_t ctype;
    const char* columns[3];  // column type on SQLite, PostgreSQL, MariaDB
    Bytes value;
    bool variable;              // the indicator gives the length (char and binary)
    unsigned refusedBy = 0;     // drivers that cannot store the C type
    unsigned readAsTextBy = 0;  // drivers that fetch it as text, cut with "01004"
};

// Bits for refusedBy and readAsTextBy. They must match 1 << db with the index used for columns:
// SQLite is 0 and MariaDB is 2, so PostgreSQL would be 2.
constexpr unsigned kSqlite = 1, kMariaDB = 4;

// Where a database has no unsigned type, a wider column is chosen: 60000 does not fit int2 and
// goes into int4, and 3000000000 goes into int8. The unsigned big integer stays below
// 9223372036854775807, so a signed bigint can hold it. The floating-point values are exact in
// binary and can be compared bytewise.
const Case kCases[] = {
    {"char",
     1,
     {"varchar(40)", "varchar(40)", "varchar(40)"},
     Bytes{'K', 'e', 's', 't', 'r', 'u', 'm', ' ', 't', 'e', 'x', 't'},
     true},
    {"numeric",
     2,
     {"numeric(10,0)", "numeric(10,0)", "decimal(10,0)"},
     Numeric12345(),
     false,
     kSqlite | kMariaDB},
    {"long", 4, {"integer", "int4", "int"}, BytesOf<std::int32_t>(-123456), false},
    {"signed long", -16, {"integer", "int4", "int"}, BytesOf<std::int32_t>(-654321), false},
    {"unsigned long",
     -18,
     {"integer", "int8", "int unsigned"},
     BytesOf<std::uint32_t>(3000000000u),
     false},
    {"short", 5, {"smallint", "int2", "smallint"}, BytesOf<std::int16_t>(-1234), false},
    {"signed short", -15, {"smallint", "int2", "smallint"}, BytesOf<std::int16_t>(-4321), false},
    {"unsigned short",
     -17,
     {"integer", "int4", "smallint unsigned"},
     BytesOf<std::uint16_t>(60000),
     false},
    {"float", 7, {"real", "float4", "float"}, BytesOf<float>(1.5f), false},
    {"double", 8, {"double", "float8", "double"}, BytesOf<double>(-2.25e10), false},
    {"date", 9, {"date", "date", "date"}, BytesOf(DATE_STRUCT{2026, 12, 12}), false},
    {"type date", 91, {"date", "date", "date"}, BytesOf(DATE_STRUCT{1999, 1, 31}), false},
    {"time", 10, {"time", "time", "time"}, BytesOf(TIME_STRUCT{13, 45, 30}), false},
    {"type time", 92, {"time", "time", "time"}, BytesOf(TIME_STRUCT{0, 0, 1}), false},
    {"timestamp",
     11,
     {"timestamp", "timestamp", "datetime"},
     BytesOf(TIMESTAMP_STRUCT{2026, 12, 12, 13, 45, 30, 0}),
     false},
    {"type timestamp",
     93,
     {"timestamp", "timestamp", "datetime"},
     BytesOf(TIMESTAMP_STRUCT{2000, 2, 29, 23, 59, 59, 0}),
     false},
    {"binary", -2, {"blob", "bytea", "varbinary(16)"}, Bytes{0, 1, 2, 0xfe, 0xff}, true},
    {"tinyint", -6, {"tinyint", "int2", "tinyint"}, BytesOf<std::int8_t>(-12), false},
    {"signed tinyint", -26, {"tinyint", "int2", "tinyint"}, BytesOf<std::int8_t>(-100), false},
    {"unsigned tinyint",
     -28,
     {"integer", "int2", "tinyint unsigned"},
     BytesOf<std::uint8_t>(200),
     false},
    {"bit", -7, {"bit", "bool", "bit(1)"}, BytesOf<std::uint8_t>(1), false},
    {"GUID",
     -11,
     {"varchar(36)", "uuid", "uuid"},
     BytesOf(SQLGUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}),
     false,
     kSqlite,
     kMariaDB},
    {"signed big integer",
     -25,
     {"bigint", "int8", "bigint"},
     BytesOf<std::int64_t>(-9000000000123),
     false},
    {"unsigned big integer",
     -27,
     {"bigint", "int8", "bigint unsigned"},
     BytesOf<std::uint64_t>(9000000000000000123u),
     false},
};

// The value as read back: a numeric's precision is the driver's choice.
Bytes Comparable(const Case& c, Bytes bytes) {
    // The precision is the first byte of SQL_NUMERIC_STRUCT. It is cleared on both sides of the
    // comparison, so the remaining bytes must still match.
    if (c.ctype == SQL_C_NUMERIC) {
        bytes[0] = 0;
    }
    return bytes;
}

TEST_P(DatabaseTest, EveryCTypeRoundTripsThroughATable) {
    // Index into Case::columns and bit number for the driver masks.
    int db = IsSqlite() ? 0 : IsPostgres() ? 1 : 2;
    // A failed ASSERT returns from the enclosing function. Inside the lambda it ends only the
    // current case, and the loop goes on with the next.
    auto roundTrip = [&](const Case& c) {
        std::string table = CreateTable(std::string("id integer, v ") + c.columns[db]);
        PDBSSTATEMENT_S insert = Statement();
        std::string sql = "INSERT INTO " + table + " (id, v) VALUES (?, ?)";
        ASSERT_EQ(DBSPrepareS(queue_, insert, sql.c_str(), DBC_NTS), DBC_SUCCESS);

        std::int32_t id = 1;
        Bytes value = c.value;
        auto length = static_cast<std::int32_t>(value.size());
        // The bindings hold pointers to id and value, so these variables must live until the
        // second execution is done.
        DBSBINDING_S params[2] = {{4, 0, 0, 0, nullptr, sizeof id, sizeof id, &id},
                                  {c.ctype, 0, 0, 0, nullptr, length, length, value.data()}};
        DBSBINDINGS_S bound{2, 2, params};
        ASSERT_EQ(DBSBindParamsS(queue_, insert, &bound), DBC_SUCCESS) << StatesAndCodes(queue_);
        if (c.refusedBy & (1u << db)) {
            // The driver's refusal reaches the queue as an error with its state.
            EXPECT_EQ(DBSExecuteS(queue_, insert), DBC_ERROR);
            // The records are drained once and kept, because both the code and the state of the
            // first are examined.
            auto records = ks::test::DrainQueue(queue_);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records[0].code, DBC_ERROR);
            EXPECT_NE(records[0].state, "00000");
            return;
        }
        ASSERT_EQ(DBSExecuteS(queue_, insert), DBC_SUCCESS) << StatesAndCodes(queue_);
        // The bound buffers are read again at each execution.
        id = 2;
        // The indicator -1 marks NULL. The buffer still holds the old value, which must not reach
        // the second row.
        params[1].indicator = -1;
        ASSERT_EQ(DBSExecuteS(queue_, insert), DBC_SUCCESS) << StatesAndCodes(queue_);
        Free(insert);

        PDBSSTATEMENT_S select = Statement();
        sql = "SELECT id, v FROM " + table + " ORDER BY id";
        ASSERT_EQ(DBSExecDirectS(queue_, select, sql.c_str(), DBC_NTS), DBC_SUCCESS);
        std::int32_t gotId = 0;
        // Char and binary get 30 spare bytes, which leaves room for the NUL of a text and shows
        // that the indicator reports the real length, not the buffer size. The filler 0xAA keeps
        // an unwritten buffer from passing as a result.
        Bytes got(value.size() + (c.variable ? 30 : 0), 0xAA);
        DBSBINDING_S columns[2] = {
            {-16, 0, 0, 0, nullptr, sizeof gotId, 0, &gotId},
            {c.ctype, 0, 0, 0, nullptr, static_cast<std::int32_t>(got.size()), 0, got.data()}};
        DBSBINDINGS_S out{2, 2, columns};
        ASSERT_EQ(DBSBindColumnsS(queue_, select, &out), DBC_SUCCESS);
        // The buffer has the 16 bytes of a SQLGUID, too few for the 36 characters of its text
        // form, hence the truncation warning instead of a value to compare.
        if (c.readAsTextBy & (1u << db)) {
            EXPECT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS_WITH_INFO);
            EXPECT_EQ(StatesAndCodes(queue_), "01004:1");
            return;
        }
        ASSERT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS) << StatesAndCodes(queue_);
        EXPECT_EQ(gotId, 1);
        if (c.variable) {
            EXPECT_EQ(columns[1].indicator, length);
            // Drops the spare bytes before the comparison. Shrinking a vector does not move its
            // storage, so the pointer bound in columns[1] stays valid for the next fetch.
            got.resize(value.size());
        }
        EXPECT_EQ(Comparable(c, got), Comparable(c, value));
        ASSERT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS) << StatesAndCodes(queue_);
        EXPECT_EQ(gotId, 2);
        EXPECT_EQ(columns[1].indicator, -1);
        EXPECT_EQ(DBSFetchS(queue_, select), DBC_NO_DATA);
        // Reaching the end of the rows is expected, so its code is reset before the check that the
        // queue holds nothing else.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        Free(select);
        EXPECT_EQ(StatesAndCodes(queue_), "");
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.columns[db]);
        roundTrip(c);
        // Clears what a failed or early-ended case left behind, so that the next one starts with
        // an empty queue.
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
    // Starts as unknown, so only an explicit answer from the driver can count as not nullable.
    SQLSMALLINT sqltype = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    // The description is requested only if the connection supports it, and its answer counts only
    // if the call succeeded. It needs the statement prepared above.
    bool notNullable = Conn()->local->describeparams &&
                       SQL_SUCCEEDED(SQLDescribeParam(insert->local->stmt, 1, &sqltype, &size,
                                                      &digits, &nullable)) &&
                       nullable == SQL_NO_NULLS;
    std::int32_t value = 77;
    // The indicator says NULL while the buffer holds 77. Reading 0 back later shows that neither
    // the buffer nor its old content was used.
    DBSBINDING_S param{-16, 0, 0, 0, nullptr, sizeof value, -1, &value};
    DBSBINDINGS_S params{1, 1, &param};
    ASSERT_EQ(DBSBindParamsS(queue_, insert, &params), DBC_SUCCESS) << StatesAndCodes(queue_);
    DBCRETURN code = DBSExecuteS(queue_, insert);
    // The outcome is already in code, and in one of the two branches an error message is expected.
    DBCFreeMsgsS(queue_);
    if (!notNullable) {
        EXPECT_EQ(code, DBC_ERROR) << "the database accepted NULL in a NOT NULL column";
        return;
    }
    EXPECT_EQ(code, DBC_SUCCESS);
    PDBSSTATEMENT_S select = Statement();
    sql = "SELECT n FROM " + table;
    // Differs from the expected 0, so a fetch that writes nothing is noticed.
    std::int32_t stored = -1;
    DBSBINDING_S column{-16, 0, 0, 0, nullptr, sizeof stored, 0, &stored};
    DBSBINDINGS_S columns{1, 1, &column};
    DBSExecDirectS(queue_, select, sql.c_str(), DBC_NTS);
    DBSBindColumnsS(queue_, select, &columns);
    EXPECT_EQ(DBSFetchS(queue_, select), DBC_SUCCESS);
    EXPECT_EQ(stored, 0);
}

}  // namespace
