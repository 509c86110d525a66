// One table of cases run twice, through a local connection and through the
// test database service (which serves it from the same kind of database
// with its own local connection): every result code, message (code, state,
// native number, text) and value read back must be the same on both
// branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/client/remote/dbsremote_codec.h"
#include "tests/dbsclient/client_fixture.h"
#include "tests/dbsclient/ctype_cases.h"
#include "tests/support/file_server_setup.h"

namespace {

using ks::test::Bytes;
using ks::test::DrainQueue;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

// Turns bytes into lowercase digit pairs, so 0x0a 0xff becomes "0aff". Reading them as unsigned
// char matters: a negative char would be widened to int and print as ffffffff, cut by the
// three-byte buffer to the wrong digits.
std::string Hex(const void* data, std::size_t length) {
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += two;
    }
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        // std::tolower is defined only for EOF and unsigned char values, so a negative char has to
        // be converted first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// One branch's run of a case: what every operation answered, in order.
class Script {
  public:
    // The connection is borrowed, not owned: the destructor still runs SQL on it, so a Script has
    // to be destroyed before its connection is disconnected. The db number picks the column type
    // in CTypeRoundTrip.
    Script(PDBSCONNECTION_S conn, int db) : conn_(conn), db_(db) {}
    ~Script() {
        // The drops are not noted and their results are ignored; a table whose creation failed is
        // in the list too.
        for (const std::string& table : tables_) {
            PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue_, conn_);
            DBSExecDirectS(queue_, stmt, ("DROP TABLE " + table).c_str(), DBC_NTS);
            DBSFreeStatementS(queue_, stmt);
        }
    }

    DBCHANDLE queue() const { return queue_; }
    PDBSCONNECTION_S conn() const { return conn_; }
    int db() const { return db_; }
    std::string text() const { return out_.str(); }

    // Notes the code and the queue's records (code, state, native number,
    // text), then empties the queue.
    DBCRETURN Note(const std::string& what, DBCRETURN code) {
        // The code is followed by one bracket per record, as in "bind parameters -> -1 [-1 HYC00 0
        // C type ...]". Run compares these lines as plain text, so nothing that differs between
        // two runs, such as an address or a generated table name, belongs in the label.
        out_ << what << " -> " << code;
        for (const ks::test::QueueRecord& r : DrainQueue(queue_)) {
            out_ << " [" << r.code << " " << r.state << " " << r.native << " " << r.text << "]";
        }
        out_ << "\n";
        DBCFreeMsgsS(queue_);
        return code;
    }
    void Value(const std::string& what, const std::string& value) {
        out_ << what << " = " << value << "\n";
    }

    PDBSSTATEMENT_S Statement() {
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue_, conn_);
        // Only whether a handle came back is noted, as 1 or 0, since the pointer itself would
        // differ between the branches.
        Note("allocate", stmt != nullptr);
        return stmt;
    }
    void Free(PDBSSTATEMENT_S stmt) { Note("free", DBSFreeStatementS(queue_, stmt)); }
    DBCRETURN Exec(const std::string& sql, const std::string& what) {
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue_, conn_);
        DBCRETURN code = Note(what, DBSExecDirectS(queue_, stmt, sql.c_str(), DBC_NTS));
        DBSFreeStatementS(queue_, stmt);
        return code;
    }
    // A new table of a name unique in the run, dropped at the end.
    std::string Table(const std::string& columns) {
        std::string name = ks::test::UniqueTableName();
        // The label leaves out the name, because each branch gets a different one from
        // UniqueTableName.
        Exec("CREATE TABLE " + name + " (" + columns + ")", "create table");
        tables_.push_back(name);
        return name;
    }

  private:
    ScopedQueue queue_;
    PDBSCONNECTION_S conn_;
    int db_;
    std::vector<std::string> tables_;
    std::ostringstream out_;
};

