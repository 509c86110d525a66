// What the run time refuses before anything reaches the database, on
// SQLite, PostgreSQL and MariaDB: host values that are no number of their
// form, bindings it cannot carry out, a statement length beyond the block;
// and the one rule by which fetched numbers go into every fixed-point form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/esql/entries/entry.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/byteorder.h"
#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

class EsqlHostCheckTest : public ks::test::EsqlTest,
                          public ::testing::WithParamInterface<const char*> {
  protected:
    // Connects and makes the test's table of `columns`; false when the
    // database cannot be had.
    bool ConnectWithTable(EsqlProgram& program, const std::string& columns) {
        if (!ConnectTo(program, GetParam())) {
            return false;
        }
        Run(program, "CREATE TABLE " + table_ + " (" + columns + ")");
        return !::testing::Test::HasFatalFailure();
    }
    // The rows of the test's table.
    std::string Count(EsqlProgram& program) {
        HostStorage storage;
        HostItem count = storage.Text(12);
        program.Exec("SELECT COUNT(*) INTO ? FROM " + table_, {count});
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return ks::test::TextIn(count);
    }
    std::string table_ = ks::test::UniqueName("hchk");
};

struct HostBytes {
    const char* what;
    int format;
    int length;
    int precision;
    int scale;
    std::vector<unsigned char> bytes;
    bool valid;  // a number of its form
    unsigned flags = 0;
};

// A DECIMAL host variable holding the bytes as they are.
HostItem RawDecimal(HostStorage& storage, const HostBytes& c) {
    HostItem item = storage.Text(c.length);
    item.sql_type = SQL_DECIMAL;
    item.precision = c.precision;
    item.scale = c.scale;
    item.format = c.format;
    std::memcpy(item.address, c.bytes.data(), c.bytes.size());
    return item;
}

// A host value that is no number of its form is refused with 22018 naming
// the host variable, and the statement is not sent.
TEST_P(EsqlHostCheckTest, RefusesHostValuesThatAreNoNumberOfTheirForm) {
    EsqlProgram program;
    if (!ConnectWithTable(program, "ID INTEGER, AMOUNT DECIMAL(9,2)")) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    const unsigned ebcdic = ks::esql::kFlagEbcdic;
    const HostBytes cases[] = {
        // PIC S9(5)V99 COMP-3
        {"packed spaces", 4, 4, 7, 2, {0x20, 0x20, 0x20, 0x20}, false},
        {"packed low-values", 4, 4, 7, 2, {0x00, 0x00, 0x00, 0x00}, false},
        {"packed digit as sign", 4, 4, 7, 2, {0x00, 0x01, 0x23, 0x45}, false},
        {"sign C", 4, 4, 7, 2, {0x00, 0x01, 0x23, 0x4C}, true},
        {"sign F", 4, 4, 7, 2, {0x00, 0x01, 0x23, 0x4F}, true},
        {"sign A", 4, 4, 7, 2, {0x00, 0x01, 0x23, 0x4A}, true},
        // PIC 9(5)V99 COMP-3
        {"unsigned packed spaces", 0, 4, 7, 2, {0x20, 0x20, 0x20, 0x20}, false},
        // PIC S9(3)V99 and PIC 9(3)V99 display
        {"zoned spaces", 7, 5, 5, 2, {' ', ' ', ' ', ' ', ' '}, false},
        {"zoned leading space", 2, 5, 5, 2, {' ', '1', '2', '3', '4'}, false},
        {"zoned letter", 7, 5, 5, 2, {'1', 'A', '3', '4', '5'}, false},
        {"zoned", 2, 5, 5, 2, {'0', '1', '2', '3', '4'}, true},
        {"separate sign blank", 9, 6, 5, 2, {'1', '2', '3', '4', '5', ' '}, false},
        {"ebcdic zoned spaces", 7, 5, 5, 2, {0x40, 0x40, 0x40, 0x40, 0x40}, false, ebcdic},
        {"ebcdic zoned letter", 2, 5, 5, 2, {0xF1, 0xC1, 0xF3, 0xF4, 0xF5}, false, ebcdic},
    };
    HostStorage storage;
    HostItem id = storage.Integer("1");
    int rows = 0;
    for (const HostBytes& c : cases) {
        SCOPED_TRACE(c.what);
        EsqlProgram writer(c.flags);
        writer.Exec("INSERT INTO " + table_ + " VALUES (?, ?)", {id, RawDecimal(storage, c)});
        if (c.valid) {
            ++rows;
            EXPECT_EQ(writer.code(), 0) << writer.Outcome();
        } else {
            EXPECT_EQ(writer.Outcome(),
                      "-1 22018 [KESTRUM][ESQL Runtime]Invalid value in host variable 2");
        }
        EXPECT_EQ(Count(program), std::to_string(rows));
    }
    // With a negative indicator the bytes are not read: NULL goes.
    HostItem spaces = RawDecimal(storage, cases[0]);
    spaces.indicator = storage.Indicator(-1);
    program.Exec("INSERT INTO " + table_ + " VALUES (?, ?)", {id, spaces});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(Count(program), std::to_string(rows + 1));
    Run(program, "DROP TABLE " + table_);
}

