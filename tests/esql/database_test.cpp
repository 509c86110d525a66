// Translated programs on real databases: SQLite, PostgreSQL and MariaDB,
// each through its ODBC driver, in the order a precompiler calls the
// entries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/byteorder.h"
#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

constexpr int kChar = 1;
constexpr int kDecimal = 3;
constexpr int kInteger = 4;
constexpr int kSmallint = 5;
// Passed as the fifth argument of storage.Number, where the SQL type goes first, so that this 4
// and the 4 of kInteger never compete. A packed field holds two digits to a byte with the sign in
// the last half byte: 18 digits and a sign are 19 halves, hence the length of 10 that goes with
// them below.
constexpr int kPacked = 4;
constexpr int kComp5 = 6;

// The parameter is the database's name. It picks the connection string and, inside the tests, the
// expectations that differ from one driver to the next. GoogleTest builds a new fixture for each
// test and parameter, so that no table or connection name is carried over by the fixture itself.
class EsqlDatabaseTest : public ks::test::EsqlTest,
                         public ::testing::WithParamInterface<const char*> {
  protected:
    // Connects the program as `name`; false (with the test skipped or
    // failed) when the database cannot be had.
    bool Connect(EsqlProgram& program, const std::string& name = "MAIN") {
        std::string connection = ConnectionString(GetParam());
        if (connection.empty()) {
            return false;
        }
        // The EXPECT records a refused connection as a failure but does not leave the function.
        // The caller learns of it from the false returned and must stop there, since the
        // statements that follow need a current connection.
        program.Exec("CONNECT TO '" + connection + "' AS " + name);
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return program.code() == 0;
    }
    // Made once per fixture object, so that tests running on the same database work on tables of
    // their own. Each test creates this table and drops it at its end; a fatal assertion on the
    // way leaves it behind under a name that is not meant to be met again.
    std::string table_ = ks::test::UniqueName("esql");
};

// A column for DECIMAL(18,2) values kept exactly: SQLite keeps only fifteen
// digits of a number in a NUMERIC column, so there the digits stay text.
std::string ExactDecimal(const std::string& database) {
    // The host side stays a packed decimal in either case, so a test reads and writes the same
    // items on each database and the conversion between text and number falls to the runtime and
    // the driver.
    return database == "sqlite" ? "VARCHAR(24)" : "DECIMAL(18,2)";
}

// The decimal text of a numeric host item.
std::string ValueOf(const HostItem& item) {
    return ks::test::NumberIn(item);
}

// Takes the whole declared length, padding included, so the expected strings must carry the
// blanks: "CUSTOMER 8" is 10 characters and needs 20 blanks to equal a field of 30.
std::string TextOf(const HostItem& item) {
    return std::string(reinterpret_cast<const char*>(item.address),
                       static_cast<size_t>(item.length));
}

// Writes the value in the item's own representation, packed or binary, by way of the runtime's
// conversion. The item only points at its storage, so one item can be refilled and sent again. An
// ASSERT that fails here returns from this helper and not from the test, which goes on with the
// old value in the field.
void SetNumber(HostStorage&, HostItem& item, const std::string& value) {
    ks::esql::HostVar var = ks::test::HostVarOf(item);
    ks::cobol::Decimal decimal;
    ASSERT_EQ(ks::cobol::ParseDecimal(value, decimal), ks::cobol::ConvertStatus::kOk);
    ASSERT_EQ(ks::esql::StoreHostNumber(var, 0, decimal), ks::cobol::ConvertStatus::kOk);
}

void SetText(HostItem& item, const std::string& value) {
    // Blanks go in first, as in a COBOL MOVE, so that a shorter value leaves nothing of a longer
    // one before it. The copy is cut at the field's length.
    std::memset(item.address, ' ', static_cast<size_t>(item.length));
    std::memcpy(item.address, value.data(), std::min<size_t>(value.size(), item.length));
}