void ConnectionInformation(Script& s) {
    PDBSINFO_S info = DBSGetConnectInfoS(s.queue(), s.conn());
    s.Note("information", info != nullptr);
    // The failure is already in the transcript at this point; reading the fields through the null
    // pointer would crash.
    if (info == nullptr) {
        return;
    }
    s.Value("flags", std::to_string(info->createtable) + std::to_string(info->tableconstraints) +
                         std::to_string(info->createindex) + std::to_string(info->dropindex));
    for (const KSCHAR_T* name :
         {info->quotechar, info->binaryname, info->charname, info->tinyintname, info->smallintname,
          info->integername, info->realname, info->floatname, info->doublename, info->numericname,
          info->decimalname}) {
        // Building a std::string from a null pointer is undefined, so an absent name is written as
        // a visible word. That also keeps it distinct from an empty name.
        s.Value("name", name != nullptr ? name : "(null)");
    }
}

// Rows through a prepared select, fetched to the end twice, with a
// described and partly bound result.
void StatementsAndFetchToEnd(Script& s) {
    std::string table = s.Table("r_id integer, r_name varchar(20), r_amount double precision");
    // The NULLs stand in different columns of rows 2 and 3, so each nullable column is seen with
    // and without a value. 1.5 and -2.25 are exact in binary, which makes their bytes comparable.
    for (const char* row : {"(1, 'one', 1.5)", "(2, NULL, -2.25)", "(3, 'three', NULL)"}) {
        s.Exec("INSERT INTO " + table + " VALUES " + row, "insert");
    }
    PDBSSTATEMENT_S stmt = s.Statement();
    std::string sql = "SELECT r_id, r_name, r_amount FROM " + table + " ORDER BY r_id";
    s.Note("prepare", DBSPrepareS(s.queue(), stmt, sql.c_str(), DBC_NTS));
    char names[2][16] = {};
    // Two entries face a result of three columns, so the transcript also records what count the
    // call reports when the array is shorter than the result.
    DBSBINDING_S items[2] = {{0, 0, sizeof names[0], 0, names[0], 0, 0, nullptr},
                             {0, 0, sizeof names[1], 0, names[1], 0, 0, nullptr}};
    DBSBINDINGS_S columns{2, 2, items};
    s.Note("describe columns", DBSDescribeColumnsS(s.queue(), stmt, &columns));
    s.Value("count", std::to_string(columns.count));
    for (const DBSBINDING_S& entry : items) {
        s.Value("column", std::string(entry.name) + " " + std::to_string(entry.ctype) + " " +
                              std::to_string(entry.namelength) + " " +
                              std::to_string(entry.indicator));
    }
    std::int32_t id = 0;
    char name[21] = {};
    double amount = 0;
    // The fetches write through these addresses and set the indicators in this array, so the
    // buffers and the array have to stay in place until the statement is freed.
    DBSBINDING_S bound[3] = {{-16, 0, 0, 0, nullptr, sizeof id, 0, &id},
                             {1, 0, 0, 0, nullptr, sizeof name, 0, name},
                             {8, 0, 0, 0, nullptr, sizeof amount, 0, &amount}};
    DBSBINDINGS_S out{3, 3, bound};
    s.Note("bind columns", DBSBindColumnsS(s.queue(), stmt, &out));
    // The second pass executes again without preparing or binding anew, which shows that both
    // survive closing the cursor.
    for (int pass = 0; pass < 2; ++pass) {
        s.Note("execute", DBSExecuteS(s.queue(), stmt));
        // Three rows need four fetches, the fourth meeting the end; the limit of five keeps a
        // branch that never reports the end from looping forever.
        for (int row = 0; row < 5; ++row) {
            if (s.Note("fetch", DBSFetchS(s.queue(), stmt)) != DBC_SUCCESS) {
                break;
            }
            // A negative indicator means NULL, and the buffer may then still hold the previous
            // row's value, so it is left out. The amount is shown as bytes to catch differences
            // that decimal rounding would hide: 1.5 gives 000000000000f83f on a little-endian
            // machine.
            s.Value("row", std::to_string(id) + " " + std::to_string(bound[1].indicator) + ":" +
                               (bound[1].indicator >= 0 ? name : "") + " " +
                               std::to_string(bound[2].indicator) + ":" +
                               (bound[2].indicator >= 0 ? Hex(&amount, 8) : ""));
        }
        s.Note("close", DBSCloseCursorS(s.queue(), stmt));
    }
    s.Free(stmt);
}

