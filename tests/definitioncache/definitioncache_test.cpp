// Table definitions an open catalog keeps between statements: a statement
// after any change of the system tables sees the new definition (or the
// right error), whoever made the change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "lib/base/platform/process/childprocess.h"
#include "lib/base/platform/files/filestamp.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/datasrc/recordsread.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/datasrc/table_files.h"
#include "tools/sqlshell/shellengine.h"

namespace ks::test {
namespace {

const ::testing::Environment* const kLibraries =
    ::testing::AddGlobalTestEnvironment(new DataSourceLibraries);

using sqlshell::LocalEngine;
using sqlshell::Outcome;
using sqlshell::ShellOptions;

struct Kind {
    const char* word;  // the shell's name of the file type
    const char* name;  // the catalog's
    bool files;        // the catalog lies in files other processes see
};
const Kind kKinds[] = {{"temp", "Temp", false}, {"isam", "D-ISAM", true}};

// The rows of a query as "a | b" lines joined by "; ", or "error" and the
// first message.
std::string Show(const Outcome& outcome) {
    if (outcome.error) {
        return "error " + (outcome.messages.empty()
                               ? std::string()
                               : outcome.messages[0].state + " " + outcome.messages[0].text);
    }
    std::string text;
    for (const auto& row : outcome.rows) {
        text += text.empty() ? "" : "; ";
        for (std::size_t i = 0; i < row.size(); ++i) {
            using K = sqlshell::Cell::Kind;
            text += (i == 0 ? "" : " | ") + (row[i].kind == K::kNull ? std::string("NULL")
                                             : row[i].kind == K::kInteger
                                                 ? std::to_string(row[i].integer)
                                                 : row[i].text);
        }
    }
    return text;
}

// A catalog in a private directory with one connection to it, and the means
// to change it from elsewhere.
class World {
  public:
    World(const Kind& kind, bool protect) : kind_(kind) {
        ShellOptions options = Options();
        options.create = true;
        options.protect = protect;
        options.user = "OWNER";
        options.password = "secret";
        engine_ = std::make_unique<LocalEngine>(options);
    }

    LocalEngine& engine() { return *engine_; }
    const Kind& kind() const { return kind_; }
    std::string directory() const { return dir_.path(); }

    // A second connection of this process.
    LocalEngine& other() {
        if (other_ == nullptr) {
            other_ = std::make_unique<LocalEngine>(Options());
        }
        return *other_;
    }

    // Runs `script` in the engine shell as a process of its own on the
    // same catalog, and waits for its end.
    void RunChild(const std::string& script) {
        os::ChildProcess child;
        int error = 0;
        const std::string command = "\"" + BesideProgram(KS_SQLSHELL_FILE) + "\" --dir \"" +
                                    dir_.path() + "\" --type " + kind_.word;
        ASSERT_TRUE(child.Start(command, error)) << error;
        ASSERT_TRUE(child.Write(script.data(), script.size(), error)) << error;
        child.Terminate(60'000);
    }

    // Writes or deletes the privilege of GUEST to read T through a catalog
    // handle of its own, as another program would.
    void SetGuestRead(bool granted) {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        const std::string attributes =
            "Qualifier=" + dir_.path() + ";FileType=" + kind_.name + ";Layout=Version5";
        DBCHANDLE handle = DSOpenCatalogLocalS(queue, attributes.c_str(), DBC_NTS);
        ASSERT_NE(handle, nullptr);
        {
            namespace p = catalog::privileges;
            catalog::SystemRows rows(queue, *static_cast<PCATALOGDATA>(handle), "SYSPRIVILEGES",
                                     granted ? "Insert" : "Delete", p::kNames);
            ASSERT_TRUE(rows.UseKey(p::TABLE_CATALOG, p::TABLE_SCHEMA,
                                    {p::TABLE_NAME, p::GRANTEE, p::PRIVILEGE}));
            ASSERT_TRUE(rows.Open());
            rows.ClearRow();
            for (const int column :
                 {p::TABLE_QUALIFIER, p::TABLE_CATALOG, p::TABLE_OWNER, p::TABLE_SCHEMA}) {
                rows.Put(column, "");
            }
            rows.Put(p::TABLE_NAME, "T");
            rows.Put(p::GRANTOR, "OWNER");
            rows.Put(p::GRANTEE, "GUEST");
            rows.Put(p::PRIVILEGE, "SELECT");
            rows.Put(p::IS_GRANTABLE, "NO");
            if (granted) {
                EXPECT_EQ(rows.Insert(), DBC_SUCCESS);
            } else {
                ASSERT_EQ(rows.Fetch(), DBC_SUCCESS);
                EXPECT_EQ(rows.Delete(), DBC_SUCCESS);
            }
        }
        DSCloseCatalogLocalS(queue, handle);
        DBCDestroyMsgQueueS(queue);
    }

    // Dates every file of the catalog `age` back (an hour by default, as
    // files left alone for a while are: their definitions may then be kept).
    void Settle(std::chrono::nanoseconds age = std::chrono::hours(1)) {
        const auto then = std::filesystem::file_time_type::clock::now() - age;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            std::filesystem::last_write_time(entry.path(), then);
        }
    }