TEST_P(EsqlDatabaseTest, CustomerProgramInsertsSumsUpdatesAndRollsBack) {
    // Must come before the program connects. With autocommit on, each statement would be committed
    // by itself and the ROLLBACK checks further down would find their rows still there.
    SetSetting("SQL_ATTR_AUTOCOMMIT", 0);
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    EXPECT_NE(program.hdbc(), nullptr);
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ +
                 " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), AMOUNT " +
                 ExactDecimal(GetParam()) +
                 ", "
                 "CREATED CHAR(10), BONUS SMALLINT)'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // The table is committed on its own. PostgreSQL and SQLite treat CREATE TABLE as part of the
    // transaction, and a later ROLLBACK would otherwise be able to take the table with it.
    program.Exec("COMMIT WORK");
    ASSERT_EQ(program.code(), 0) << program.Outcome();

    HostStorage storage;
    HostItem id = storage.Number(kInteger, 9, 0, 4, kComp5);
    HostItem name = storage.Text(30);
    HostItem amount = storage.Number(kDecimal, 18, 2, 10, kPacked);
    HostItem created = storage.Text(10, "2026-12-14");
    HostItem bonus = storage.Number(kSmallint, 4, 0, 2, kComp5);
    // The copies of the item made for each call share this indicator, so setting it through the
    // pointer before Exec decides whether NULL or the field's value is sent.
    bonus.indicator = storage.Indicator();
    const std::string insert =
        "INSERT INTO " + table_ + " (ID, NAME, AMOUNT, CREATED, BONUS) VALUES (?, ?, ?, ?, ?)";
    // Sixteen digits are more than the fifteen a double is sure to keep, so a detour through
    // floating point could show in the sum. A thousand such amounts add up to about 1.23e18, still
    // within a long long's 9.22e18.
    const long long kBase = 1234567890123450;  // in cents: sixteen digits
    long long expected_sum = 0;
    for (int i = 1; i <= 1000; ++i) {
        SetNumber(storage, id, std::to_string(i));
        SetText(name, "CUSTOMER " + std::to_string(i));
        long long cents = kBase + i;
        expected_sum += cents;
        // Adding 100 and cutting off the first character keeps a leading zero in the cents. For i
        // = 55 the amount ends in 05: 100 + 5 gives "105", then "05", and the text is
        // 12345678901235.05. Without it the text would end in ".5", which is ten times as many
        // cents.
        SetNumber(storage, amount,
                  std::to_string(cents / 100) + "." + std::to_string(100 + cents % 100).substr(1));
        // The field gets a number in every round, also where the indicator then says NULL. Odd
        // rows send their value and even rows NULL, which makes the 500 nulls counted after the
        // fetch.
        SetNumber(storage, bonus, std::to_string(i % 1000));
        *bonus.indicator = i % 2 == 0 ? -1 : 0;
        program.Exec(insert, {id, name, amount, created, bonus});
        ASSERT_EQ(program.code(), 0) << i << ": " << program.Outcome();
        ASSERT_EQ(program.rows(), 1);
    }
    program.Exec("COMMIT");
    ASSERT_EQ(program.code(), 0) << program.Outcome();

    // A cursor to the end, the amounts summed exactly.
    program.Exec("SELECT ID, AMOUNT, BONUS FROM " + table_ + " ORDER BY ID", {}, "C1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    long long sum = 0;
    int rows = 0;
    int nulls = 0;
    for (;;) {
        program.Fetch("C1", {id, amount, bonus});
        // The end of the cursor is reported as 100, which is neither success nor an error, so it
        // has to be tested before the assertion that the code is 0.
        if (program.code() == 100) {
            break;
        }
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        ++rows;
        // Brings the text to whole cents however many decimals it shows. "12345678901234.5" has
        // the digits 123456789012345 and one decimal, so one multiplication by 10 gives
        // 1234567890123450; a text with no point is multiplied twice. Sums of integers are exact,
        // where sums of doubles would not be.
        std::string text = ValueOf(amount);
        std::string digits;
        for (char c : text) {
            if (c != '.')
                digits += c;
        }
        size_t point = text.find('.');
        int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
        long long cents = std::stoll(digits);
        for (; decimals < 2; ++decimals)
            cents *= 10;
        sum += cents;
        nulls += *bonus.indicator == -1 ? 1 : 0;
        // IDs run from 1 without gaps and the cursor is ordered by them, so the row's number is
        // its ID. A row skipped or delivered twice shows up here at once, where the sum alone
        // would not say which.
        ASSERT_EQ(ValueOf(id), std::to_string(rows));
    }
    // Still the state of the last Fetch, the one that met the end, because no statement has run
    // since the loop.
    EXPECT_EQ(program.state(), "02000");
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(sum, expected_sum);
    EXPECT_EQ(nulls, 500);
    program.Exec("CLOSE C1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    // The first CLOSE gave up the name, so a second one finds no such cursor. The code is -1 with
    // the runtime's own message; Outcome joins code, SQLSTATE and message into one text.
    program.Exec("CLOSE C1");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Invalid cursor name");

    // A searched UPDATE that meets no row, and one that meets one.
    SetNumber(storage, id, "4711");
    program.Exec("UPDATE " + table_ + " SET NAME = 'NOBODY' WHERE ID = ?", {id});
    EXPECT_EQ(program.code(), 100) << program.Outcome();
    EXPECT_EQ(program.state(), "02000");
    EXPECT_EQ(program.rows(), 0);
    SetNumber(storage, id, "7");
    program.Exec("UPDATE " + table_ + " SET NAME = 'SEVEN' WHERE ID = ?", {id});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 1);

    // Singleton SELECT INTO, NULL read back through the indicator.
    HostItem got_name = storage.Text(30);
    HostItem got_bonus = storage.Number(kSmallint, 4, 0, 2, kComp5);
    // Starts at 99, a value that neither NULL (-1) nor a SMALLINT's width (2) can be mistaken for,
    // so the checks below show that the SELECT wrote the indicator.
    got_bonus.indicator = storage.Indicator(99);
    SetNumber(storage, id, "8");
    // Targets and inputs share one list in the order of their markers: the first two question
    // marks belong to INTO and receive values, the third is the input of the WHERE clause.
    program.Exec("SELECT NAME, BONUS INTO ?, ? FROM " + table_ + " WHERE ID = ?",
                 {got_name, got_bonus, id});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(TextOf(got_name), "CUSTOMER 8" + std::string(20, ' '));
    EXPECT_EQ(*got_bonus.indicator, -1);
    SetNumber(storage, id, "7");
    program.Exec("SELECT NAME, BONUS INTO ?, ? FROM " + table_ + " WHERE ID = ?",
                 {got_name, got_bonus, id});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(TextOf(got_name), "SEVEN" + std::string(25, ' '));
    EXPECT_EQ(*got_bonus.indicator, 2);  // the width of a SMALLINT
    EXPECT_EQ(ValueOf(got_bonus), "7");
    program.Exec("COMMIT");

    // A duplicate key fails with the database's SQLSTATE.
    SetNumber(storage, id, "1");
    // The last row fetched was 1000, whose even number made its bonus NULL, and that left the
    // indicator at -1. Without an indicator the field's own value is sent. The other items keep
    // what the loops left in them, since the duplicate ID alone has to make the insert fail.
    bonus.indicator = nullptr;
    program.Exec(insert, {id, name, amount, created, bonus});
    EXPECT_EQ(program.code(), -1) << program.Outcome();
    // The exact SQLSTATE for a duplicate key depends on the driver, so the test asks only that it
    // is not the one for success and that a message comes with it.
    EXPECT_NE(program.state(), "00000");
    EXPECT_FALSE(program.message().empty());
    // PostgreSQL refuses further statements in a transaction in which one has failed, so the
    // rollback has to come before the next insert.
    program.Exec("ROLLBACK");
    EXPECT_EQ(program.code(), 0) << program.Outcome();

    // ROLLBACK undoes an insert.
    SetNumber(storage, id, "5000");
    program.Exec(insert, {id, name, amount, created, bonus});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("ROLLBACK WORK");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // Starts at 99, so the 0 expected below must have come from the database and cannot be a field
    // that was never written.
    HostItem count = storage.Number(kInteger, 9, 0, 4, kComp5, "99");
    program.Exec("SELECT COUNT(*) INTO ? FROM " + table_ + " WHERE ID = ?", {count, id});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(count), "0");

    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
    // With autocommit off the DROP belongs to an open transaction, and DISCONNECT rolls such a
    // transaction back. Without this COMMIT the table could outlive the test.
    program.Exec("COMMIT");
    program.Exec("DISCONNECT MAIN");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.hdbc(), nullptr);
}

