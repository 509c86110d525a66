// Hostile statements through the driver as built, over a catalog of
// temporary files: deep nesting, huge literals, names and IN lists, as many
// parameter markers and result columns as a descriptor counts and more,
// long OR chains, many UNIONs and joined tables,
// REPEAT of 2^31, NUL bytes, arithmetic and dates beyond their types. Each
// must end within its time limit with the right answer or a clear error; one
// that does not end stops the program at once as a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/driver/driver_library.h"
#include "tests/support/bounded_run.h"
#include "tests/support/long_statements.h"
#include "tests/support/sanitizers.h"

namespace {

using ks::test::Numbers;
using ks::test::Repeated;
using ks::test::driver::DriverEntries;

// Long enough for the slowest case under the slowest sanitizer, far below
// what a hang takes.
constexpr auto kTimeLimit = std::chrono::seconds(ks::test::kThreadSanitizer    ? 120
                                                 : ks::test::kAddressSanitizer ? 60
                                                                               : 20);

// Runs `body` on a thread of its own; when it has not ended in time, the
// program ends as failed, naming the case (a hung statement cannot be taken
// back from its thread).
template <typename Result, typename Body>
Result WithinTimeLimit(const std::string& name, Body body) {
    SCOPED_TRACE(name);
    // Written on the other thread through the reference capture and read here once RunBounded has
    // returned. Result must be default constructible.
    Result result{};
    ks::test::RunBounded([&] { result = body(); }, kTimeLimit);
    return result;
}

// What a statement gave: the states of its diagnostics and the first text,
// and its answer: the first column of every row ("1,2,3"), or for a prepare
// the numbers of parameters and result columns ("2 params, 1 columns").
struct Outcome {
    // Five-character SQLSTATEs in record order, separated by spaces; empty when the call left no
    // diagnostics.
    std::string states;
    std::string text;
    // Stays empty when the call fails and when an executed statement has no result columns.
    std::string answer;
};

// "HOSTILE H1, HOSTILE H2, ..." of `count` tables.
std::string Joined(int count) {
    // Numbering starts at 1, so Joined(2) gives "HOSTILE H1, HOSTILE H2" and a query may always
    // refer to H1. A count of 0 gives an empty string.
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += (i > 1 ? ", HOSTILE H" : "HOSTILE H") + std::to_string(i);
    }
    return text;
}

// One environment, connection and catalog serve the whole suite, so a test that changes HOSTILE
// must restore its three rows. Run wraps a statement's whole life and reports through Outcome,
// which the tests compare.
class HostileStatements : public ::testing::Test {
  protected:
    // A failed ASSERT leaves this function early with the later members still null, which is what
    // TearDownTestSuite checks for. The table ends up with IDs 1, 2 and 3, and only row 1 has a
    // date.
    static void SetUpTestSuite() {
        ASSERT_TRUE(ks::test::driver::DriverLibrary().loaded())
            << ks::test::driver::DriverLibrary().error();
        odbc_ = new DriverEntries;
        ASSERT_TRUE(odbc_->complete());
        catalog_ = new ks::os::ScopedTempDirectory("kshostile");
        ASSERT_EQ(odbc_->alloc(SQL_HANDLE_ENV, nullptr, &env_), SQL_SUCCESS);
        ASSERT_EQ(odbc_->alloc(SQL_HANDLE_DBC, env_, &dbc_), SQL_SUCCESS);
        std::string connect = "DBQ=" + catalog_->path() + ";FileType=Temp;Layout=Version5";
        // A connect with warnings is good enough here, while the set-up statements below must
        // leave no diagnostics at all.
        ASSERT_TRUE(SQL_SUCCEEDED(odbc_->connect(dbc_, nullptr, Chars(connect), SQL_NTS, nullptr, 0,
                                                 nullptr, SQL_DRIVER_NOPROMPT)))
            << States(SQL_HANDLE_DBC, dbc_).states << " " << States(SQL_HANDLE_DBC, dbc_).text;
        for (const char* setup :
             {"CREATE TABLE HOSTILE (ID INTEGER PRIMARY KEY, D DATE)",
              "INSERT INTO HOSTILE (ID, D) VALUES (1, {d '2024-02-29'})",
              "INSERT INTO HOSTILE (ID) VALUES (2)", "INSERT INTO HOSTILE (ID) VALUES (3)"}) {
            const Outcome outcome = Run(setup, Mode::kExecute);
            ASSERT_EQ(outcome.states, "") << setup << ": " << outcome.text;
        }
    }
    static void TearDownTestSuite() {
        if (odbc_ != nullptr && dbc_ != nullptr) {
            // The order matters: ODBC wants a connection disconnected before it is freed, and
            // freed before its environment. The directory goes after the connection that uses its
            // files, and the entry table last because the calls above go through it.
            odbc_->disconnect(dbc_);
            odbc_->free(SQL_HANDLE_DBC, dbc_);
            odbc_->free(SQL_HANDLE_ENV, env_);
        }
        delete catalog_;
        delete odbc_;
        // Cleared so that a repeated run of the suite in the same process starts from null again.
        dbc_ = env_ = nullptr;
        catalog_ = nullptr;
        odbc_ = nullptr;
    }

