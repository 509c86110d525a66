// Tables of real data sources (SQLite, and the test run's PostgreSQL and
// MariaDB servers) opened, created, emptied and checked through the entry
// as a COBOL run time calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/dataptr.h"
#include "lib/mf/opcodes.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/fieldvalues.h"
#include "runtime/filehandler/fcd/entry.h"
#include "runtime/filehandler/fcd/fcdfile.h"
#include "runtime/filehandler/fcd/processenv.h"
#include "runtime/filehandler/locks/driverlocks.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/tableopen.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/filehandler/keyblock_example.h"
#include "tests/filehandler/odbc_session.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/scratch_files.h"

namespace {

namespace op = ks::mf::op;

// Gives names such as fh123456_1. The random number is drawn once per process and keeps test runs
// on the same server apart, the counter keeps the names within one run apart.
std::string UniqueName() {
    static const unsigned run = std::random_device{}() % 1000000;
    static std::atomic<int> counter{0};
    return "fh" + std::to_string(run) + "_" + std::to_string(++counter);
}

// One key of an FCD key-definition block: flags and (offset, length) pairs.
struct Key {
    // In this file 0x10 marks the primary key and 0x40 a key that allows duplicates; 0 is an
    // alternate key without duplicates.
    KSBYTE_T flags;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> components;
};

// Lays the block out as a 14-byte header, 16 bytes for each key, then 10 bytes for each component.
// Two keys of one component each take 14 + 32 + 20 = 66 bytes. Bytes that are not set below stay
// zero.
std::vector<KSBYTE_T> KeyBlock(const std::vector<Key>& keys) {
    size_t components = 0;
    for (const Key& key : keys) {
        components += key.components.size();
    }
    std::vector<KSBYTE_T> block(14 + 16 * keys.size() + 10 * components, 0);
    // Writes a number with its high byte first, filling from the last byte backwards: 66 in two
    // bytes becomes 00 42. A position outside the block throws through at().
    auto put = [&](size_t at, std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8) {
            block.at(at + static_cast<size_t>(i)) = static_cast<KSBYTE_T>(value & 0xFF);
        }
    };
    put(0, static_cast<std::uint32_t>(block.size()), 2);
    put(6, static_cast<std::uint32_t>(keys.size()), 2);
    // Components start behind the last key entry, at 46 for two keys, and next runs on through the
    // components of all keys.
    size_t next = 14 + 16 * keys.size();
    for (size_t k = 0; k < keys.size(); ++k) {
        put(14 + 16 * k, static_cast<std::uint32_t>(keys[k].components.size()), 2);
        // The key entry points to its first component by the offset from the start of the block,
        // so this must be stored before the loop below moves next on.
        put(14 + 16 * k + 2, static_cast<std::uint32_t>(next), 2);
        block[14 + 16 * k + 4] = keys[k].flags;
        for (auto [offset, length] : keys[k].components) {
            // The first two bytes of a component stay zero; its offset and length follow as four
            // bytes each.
            put(next + 2, offset, 4);
            put(next + 6, length, 4);
            next += 10;
        }
    }
    return block;
}

// The customer table: N INTEGER primary key, NAME CHAR(10) NOT NULL,
// AMOUNT DECIMAL(7,2), a non-unique index on NAME; its record is N (0, 4),
// NAME (4, 10), AMOUNT (14, 7).
const char* const kCustomerColumns =
    "\"N\" INTEGER NOT NULL PRIMARY KEY, \"NAME\" CHAR(10) NOT NULL, \"AMOUNT\" DECIMAL(7,2)";
// The fields lie without gaps: 4 + 10 + 7 gives the record length of 21 that the tests pass to
// TestFile. A change here must also be made in the columns above and in the two keys below.
const char* const kCustomerRdf =
    "[File]\nMaxRecLen=21\n[Fields]\n"
    "N=\"Column=N;Offset=0;Length=4;Type=9\"\n"
    "NAME=\"Column=NAME;Offset=4;Length=10;Type=1\"\n"
    "AMOUNT=\"Column=AMOUNT;Offset=14;Length=7;Type=12;Scale=2\"\n";
// Offsets and lengths are those of the fields N and NAME in the record, since a key is matched to
// an index by the bytes it covers.
const Key kPrimeN{0x10, {{0, 4}}};
const Key kNameDuplicates{0x40, {{4, 10}}};

// Runs each test once per database. db_ is a session beside the handler's own connections: it
// prepares tables and checks what the handler did to them, so it sees only what the handler has
// committed.
class TablesDbTest : public ks::test::FileHandlerTest,
                     public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ks::test::TestDatabase db = ks::test::FindTestDatabase(GetParam());
        // A database that is not set up skips the test instead of failing it. TearDown still runs
        // then, with tables_ empty.
        if (db.connection.empty()) {
            GTEST_SKIP() << db.why;
        }
        connection_ = db.connection;
        if (std::string(GetParam()) == "sqlite") {
            // The server databases are shared between tests, while SQLite works on a file named
            // here, so the handler and db_ must both use this completed string.
            connection_ += ";Database=" + ks::test::HostPath(File("fh.db"));
        }
        // Record definitions and scripts are written with Write and named in the specifications
        // without a directory; this setting is what lets the handler find them.
        SetEnv("TLM_DATA_DEFINITIONS", File(""));
        SetEnv("TLM_WRITE_ERROR_LOG", "YES");
        // Log() reads this same file, so the name must agree in both places.
        SetEnv("TLM_ERROR_LOG_FILE", File("error.log"));
        ASSERT_TRUE(db_.Connect(connection_)) << GetParam();
        if (std::string(GetParam()) == "mariadb") {
            // MariaDB reads double quotes as string literals unless this mode is set, and Quoted()
            // uses double quotes. The setting holds for this session only, so each further writer
            // session has to repeat it.
            Exec("SET sql_mode = 'ANSI_QUOTES'");
        }
    }
    void TearDown() override {
        // The handler ends first: its shared connections outlive a CLOSE, and a transaction still
        // open on one could make the DROP TABLE below wait.
        SQLRECIO32EXIT();
        for (const std::string& table : tables_) {
            // The result is not checked, as a table on the list may be missing when a test stopped
            // before its script made it.
            Exec("DROP TABLE " + Quoted(table));
        }
    }

    static std::string Quoted(const std::string& name) {
        return ks::test::OdbcSession::Quoted(name);
    }
    bool Exec(const std::string& sql) { return db_.Exec(sql); }
    int Count(const std::string& table) { return db_.Count(table); }

    // The default name is evaluated anew at each call, so calls without a name get different
    // tables. The name is put on the list TearDown drops.
    std::string CreateTable(const std::string& columns, std::string name = UniqueName()) {
        EXPECT_TRUE(Exec("CREATE TABLE " + Quoted(name) + " (" + columns + ")")) << name;
        tables_.push_back(name);
        return name;
    }

    std::string CreateCustomers() {
        std::string name = CreateTable(kCustomerColumns);
        // The index name is derived from the table's, because on PostgreSQL and SQLite index names
        // must be unique beyond their own table.
        EXPECT_TRUE(
            Exec("CREATE INDEX " + Quoted(name + "_ix") + " ON " + Quoted(name) + " (\"NAME\")"));
        return name;
    }

    // Numbers the rows from 1, so it needs a table without these keys: a second call on the same
    // rows breaks the primary key and fails the test.
    void InsertCustomers(const std::string& table, int count) {
        for (int n = 1; n <= count; ++n) {
            EXPECT_TRUE(Exec("INSERT INTO " + Quoted(table) + " VALUES (" + std::to_string(n) +
                             ", 'name', 1.5)"));
        }
    }

    // The inline specification of a table (in braces: names may hold ";").
    std::string Spec(const std::string& table, const std::string& extra = "") const {
        // The extra attributes stand between the table and the connection string, so they must
        // bring their own closing semicolon, as in "RDF=cust.rdf;".
        return "TBL={" + table + "};" + extra + connection_;
    }

    // An FCD of an indexed file with `record_length` and `keys`.
    struct TestFile {
        ks::test::TestFcd fcd;
        // The FCD holds plain addresses of this vector and of fcd.record. Both must outlive the
        // calls, and whoever reallocates one has to set its address again.
        std::vector<KSBYTE_T> block;
        // Record length 0 and no keys suit a query, which fills both in; the tests that open with
        // a record description pass the real values.
        TestFile(const std::string& name, std::uint16_t record_length, const std::vector<Key>& keys)
            : fcd(name), block(KeyBlock(keys)) {
            // The buffer gets its full size before its address is taken, because a later growth
            // could move it.
            fcd.record.assign(record_length, ' ');
            MFPtrToMfDataPtr(fcd.record.data(), &fcd.raw.recordaddress);
            MfSetBinaryValue(record_length, fcd.raw.maxreclength, 4);
            MFPtrToMfDataPtr(block.data(), &fcd.raw.keydefaddress);
        }
    };

    // Opens the file for I-O with manual locks: the table the handler
    // opened for it, null when the OPEN failed.
    static ks::fh::FHFILE* OpenForLocks(ks::test::TestFcd& fcd) {
        // The lock mode has to be in the FCD before the OPEN that reads it.
        fcd.raw.lockmode = ks::mf::kLockManual;
        if (fcd.Call(op::kOpenInputOutput) != "00") {
            return nullptr;
        }
        // After a good OPEN the handle in the FCD leads to the handler's own record of the file.
        // The table returned from it belongs to the handler and must not be used after the CLOSE.
        auto* open = static_cast<ks::fh::FCDFILE*>(MfGetDataPointer(&fcd.raw.handle));
        return open != nullptr ? open->table : nullptr;
    }

    std::vector<std::string> Log() {
        std::vector<std::string> messages;
        for (const std::string& line : ks::test::ReadFileLines(File("error.log"))) {
            // Cuts the line's prefix up to the first "] ". Later brackets stay, so a message may
            // itself begin with bracketed names.
            messages.push_back(line.substr(line.find("] ") + 2));
        }
        return messages;
    }
    // Compares whole messages; tests that know only the beginning of a message search Log()
    // themselves.
    bool Logged(const std::string& message) {
        auto log = Log();
        return std::find(log.begin(), log.end(), message) != log.end();
    }

    bool sqlite() const { return std::string(GetParam()) == "sqlite"; }

    std::string connection_;
    ks::test::OdbcSession db_;
    std::vector<std::string> tables_;
};