struct BadBinding {
    const char* what;
    HostItem item;  // without its address
    const char* outcome;
};

// A binding the run time cannot carry out is refused by KSSQLBINDPARAMETER
// itself, naming what is wrong; the statement is not sent.
TEST_P(EsqlHostCheckTest, RefusesBindingsItCannotCarryOut) {
    EsqlProgram program;
    if (!ConnectWithTable(program, "ID INTEGER, AMOUNT DECIMAL(9,2)")) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    const std::string prefix = "-1 ";
    const BadBinding cases[] = {
        {"format 99",
         {SQL_DECIMAL, 7, 4, 2, 99},
         "HY003 [KESTRUM][ESQL Runtime]Host variable 2: host data format 99 is unknown"},
        {"packed length",
         {SQL_DECIMAL, 7, 9, 2, 4},
         "HY090 [KESTRUM][ESQL Runtime]Host variable 2: 7 digits take 4 bytes, not 9"},
        {"sql type",
         {777, 7, 4, 2, 4},
         "HY004 [KESTRUM][ESQL Runtime]Host variable 2: SQL type 777 is unknown"},
        {"zoned length",
         {SQL_DECIMAL, 5, 4, 2, 7},
         "HY090 [KESTRUM][ESQL Runtime]Host variable 2: 5 digits take 5 bytes, not 4"},
        {"double length",
         {SQL_DOUBLE, 15, 4, 0, 12},
         "HY090 [KESTRUM][ESQL Runtime]Host variable 2: 15 digits take 8 bytes, not 4"},
        {"binary length",
         {SQL_DECIMAL, 18, 9, 2, 6},
         "HY090 [KESTRUM][ESQL Runtime]Host variable 2: binary length 9 over 8"},
        {"precision",
         {SQL_DECIMAL, 0, 1, 0, 4},
         "HY104 [KESTRUM][ESQL Runtime]Host variable 2: precision 0 outside 1 to 40"},
        {"scale",
         {SQL_DECIMAL, 3, 2, 4, 4},
         "HY104 [KESTRUM][ESQL Runtime]Host variable 2: scale 4 outside 0 to 3"},
    };
    HostStorage storage;
    HostItem id = storage.Integer("1");
    for (const BadBinding& c : cases) {
        SCOPED_TRACE(c.what);
        HostItem amount = c.item;
        amount.address = storage.Text(16, "1234567").address;
        auto* sqlca = reinterpret_cast<unsigned char*>(&program.sqlca());
        KSSQLBEGINSTMT(sqlca, program.block());
        unsigned char* area = program.block() + ks::esql::kBindOffset;
        auto describe = [&](const HostItem& item, int number) {
            ks::esql::PutBig(area, 4, static_cast<std::uint32_t>(item.precision));
            ks::esql::PutBig(area + 4, 4, static_cast<std::uint32_t>(item.length));
            ks::esql::PutBig(area + 8, 2, static_cast<std::uint32_t>(number));
            ks::esql::PutBig(area + 10, 2, static_cast<std::uint32_t>(item.sql_type));
            ks::esql::PutBig(area + 12, 2, static_cast<std::uint32_t>(item.scale));
            ks::esql::PutBig(area + 14, 2, static_cast<std::uint32_t>(item.format));
        };
        describe(id, 1);
        KSSQLBINDPARAMETER(sqlca, program.block(), id.address);
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        describe(amount, 2);
        KSSQLBINDPARAMETER(sqlca, program.block(), amount.address);
        EXPECT_EQ(program.Outcome(), prefix + c.outcome);
        // The statement's last call changes nothing and sends nothing.
        const std::string sql = "INSERT INTO " + table_ + " VALUES (?, ?)";
        ks::esql::PutBig(program.block() + offsetof(ks::esql::BlockImage, statement_length), 4,
                         static_cast<std::uint32_t>(sql.size()));
        std::memcpy(area, sql.data(), sql.size());
        KSSQLEXECDIRECT(sqlca, program.block());
        EXPECT_EQ(program.Outcome(), prefix + c.outcome);
        EXPECT_EQ(Count(program), "0");
    }
    Run(program, "DROP TABLE " + table_);
}