TEST_P(EsqlDatabaseTest, ValuesAtTheEdgesOfTheirHostVariables) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ + " (K INTEGER, D " +
                 ExactDecimal(GetParam()) + ", S SMALLINT, I INTEGER, T VARCHAR(12))'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    HostStorage storage;
    HostItem key = storage.Number(kInteger, 9, 0, 4, kComp5, "1");
    // The largest magnitude for eighteen digits with two decimals: sixteen nines before the point
    // and two after it. The sign is tested along with it.
    HostItem wide = storage.Number(kDecimal, 18, 2, 10, kPacked, "-9999999999999999.99");
    HostItem small = storage.Number(kSmallint, 4, 0, 2, 5, "-9999");
    HostItem integer = storage.Number(kInteger, 9, 0, 4, kComp5, "999999999");
    HostItem text = storage.Text(12, "ABCDEFGHIJKL");
    program.Exec("INSERT INTO " + table_ + " VALUES (?, ?, ?, ?, ?)",
                 {key, wide, small, integer, text});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    SetNumber(storage, key, "2");
    SetNumber(storage, wide, "1234567890123456.78");
    program.Exec("INSERT INTO " + table_ + " (K, D) VALUES (?, ?)", {key, wide});
    ASSERT_EQ(program.code(), 0) << program.Outcome();

    // Eighteen digits come back exactly.
    HostItem got = storage.Number(kDecimal, 18, 2, 10, kPacked);
    SetNumber(storage, key, "1");
    program.Exec("SELECT D INTO ? FROM " + table_ + " WHERE K = ?", {got, key});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(got), "-9999999999999999.99");
    SetNumber(storage, key, "2");
    program.Exec("SELECT D INTO ? FROM " + table_ + " WHERE K = ?", {got, key});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(got), "1234567890123456.78");

    // A value that does not fit its host variable fails and leaves it as
    // it was: PIC S9(5)V99 COMP-3 for eighteen digits, PIC S9(4) COMP-5
    // for 999999999.
    HostItem narrow = storage.Number(kDecimal, 7, 2, 4, kPacked, "11.11");
    program.Exec("SELECT D INTO ? FROM " + table_ + " WHERE K = ?", {narrow, key});
    EXPECT_EQ(program.code(), -1);
    EXPECT_EQ(program.state(), "22003") << program.Outcome();
    EXPECT_EQ(ValueOf(narrow), "11.11");
    HostItem short_one = storage.Number(kSmallint, 4, 0, 2, kComp5, "5");
    SetNumber(storage, key, "1");
    program.Exec("SELECT I INTO ? FROM " + table_ + " WHERE K = ?", {short_one, key});
    EXPECT_EQ(program.state(), "22003") << program.Outcome();
    EXPECT_EQ(ValueOf(short_one), "5");

    // A NUMERIC of many digits (PostgreSQL's): those beyond the host
    // variable's scale are dropped, those before its point must fit.
    if (std::string(GetParam()) == "postgresql") {
        // The sum has 300 decimals, of which the field keeps two. It still holds 11.11 at this
        // point, so reading 12.34 shows that the value was stored, and code 0 that dropping
        // decimals is not even warned of. The 1e150 after it has 151 digits before the point and
        // must leave that 12.34 in place.
        program.Exec(
            "SELECT 12.34 + CAST('1e-300' AS NUMERIC) INTO ? FROM " + table_ + " WHERE K = 1",
            {narrow});
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        EXPECT_EQ(ValueOf(narrow), "12.34");
        program.Exec("SELECT CAST('1e150' AS NUMERIC) INTO ? FROM " + table_ + " WHERE K = 1",
                     {narrow});
        EXPECT_EQ(program.state(), "22003") << program.Outcome();
        EXPECT_EQ(ValueOf(narrow), "12.34");
    }

    // A host value beyond its SQL type is refused before it is sent.
    HostItem too_big = storage.Number(kSmallint, 9, 0, 4, kComp5, "40000");
    program.Exec("UPDATE " + table_ + " SET S = ? WHERE K = 1", {too_big});
    EXPECT_EQ(program.state(), "22003") << program.Outcome();

    // A NULL without an indicator variable is an error, not a stale value.
    SetNumber(storage, key, "2");
    program.Exec("SELECT S INTO ? FROM " + table_ + " WHERE K = ?", {short_one, key});
    EXPECT_EQ(program.state(), "22002") << program.Outcome();
    EXPECT_EQ(ValueOf(short_one), "5");

    // A text longer than its host variable: the first bytes, the full
    // length in the indicator, and the truncation warned of.
    HostItem part = storage.Text(10);
    // Without this indicator the program could see that the text was cut but not how long it was.
    // The column holds 12 characters and the field takes 10, so 12 is what the indicator must say.
    part.indicator = storage.Indicator();
    SetNumber(storage, key, "1");
    program.Exec("SELECT T INTO ? FROM " + table_ + " WHERE K = ?", {part, key});
    // A truncation is a warning: the code is 1, distinct from 0 for success, 100 for no data and
    // -1 for an error, and the target is filled all the same. In the SQLCA, the first warning flag
    // says that some warning is set, the second that a text was cut.
    EXPECT_EQ(program.code(), 1) << program.Outcome();
    EXPECT_EQ(program.state(), "01004");
    EXPECT_EQ(program.sqlca().sqlwarn[0], 'W');
    EXPECT_EQ(program.sqlca().sqlwarn[1], 'W');
    EXPECT_EQ(TextOf(part), "ABCDEFGHIJ");
    EXPECT_EQ(*part.indicator, 12);
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
}