    enum class Mode { kPrepare, kExecute };

    // ODBC declares its input text as non-const, hence the cast; the entry must only read it. The
    // pointer is valid as long as the string is, and data() ends in a NUL, so SQL_NTS works too.
    static SQLCHAR* Chars(const std::string& text) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
    }

    static Outcome States(SQLSMALLINT type, SQLHANDLE handle) {
        Outcome outcome;
        // Diagnostic records count from 1, and the loop ends at the first number that does not
        // return SQL_SUCCESS.
        for (SQLSMALLINT record = 1;; ++record) {
            // Five characters of SQLSTATE and the closing NUL.
            SQLCHAR state[6] = {};
            SQLCHAR text[1024] = {};
            if (odbc_->diag(type, handle, record, state, nullptr, text, sizeof text, nullptr) !=
                SQL_SUCCESS) {
                return outcome;
            }
            outcome.states +=
                (outcome.states.empty() ? "" : " ") + std::string(reinterpret_cast<char*>(state));
            if (outcome.text.empty()) {
                outcome.text = reinterpret_cast<char*>(text);
            }
        }
    }

    // Prepares or executes `sql` (given with its length, NULs and all) on a
    // new statement, with `bind` binding its parameters first.
    template <typename Bind>
    static Outcome Run(const std::string& sql, Mode mode, Bind bind) {
        SQLHSTMT stmt = nullptr;
        if (odbc_->alloc(SQL_HANDLE_STMT, dbc_, &stmt) != SQL_SUCCESS) {
            // No SQLSTATE reads "alloc", so a failed allocation can match neither an expected
            // success nor an expected error.
            return {"alloc", "", ""};
        }
        // Parameters are bound by address and read at execution, so the caller's buffers must live
        // until Run returns.
        bind(stmt);
        // The length is passed explicitly because SQL_NTS would end the text at the first NUL and
        // the cases with embedded NULs would test a shorter statement.
        const auto length = static_cast<SQLINTEGER>(sql.size());
        const SQLRETURN rc = mode == Mode::kPrepare ? odbc_->prepare(stmt, Chars(sql), length)
                                                    : odbc_->exec_direct(stmt, Chars(sql), length);
        // Read before any further call on the statement, since the next ODBC call discards these
        // diagnostics.
        Outcome outcome = States(SQL_HANDLE_STMT, stmt);
        if (SQL_SUCCEEDED(rc)) {
            // Answer may replace the whole outcome when a fetch fails. The assignment to the
            // answer member happens after Answer has returned, so the rows read up to then are
            // kept.
            outcome.answer = mode == Mode::kPrepare ? Described(stmt) : Answer(stmt, outcome);
        }
        odbc_->free(SQL_HANDLE_STMT, stmt);
        return outcome;
    }
    static Outcome Run(const std::string& sql, Mode mode) {
        return Run(sql, mode, [](SQLHSTMT) {});
    }

    static std::string Described(SQLHSTMT stmt) {
        // Starting at -1 makes a count that was never written visible in the answer, as it cannot
        // be mistaken for 0.
        SQLSMALLINT params = -1;
        SQLSMALLINT columns = -1;
        odbc_->num_params(stmt, &params);
        odbc_->num_result_cols(stmt, &columns);
        return std::to_string(params) + " params, " + std::to_string(columns) + " columns";
    }

    static std::string Answer(SQLHSTMT stmt, Outcome& outcome) {
        SQLSMALLINT columns = 0;
        odbc_->num_result_cols(stmt, &columns);
        // Statements such as INSERT have no result set, and fetching from them would be an error
        // of its own.
        if (columns == 0) {
            return "";
        }
        std::string answer;
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = odbc_->fetch(stmt))) {
            // Zeroed for each row so no text carries over from the one before. It holds 63
            // characters and the NUL, enough for the numbers and dates read here.
            char value[64] = {};
            SQLLEN indicator = 0;
            // Just the first column is read, so the query with 2,000 columns still answers with a
            // single "2".
            odbc_->get_data(stmt, 1, SQL_C_CHAR, value, sizeof value, &indicator);
            answer += (answer.empty() ? "" : ",") +
                      (indicator == SQL_NULL_DATA ? std::string("NULL") : std::string(value));
        }
        // A result set ends with SQL_NO_DATA. Any other end is an error met while fetching, and
        // its diagnostics replace those of the execute, so a case passes whether the driver
        // reports the error at execution or at a later row.
        if (rc != SQL_NO_DATA) {
            outcome = States(SQL_HANDLE_STMT, stmt);
        }
        return answer;
    }

    static DriverEntries* odbc_;
    static ks::os::ScopedTempDirectory* catalog_;
    static SQLHENV env_;
    static SQLHDBC dbc_;
};