// A parameter of each C type into a column and back, then NULL.
void CTypeRoundTrip(Script& s, const ks::test::CTypeCase& c) {
    // The column type depends on the database: index 0 is SQLite, 1 PostgreSQL and 2 MariaDB, as
    // set in Branches::SetUp.
    std::string table = s.Table(std::string("id integer, v ") + c.columns[s.db()]);
    PDBSSTATEMENT_S insert = s.Statement();
    std::string sql = "INSERT INTO " + table + " (id, v) VALUES (?, ?)";
    s.Note("prepare", DBSPrepareS(s.queue(), insert, sql.c_str(), DBC_NTS));
    std::int32_t id = 1;
    // The case is const while a binding takes a writable address, so the value is copied. The copy
    // has to live until the last execute.
    Bytes value = c.value;
    auto length = static_cast<std::int32_t>(value.size());
    DBSBINDING_S params[2] = {{4, 0, 0, 0, nullptr, sizeof id, sizeof id, &id},
                              {c.ctype, 0, 0, 0, nullptr, length, length, value.data()}};
    DBSBINDINGS_S bound{2, 2, params};
    s.Note("bind parameters", DBSBindParamsS(s.queue(), insert, &bound));
    s.Note("execute", DBSExecuteS(s.queue(), insert));
    // The binding holds addresses, so changing id and the indicator is enough to make the next
    // execute insert (2, NULL) without another bind.
    id = 2;
    params[1].indicator = -1;
    s.Note("execute NULL", DBSExecuteS(s.queue(), insert));
    s.Free(insert);

    PDBSSTATEMENT_S select = s.Statement();
    sql = "SELECT id, v FROM " + table + " ORDER BY id";
    s.Note("select", DBSExecDirectS(s.queue(), select, sql.c_str(), DBC_NTS));
    std::int32_t gotId = 0;
    // Variable-length types get 30 spare bytes for a terminator or a value that comes back longer
    // than it was sent; fixed-size types get exactly their size.
    Bytes got(value.size() + (c.variable ? 30 : 0), 0xAA);
    DBSBINDING_S columns[2] = {
        {-16, 0, 0, 0, nullptr, sizeof gotId, 0, &gotId},
        {c.ctype, 0, 0, 0, nullptr, static_cast<std::int32_t>(got.size()), 0, got.data()}};
    DBSBINDINGS_S out{2, 2, columns};
    // What a buffer holds after a failed bind, or for NULL, is no result.
    const bool columnsBound = s.Note("bind columns", DBSBindColumnsS(s.queue(), select, &out)) >= 0;
    // Two rows were inserted, so the third fetch is the one expected to meet the end.
    for (int row = 0; row < 3; ++row) {
        // Refilling before each fetch keeps bytes of the previous row from showing up as part of
        // this one.
        std::fill(got.begin(), got.end(), 0xAA);
        if (s.Note("fetch", DBSFetchS(s.queue(), select)) != DBC_SUCCESS) {
            break;
        }
        const std::int32_t indicator = columns[1].indicator;
        // Picks how many bytes count as the result. For text of 5 characters the buffer has 35
        // bytes and the indicator is 5, so 6 are shown, the NUL included; other variable types
        // show just the 5. The minimum keeps a longer indicator from reading past the buffer.
        // Fixed-size types show their whole size whatever the indicator says, and NULL shows
        // nothing.
        std::size_t shown = indicator < 0 || !columnsBound ? 0
                            : c.ctype == SQL_C_CHAR
                                ? std::min<std::size_t>(indicator + 1, got.size())
                            : c.variable ? std::min<std::size_t>(indicator, got.size())
                                         : value.size();
        if (c.ctype == SQL_C_NUMERIC && shown > 0) {
            got[0] = 0;  // the precision is the driver's choice
        }
        s.Value("row", std::to_string(gotId) + " " + std::to_string(indicator) + " " +
                           Hex(got.data(), shown));
    }
    // Takes the no-data code of the last fetch out of the queue before the free is noted.
    DBCResetMsgCodeS(s.queue(), DBC_NO_DATA);
    s.Free(select);
}