TEST_P(EsqlDatabaseTest, PreparesExecutesDescribesAndFetchesThroughTheSqlda) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ +
                 " (A INTEGER NOT NULL, B VARCHAR(20), C DECIMAL(9,2))'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    HostStorage storage;
    // The statement comes from a fixed text field of 200 bytes, as a COBOL program would hold it,
    // so the blanks after its last character reach PREPARE as well and must do no harm.
    HostItem statement = storage.Text(200, "INSERT INTO " + table_ + " VALUES (?, ?, ?)");
    program.Exec("PREPARE S1 FROM ?", {statement});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    HostItem a = storage.Number(kInteger, 9, 0, 4, kComp5);
    HostItem b = storage.Text(20);
    HostItem c = storage.Number(kDecimal, 9, 2, 5, kPacked);
    for (int i = 1; i <= 3; ++i) {
        SetNumber(storage, a, std::to_string(i));
        SetText(b, "ROW " + std::to_string(i));
        SetNumber(storage, c, std::to_string(i) + ".25");
        // The statement is prepared once and run three times. The items point at the same storage
        // throughout, and each run sends what the fields hold at that moment.
        program.Exec("EXECUTE S1 USING ?, ?, ?", {a, b, c});
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        EXPECT_EQ(program.rows(), 1);
    }

    // DESCRIBE into an SQLDA, then a cursor read through it.
    program.Exec("PREPARE C2 FROM 'SELECT A, B, C FROM " + table_ + " ORDER BY A'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::vector<unsigned char> sqlda = ks::test::MakeSqlda(3);
    program.ExecWithSqlda("DESCRIBE C2 INTO D1", sqlda.data());
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    auto* header = reinterpret_cast<ks::esql::SqldaHeaderImage*>(sqlda.data());
    EXPECT_EQ(ks::esql::GetBinary(header->sqld, 2, false), 3);
    ks::esql::SqlvarImage* vars = ks::esql::SqlvarAt(header, 0);
    // The lowest bit of a type code says that the column may be NULL. It is masked off here, so
    // 496 and 497 both pass and the test does not depend on how a driver reports the NOT NULL
    // column.
    EXPECT_EQ(ks::esql::GetBinary(vars[0].sqltype, 2, false) & ~1, 496);
    EXPECT_EQ(ks::esql::GetBinary(vars[0].name_length, 2, false), 1);
    // PostgreSQL folds names without quotes to lower case, so the letter is compared without
    // regard to case.
    EXPECT_EQ(std::toupper(vars[0].sqlname[0]), 'A');
    if (std::string(GetParam()) != "sqlite") {
        EXPECT_EQ(ks::esql::GetBinary(vars[2].sqltype, 2, false), 485);  // nullable
        // For a decimal the length field carries two numbers, the precision times 256 plus the
        // scale: DECIMAL(9,2) gives 9 * 256 + 2 = 2306.
        EXPECT_EQ(ks::esql::GetBinary(vars[2].sqllen, 2, false), 9 * 256 + 2);
    } else {  // SQLite's driver describes a DECIMAL as VARCHAR
        EXPECT_EQ(ks::esql::GetBinary(vars[2].sqltype, 2, false), 449);
        EXPECT_EQ(ks::esql::GetBinary(vars[2].sqllen, 2, false), 9);
    }
    // The program takes C as PIC S9(7)V99 COMP-3 whatever was described.
    ks::esql::PutBinary(vars[2].sqltype, 2, 484, false);
    ks::esql::PutBinary(vars[2].sqllen, 2, 9 * 256 + 2, false);
    // The program points the entries at its own storage.
    std::int32_t out_a = 0;
    char out_b[20];
    unsigned char out_c[5] = {};
    std::int16_t ind_b = 0;
    // A text of fixed length, 20 bytes, in place of what DESCRIBE reported for the VARCHAR. The
    // fetch therefore pads it: "ROW 1" is followed by 15 blanks, and its length of 5 is found in
    // the indicator alone.
    ks::esql::PutBinary(vars[1].sqltype, 2, 452, false);
    ks::esql::PutBinary(vars[1].sqllen, 2, 20, false);
    ks::esql::PutPointer(vars[0].sqldata, &out_a);
    ks::esql::PutPointer(vars[1].sqldata, out_b);
    ks::esql::PutPointer(vars[1].sqlind, &ind_b);
    ks::esql::PutPointer(vars[2].sqldata, out_c);
    // The cursor has the name of the prepared statement. OPEN itself carries no SQLDA; the entries
    // filled in above come into play with each FetchWithSqlda, which gets the same block every
    // time and so overwrites the same variables row by row.
    program.Exec("OPEN C2", {}, "C2");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    int rows = 0;
    for (;;) {
        program.FetchWithSqlda("C2", sqlda.data());
        if (program.code() == 100) {
            break;
        }
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        ++rows;
        EXPECT_EQ(out_a, rows);
        EXPECT_EQ(std::string(out_b, 20), "ROW " + std::to_string(rows) + std::string(15, ' '));
        EXPECT_EQ(ind_b, 5);
        // Nine digits and a sign fill five bytes. For row 3 the value 3.25 is 000000325, packed as
        // 00 00 00 32 and a last byte with the 5 and the sign, so the fourth byte is 3 * 16 + 2 =
        // 0x32.
        EXPECT_EQ(out_c[3], static_cast<unsigned char>(rows * 16 + 0x02));  // ...0r 25
    }
    EXPECT_EQ(rows, 3);
    program.Exec("CLOSE C2");
    EXPECT_EQ(program.code(), 0) << program.Outcome();

    // A statement the database refuses drops the prepared one (PostgreSQL's
    // driver refuses it only when it runs).
    program.Exec("PREPARE S1 FROM 'SELECT FROM WHERE " + table_ + "'");
    bool refused = program.code() == -1;
    EXPECT_TRUE(refused || std::string(GetParam()) == "postgresql") << program.Outcome();
    // Must fail on either path. If PREPARE was refused, the earlier INSERT of that name is gone
    // too and the runtime answers itself; if the driver put off the check, the error is the
    // database's, so the exact text is compared only in the first case.
    program.Exec("EXECUTE S1 USING ?, ?, ?", {a, b, c});
    EXPECT_EQ(program.code(), -1);
    if (refused) {
        EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Statement is not prepared");
    }
    program.Exec("PREPARE S3 FROM 'COMMIT'");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Statement is not preparable");

    program.Exec("EXECUTE IMMEDIATE 'DELETE FROM " + table_ + " WHERE A > 1'");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 2);
    // The same DELETE again: rows 2 and 3 went with the first, row 1 does not match, so it finds
    // nothing and reports 100.
    program.Exec("EXECUTE IMMEDIATE 'DELETE FROM " + table_ + " WHERE A > 1'");
    EXPECT_EQ(program.code(), 100) << program.Outcome();
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
}