// None of the three open modes may empty or recreate the table, and both keys must find their
// index: N the primary key, NAME the index that allows duplicates.
TEST_P(TablesDbTest, OpensWithARecordDefinitionFile) {
    std::string table = CreateCustomers();
    Write("cust.rdf", kCustomerRdf);
    for (std::uint16_t code : {op::kOpenInput, op::kOpenInputOutput, op::kOpenExtend}) {
        // A new FCD for each mode keeps what one OPEN and CLOSE left in the fields from reaching
        // the next.
        TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
        EXPECT_EQ(file.fcd.Call(code), "00") << code;
        EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    }
}

TEST_P(TablesDbTest, OpensFromTheCatalogAlone) {
    std::string table = CreateCustomers();
    // The query file describes the table; an FCD built from it opens.
    TestFile query(Spec(table), 0, {});
    // The handler writes the key block into the caller's memory, so the address is turned from the
    // empty block of TestFile to an area with room to spare.
    std::vector<KSBYTE_T> area(200, 0);
    MFPtrToMfDataPtr(area.data(), &query.fcd.raw.keydefaddress);
    ASSERT_EQ(query.fcd.Call(op::kQueryFile), "00");
    std::uint16_t length = query.fcd.view().maxreclength();
    // For SQLite the length and block are not compared with fixed values; there the test asks only
    // that what the query gave can be used to open the file.
    if (!sqlite()) {
        // INTEGER 4 bytes, CHAR(10) 10, DECIMAL(7,2) 7 digits.
        EXPECT_EQ(length, 21);
        // Two keys of one component each make 14 + 2 * 16 + 2 * 10 = 66 bytes.
        EXPECT_EQ(std::vector<KSBYTE_T>(area.begin(), area.begin() + 66),
                  KeyBlock({kPrimeN, kNameDuplicates}));
    }
    TestFile file(Spec(table), length, {});
    // The first two bytes of the block hold its own length, high byte first: 00 42 is 66. Only
    // that much of the 200-byte area is the block.
    file.block.assign(area.begin(), area.begin() + (area[0] << 8 | area[1]));
    // assign may have moved the vector's memory, so the address in the FCD is set again.
    MFPtrToMfDataPtr(file.block.data(), &file.fcd.raw.keydefaddress);
    EXPECT_EQ(file.fcd.Call(op::kOpenInput), "00");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

// Status 39 alone does not tell which attribute conflicts, so each case also checks the logged
// reason. The record is one byte short in the first case. The second asks for NAME as primary key,
// the third for NAME without duplicates, though its index allows them.
TEST_P(TablesDbTest, ALayoutThatDoesNotFitGives39WithTheReason) {
    std::string table = CreateCustomers();
    Write("cust.rdf", kCustomerRdf);
    std::string spec = Spec(table, "RDF=cust.rdf;");
    struct Case {
        std::uint16_t length;
        std::vector<Key> keys;
        std::string reason;
    } cases[] = {
        {20, {kPrimeN}, "File record length 20 and table row size 21 are different: "},
        {21,
         {Key{0x10, {{4, 10}}}},
         "No matching index for key number 1 (primary key is key number 1): "},
        {21,
         {kPrimeN, Key{0x00, {{4, 10}}}},
         "No matching index for key number 2 (primary key is key number 1): "},
    };
    for (const Case& c : cases) {
        TestFile file(spec, c.length, c.keys);
        EXPECT_EQ(file.fcd.Call(op::kOpenInput), "39") << c.reason;
        auto log = Log();
        ASSERT_FALSE(log.empty());
        // Only the beginning is compared, as the text goes on with details of the file; the
        // table's name must be among them.
        EXPECT_EQ(log.back().substr(0, c.reason.size()), c.reason);
        EXPECT_NE(log.back().find(table), std::string::npos) << log.back();
    }
}

// An OPEN OUTPUT without the recreate setting or a script must take out the rows and leave the
// constraints, which a table dropped and made again could lose.
TEST_P(TablesDbTest, OpenOutputEmptiesTheTableAndKeepsItsDefinition) {
    std::string table = CreateCustomers();
    InsertCustomers(table, 3);
    Write("cust.rdf", kCustomerRdf);
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN});
    EXPECT_EQ(file.fcd.Call(op::kOpenOutput), "00");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(table), 0);
    // The primary key is still a constraint.
    InsertCustomers(table, 1);
    // Row 1 was just inserted, so this second row 1 succeeds only if the primary key is gone.
    EXPECT_FALSE(Exec("INSERT INTO " + Quoted(table) + " VALUES (1, 'again', 0)"));
}

TEST_P(TablesDbTest, OpenOutputRecreatesTheTableWhenTheSettingAsks) {
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    Write("cust.rdf", kCustomerRdf);
    // Must be set before the first call, when the handler has not yet read its settings.
    SetEnv("TLM_RECREATE_TABLES", "YES");
    // Both keys are given here, since the new table gets its indexes made again and not its old
    // primary key constraint.
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
    EXPECT_EQ(file.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(table), 0);
    // The unique index made in place of the primary key still refuses doubles.
    InsertCustomers(table, 1);
    EXPECT_FALSE(Exec("INSERT INTO " + Quoted(table) + " VALUES (1, 'again', 0)"));
}