// The block's text field is 4000 characters: a longer statement length is
// refused and nothing behind the block is read (the block here is exactly
// as long as the copybook's, so that a read past it is a fault under ASan).
TEST_P(EsqlHostCheckTest, RefusesAStatementLengthBeyondTheBlock) {
    EsqlProgram program;
    if (!ConnectTo(program, GetParam())) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    constexpr std::size_t kCopybookBlock = ks::esql::kBindOffset + 4000;
    std::vector<unsigned char> block(kCopybookBlock, ' ');
    ks::esql::PutBig(block.data(), 4, 0);
    std::memset(block.data() + 4, 0, ks::esql::kBindOffset - 4 - 32 - 4);
    const std::string sql = "SELECT 1 FROM " + table_;
    std::memcpy(block.data() + ks::esql::kBindOffset, sql.data(), sql.size());
    auto* sqlca = reinterpret_cast<unsigned char*>(&program.sqlca());
    for (std::uint32_t length : {5000u, 4001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        KSSQLBEGINSTMT(sqlca, block.data());
        ks::esql::PutBig(block.data() + offsetof(ks::esql::BlockImage, statement_length), 4,
                         length);
        KSSQLEXECDIRECT(sqlca, block.data());
        const std::string shown = length == 0xFFFFFFFFu ? "-1" : std::to_string(length);
        EXPECT_EQ(program.Outcome(), "-1 HY090 [KESTRUM][ESQL Runtime]Statement length " + shown +
                                         " is outside 0 to 4000");
    }
    // The whole field is a statement: 4000 characters, blanks after the text.
    KSSQLBEGINSTMT(sqlca, block.data());
    ks::esql::PutBig(block.data() + offsetof(ks::esql::BlockImage, statement_length), 4, 4000);
    const std::string create = "CREATE TABLE " + table_ + " (A INTEGER)";
    std::memset(block.data() + ks::esql::kBindOffset, ' ', 4000);
    std::memcpy(block.data() + ks::esql::kBindOffset, create.data(), create.size());
    KSSQLEXECDIRECT(sqlca, block.data());
    EXPECT_GE(program.code(), 0) << program.Outcome();
    Run(program, "DROP TABLE " + table_);
}

struct FetchedNumber {
    const char* value;
    const char* packed;   // into PIC S9(3)V99 COMP-3
    const char* zoned;    // into PIC S9(3)V99 display
    const char* binary;   // into PIC S9(3)V99 COMP-5
    const char* integer;  // into PIC S9(9) COMP-5 bound as INTEGER
};

// One rule for every fixed-point form: the value rounded to the host
// variable's scale, half away from zero; a rounded value with more integer
// digits than the form holds does not fit (22003, the host variable kept).
TEST_P(EsqlHostCheckTest, RoundsFetchedNumbersToTheScaleInEveryForm) {
    EsqlProgram program;
    if (!ConnectWithTable(program, "ID INTEGER, V DECIMAL(9,4)")) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    const FetchedNumber cases[] = {
        {"1.2351", "1.24", "1.24", "1.24", "1"},
        {"1.2349", "1.23", "1.23", "1.23", "1"},
        {"-1.2350", "-1.24", "-1.24", "-1.24", "-1"},
        {"999.9949", "999.99", "999.99", "999.99", "1000"},
        {"999.9951", "22003", "22003", "22003", "1000"},
        {"0.0049", "0", "0", "0", "0"},
    };
    int id = 0;
    for (const FetchedNumber& c : cases) {
        Run(program,
            "INSERT INTO " + table_ + " VALUES (" + std::to_string(++id) + ", " + c.value + ")");
    }
    id = 0;
    for (const FetchedNumber& c : cases) {
        SCOPED_TRACE(c.value);
        HostStorage storage;
        const HostItem targets[] = {
            storage.Number(SQL_DECIMAL, 5, 2, 3, 4, "-7"),
            storage.Number(SQL_DECIMAL, 5, 2, 5, 7, "-7"),
            storage.Number(SQL_DECIMAL, 5, 2, 4, 6, "-7"),
            storage.Number(SQL_INTEGER, 9, 0, 4, 6, "-7"),
        };
        const char* expected[] = {c.packed, c.zoned, c.binary, c.integer};
        const std::string select =
            "SELECT V INTO ? FROM " + table_ + " WHERE ID = " + std::to_string(++id);
        for (size_t i = 0; i < std::size(targets); ++i) {
            program.Exec(select, {targets[i]});
            if (std::string(expected[i]) == "22003") {
                EXPECT_EQ(program.state(), "22003") << i << " " << program.Outcome();
                EXPECT_EQ(ks::test::NumberIn(targets[i]), "-7") << i;
            } else {
                EXPECT_EQ(program.code(), 0) << i << " " << program.Outcome();
                EXPECT_EQ(ks::test::NumberIn(targets[i]), expected[i]) << i;
            }
        }
    }
    Run(program, "DROP TABLE " + table_);
}

INSTANTIATE_TEST_SUITE_P(Databases, EsqlHostCheckTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