// The null values matter: TearDownTestSuite uses them to tell how far the set-up got.
DriverEntries* HostileStatements::odbc_ = nullptr;
ks::os::ScopedTempDirectory* HostileStatements::catalog_ = nullptr;
SQLHENV HostileStatements::env_ = nullptr;
SQLHDBC HostileStatements::dbc_ = nullptr;

struct HostileCase {
    const char* name;
    // A std::string rather than a C string, because some statements contain NUL bytes.
    std::string sql;
    // Set where only the parameter and column counts, or an error from preparing, are of interest.
    // The statement is then never executed, so its markers need no bound values.
    bool prepare_only;
    const char* state;   // the first state; empty: it succeeds
    std::string answer;  // checked when it succeeds
};

TEST_F(HostileStatements, EachEndsInTimeWithItsAnswerOrAClearError) {
    // Built with a count, since a "\0" literal converted to a string would come out empty.
    const std::string nul(1, '\0');
    // 32767 is the largest SQLSMALLINT, the type ODBC returns these counts in. The cases with
    // 70,000 go beyond 16 bits altogether: cut to 16 bits the count would be 4464, which looks
    // valid, so a clear error is expected instead.
    const std::string markers = Repeated("?", 32767, ",");
    // Some answers follow from the three rows. ID + 2147483646 still fits for ID 1, giving
    // 2147483647, but overflows for ID 2. 65536 * 65536 is 2^32, too large already for ID 1. 8,001
    // SELECTs are joined by 8,000 UNIONs, which drop duplicates, so a single "3" remains.
    const HostileCase cases[] = {
        {"nesting of 100 parentheses",
         "SELECT ID FROM HOSTILE WHERE " + Repeated("(", 100) + "ID = 1" + Repeated(")", 100),
         false, "", "1"},
        {"nesting of 10,000 parentheses",
         "SELECT ID FROM HOSTILE WHERE " + Repeated("(", 10000) + "ID = 1" + Repeated(")", 10000),
         false, "42000", ""},
        {"nesting of 10,000 NOTs",
         "SELECT ID FROM HOSTILE WHERE " + Repeated("NOT (", 10000) + "ID = 1" +
             Repeated(")", 10000),
         false, "42000", ""},
        {"a literal of 1,000,000 characters",
         "SELECT ID FROM HOSTILE WHERE 'x' = '" + std::string(1000000, 'x') + "'", false, "HY000",
         ""},
        {"a name of 100,000 characters", "SELECT " + std::string(100000, 'N') + " FROM HOSTILE",
         false, "HY000", ""},
        {"an IN list of 100,000 values",
         "SELECT ID FROM HOSTILE WHERE ID IN (" + Numbers(100000) + ")", false, "", "1,2,3"},
        {"32,767 parameter markers", "SELECT ID FROM HOSTILE WHERE ID IN (" + markers + ")", true,
         "", "32767 params, 1 columns"},
        {"70,000 parameter markers",
         "SELECT ID FROM HOSTILE WHERE ID IN (" + Repeated("?", 70000, ",") + ")", true, "54000",
         ""},
        {"100,000 ORs", "SELECT ID FROM HOSTILE WHERE " + Repeated("ID = 2", 100000, " OR "), false,
         "", "2"},
        {"8,000 UNIONs", Repeated("SELECT ID FROM HOSTILE WHERE ID = 3", 8001, " UNION "), false,
         "", "3"},
        {"10,000 joined tables", "SELECT H1.ID FROM " + Joined(10000) + " WHERE H1.ID = 1", true,
         "", "0 params, 1 columns"},
        {"32,767 result columns", "SELECT " + Repeated("ID", 32767, ",") + " FROM HOSTILE", true,
         "", "0 params, 32767 columns"},
        {"2,000 result columns",
         "SELECT " + Repeated("ID", 2000, ",") + " FROM HOSTILE WHERE ID = 2", false, "", "2"},
        {"70,000 result columns", "SELECT " + Repeated("ID", 70000, ",") + " FROM HOSTILE", true,
         "54000", ""},
        {"REPEAT of 2^31 - 1", "SELECT REPEAT('x', 2147483647) FROM HOSTILE WHERE ID = 1", false,
         "HY000", ""},
        {"REPEAT of 2^31", "SELECT REPEAT('x', 2147483648) FROM HOSTILE WHERE ID = 1", false,
         "HY000", ""},
        {"a NUL inside a delimited name", "SELECT ID FROM \"HOSTILE" + nul + "ZZZ\"", false,
         "42000", ""},
        {"a NUL inside a literal", "SELECT ID FROM HOSTILE WHERE 'x" + nul + "y' = 'x'", false,
         "42000", ""},
        {"a NUL after the statement", "SELECT ID FROM HOSTILE" + nul + " WHERE ID = 9", false,
         "42000", ""},
        {"integer addition beyond 32 bits", "SELECT ID + 2147483646 FROM HOSTILE", false, "22003",
         ""},
        {"integer multiplication beyond 32 bits", "SELECT ID * 65536 * 65536 FROM HOSTILE", false,
         "22003", ""},
        {"a double beyond the largest", "SELECT ID * 1e308 * 10 FROM HOSTILE", false, "22003", ""},
        {"an impossible date", "SELECT ID FROM HOSTILE WHERE D = {d '2023-02-29'}", false, "22008",
         ""},
        {"an impossible time", "SELECT ID FROM HOSTILE WHERE {t '24:00:00'} IS NULL", false,
         "22008", ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = WithinTimeLimit<Outcome>(
            c.name, [&] { return Run(c.sql, c.prepare_only ? Mode::kPrepare : Mode::kExecute); });
        // Success means no diagnostics whatever, so even a warning fails the case.
        if (*c.state == '\0') {
            EXPECT_EQ(outcome.states, "") << outcome.text;
            EXPECT_EQ(outcome.answer, c.answer);
        } else {
            // Compares the first SQLSTATE alone, since more records may follow it. The text must
            // not be empty either, as a bare state would not be a clear error.
            EXPECT_EQ(outcome.states.substr(0, 5), c.state) << outcome.text;
            EXPECT_FALSE(outcome.text.empty());
        }
    }
}

// A date bound as text reaches no row, whether the driver or the engine
// reads it; one that exists is stored as given.
TEST_F(HostileStatements, ADateBoundAsTextIsStoredOnlyWhenItExists) {
    // The leap year rule decides four of these: 1900 is divisible by 100 but not by 400 and has no
    // 29 February, while 2000 and 2024 have one. 30 February and month 13 exist in no year.
    const struct {
        const char* text;
        SQLSMALLINT sql_type;
        const char* state;
    } cases[] = {
        {"2023-02-30", SQL_CHAR, "22008"},    {"2023-02-30", SQL_TYPE_DATE, "22008"},
        {"2023-13-01", SQL_VARCHAR, "22008"}, {"1900-02-29", SQL_TYPE_DATE, "22008"},
        {"2024-02-29", SQL_CHAR, ""},         {"2000-02-29", SQL_TYPE_DATE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " as " << c.sql_type);
        std::string text = c.text;
        SQLLEN length = SQL_NTS;
        const Outcome inserted = WithinTimeLimit<Outcome>(c.text, [&] {
            return Run("INSERT INTO HOSTILE (ID, D) VALUES (10, ?)", Mode::kExecute,
                       [&](SQLHSTMT stmt) {
                           // The column size 10 is the length of a date written as yyyy-mm-dd.
                           // Both text and length are read when the statement executes, so they
                           // are declared outside the lambda.
                           odbc_->bind_parameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, c.sql_type,
                                                 10, 0, text.data(), 0, &length);
                       });
        });
        EXPECT_EQ(inserted.states, c.state) << inserted.text;
        // Checks the table itself: after a refused insert the query finds no row and answers with
        // an empty string.
        const Outcome stored = Run("SELECT D FROM HOSTILE WHERE ID = 10", Mode::kExecute);
        EXPECT_EQ(stored.answer, *c.state == '\0' ? c.text : "");
        // Runs after refused inserts too, and deleting nothing must leave no diagnostics. Without
        // it the next insert would collide on primary key 10, and the other tests would see a
        // fourth row.
        EXPECT_EQ(Run("DELETE FROM HOSTILE WHERE ID = 10", Mode::kExecute).states, "");
    }
}