TEST_P(EsqlDatabaseTest, SwitchesConnectionsByName) {
    EsqlProgram program;
    if (!Connect(program, "C1")) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    // The handle is that of the current connection. A new CONNECT makes its own connection the
    // current one, which is why the handle must differ after the second.
    void* first = program.hdbc();
    ASSERT_TRUE(Connect(program, "C2"));
    EXPECT_NE(program.hdbc(), first);
    std::string connection = ConnectionString(GetParam());
    // The current connection is C2 here, yet the name C1 is refused: a name stays taken for as
    // long as its connection is open, current or not.
    program.Exec("CONNECT TO '" + connection + "' AS C1");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Connection is already in use");
    // Without a name it ends the current connection, C2. The program does not fall back to C1,
    // which is still open: there is no current connection afterwards, so the handle is null and
    // the COMMIT below has nothing to work on.
    program.Exec("DISCONNECT");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.hdbc(), nullptr);
    program.Exec("COMMIT");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Connection not open");
    HostStorage storage;
    // The name fills two of eight bytes, and the blanks behind it must not count as part of it.
    // That this DISCONNECT succeeds also shows that C1 was open all along; the one after it fails
    // because the name is gone.
    HostItem name = storage.Text(8, "C1");
    program.Exec("DISCONNECT ?", {name});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("DISCONNECT C1");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Connection not open");
}