// Runs with the recreate setting on, the case in which a table would be dropped.
TEST_P(TablesDbTest, OpenOutputNeverDropsAView) {
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    std::string view = UniqueName();
    ASSERT_TRUE(Exec("CREATE VIEW " + Quoted(view) + " AS SELECT * FROM " + Quoted(table)));
    Write("cust.rdf", kCustomerRdf);
    SetEnv("TLM_RECREATE_TABLES", "YES");
    // A view has no index of its own to match a key, so the file is opened without keys and as
    // sequential.
    TestFile file(Spec(view, "RDF=cust.rdf;"), 21, {});
    file.fcd.raw.organization = ks::mf::kOrganizationSequential;
    // Emptying a view is the database's affair; dropping it never happens.
    std::string status = file.fcd.Call(op::kOpenOutput);
    // Both answers are allowed because databases differ in whether rows can be deleted through a
    // view.
    EXPECT_TRUE(status == "00" || status == "9/13") << status;
    EXPECT_GE(Count(view), 0);
    // DROP VIEW fails on a table, so its success also shows that no table was put in the view's
    // place. The view has to go before TearDown, as PostgreSQL refuses to drop a table that a view
    // still uses.
    EXPECT_TRUE(Exec("DROP VIEW " + Quoted(view)));
}

TEST_P(TablesDbTest, ScriptsRunWholeStatementByStatement) {
    std::string table = CreateCustomers();
    // Four rows against three deleting statements: 1 row left means each statement ran, 3 that
    // only the first did, and 0 that the table was emptied in the usual way instead.
    InsertCustomers(table, 4);
    Write("cust.rdf", kCustomerRdf);
    std::string quoted = Quoted(table);
    // Three statements, the last without ";" and behind a comment longer
    // than any fixed buffer.
    Write("custdel.DEL", "DELETE FROM " + quoted + " WHERE \"N\" = 1;\nDELETE FROM " + quoted +
                             " WHERE \"N\" = 2;\n-- " + std::string(70000, 'x') + "\nDELETE FROM " +
                             quoted + " WHERE \"N\" = 3\n");
    // DDF=custdel leads to custdel.DEL; the extension is added by the handler.
    TestFile file(Spec(table, "RDF=cust.rdf;DDF=custdel;"), 21, {kPrimeN});
    EXPECT_EQ(file.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(table), 1);
}