// Numbers of 18 digits bound as text, as BIGINT and as SQL_C_NUMERIC come
// back to the last digit as text, as SQL_C_SBIGINT and in comparisons; one
// digit more is refused with nothing written.
TEST_F(HostileStatements, EighteenDigitNumbersGoInAndComeBackExactly) {
    ASSERT_EQ(Run("CREATE TABLE EXACT18 (ID INTEGER PRIMARY KEY, D DECIMAL(18,0), "
                  "F DECIMAL(18,2))",
                  Mode::kExecute)
                  .states,
              "");
    const char* insert = "INSERT INTO EXACT18 (ID, D, F) VALUES (?, ?, ?)";
    // d_type selects which source feeds D: d_text, d_bigint or the shared numeric structure. F is
    // bound from f_text whatever the type.
    struct Row {
        SQLINTEGER id;
        SQLSMALLINT d_type;  // SQL_C_CHAR, SQL_C_SBIGINT or SQL_C_NUMERIC
        const char* d_text;
        SQLBIGINT d_bigint;
        const char* f_text;
        const char* state;
    };
    // Zero initialisation matters: val is longer than the bytes copied into it, and the remainder
    // must be 0. ODBC stores the least significant byte first, and sign 1 means positive.
    SQL_NUMERIC_STRUCT largest{};
    largest.sign = 1;
    const SQLCHAR magnitude[] = {0xFF, 0xFF, 0x63, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D};
    std::copy(std::begin(magnitude), std::end(magnitude), largest.val);
    // Rows 4 and 5 are one digit too long in one column each. 1000000000000000000 has 19 digits
    // for DECIMAL(18,0), and 10000000000000000 has 17 before the point where DECIMAL(18,2) leaves
    // room for 16.
    const Row rows[] = {
        {1, SQL_C_CHAR, "999999999999999999", 0, "-9999999999999999.99", ""},
        {2, SQL_C_SBIGINT, "", -999999999999999999, "9999999999999999.99", ""},
        {3, SQL_C_NUMERIC, "", 0, "0.01", ""},
        {4, SQL_C_CHAR, "1000000000000000000", 0, "0", "22003"},
        {5, SQL_C_CHAR, "0", 0, "10000000000000000", "22003"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Copied into locals because binding takes writable pointers, and these have to stay valid
        // while Run executes the insert.
        SQLINTEGER id = row.id;
        std::string d_text = row.d_text;
        std::string f_text = row.f_text;
        SQLBIGINT d_bigint = row.d_bigint;
        SQL_NUMERIC_STRUCT d_numeric = largest;
        SQLLEN nts = SQL_NTS;
        SQLLEN numeric_length = sizeof d_numeric;
        const Outcome inserted = Run(insert, Mode::kExecute, [&](SQLHSTMT stmt) {
            odbc_->bind_parameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0,
                                  nullptr);
            if (row.d_type == SQL_C_SBIGINT) {
                odbc_->bind_parameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &d_bigint, 0, nullptr);
            } else if (row.d_type == SQL_C_NUMERIC) {
                odbc_->bind_parameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 18, 0,
                                      &d_numeric, 0, &numeric_length);
            } else {
                odbc_->bind_parameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 18, 0,
                                      d_text.data(), 0, &nts);
            }
            odbc_->bind_parameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 18, 2,
                                  f_text.data(), 0, &nts);
        });
        EXPECT_EQ(inserted.states.substr(0, 5), row.state) << inserted.text;
    }
    // Three values and not five: the refused rows 4 and 5 wrote nothing, although in each of them
    // the other column was within range.
    EXPECT_EQ(Run("SELECT D FROM EXACT18 ORDER BY ID", Mode::kExecute).answer,
              "999999999999999999,-999999999999999999,999999999999999999");
    EXPECT_EQ(Run("SELECT F FROM EXACT18 ORDER BY ID", Mode::kExecute).answer,
              "-9999999999999999.99,9999999999999999.99,0.01");
    // The first two values cancel out exactly, leaving the 0.01 of row 3.
    EXPECT_EQ(Run("SELECT SUM(F) FROM EXACT18", Mode::kExecute).answer, "0.01");

    // Compared with an exact parameter, and fetched as SQL_C_SBIGINT.
    SQLBIGINT wanted = -999999999999999999;
    EXPECT_EQ(Run("SELECT ID FROM EXACT18 WHERE D = ?", Mode::kExecute,
                  [&](SQLHSTMT stmt) {
                      odbc_->bind_parameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                                            0, &wanted, 0, nullptr);
                  })
                  .answer,
              "2");
    // Handled without Run, whose Answer fetches text, because here the values are to arrive as
    // SQL_C_SBIGINT.
    SQLHSTMT stmt = nullptr;
    ASSERT_EQ(odbc_->alloc(SQL_HANDLE_STMT, dbc_, &stmt), SQL_SUCCESS);
    const std::string query = "SELECT D FROM EXACT18 ORDER BY ID";
    ASSERT_EQ(odbc_->exec_direct(stmt, Chars(query), SQL_NTS), SQL_SUCCESS);
    std::vector<SQLBIGINT> fetched;
    while (SQL_SUCCEEDED(odbc_->fetch(stmt))) {
        SQLBIGINT value = 0;
        SQLLEN indicator = 0;
        // The buffer length is 0 because ODBC ignores it for C types of fixed size.
        EXPECT_EQ(odbc_->get_data(stmt, 1, SQL_C_SBIGINT, &value, 0, &indicator), SQL_SUCCESS);
        fetched.push_back(value);
    }
    odbc_->free(SQL_HANDLE_STMT, stmt);
    // Near 10^18 neighbouring doubles are 128 apart, so a value that passed through a double would
    // come back as 1000000000000000000 and fail here.
    EXPECT_EQ(fetched, (std::vector<SQLBIGINT>{999999999999999999, -999999999999999999,
                                               999999999999999999}));
}

}  // namespace