// Errors and warnings of the driver, and the parameter count.
void Diagnostics(Script& s) {
    // The name is fixed, unlike those from UniqueTableName, because drivers quote it in the error
    // text and that text has to match on both branches.
    s.Exec("SELECT * FROM kst_no_such_table", "missing table");
    PDBSSTATEMENT_S stmt = s.Statement();
    s.Note("select", DBSExecDirectS(s.queue(), stmt, "SELECT 'abcdefgh'", DBC_NTS));
    char data[4] = {};
    DBSBINDING_S column{1, 0, 0, 0, nullptr, sizeof data, 0, data};
    DBSBINDINGS_S columns{1, 1, &column};
    s.Note("bind", DBSBindColumnsS(s.queue(), stmt, &columns));
    s.Note("fetch cut", DBSFetchS(s.queue(), stmt));
    // Exactly three characters are taken, so the result does not depend on whether the driver
    // wrote a NUL into the fourth byte.
    s.Value("cut", std::string(data, 3) + " " + std::to_string(column.indicator));
    s.Note("fetch end", DBSFetchS(s.queue(), stmt));
    s.Free(stmt);

    std::string table = s.Table("p_id integer, p_name varchar(30)");
    stmt = s.Statement();
    std::string insert = "INSERT INTO " + table + " (p_id, p_name) VALUES (?, ?)";
    s.Note("prepare", DBSPrepareS(s.queue(), stmt, insert.c_str(), DBC_NTS));
    // One entry is offered for two parameter markers; the count noted below shows how each branch
    // reports that.
    DBSBINDING_S items[1] = {};
    DBSBINDINGS_S params{1, 1, items};
    s.Note("describe parameters", DBSDescribeParamsS(s.queue(), stmt, &params));
    s.Value("parameters", std::to_string(params.count) + " " + std::to_string(items[0].ctype) +
                              " " + std::to_string(items[0].indicator));
    s.Free(stmt);
}

// The table catalog finds a new table by its name.
void Tables(Script& s) {
    std::string table = s.Table("t_id integer");
    PDBSSTATEMENT_S stmt = s.Statement();
    s.Note("tables",
           DBSTablesS(s.queue(), stmt, nullptr, 0, nullptr, 0, table.c_str(), DBC_NTS, nullptr, 0));
    char texts[3][129] = {};
    DBSBINDING_S items[3];
    for (int i = 0; i < 3; ++i) {
        // Only the first three result columns are bound, since the table name is the third in
        // ODBC's table catalog. 129 bytes hold 128 characters and the NUL.
        items[i] = {1, 0, 0, 0, nullptr, sizeof texts[i], 0, texts[i]};
    }
    DBSBINDINGS_S bound{3, 3, items};
    s.Note("bind", DBSBindColumnsS(s.queue(), stmt, &bound));
    int rows = 0;
    while (DBSFetchS(s.queue(), stmt) == DBC_SUCCESS) {
        // ODBC reads an underscore in a catalog name pattern as any single character, and each
        // generated name contains one, so other tables can match as well. Comparing the whole name
        // counts just the right one, and ignoring case allows for databases that fold it.
        rows += Lower(texts[2]) == Lower(table);
    }
    // The fetches in the loop are not noted one by one because the number of matching rows may
    // differ between runs; just the code that ended them is.
    s.Note("fetch to end", DBCGetMsgCodeS(s.queue()));
    s.Value("rows naming the table", std::to_string(rows));
    s.Free(stmt);
}