TEST_P(TablesDbTest, ACreateScriptMakesTheTableAndItsNewLayoutIsRead) {
    std::string table = CreateTable("\"N\" INTEGER NOT NULL PRIMARY KEY");
    // One INTEGER column makes a record of 4 bytes. This first OPEN lets the handler see the old
    // layout, so that a layout kept from it would show up below.
    TestFile before(Spec(table), 4, {kPrimeN});
    EXPECT_EQ(before.fcd.Call(op::kOpenInput), "00");
    EXPECT_EQ(before.fcd.Call(op::kClose), "00");
    // The scripts drop the table and make it again with one more column.
    Write(table + ".DEL", "DROP TABLE " + Quoted(table));
    // Without a DDF attribute the scripts are found by the table's own name. The .DEL script must
    // run before the .CRE script, or the CREATE TABLE meets the old table.
    Write(table + ".CRE",
          "CREATE TABLE " + Quoted(table) + " (\"N\" INTEGER NOT NULL PRIMARY KEY, \"M\" INTEGER)");
    // The record length is already that of the new table, 4 + 4 = 8 bytes, though the table still
    // has one column when the OPEN begins.
    TestFile after(Spec(table), 8, {kPrimeN});
    EXPECT_EQ(after.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(after.fcd.Call(op::kClose), "00");
    TestFile shorter(Spec(table), 4, {kPrimeN});
    // The old length of 4 has to be refused now; a "00" would mean that the layout from before the
    // scripts is still in use.
    EXPECT_EQ(shorter.fcd.Call(op::kOpenInput), "39");
    ASSERT_FALSE(Log().empty());
    // rfind with start 0 can only match at the beginning, so this tests for a prefix.
    EXPECT_EQ(Log().back().rfind("File record length 4 and table row size 8 are different: ", 0),
              0u)
        << Log().back();

    // A missing table is made by its ".CRE" script alone.
    std::string fresh = UniqueName();
    Write(fresh + ".CRE",
          "CREATE TABLE " + Quoted(fresh) + " (\"N\" INTEGER NOT NULL PRIMARY KEY)");
    // The script makes this table and not CreateTable, so it is put on the list for TearDown by
    // hand.
    tables_.push_back(fresh);
    TestFile made(Spec(fresh), 4, {kPrimeN});
    EXPECT_EQ(made.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(made.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(fresh), 0);
}

TEST_P(TablesDbTest, FilesOfOneDataSourceShareOneConnection) {
    std::string first = CreateCustomers();
    std::string second = CreateCustomers();
    // This test calls the handler's functions directly, without an FCD, to look into the
    // environment and compare the connections behind the files.
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::fh::FHENV* env = FHGetEnvS(queue, ks::fh::kHandlerKindMicroFocus);
    ASSERT_NE(env, nullptr);
    // The same attributes in another order.
    std::string reordered;
    std::string rest = connection_;
    // Takes the attributes from the front and puts each before those already taken: "A=1;B=2;C=3"
    // becomes "C=3;B=2;A=1". It cuts at each semicolon, so no value of the connection string may
    // hold one.
    while (!rest.empty()) {
        size_t cut = rest.find(';');
        std::string part = rest.substr(0, cut);
        rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
        reordered = part + (reordered.empty() ? "" : ";") + reordered;
    }
    std::string a = Spec(first);
    std::string b = "TBL=" + second + ";" + reordered;
    ks::fh::FHFILE* one = FHOpenFileS(queue, env, a.data(), static_cast<int>(a.size()), nullptr);
    ks::fh::FHFILE* two = FHOpenFileS(queue, env, b.data(), static_cast<int>(b.size()), nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Sharing goes by what the attributes say and not by the text, or the reversed string would
    // get a second connection.
    EXPECT_EQ(one->connection, two->connection);
    EXPECT_EQ(env->connections.size(), 1u);

    // Same table and same attributes as the first file; only ShareConnection=NO keeps it from
    // taking the shared connection.
    std::string own = Spec(first, "ShareConnection=NO;");
    ks::fh::FHFILE* three =
        FHOpenFileS(queue, env, own.data(), static_cast<int>(own.size()), nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three->connection, one->connection);
    EXPECT_EQ(env->connections.size(), 2u);
    FHCloseFileS(queue, three);
    EXPECT_EQ(env->connections.size(), 1u);  // its connection closed with it
    FHCloseFileS(queue, two);
    FHCloseFileS(queue, one);
    EXPECT_EQ(env->connections.size(), 1u);  // shared ones stay until the end
    // The queue goes last, as the calls that close the files still write to it.
    DBCDestroyMsgQueueS(queue);
}

TEST_P(TablesDbTest, TheRowCacheLiesWhereTheSettingSays) {
    std::string table = CreateCustomers();
    InsertCustomers(table, 3);
    Write("cust.rdf", kCustomerRdf);
    // Three reads forward, two back and two forward again, so rows already fetched are asked for a
    // second time in both directions.
    const std::uint16_t reads[] = {op::kReadNext,     op::kReadNext,     op::kReadNext,
                                   op::kReadPrevious, op::kReadPrevious, op::kReadNext,
                                   op::kReadNext};
    struct Case {
        const char* setting;
        std::vector<std::string> seen;  // the record's N, or the status
    };
    const Case cases[] = {
        {"MEMORY", {"1", "2", "3", "2", "1", "2", "3"}},
        {"FILE", {"1", "2", "3", "2", "1", "2", "3"}},
        // Another kind makes every read that fetches a row fail; READ
        // PREVIOUS then finds no position.
        {"2", {"30", "46", "46", "10", "46", "30", "46"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Takes effect only because the previous case ended the handler; for the first case no
        // call has been made yet.
        SetEnv("TLM_TEMPORARY_FILES", c.setting);
        TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
        ASSERT_EQ(file.fcd.Call(op::kOpenInput), "00");
        std::vector<std::string> seen;
        for (std::uint16_t code : reads) {
            std::string status = file.fcd.Call(code);
            std::int32_t n = 0;
            // N lies in the first four bytes in the machine's own byte order (Type=9), so it can
            // be copied into an integer as it is.
            std::memcpy(&n, file.fcd.record.data(), sizeof n);
            // A failed read leaves no usable record, so the status stands in its place in the
            // list.
            seen.push_back(status == "00" ? std::to_string(n) : status);
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(file.fcd.Call(op::kClose), "00");
        SQLRECIO32EXIT();  // the next case reads the settings anew
    }
}

// Rows in key order come from the driver many at a time: every record read
// next, then previous, is the one a read by its key gives (status and
// bytes), with NULLs and the column's extreme values mixed in each batch.
TEST_P(TablesDbTest, RecordsInKeyOrderAreThoseReadByKey) {
    // 300 rows are meant to take more than one batch, so that the steps from batch to batch are
    // tested in both directions.
    constexpr int kRows = 300;
    const char* const amounts[] = {"NULL", "99999.99", "-99999.99", "0", "0.01", "-0.01", "12.5"};
    std::string table = CreateCustomers();
    std::string rows;
    // Builds one INSERT for all rows. Names repeat after 97 rows, so the index on NAME has
    // duplicates; amounts repeat after 7, so each seventh row holds NULL. Row 7 is (7, 'name7',
    // NULL).
    for (int n = 1; n <= kRows; ++n) {
        rows += std::string(n == 1 ? "" : ",") + "(" + std::to_string(n) + ", 'name" +
                std::to_string(n % 97) + "', " + amounts[n % std::size(amounts)] + ")";
    }
    ASSERT_TRUE(Exec("INSERT INTO " + Quoted(table) + " VALUES " + rows));
    Write("cust.rdf", kCustomerRdf);
    // Only the key bytes are replaced; the rest of the record keeps what the last read left.
    auto set_key = [](TestFile& file, std::int32_t n) {
        std::memcpy(file.fcd.record.data(), &n, sizeof n);
    };
    using Read = std::pair<std::string, std::vector<KSBYTE_T>>;
    // One element more than rows, so that row n is found at index n; element 0 is unused.
    std::vector<Read> by_key(kRows + 1);
    {
        TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
        ASSERT_EQ(file.fcd.Call(op::kOpenInput), "00");
        for (int n = 1; n <= kRows; ++n) {
            set_key(file, n);
            std::string status = file.fcd.Call(op::kReadKey);
            // The whole record is kept together with the status, because the later comparison is
            // byte for byte.
            by_key[n] = {status, file.fcd.record};
            // Rows with a NULL amount may answer with another status. Whatever it is, the reads in
            // key order must give the same.
            EXPECT_TRUE(status == "00" || n % std::size(amounts) == 0) << n << " " << status;
        }
        EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    }
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
    ASSERT_EQ(file.fcd.Call(op::kOpenInput), "00");
    int wrong = 0;
    for (int n = 1; n <= kRows; ++n) {
        std::string status = file.fcd.Call(op::kReadNext);
        // Counts the differences instead of reporting each one, so a fault in the batches gives
        // one line and not hundreds.
        wrong += Read{status, file.fcd.record} != by_key[n];
    }
    EXPECT_EQ(wrong, 0) << "READ NEXT";
    EXPECT_EQ(file.fcd.Call(op::kReadNext), "10");
    // After the end of the file a START gives a new position. "Less or equal" to key 300 finds row
    // 300 itself, so the first READ PREVIOUS must return the last row.
    set_key(file, kRows);
    ASSERT_EQ(file.fcd.Call(op::kStartLessOrEqual), "00");
    wrong = 0;
    for (int n = kRows; n >= 1; --n) {
        std::string status = file.fcd.Call(op::kReadPrevious);
        wrong += Read{status, file.fcd.record} != by_key[n];
    }
    EXPECT_EQ(wrong, 0) << "READ PREVIOUS";
    // Before row 1 there is nothing left, which is also an end of file.
    EXPECT_EQ(file.fcd.Call(op::kReadPrevious), "10");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

TEST_P(TablesDbTest, RowsOfMoreThan200ColumnsAreWrittenAndRewrittenWhole) {
    // ID and C2 to C450: an INSERT of columns 1 to 200, then UPDATEs of 201
    // to 400 and 401 to 450; a REWRITE in the same pieces.
    constexpr int kColumns = 450;
    // 4 bytes for ID and 2 for each of the other 449 columns make 902.
    constexpr std::uint16_t kLength = 4 + 2 * (kColumns - 1);
    std::string columns = "\"ID\" INTEGER NOT NULL PRIMARY KEY";
    std::string rdf = "[File]\nMaxRecLen=" + std::to_string(kLength) +
                      "\n[Fields]\nID=\"Column=ID;Offset=0;Length=4;Type=9\"\n";
    // C2 starts at offset 4, C3 at 6, and C450 at 4 + 2 * 448 = 900, so it ends exactly with the
    // record.
    for (int c = 2; c <= kColumns; ++c) {
        std::string name = "C" + std::to_string(c);
        columns += ", " + Quoted(name) + " INTEGER";
        rdf += name + "=\"Column=" + name + ";Offset=" + std::to_string(4 + 2 * (c - 2)) +
               ";Length=2;Type=12\"\n";
    }
    std::string table = CreateTable(columns);
    Write("wide.rdf", rdf);
    TestFile file(Spec(table, "RDF=wide.rdf;"), kLength, {kPrimeN});
    // Dynamic access lets the REWRITE below find its record by the key in the buffer, without a
    // READ before it.
    file.fcd.raw.accessmode = 8;  // dynamic
    // Record `id` with column c holding (c + shift) % 100.
    auto fill = [&](std::int32_t id, int shift) {
        std::memcpy(file.fcd.record.data(), &id, sizeof id);
        for (int c = 2; c <= kColumns; ++c) {
            int value = (c + shift) % 100;
            file.fcd.record[4 + 2 * (c - 2)] = static_cast<KSBYTE_T>('0' + value / 10);
            file.fcd.record[5 + 2 * (c - 2)] = static_cast<KSBYTE_T>('0' + value % 10);
        }
    };
    ASSERT_EQ(file.fcd.Call(op::kOpenInputOutput), "00");
    fill(1, 0);
    EXPECT_EQ(file.fcd.Call(op::kWrite), "00");
    fill(2, 0);
    EXPECT_EQ(file.fcd.Call(op::kWrite), "00");
    // The buffer still holds record 2, so this is a duplicate key. It has to fail in the INSERT,
    // before an UPDATE of the later columns could touch the row that is there.
    EXPECT_EQ(file.fcd.Call(op::kWrite), "22");
    fill(1, 50);
    EXPECT_EQ(file.fcd.Call(op::kRewrite), "00");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(table), 2);
    // The columns on both sides of each border between pieces (200 and 201, 400 and 401), the two
    // ends and one from the middle.
    for (int c : {2, 200, 201, 250, 400, 401, 450}) {
        auto value = [&](int id) {
            return db_.Number("SELECT " + Quoted("C" + std::to_string(c)) + " FROM " +
                              Quoted(table) + " WHERE \"ID\" = " + std::to_string(id));
        };
        // For C201 row 1 must show 51 after the REWRITE, while row 2 keeps 1. A change in row 2
        // would mean that an UPDATE was not limited to the key.
        EXPECT_EQ(value(1), (c + 50) % 100) << c;
        EXPECT_EQ(value(2), c % 100) << c;
    }
}

TEST_P(TablesDbTest, TheLockConnectionReachesTheSameDataSource) {
    std::string table = CreateCustomers();
    InsertCustomers(table, 1);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::fh::FHENV* env = FHGetEnvS(queue, ks::fh::kHandlerKindMicroFocus);
    std::string spec = Spec(table);
    ks::fh::FHFILE* file =
        FHOpenFileS(queue, env, spec.data(), static_cast<int>(spec.size()), nullptr);
    ASSERT_NE(file, nullptr);
    // The lock connection is a second one beside the file's own. The caller owns the handle and
    // has to disconnect and free it.
    SQLHDBC lock = ks::fh::MakeLockConnection(*file->connection);
    ASSERT_NE(lock, static_cast<SQLHDBC>(SQL_NULL_HDBC));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, lock, &statement)));
    // The count works only where the table exists, so a connection that reached another database
    // or an empty SQLite file fails here.
    std::string count = "SELECT COUNT(*) FROM " + Quoted(table);
    EXPECT_TRUE(
        SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(count.data()), SQL_NTS)));
    // ODBC wants this order: the statement first, then the disconnect, then the connection handle,
    // which cannot be freed while connected.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(lock);
    SQLFreeHandle(SQL_HANDLE_DBC, lock);
    FHCloseFileS(queue, file);
    DBCDestroyMsgQueueS(queue);
}

// Both connections of a file on SQLite run with the larger page cache: with
// SQLite's own 2 MB, READs by key over a larger table read most pages from
// the file again.
TEST_P(TablesDbTest, SqliteConnectionsKeepALargerPageCache) {
    if (!sqlite()) {
        GTEST_SKIP() << "SQLite only";
    }
    std::string table = CreateCustomers();
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::fh::FHENV* env = FHGetEnvS(queue, ks::fh::kHandlerKindMicroFocus);
    std::string spec = Spec(table);
    ks::fh::FHFILE* file =
        FHOpenFileS(queue, env, spec.data(), static_cast<int>(spec.size()), nullptr);
    ASSERT_NE(file, nullptr);
    // Gives 0 when a step fails, which matches neither value expected below.
    auto cache_size = [](SQLHDBC hdbc) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLBIGINT pages = 0;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement))) {
            std::string text = "PRAGMA cache_size";
            if (SQL_SUCCEEDED(
                    SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)) &&
                SQL_SUCCEEDED(SQLFetch(statement))) {
                SQLGetData(statement, 1, SQL_C_SBIGINT, &pages, 0, nullptr);
            }
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        }
        return pages;
    };
    // SQLite reads a negative cache size as KiB and a positive one as pages: -16384 is 16 MiB, and
    // the -2000 below is its usual 2000 KiB.
    EXPECT_EQ(cache_size(file->connection->data), -16384);
    // The connection that writes keeps SQLite's own, so that a program
    // writing a large file does not grow with it.
    SQLHDBC lock = ks::fh::MakeLockConnection(*file->connection);
    ASSERT_NE(lock, static_cast<SQLHDBC>(SQL_NULL_HDBC));
    EXPECT_EQ(cache_size(lock), -2000);
    SQLDisconnect(lock);
    SQLFreeHandle(SQL_HANDLE_DBC, lock);
    FHCloseFileS(queue, file);
    DBCDestroyMsgQueueS(queue);
}