TEST_P(EsqlDatabaseTest, RunsAnEbcdicBigEndianBlockTwiceAlike) {
    const unsigned flags = ks::esql::kFlagEbcdic | ks::esql::kFlagBigEndian;
    EsqlProgram program(flags);
    std::string connection = ConnectionString(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    // The system's EBCDIC tables take braces to letters: the driver's name
    // goes without them.
    std::erase(connection, '{');
    std::erase(connection, '}');
    program.Exec("CONNECT TO '" + connection + "' AS E1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ + " (N INTEGER, T CHAR(4))'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // An EBCDIC text host variable and zoned number (F1 F2 D3 is -123).
    HostStorage storage;
    HostItem number = storage.Number(kInteger, 3, 0, 3, 7, "0");
    // The bytes are laid down directly, not through a conversion, so the test fixes the
    // representation itself. In the last byte the upper half D is the minus sign and the lower
    // half 3 the last digit.
    const unsigned char zoned[] = {0xF1, 0xF2, 0xD3};
    std::memcpy(number.address, zoned, 3);
    HostItem text = storage.Text(4);
    const unsigned char ebcdic_ab[] = {0xC1, 0xC2, 0x40, 0x40};  // "AB  "
    std::memcpy(text.address, ebcdic_ab, 4);
    program.Exec("INSERT INTO " + table_ + " VALUES (?, ?)", {number, text});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // The same block again, text untouched: translated again from EBCDIC,
    // not from what the first run made of it.
    std::vector<unsigned char> before(program.block(), program.block() + 200);
    KSSQLBEGINSTMT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    unsigned char* area = program.block() + ks::esql::kBindOffset;
    std::vector<unsigned char> text_before(area, area + 200);
    // Can run twice because N stays negative: -123 becomes -124 in the first run and -125 in the
    // second. Each run therefore meets the one row and leaves a trace that the final SELECT can
    // check.
    std::string update = "UPDATE " + table_ + " SET T = 'XY', N = N - 1 WHERE N < 0";
    program.Exec(update);
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // The statement's text as it stands in the block after the first run. If a run left its
    // translation behind there, the next would translate it a second time and send something
    // unreadable; the comparison after the second run catches such a change too.
    std::vector<unsigned char> sent(area, area + update.size());
    // Called directly, without Exec, so that nothing refills the block in between. A program that
    // runs the same statement in a loop makes the same two calls, beginning the statement before
    // executing it.
    KSSQLBEGINSTMT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    KSSQLEXECDIRECT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 1);
    EXPECT_EQ(std::vector<unsigned char>(area, area + update.size()), sent);
    // No data: SQLCODE 100 big-endian, SQLSTATE in EBCDIC.
    program.Exec("DELETE FROM " + table_ + " WHERE N = 5");
    // The raw bytes are compared because their order is the point: 100 is 0x64 and stands in the
    // last of four bytes. The SQLSTATE below is "02000", each EBCDIC digit being 0xF0 plus its
    // value.
    EXPECT_EQ(std::vector<unsigned char>(program.sqlca().sqlcode, program.sqlca().sqlcode + 4),
              (std::vector<unsigned char>{0, 0, 0, 0x64}));
    EXPECT_EQ(std::vector<unsigned char>(program.sqlca().sqlstate, program.sqlca().sqlstate + 5),
              (std::vector<unsigned char>{0xF0, 0xF2, 0xF0, 0xF0, 0xF0}));
    // Fetched back into EBCDIC host variables.
    HostItem got_number = storage.Number(kInteger, 3, 0, 3, 7, "0");
    HostItem got_text = storage.Text(4);
    // No WHERE clause is needed, as the table holds a single row. The number must be -125, which
    // proves that both updates ran, and the text E7 E8 is "XY" with two EBCDIC blanks to fill
    // CHAR(4).
    program.Exec("SELECT N, T INTO ?, ? FROM " + table_, {got_number, got_text});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(std::vector<unsigned char>(got_number.address, got_number.address + 3),
              (std::vector<unsigned char>{0xF1, 0xF2, 0xD5}));  // -125
    EXPECT_EQ(std::vector<unsigned char>(got_text.address, got_text.address + 4),
              (std::vector<unsigned char>{0xE7, 0xE8, 0x40, 0x40}));
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
}

TEST_P(EsqlDatabaseTest, FetchesCursorsByOrientationAndIntoTargets) {
    // All three settings have to be in place before the program connects and opens its cursor.
    // MariaDB also gets a static, scrollable cursor, since a forward-only one cannot jump to a row
    // by its number.
    SetSetting("TLM_FETCH_SCROLL", std::string(GetParam()) == "mariadb" ? 1 : 0);
    if (std::string(GetParam()) == "mariadb") {
        SetSetting("SQL_ATTR_CURSOR_TYPE", SQL_CURSOR_STATIC);
        SetSetting("SQL_ATTR_CURSOR_SCROLLABLE", SQL_SCROLLABLE);
    }
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ +
                 " (A INTEGER, B INTEGER, C INTEGER)'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        // Row n holds n, n0 and n00, such as 2, 20, 200, so each value tells both its row and its
        // column and a mixed-up target cannot pass.
        program.Exec("INSERT INTO " + table_ + " VALUES (" + n + ", " + n + "0, " + n + "00)");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
    }
    HostStorage storage;
    HostItem a = storage.Number(kInteger, 9, 0, 4, kComp5);
    HostItem b = storage.Number(kInteger, 9, 0, 4, kComp5);
    HostItem c = storage.Number(kInteger, 9, 0, 4, kComp5);
    // A SELECT with INTO targets opened as a cursor: every FETCH fills
    // them, and columns 1 and 2 also go to the FETCH's own host variables.
    program.Exec("SELECT A, B, C INTO ?, ?, ? FROM " + table_ + " ORDER BY A", {a, b, c}, "C3");
    // Accepts a warning as well as success, since a driver may open the cursor with a different
    // setting than the one asked for and say so.
    ASSERT_GE(program.code(), 0) << program.Outcome();  // PostgreSQL: "01S02"
    HostItem x = storage.Number(kInteger, 9, 0, 4, kComp5);
    HostItem y = storage.Number(kInteger, 9, 0, 4, kComp5);
    program.Fetch("C3", {x, y});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(a) + " " + ValueOf(b) + " " + ValueOf(c), "1 10 100");
    EXPECT_EQ(ValueOf(x) + " " + ValueOf(y), "1 10");
    // Absolute row 3: with TLM_FETCH_SCROLL the row named (tried on
    // MariaDB; SQLite's driver reads no column after a scrolled fetch),
    // without it the next row; the offset comes in host variable 1.
    HostItem offset = storage.Number(kInteger, 9, 0, 4, kComp5, "3");
    // With this orientation the first item is read as the offset and does not receive a column, so
    // x, the second item, gets column 1. One row has been fetched before, which makes 2 the next
    // row where scrolling is off.
    program.Fetch("C3", {offset, x}, 5);
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::string expected = std::string(GetParam()) == "mariadb" ? "3" : "2";
    EXPECT_EQ(ValueOf(a), expected);
    EXPECT_EQ(ValueOf(x), expected);
    // The content would pass for a number, but the offset is judged by the item's type and a text
    // is refused. With no item at all, the call after it fails with a different state, 07002.
    HostItem text = storage.Text(4, "4");
    program.Fetch("C3", {text}, 6);
    EXPECT_EQ(program.Outcome(), "-1 07006 [KESTRUM][ESQL Runtime]Type mismatch in expression");
    program.Fetch("C3", {}, 6);
    EXPECT_EQ(program.Outcome(), "-1 07002 [KESTRUM][ESQL Runtime]Dynamic parameter missing");
    program.Fetch("C9");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Invalid cursor name");
    program.Exec("CLOSE C3");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
}