// One entry of the list that both branches run; with remoteRefuses set, the two transcripts are
// expected to differ.
struct BranchCase {
    std::string name;
    std::function<void(Script&)> run;
    bool remoteRefuses = false;  // a C type without an encoding on the wire
};

std::vector<BranchCase> BranchCases() {
    std::vector<BranchCase> cases = {
        {"connection information", ConnectionInformation},
        {"statements and fetch to end", StatementsAndFetchToEnd},
        {"diagnostics", Diagnostics},
        {"tables", Tables},
    };
    for (const ks::test::CTypeCase& c : ks::test::kCases) {
        // The lambda's reference goes to the element of kCases itself, not to the loop variable,
        // so it stays valid after this function returns.
        cases.push_back({std::string("C type ") + c.name, [&c](Script& s) { CTypeRoundTrip(s, c); },
                         !ks::client::HasValueEncoding(c.ctype)});
    }
    return cases;
}

class Branches : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ks::test::TestDatabase db = ks::test::FindTestDatabase(GetParam());
        if (db.connection.empty()) {
            // A skip in SetUp keeps the test body from running, so a database that is not
            // available is reported with its reason and not as a failure.
            GTEST_SKIP() << db.why;
        }
        connection_ = db.connection;
        const std::string name = GetParam();
        db_ = name == "sqlite" ? 0 : name == "postgresql" ? 1 : 2;
    }

    // The case's transcript on one branch, on a database of its own for SQLite.
    std::string Run(const BranchCase& c, bool remote) {
        std::string connection = connection_;
        // Separate files keep one branch's tables out of the other's catalog. The server databases
        // are shared by both branches, where the unique table names do that work.
        if (db_ == 0) {
            connection +=
                ";Database=" +
                ks::test::HostPath(scratch_.File(std::string(remote ? "remote" : "local") + ".db"));
        }
        ScopedQueue queue;
        PDBSCONNECTION_S conn = DBSConnectS(queue, remote ? "SRV" : "", DBC_NTS, connection.c_str(),
                                            DBC_NTS, nullptr, 0);
        EXPECT_NE(conn, nullptr) << StatesAndCodes(queue);
        if (conn == nullptr) {
            // The empty transcript is caught by the caller, which demands a non-empty local one
            // and then compares the remote one with it.
            return {};
        }
        std::string text;
        {
            // The inner scope ends the Script before the disconnect, since its destructor needs
            // the open connection to drop the tables. The text is copied out first.
            Script script(conn, db_);
            c.run(script);
            text = script.text();
        }
        EXPECT_EQ(DBSDisconnectS(queue, conn), DBC_SUCCESS) << StatesAndCodes(queue);
        return text;
    }

    std::string connection_;
    int db_ = 0;
    ks::os::ScopedTempDirectory scratch_{"ksbranch"};
    // Members are destroyed in reverse order, so this one goes before scratch_ removes the
    // directory with the database files.
    FileServerSetup setup_;
};

TEST_P(Branches, LocalAndRemoteGiveTheSameResults) {
    for (const BranchCase& c : BranchCases()) {
        SCOPED_TRACE(c.name);
        const std::string local = Run(c, false);
        const std::string remote = Run(c, true);
        // Without this check, two failed connects would give two empty transcripts and pass as
        // equal.
        EXPECT_FALSE(local.empty());
        // A type that cannot be encoded makes the transcripts differ by design, so only the two
        // refusals are looked for: code -1 with state HYC00, ODBC's "optional feature not
        // implemented", once for the parameter and once for the fetch.
        if (c.remoteRefuses) {
            // Refused before anything travels, never silently lost.
            EXPECT_NE(remote.find("bind parameters -> -1 [-1 HYC00 0 C type"), std::string::npos)
                << remote;
            EXPECT_NE(remote.find("fetch -> -1 [-1 HYC00 0 C type"), std::string::npos) << remote;
        } else {
            EXPECT_EQ(local, remote);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, Branches, ::testing::ValuesIn(ks::test::kDatabases));

}  // namespace