    // Whether the files' status shows times finer than whole seconds (not
    // on Windows, where it holds whole seconds).
    bool FineTimes() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            ks::os::FileStamp stamp;
            if (ks::os::StampFile(entry.path().string(), stamp)) {
                return stamp.mtime % 1'000'000'000 != 0;
            }
        }
        return false;
    }

  private:
    ShellOptions Options() const {
        ShellOptions options;
        options.directory = dir_.path();
        options.file_type = kind_.word;
        return options;
    }

    Kind kind_;
    os::ScopedTempDirectory dir_{"defcache"};
    std::unique_ptr<LocalEngine> engine_;
    std::unique_ptr<LocalEngine> other_;
};

// Runs `sql` and counts the records it read, the system tables' among them.
std::uint64_t RecordsRead(LocalEngine& engine, const std::string& sql, std::string& shown) {
    const std::uint64_t before = datasrc::ThreadRecordsRead();
    shown = Show(engine.Run(sql));
    return datasrc::ThreadRecordsRead() - before;
}

// Makes T (A INTEGER) with one row and reads it twice: the second statement
// takes the definition the first one read, and reads fewer records than the
// same statement on a connection that has kept nothing yet.
void MakeKeptTable(World& world) {
    LocalEngine& engine = world.engine();
    ASSERT_TRUE(engine.ok());
    ASSERT_EQ(Show(engine.Run("CREATE TABLE T (A INTEGER)")), "");
    ASSERT_EQ(Show(engine.Run("INSERT INTO T (A) VALUES (1)")), "");
    world.Settle();
    std::string shown;
    ASSERT_EQ(Show(engine.Run("SELECT * FROM T")), "1");
    const std::uint64_t warm = RecordsRead(engine, "SELECT * FROM T", shown);
    ASSERT_EQ(shown, "1");
    world.other().SetUser("OWNER");
    const std::uint64_t cold = RecordsRead(world.other(), "SELECT * FROM T", shown);
    ASSERT_EQ(shown, "1");
    ASSERT_LT(warm, cold) << "the second statement read the definition again";
}

constexpr const char* kReshape =
    "DROP TABLE T;\n"
    "CREATE TABLE T (B CHAR(4), C INTEGER);\n"
    "INSERT INTO T (B, C) VALUES ('new', 7);\n";

void RunEach(LocalEngine& engine, const char* script) {
    std::string text = script;
    for (std::size_t end; (end = text.find(";\n")) != std::string::npos; text.erase(0, end + 2)) {
        ASSERT_EQ(Show(engine.Run(text.substr(0, end))), "") << text.substr(0, end);
    }
}

struct Change {
    const char* name;
    bool another_process;
    std::function<void(World&)> make;
    const char* query;
    const char* expected;
};