TEST_P(EsqlDatabaseTest, KeepsDelimitedNamesAndTheOldestCursorOfAName) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    // A name with a double quote in it reaches every driver between its
    // own quote characters (MariaDB's is the grave accent).
    const std::string table = "\"" + table_ + " a\"\"b\"";
    program.Exec("CREATE TABLE " + table + " (\"Col\"\"1\" INTEGER, B INTEGER, C INTEGER)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    for (const char* row : {"1, 10, 100", "2, 20, 200"}) {
        program.Exec("INSERT INTO " + table + " VALUES (" + row + ")");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
    }
    HostStorage storage;
    HostItem got = storage.Number(kInteger, 9, 0, 4, kComp5);
    program.Exec("SELECT MAX(\"Col\"\"1\") INTO ? FROM " + table, {got});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(got), "2");

    // Two cursors of one name: FETCH and CLOSE take the older.
    program.Exec("SELECT B FROM " + table + " ORDER BY B", {}, "CC");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("SELECT C FROM " + table + " ORDER BY C DESC", {}, "CC");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Fetch("CC", {got});
    EXPECT_EQ(ValueOf(got), "10");
    // Closes the older of the two. The name then stands for the second cursor, which has not been
    // read yet and so delivers its first row, 200. The last CLOSE still succeeds because that
    // cursor is open.
    program.Exec("CLOSE CC");
    program.Fetch("CC", {got});
    EXPECT_EQ(ValueOf(got), "200");
    program.Exec("CLOSE CC");
    EXPECT_EQ(program.code(), 0) << program.Outcome();

    // DESCRIBE into fewer entries than columns: SQLN entries, SQLD all.
    program.Exec("PREPARE S1 FROM 'SELECT * FROM " + table + "'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::vector<unsigned char> sqlda = ks::test::MakeSqlda(2);
    // Adds the space of a third entry, filled with 0xEE, without raising the SQLN that
    // MakeSqlda(2) set up. Growing the vector may move its storage, so the pointers into it are
    // taken afterwards.
    sqlda.resize(sqlda.size() + sizeof(ks::esql::SqlvarImage), 0xEE);  // beyond SQLN
    program.ExecWithSqlda("DESCRIBE OUTPUT S1 INTO D1", sqlda.data());
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    auto* header = reinterpret_cast<ks::esql::SqldaHeaderImage*>(sqlda.data());
    // All three columns are counted although two entries were filled, which lets a program see
    // that it needs a larger SQLDA.
    EXPECT_EQ(ks::esql::GetBinary(header->sqld, 2, false), 3);
    ks::esql::SqlvarImage* vars = ks::esql::SqlvarAt(header, 0);
    // The name comes back as the column is really called, with a single quote character and no
    // delimiters: five characters, the sixth being a blank.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vars[0].sqlname), 6), "Col\"1 ");
    EXPECT_EQ(vars[2].sqltype[0], 0xEE);
    program.Exec("DROP TABLE " + table);
    EXPECT_EQ(program.code(), 0) << program.Outcome();
}