TEST_P(TablesDbTest, TheDialectFollowsTheDriversName) {
    std::string table = CreateCustomers();
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::fh::FHENV* env = FHGetEnvS(queue, ks::fh::kHandlerKindMicroFocus);
    std::string spec = Spec(table);
    ks::fh::FHFILE* file =
        FHOpenFileS(queue, env, spec.data(), static_cast<int>(spec.size()), nullptr);
    ASSERT_NE(file, nullptr);
    // MariaDB is handled as MySQL. A name that is neither mariadb nor postgresql falls through to
    // SQLite, so a new database in the list at the end of the file needs its own branch here.
    ks::odbc::DbmsKind expected = std::string(GetParam()) == "mariadb" ? ks::odbc::DbmsKind::kMySql
                                  : std::string(GetParam()) == "postgresql"
                                      ? ks::odbc::DbmsKind::kPostgreSql
                                      : ks::odbc::DbmsKind::kSqlite;
    EXPECT_EQ(file->connection->kind, expected) << file->connection->dbms_name;
    // The file has its own copy of the kind beside the connection's, and both have to agree after
    // the OPEN.
    EXPECT_EQ(file->dbms_kind, expected);
    // The list of column types has to be filled by the time the file is open.
    EXPECT_FALSE(file->connection->types.empty());
    FHCloseFileS(queue, file);
    DBCDestroyMsgQueueS(queue);
}

TEST_P(TablesDbTest, QueryFileWritesTheKeyBlockOfTheExample) {
    std::string table = CreateTable(
        "\"A\" INTEGER NOT NULL, \"B\" CHAR(6) NOT NULL, \"C\" CHAR(5) NOT NULL, "
        "PRIMARY KEY (\"A\", \"B\")");
    // This index is not unique, so C becomes a key with duplicates behind the primary key of two
    // components.
    EXPECT_TRUE(Exec("CREATE INDEX " + Quoted(table + "_c") + " ON " + Quoted(table) + " (\"C\")"));
    Write("abc.rdf",
          "[Fields]\nA=\"Column=A;Offset=0;Length=4;Type=9\"\n"
          "B=\"Column=B;Offset=4;Length=6;Type=1\"\nC=\"Column=C;Offset=10;Length=5;Type=1\"\n");
    TestFile file(Spec(table, "RDF=abc.rdf;"), 0, {});
    std::vector<KSBYTE_T> area(100, 0);
    MFPtrToMfDataPtr(area.data(), &file.fcd.raw.keydefaddress);
    ASSERT_EQ(file.fcd.Call(op::kQueryFile), "00");
    // Two keys with three components in all make 14 + 2 * 16 + 3 * 10 = 76 bytes; the area behind
    // them is not looked at.
    EXPECT_EQ(std::vector<KSBYTE_T>(area.begin(), area.begin() + 76), ks::test::kKeyBlockExample);
    // The FCD came with length 0; 4 + 6 + 5 = 15 is filled in from the record definition.
    EXPECT_EQ(file.fcd.view().maxreclength(), 15);
}

TEST_P(TablesDbTest, AMissingTableIsNamedInTheLog) {
    std::string missing = "NOSUCH" + UniqueName();
    TestFile file(Spec(missing), 4, {});
    EXPECT_EQ(file.fcd.Call(op::kOpenInput), "35");
    // The message goes on with the file's name, so only its beginning is fixed here.
    std::string reason = "[KESTRUM][SQLRECIO]The table cannot be opened: " + missing +
                         " is not in the database; file ";
    auto log = Log();
    // Searches all lines, since the reason need not be the last one logged.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.starts_with(reason);
    })) << ::testing::PrintToString(log);
}