const Change kChanges[] = {
    {"reshaped through the same connection", false, [](World& w) { RunEach(w.engine(), kReshape); },
     "SELECT * FROM T", "new | 7"},
    {"reshaped through another connection", false, [](World& w) { RunEach(w.other(), kReshape); },
     "SELECT * FROM T", "new | 7"},
    {"reshaped by another process", true, [](World& w) { w.RunChild(kReshape); }, "SELECT * FROM T",
     "new | 7"},
    {"dropped through another connection", false,
     [](World& w) { RunEach(w.other(), "DROP TABLE T;\n"); }, "SELECT * FROM T",
     "error 42000 Table not found"},
    {"dropped by another process", true, [](World& w) { w.RunChild("DROP TABLE T;\n"); },
     "SELECT A FROM T", "error 42000 Table not found"},
    {"an old column asked for after the reshape", false,
     [](World& w) { RunEach(w.other(), kReshape); }, "SELECT A FROM T",
     "error 42S22 Column not found  \"A\""},
    {"a table of another name made by another process", true,
     [](World& w) { w.RunChild("CREATE TABLE U (D INTEGER);\nINSERT INTO U (D) VALUES (5);\n"); },
     "SELECT T.A, U.D FROM T, U", "1 | 5"},
};

TEST(DefinitionCache, TheNextStatementSeesEveryChangeOfADefinition) {
    for (const Kind& kind : kKinds) {
        for (const Change& change : kChanges) {
            if (change.another_process && !kind.files) {
                continue;
            }
            SCOPED_TRACE(std::string(kind.word) + ": " + change.name);
            World world(kind, false);
            MakeKeptTable(world);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            change.make(world);
            const std::string shown = Show(world.engine().Run(change.query));
            EXPECT_EQ(shown.substr(0, std::string(change.expected).size()), change.expected)
                << shown;
        }
    }
}

struct Age {
    const char* name;
    std::chrono::nanoseconds age;
    bool kept;
    bool fine;  // kept only where file times are finer than whole seconds
};

// A definition is kept once the system tables' last change lies a clock
// tick behind (files changed a fifth of a second ago need not wait seconds
// more), and never while a change may still fall in the tick of the time
// their status holds (a time ahead of the clock, as a file written just now
// on a server whose clock runs a little ahead). Where the status holds whole
// seconds, that tick is a second long.
TEST(DefinitionCache, ADefinitionIsKeptOnceTheSystemTablesLastChangeLiesATickBehind) {
    const Age ages[] = {{"an hour ago", std::chrono::hours(1), true, false},
                        {"a fifth of a second ago", std::chrono::milliseconds(200), true, true},
                        {"a second ahead", -std::chrono::seconds(1), false, false}};
    for (const Kind& kind : kKinds) {
        if (!kind.files) {
            continue;
        }
        for (const Age& age : ages) {
            SCOPED_TRACE(std::string(kind.word) + ": " + age.name);
            World world(kind, false);
            LocalEngine& engine = world.engine();
            ASSERT_TRUE(engine.ok());
            ASSERT_EQ(Show(engine.Run("CREATE TABLE T (A INTEGER)")), "");
            ASSERT_EQ(Show(engine.Run("INSERT INTO T (A) VALUES (1)")), "");
            world.Settle(age.age);
            std::string shown;
            ASSERT_EQ(Show(engine.Run("SELECT * FROM T")), "1");
            const std::uint64_t second = RecordsRead(engine, "SELECT * FROM T", shown);
            ASSERT_EQ(shown, "1");
            world.other().SetUser("OWNER");
            const std::uint64_t cold = RecordsRead(world.other(), "SELECT * FROM T", shown);
            ASSERT_EQ(shown, "1");
            const bool kept = age.kept && (!age.fine || world.FineTimes());
            EXPECT_EQ(second < cold, kept) << second << " records against " << cold;
        }
    }
}