TEST_P(EsqlDatabaseTest, DisconnectsFromAnOpenTransactionByRollingItBack) {
    SetSetting("SQL_ATTR_AUTOCOMMIT", 0);
    EsqlProgram program;
    if (!Connect(program, "T1")) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ + " (A INTEGER)'");
    // Commits the table by itself, so that the DISCONNECT below has just the insert to undo.
    program.Exec("COMMIT");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("INSERT INTO " + table_ + " VALUES (1)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("DISCONNECT T1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    ASSERT_TRUE(Connect(program, "T2"));
    HostStorage storage;
    // Starts at 9, so a 0 must have been written by the SELECT. The second connection sees what
    // was committed, and the insert was not.
    HostItem count = storage.Number(kInteger, 9, 0, 4, kComp5, "9");
    program.Exec("SELECT COUNT(*) INTO ? FROM " + table_, {count});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(count), "0");
    // The program's end (its exit procedure) rolls back as well.
    program.Exec("INSERT INTO " + table_ + " VALUES (2)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // Called while T2 is current and has an insert pending. The same program object can connect
    // again afterwards, and T3 finds the table still empty.
    KSSQLEXITPROC();
    ASSERT_TRUE(Connect(program, "T3"));
    program.Exec("SELECT COUNT(*) INTO ? FROM " + table_, {count});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(ValueOf(count), "0");
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
    program.Exec("COMMIT");
}

TEST_P(EsqlDatabaseTest, ExecutesWithTheInputEntriesOfTheSqlda) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ + " (A INTEGER, B VARCHAR(8))'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("PREPARE S1 FROM 'INSERT INTO " + table_ + " VALUES (?, ?)'");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::vector<unsigned char> sqlda = ks::test::MakeSqlda(2);
    program.ExecWithSqlda("DESCRIBE INPUT S1 INTO D1", sqlda.data());
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    auto* header = reinterpret_cast<ks::esql::SqldaHeaderImage*>(sqlda.data());
    EXPECT_EQ(ks::esql::GetBinary(header->sqld, 2, false), 2);
    ks::esql::SqlvarImage* vars = ks::esql::SqlvarAt(header, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vars[1].sqlname), 2), "? ");
    // What each driver says of the markers: PostgreSQL the columns' types
    // (nullable), MariaDB VARCHAR for both, SQLite a type outside the
    // SQLDA's codes (0, nullable: 1).
    const std::string database = GetParam();
    EXPECT_EQ(std::to_string(ks::esql::GetBinary(vars[0].sqltype, 2, false)) + " " +
                  std::to_string(ks::esql::GetBinary(vars[1].sqltype, 2, false)),
              database == "sqlite"       ? "1 1"
              : database == "postgresql" ? "497 449"
                                         : "448 448");
    // The program's own fields: a PIC S9(9) COMP-5 and a PIC X(8).
    std::int32_t a = 42;
    char b[8] = {'F', 'O', 'R', 'T', 'Y', ' ', ' ', ' '};
    // What the driver reported is replaced with the types of the program's own fields, so from
    // here on the entries are alike on all three databases. Both codes are even, which describes
    // fields without an indicator.
    ks::esql::PutBinary(vars[0].sqltype, 2, 496, false);
    ks::esql::PutBinary(vars[0].sqllen, 2, 4, false);
    ks::esql::PutPointer(vars[0].sqldata, &a);
    ks::esql::PutBinary(vars[1].sqltype, 2, 452, false);
    ks::esql::PutBinary(vars[1].sqllen, 2, 8, false);
    ks::esql::PutPointer(vars[1].sqldata, b);
    program.ExecWithSqlda("EXECUTE S1 USING DESCRIPTOR D1", sqlda.data());
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 1);
    HostStorage storage;
    HostItem got = storage.Text(8);
    program.Exec("SELECT B INTO ? FROM " + table_ + " WHERE A = 42", {got});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(TextOf(got), "FORTY   ");
    // An SQLIND holding -1 sends NULL.
    a = 43;
    std::int16_t null = -1;
    // The type code stays at the even 452, yet the -1 behind this pointer is honoured: NULL is
    // sent and the text still in b is ignored.
    ks::esql::PutPointer(vars[1].sqlind, &null);
    program.ExecWithSqlda("EXECUTE S1 USING DESCRIPTOR D1", sqlda.data());
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    // Needed for this row, since a NULL fetched into an item without an indicator is refused with
    // 22002.
    got.indicator = storage.Indicator();
    program.Exec("SELECT B INTO ? FROM " + table_ + " WHERE A = 43", {got});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(*got.indicator, -1);
    program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
}

// Runs every test above once for each name. The tests compare GetParam() with these spellings to
// choose what they expect, so a name changed here must be changed there as well.
INSTANTIATE_TEST_SUITE_P(Databases, EsqlDatabaseTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