TEST_P(TablesDbTest, ATableOfTheSameNameElsewhereOnTheServerIsNotTheFilesTable) {
    // MariaDB: another database of the server; PostgreSQL: another schema;
    // an SQLite database has neither, its file's table is only missing.
    std::string other = std::string(GetParam()) == "mariadb" ? "kestrum_other" : "fh_other";
    std::string name = UniqueName();
    // Only the table's name is quoted; the schema name is plain enough to stand as it is.
    std::string elsewhere = other + "." + Quoted(name);
    if (!sqlite()) {
        // The result is ignored because the schema stays on the server after the test and is
        // already there on later runs.
        Exec("CREATE SCHEMA " + other);
        ASSERT_TRUE(
            Exec("CREATE TABLE " + elsewhere + " (\"OTHER\" INTEGER NOT NULL PRIMARY KEY)"));
        ASSERT_TRUE(Exec("INSERT INTO " + elsewhere + " VALUES (5)"));
    }
    Write("cust.rdf", kCustomerRdf);
    // The script names the table without a schema, so it is made in the place the file's own
    // connection works in.
    Write(name + ".CRE", "CREATE TABLE " + Quoted(name) + " (" + kCustomerColumns + ")");
    tables_.push_back(name);
    TestFile file(Spec(name, "RDF=cust.rdf;"), 21, {kPrimeN});
    // The table of the same name elsewhere has another layout. A "39" here would mean that it was
    // found and compared, "35" that it was rightly passed over.
    EXPECT_EQ(file.fcd.Call(op::kOpenInput), "35") << ::testing::PrintToString(Log());
    EXPECT_EQ(file.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    std::int32_t n = 1;
    std::memcpy(file.fcd.record.data(), &n, sizeof n);
    EXPECT_EQ(file.fcd.Call(op::kWrite), "00");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    // The written row must be in the file's own table, and the other one must still hold just the
    // row inserted above.
    EXPECT_EQ(Count(name), 1);
    if (!sqlite()) {
        EXPECT_EQ(db_.Number("SELECT COUNT(*) FROM " + elsewhere), 1);
        Exec("DROP TABLE " + elsewhere);
    }
}

TEST_P(TablesDbTest, HostileNamesNeitherBreakNorChangeTheSql) {
    std::string victim = CreateTable("\"N\" INTEGER");
    EXPECT_TRUE(Exec("INSERT INTO " + Quoted(victim) + " VALUES (1)"));
    // Both the table's name and its second column hold a quote, a semicolon and a comment sign.
    // Put into SQL without doubling the quote, they would end the identifier early.
    std::string odd = CreateTable("\"N\" INTEGER NOT NULL PRIMARY KEY, \"Q\"\"x;--\" INTEGER",
                                  UniqueName() + "\"q;--/*");
    EXPECT_TRUE(Exec("INSERT INTO " + Quoted(odd) + " VALUES (1, 2)"));
    Write("odd.rdf",
          "[Fields]\nN=\"Column=N;Offset=0;Length=4;Type=9\"\n"
          "Q='Column=Q\"x;--;Offset=4;Length=4;Type=9'\n");
    TestFile file(Spec(odd, "RDF=odd.rdf;"), 8, {kPrimeN});
    // OPEN OUTPUT builds a statement that changes data from the odd name, so it tests more than
    // finding the table in the catalog.
    EXPECT_EQ(file.fcd.Call(op::kOpenOutput), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    EXPECT_EQ(Count(odd), 0);

    // Names that would end the quoted name find no table ("35" for
    // GnuCOBOL's OPEN INPUT of a file that is not there); nothing runs.
    for (std::string name : {victim + "\" ; DELETE FROM \"" + victim + "\" --",
                             victim + "\"; DROP TABLE \"" + victim}) {
        // Each name closes the quotes around the table and goes on with a statement against the
        // victim table. Taken whole, it is only the name of a table that does not exist.
        TestFile hostile(Spec(name), 4, {});
        // There is no table and no .CRE script to make one, so the OPEN OUTPUT fails.
        EXPECT_EQ(hostile.fcd.Call(op::kOpenOutput), "9/13") << name;
        EXPECT_EQ(hostile.fcd.Call(op::kOpenInput), "35") << name;
    }
    // The row count shows that neither the DELETE nor the DROP TABLE inside the names was run.
    EXPECT_EQ(Count(victim), 1);

    // A script name is a plain name inside the data definitions.
    for (std::string ddf : std::vector<std::string>{"../" + victim, "/tmp/x", "a\\b", "C:x"}) {
        TestFile scripted(Spec(victim, "DDF={" + ddf + "};"), 4, {});
        EXPECT_EQ(scripted.fcd.Call(op::kOpenOutput), "9/13") << ddf;
        EXPECT_TRUE(Logged("[KESTRUM][SQLRECIO]The script name is not a plain file name: " + ddf))
            << ddf;
    }
    // The refusal has to come before the table is emptied, not after.
    EXPECT_EQ(Count(victim), 1);
}

TEST_P(TablesDbTest, AChangeAfterAnotherProgramsCommitIsWrittenAtOnce) {
    // With autocommit off a record lock's transaction stays open; on SQLite
    // it must not keep the connection on a snapshot another commit made
    // stale (the REWRITE then waited for its driver's 100 s and gave 9/68).
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    Write("cust.rdf", kCustomerRdf);
    // Settings are read at the first call, so this comes before the OPEN. The test depends on it:
    // with autocommit on, no transaction would stay open between the calls.
    SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
    file.fcd.raw.lockmode = ks::mf::kLockManual;
    ASSERT_EQ(file.fcd.Call(op::kOpenInputOutput), "00");
    std::int32_t n = 1;
    std::memcpy(file.fcd.record.data(), &n, sizeof n);
    // Changes row 2 while the program locks row 1, so with row locks the two do not meet.
    const std::string other_change =
        "UPDATE " + Quoted(table) + " SET \"NAME\" = 'other' WHERE \"N\" = 2";
    // Another program's writes give up after a fifth of a second here.
    ks::test::OdbcSession writer;
    ASSERT_TRUE(writer.Connect((sqlite() ? "Timeout=200;" : "") + connection_));
    if (GetParam() == std::string("mariadb")) {
        ASSERT_TRUE(writer.Exec("SET sql_mode = 'ANSI_QUOTES'"));
    }
    if (sqlite()) {
        // SQLite has no row locks: a record lock is the database's write
        // lock, which keeps every other writer off while it lasts...
        ASSERT_EQ(file.fcd.Call(op::kReadKeyWithLock), "00");
        EXPECT_FALSE(writer.Exec(other_change));
        // NAME starts at offset 4 and has 10 bytes, so the text is filled up with blanks to that
        // length.
        std::memcpy(file.fcd.record.data() + 4, "locked    ", 10);
        EXPECT_EQ(file.fcd.Call(op::kRewrite), "00") << ::testing::PrintToString(Log());
        // db_ is another connection, so it sees the new name only if the REWRITE was committed.
        EXPECT_EQ(db_.Number("SELECT COUNT(*) FROM " + Quoted(table) +
                             " WHERE \"NAME\" = 'locked' AND \"N\" = 1"),
                  1);
        // ... and ends with the REWRITE's commit.
    }
    // Locks record 1 again, now in a new transaction, so that the other program's commit falls
    // between this READ and the REWRITE.
    ASSERT_EQ(file.fcd.Call(op::kReadKeyWithLock), "00");
    if (sqlite()) {
        // On SQLite the lock would keep the writer out, so it is given up for the change below.
        // With row locks it can stay.
        ASSERT_EQ(file.fcd.Call(op::kUnlock), "00");
    }
    EXPECT_TRUE(writer.Exec(other_change));
    if (sqlite()) {
        // The lock is taken again after the writer's commit and must start from the new state of
        // the database, or the REWRITE works on a stale snapshot.
        ASSERT_EQ(file.fcd.Call(op::kReadKeyWithLock), "00");
    }
    std::memcpy(file.fcd.record.data() + 4, "rewritten ", 10);
    EXPECT_EQ(file.fcd.Call(op::kRewrite), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(db_.Number("SELECT COUNT(*) FROM " + Quoted(table) +
                         " WHERE \"NAME\" = 'rewritten' AND \"N\" = 1"),
              1);
    if (sqlite()) {
        // Another program in the middle of a write: the locking READ waits
        // the lock time-out (1 s), answers 9/68 and says so in the log.
        ASSERT_TRUE(writer.Exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(writer.Exec("UPDATE " + Quoted(table) + " SET \"NAME\" = 'w' WHERE \"N\" = 2"));
        // Remembers the length of the log, so that an older message cannot pass for the answer to
        // this READ.
        size_t logged = Log().size();
        EXPECT_EQ(file.fcd.Call(op::kReadKeyWithLock), "9/68");
        // Ends the writer's transaction before the CLOSE, which would otherwise meet its lock.
        writer.Exec("COMMIT");
        std::vector<std::string> log = Log();
        ASSERT_GT(log.size(), logged);
        EXPECT_NE(log.back().find("9/68"), std::string::npos) << log.back();
        EXPECT_NE(log.back().find(table), std::string::npos) << log.back();
    }
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

TEST_P(TablesDbTest, ALockOfAnUnsharedConnectionHoldsItsRecordOnItsOwnConnection) {
    // Without a shared connection each lock has a connection of its own:
    // another program's change of the record waits, the program's own
    // REWRITE of it runs on the lock's connection and does not.
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    Write("cust.rdf", kCustomerRdf);
    SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");
    TestFile file(Spec(table, "RDF=cust.rdf;ShareConnection=NO;"), 21, {kPrimeN, kNameDuplicates});
    // Locks of several records may be held at once; without this flag the second locking READ
    // would not have to keep the first lock.
    file.fcd.raw.lockmode = ks::mf::kLockManual | ks::mf::kLockMultiple;
    ASSERT_EQ(file.fcd.Call(op::kOpenInputOutput), "00");
    ks::test::OdbcSession writer;
    ASSERT_TRUE(writer.Connect((sqlite() ? "Timeout=200;" : "") + connection_));
    if (GetParam() == std::string("mariadb")) {
        ASSERT_TRUE(writer.Exec("SET sql_mode = 'ANSI_QUOTES'"));
        // The writer has to give up quickly: the checks below expect its changes to fail, and with
        // the usual time-out of 50 s each would hold up the test.
        ASSERT_TRUE(writer.Exec("SET innodb_lock_wait_timeout = 1"));
    } else if (!sqlite()) {
        ASSERT_TRUE(writer.Exec("SET lock_timeout = '200ms'"));
    }
    // True when the change went through, false when it waited for a lock and gave up.
    auto change = [&](int n) {
        return writer.Exec("UPDATE " + Quoted(table) +
                           " SET \"NAME\" = 'other' WHERE \"N\" = " + std::to_string(n));
    };
    for (std::int32_t n : {1, 2}) {
        std::memcpy(file.fcd.record.data(), &n, sizeof n);
        ASSERT_EQ(file.fcd.Call(op::kReadKeyWithLock), "00") << n;
    }
    // Both records must still be held after the second READ, which shows that the later lock did
    // not replace the earlier one.
    EXPECT_FALSE(change(1));
    EXPECT_FALSE(change(2));
    std::int32_t n = 1;
    // The buffer holds record 2 after the loop, so the key is set back to 1 before the REWRITE.
    std::memcpy(file.fcd.record.data(), &n, sizeof n);
    std::memcpy(file.fcd.record.data() + 4, "rewritten ", 10);
    EXPECT_EQ(file.fcd.Call(op::kRewrite), "00") << ::testing::PrintToString(Log());
    EXPECT_EQ(db_.Number("SELECT COUNT(*) FROM " + Quoted(table) +
                         " WHERE \"NAME\" = 'rewritten' AND \"N\" = 1"),
              1);
    // SQLite is left out because its lock covers the whole database, so one record cannot be free
    // while the other is held.
    if (!sqlite()) {
        // The REWRITE ended the lock of record 1; record 2 stays locked.
        EXPECT_TRUE(change(1));
        EXPECT_FALSE(change(2));
    }
    // UNLOCK releases what is still held, here record 2, so the last change goes through.
    EXPECT_EQ(file.fcd.Call(op::kUnlock), "00");
    EXPECT_TRUE(change(2));
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

TEST_P(TablesDbTest, ALockingReadWhereNoLockIsKnownIsRefusedWithItsReason) {
    // A DBMS of no known lock clause (taken here for PostgreSQL's, whose
    // driver turns SQL_CONCUR_LOCK into another concurrency): the locking
    // READ answers 30 and says why, never 00 without a lock; a READ
    // without lock goes on.
    if (GetParam() != std::string("postgresql")) {
        GTEST_SKIP() << "PostgreSQL's driver only";
    }
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    Write("cust.rdf", kCustomerRdf);
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
    ks::fh::FHFILE* opened = OpenForLocks(file.fcd);
    ASSERT_NE(opened, nullptr);
    // Changed after the OPEN, which sets the kind from the driver. From here on the handler builds
    // its statements as for a database it does not know.
    opened->dbms_kind = ks::fh::DbmsKind::kOther;
    std::int32_t n = 1;
    std::memcpy(file.fcd.record.data(), &n, sizeof n);
    EXPECT_EQ(file.fcd.Call(op::kReadKeyWithLock), "30");
    std::vector<std::string> log = Log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.starts_with("Record locks are not available on PostgreSQL") &&
               line.find(table) != std::string::npos;
    })) << ::testing::PrintToString(log);
    // The refused lock must leave the file usable, with the same key still in the buffer.
    EXPECT_EQ(file.fcd.Call(op::kReadKeyNoLock), "00");
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

TEST_P(TablesDbTest, TwoProgramsNeverBothHoldOneRecordWhereTheDriverLocksNothing) {
    // A DBMS of no known lock clause whose driver accepts SQL_CONCUR_LOCK
    // (SQLite's, MariaDB's) or turns it into another (PostgreSQL's): two
    // programs, each on connections of its own, read the same record WITH
    // LOCK. Never both "00": a driver whose lock another connection can
    // take as well is refused with "30" and the reason in the log.
    std::string table = CreateCustomers();
    InsertCustomers(table, 2);
    Write("cust.rdf", kCustomerRdf);
    SetEnv("SQL_ATTR_AUTOCOMMIT", "SQL_AUTOCOMMIT_OFF");
    // Held by pointer so that each FCD keeps its address when the vector grows while the first
    // file is already open.
    std::vector<std::unique_ptr<TestFile>> programs;
    std::vector<std::string> statuses;
    for (int i = 0; i < 2; ++i) {
        programs.push_back(
            std::make_unique<TestFile>(Spec(table, "RDF=cust.rdf;ShareConnection=NO;"), 21,
                                       std::vector<Key>{kPrimeN, kNameDuplicates}));
        ks::test::TestFcd& fcd = programs.back()->fcd;
        ks::fh::FHFILE* opened = OpenForLocks(fcd);
        ASSERT_NE(opened, nullptr);
        // Set for each program after its own OPEN, as each has a connection and a table record of
        // its own.
        opened->dbms_kind = ks::fh::DbmsKind::kOther;
        std::int32_t n = 1;
        std::memcpy(fcd.record.data(), &n, sizeof n);
        statuses.push_back(fcd.Call(op::kReadKeyWithLock));
    }
    // One "00" is allowed, for a driver whose lock really keeps the second program out. Two would
    // mean that both hold the record.
    EXPECT_FALSE(statuses[0] == "00" && statuses[1] == "00") << ::testing::PrintToString(Log());
    if (sqlite()) {
        // Already the first program is refused here, although nobody else holds the record: the
        // driver is judged before the lock is granted.
        EXPECT_EQ(statuses, (std::vector<std::string>{"30", "30"}));
        std::vector<std::string> log = Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(
                       "Record locks are not available on SQLite: its driver takes the "
                       "locking concurrency") != std::string::npos &&
                   line.find(table) != std::string::npos;
        })) << ::testing::PrintToString(log);
    }
    // A refused lock must not stop reading without lock, and both files must still close.
    for (auto& program : programs) {
        EXPECT_EQ(program->fcd.Call(op::kReadKeyNoLock), "00");
        EXPECT_EQ(program->fcd.Call(op::kClose), "00");
    }
}

TEST_P(TablesDbTest, ASecondConnectionIsKeptFromALockOnlyWhereTheDriverLocks) {
    // The test a driver's locking concurrency has to pass: with a lock
    // statement that locks (FOR UPDATE on PostgreSQL and MariaDB) a second
    // connection waits and gives up; SQLite's driver, taken for a DBMS of no
    // known lock clause, lets it take the same lock. A missing row tells
    // nothing.
    std::string table = CreateCustomers();
    InsertCustomers(table, 1);
    Write("cust.rdf", kCustomerRdf);
    TestFile file(Spec(table, "RDF=cust.rdf;"), 21, {kPrimeN, kNameDuplicates});
    ks::fh::FHFILE* table_opened = OpenForLocks(file.fcd);
    ASSERT_NE(table_opened, nullptr);
    ks::fh::FHFILE& opened = *table_opened;
    // Only SQLite is made an unknown kind; the other two keep their own lock statement, so the
    // test sees one that locks and one that does not.
    if (sqlite()) {
        opened.dbms_kind = ks::fh::DbmsKind::kOther;
    }
    std::int32_t n = 1;
    std::memcpy(file.fcd.record.data(), &n, sizeof n);
    ASSERT_EQ(file.fcd.Call(op::kReadKeyNoLock), "00");
    // Builds the key values from the record, as the handler does, so the row number has to be in
    // the buffer first.
    auto test = [&](std::int32_t row) {
        std::memcpy(file.fcd.record.data(), &row, sizeof row);
        std::vector<ks::fh::FHVALUE> key;
        EXPECT_TRUE(ks::fh::RowKeyValues(opened, file.fcd.record.data(), key));
        return ks::fh::TestDriverLocks(opened, key);
    };
    EXPECT_EQ(test(1), sqlite() ? ks::fh::DriverLocks::kHoldNothing : ks::fh::DriverLocks::kHold)
        << ::testing::PrintToString(Log());
    // Only row 1 was inserted. With no row there is nothing to lock, so the answer must be neither
    // of the two judgements.
    EXPECT_EQ(test(2), ks::fh::DriverLocks::kNoRow);
    EXPECT_EQ(file.fcd.Call(op::kClose), "00");
}

// A field of each usage at the edges of its values, alone beside a key in a
// column of one type: written, it is read back byte for byte, or the WRITE
// answers "30", writes nothing and logs why, naming the column and the file.
struct EdgeValue {
    // Used as the trace text, so a failure tells which entry it belongs to.
    const char* what;
    const char* column;      // the column's type
    const char* field;       // the record-definition entry after "Column=V;Offset=4;"
    const char* hex;         // the field's bytes
    const char* refused_on;  // the databases that refuse it: "all", a list, ""
};

// Entries are told apart by databases as well: a value that one stores exactly can be rounded, cut
// or rejected by another, and then the WRITE has to be refused only there.
constexpr EdgeValue kEdgeValues[] = {
    {"text", "CHAR(8)", "Length=8;Type=1", "4142434445464748", ""},
    {"blank text", "CHAR(8)", "Length=8;Type=1", "2020202020202020", ""},
    // Bytes that are no character of the database's encoding (UTF-8).
    {"text of the top byte", "CHAR(8)", "Length=8;Type=1", "41FF42FE43FD4420",
     "postgresql mariadb"},
    {"text with trailing low-values", "CHAR(8)", "Length=8;Type=1", "4142000000000000", "all"},
    {"text with low-values inside", "VARCHAR(8)", "Length=8;Type=1", "4142004344202020", "all"},
    {"text longer than its column", "CHAR(4)", "Length=8;Type=1", "4142434445464748",
     "postgresql mariadb"},
    {"S9(18) COMP-5 at its top", "BIGINT", "Length=8;Type=9", "FFFF63A7B3B6E00D", ""},
    {"S9(18) COMP-5 at its bottom", "BIGINT", "Length=8;Type=9", "01009C584C491FF2", ""},
    {"S9(9) COMP-5 at the integer's bottom", "INTEGER", "Length=4;Type=9", "00000080", ""},
    {"S9(4) COMP at its top", "SMALLINT", "Length=2;Type=3", "270F", ""},
    {"S9(14)V9(4) COMP at its top", "NUMERIC(18,4)", "Length=8;Type=3;Scale=4", "0DE0B6B3A763FFFF",
     "sqlite"},
    {"S9(14)V9(4) COMP at its smallest step", "NUMERIC(18,4)", "Length=8;Type=3;Scale=4",
     "0000000000000001", ""},
    {"S9(14)V9(4) COMP with 15 digits", "NUMERIC(18,4)", "Length=8;Type=3;Scale=4",
     "00038D7EA4C67FFF", ""},
    {"S9(7)V99 COMP-3 at its bottom", "DECIMAL(9,2)", "Length=5;Type=7;Scale=2", "999999999D", ""},
    {"S9(17) COMP-3 at its bottom", "DECIMAL(17,0)", "Length=9;Type=7", "99999999999999999D", ""},
    {"S9(5)V999 with more decimals than its column", "DECIMAL(7,2)", "Length=8;Type=12;Scale=3",
     "3030303031323334", "postgresql mariadb"},
    {"9(3)V99 with decimals in an integer column", "INTEGER", "Length=5;Type=23;Scale=2",
     "3030313530", "all"},
    {"9(3)V99 without decimals in an integer column", "INTEGER", "Length=5;Type=23;Scale=2",
     "3030323030", ""},
    {"S9(15)V99 COMP-3 of 17 digits in a double", "DOUBLE PRECISION", "Length=9;Type=7;Scale=2",
     "12345678901234567C", "sqlite"},
    {"S9(13)V99 COMP-3 of 15 digits in a double", "DOUBLE PRECISION", "Length=8;Type=7;Scale=2",
     "123456789012345D", ""},
    {"S9(17)V99 COMP-3 beyond a double", "DOUBLE PRECISION", "Length=10;Type=7;Scale=2",
     "0123456789012345678C", "all"},
    {"COMP-2 of a tenth", "DOUBLE PRECISION", "Length=8;Type=6", "9A9999999999B93F", ""},
    {"COMP-1 of a tenth", "REAL", "Length=4;Type=5", "CDCCCC3D", ""},
    {"PIC 9(4) of low-values", "INTEGER", "Length=4;Type=23", "00000000", "all"},
    {"PIC 9(4) with a letter", "INTEGER", "Length=4;Type=23", "31324134", "all"},
};

// Each entry gets its own table and its own record definition, so that one refused value has no
// effect on the next.
TEST_P(TablesDbTest, EveryUsageAtItsEdgesComesBackOrIsRefused) {
    for (const EdgeValue& edge : kEdgeValues) {
        SCOPED_TRACE(edge.what);
        std::vector<KSBYTE_T> value = ks::test::FromHex(edge.hex);
        std::string table =
            CreateTable("\"ID\" INTEGER NOT NULL PRIMARY KEY, \"V\" " + std::string(edge.column));
        // The key takes 4 bytes and the field the rest: a field of 8 bytes makes a record of 12.
        auto length = static_cast<std::uint16_t>(4 + value.size());
        Write("edge.rdf", "[File]\nMaxRecLen=" + std::to_string(length) +
                              "\n[Fields]\nID=\"Column=ID;Offset=0;Length=4;Type=9\"\n"
                              "V=\"Column=V;Offset=4;" +
                              edge.field + "\"\n");
        TestFile file(Spec(table, "RDF=edge.rdf;"), length, {kPrimeN});
        ASSERT_EQ(file.fcd.Call(op::kOpenInputOutput), "00") << ::testing::PrintToString(Log());
        std::int32_t id = 7;
        std::memcpy(file.fcd.record.data(), &id, sizeof id);
        std::copy(value.begin(), value.end(), file.fcd.record.begin() + 4);
        std::string refused_on = edge.refused_on;
        // The list is searched for the database's name as plain text. An empty list matches
        // nothing, and "all" is no database's name, so it is asked for separately.
        bool refused = refused_on == "all" || refused_on.find(GetParam()) != std::string::npos;
        // Only lines logged after this point may count as the reason for the refusal.
        size_t logged = Log().size();
        if (refused) {
            EXPECT_EQ(file.fcd.Call(op::kWrite), "30");
            // A refusal must come without a trace in the table, not as a row with a changed value.
            EXPECT_EQ(Count(table), 0);
            std::vector<std::string> log = Log();
            ASSERT_GT(log.size(), logged);
            // The reason names the column, or is the database's own
            // message; the last line names the file.
            bool told = false;
            // The reason may stand in any of the new lines and in three forms, so one match is
            // enough.
            for (size_t i = logged; i < log.size(); ++i) {
                told = told || log[i].find("\"V\"") != std::string::npos ||
                       log[i].find("column V") != std::string::npos ||
                       log[i].rfind("SQLSTATE:", 0) == 0;
            }
            EXPECT_TRUE(told) << ::testing::PrintToString(log);
            EXPECT_NE(log.back().find(table), std::string::npos) << log.back();
        } else {
            EXPECT_EQ(file.fcd.Call(op::kWrite), "00") << ::testing::PrintToString(Log());
            // Overwrites the field but not the key in front of it. Without this the READ would
            // seem right even if it returned nothing, because the written bytes would still be
            // there.
            std::fill(file.fcd.record.begin() + 4, file.fcd.record.end(), KSBYTE_T{'?'});
            EXPECT_EQ(file.fcd.Call(op::kReadKey), "00");
            // Compared as hexadecimal text, so a failure shows the bytes, and signs or trailing
            // blanks count as well.
            EXPECT_EQ(ks::test::ToHex({file.fcd.record.begin() + 4, file.fcd.record.end()}),
                      edge.hex);
        }
        EXPECT_EQ(file.fcd.Call(op::kClose), "00");
    }
}

// These strings do more than name the tests: SetUp looks up the database by them, and tests
// compare them or search for them in refused_on. A new or changed name has to be followed through
// all of these places.
INSTANTIATE_TEST_SUITE_P(Databases, TablesDbTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