// Rights are checked by every statement, kept definition or not.
TEST(DefinitionCache, PrivilegesGrantedAndRevokedBetweenStatementsCount) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.word);
        World world(kind, true);
        LocalEngine& engine = world.engine();
        engine.SetUser("OWNER");
        MakeKeptTable(world);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const std::string refused = "error 42000 No privilege for table  T";
        engine.SetUser("GUEST");
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T")), refused);
        world.SetGuestRead(true);
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T")), "1");
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T")), "1");
        world.SetGuestRead(false);
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T")), refused);
    }
}

// Statements read the definition the catalog keeps, shared rather than
// copied; what the compiler changes for one statement (columns nullable on
// the outer side of a join, columns derived for a SUBSTRING of a key) it
// changes in a copy of its own, unseen by the next statement.
TEST(DefinitionCache, StatementsShareTheKeptDefinitionAndChangeOnlyTheirCopies) {
    const char* const kSetUp =
        "CREATE TABLE T (KC CHAR(4) NOT NULL, VC VARCHAR(8) NOT NULL, PRIMARY KEY (KC));\n"
        "INSERT INTO T (KC, VC) VALUES ('ab1', ' ');\n"
        "INSERT INTO T (KC, VC) VALUES ('cd2', 'x');\n"
        "CREATE TABLE U (KC CHAR(4));\n"
        "INSERT INTO U (KC) VALUES ('ab1');\n";
    const char* const kWhole = "ab1 | ; cd2 | x";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.word);
        World world(kind, false);
        LocalEngine& engine = world.engine();
        ASSERT_TRUE(engine.ok());
        RunEach(engine, kSetUp);
        world.Settle();
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T")), kWhole);
        EXPECT_EQ(Show(engine.Run("SELECT * FROM T WHERE SUBSTRING(KC, 1, 2) = 'ab'")), "ab1 | ");
        const Outcome all = engine.Run("SELECT * FROM T");
        EXPECT_EQ(Show(all), kWhole);
        EXPECT_EQ(all.columns, 2) << "a derived column stayed in the kept definition";
        EXPECT_EQ(Show(engine.Run("SELECT U.KC, T.KC FROM U LEFT OUTER JOIN T ON U.KC = T.KC")),
                  "ab1 | ab1");
        EXPECT_EQ(Show(engine.Run("SELECT U.KC, T.VC FROM U INNER JOIN T ON U.KC = T.KC")),
                  "ab1 | ")
            << "the outer join's nullable columns stayed in the kept definition";
        if (!kind.files) {
            continue;
        }
        // Through a catalog handle of its own: loads for reading share one
        // definition, a load for changing gets a copy.
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        const std::string attributes =
            "Qualifier=" + world.directory() + ";FileType=" + kind.name + ";Layout=Version5";
        DBCHANDLE handle = DSOpenCatalogLocalS(queue, attributes.c_str(), DBC_NTS);
        ASSERT_NE(handle, nullptr);
        auto share = [&] {
            return DSShareTableDefinitionLocalS(queue, handle, "", DBC_NTS, "T", DBC_NTS, nullptr,
                                                0);
        };
        PDSTABLE_S first = share();
        PDSTABLE_S second = share();
        PDSTABLE_S own =
            DSLoadTableDefinitionLocalS(queue, handle, "", DBC_NTS, "T", DBC_NTS, nullptr, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_TRUE(DSTableSharedS(first));
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, first);
        EXPECT_FALSE(DSTableSharedS(own));
        EXPECT_EQ(own->columns, 2);
        // The holders outlive the catalog that kept the definition.
        DSCloseCatalogLocalS(queue, handle);
        EXPECT_EQ(first->columns, 2);
        DSFreeTableS(queue, first);
        EXPECT_EQ(second->columns, 2);
        DSFreeTableS(queue, second);
        DSFreeTableS(queue, own);
        DBCDestroyMsgQueueS(queue);
    }
}

}  // namespace
}  // namespace ks::test
