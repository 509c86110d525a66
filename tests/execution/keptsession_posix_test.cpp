// Statements of one session that are not prepared once and reused share
// the open files of the tables they read: a statement leaves its read
// handles to the session and the next one reading the same table takes
// them. Each statement still reads the file as the last write left it,
// whoever wrote it (another statement, a GnuCOBOL program, another
// process, a copy put in its place, a D-ISAM table's data file or index
// alone renamed into place), and CREATE TABLE, DROP TABLE and the
// session's end close them.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lib/sql/kepttable.h"
#include "tests/execution/execution_fixture.h"
#include "tests/execution/watchedchild_posix.h"

namespace ks::test {
namespace {

namespace fs = std::filesystem;

// The descriptors this process holds open.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class KeptSession : public EngineTest, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        if (!KindAvailable(GetParam())) {
            GTEST_SKIP() << "no " << GetParam().label << " files in this build";
        }
        Start("", GetParam());
    }
    // A temporary file lives in this process, which counts its changes:
    // no clock stands between a change and the next handle kept.
    bool InMemory() const { return GetParam().type == 11; }
    // Whether the session keeps a handle when the table's file is settled:
    // a file on disk that the file's status does not cover (data and index
    // apart) is opened per statement, but for D-ISAM's, whose library sees
    // every change through its change counter.
    bool Keeps(const std::string& name) {
        return InMemory() || GetParam().type == 8 || FilesOf(name).size() == 1;
    }
    std::size_t Kept() { return ks::sql::KeptSessionHandles(*session_); }

    void MakeTable(const std::string& name) {
        Table(
            "CREATE TABLE " + name + " (ID DECIMAL(6,0), NAME CHAR(8), PRIMARY KEY (ID))",
            {"INSERT INTO " + name + " VALUES (1, 'a')", "INSERT INTO " + name + " VALUES (2, 'b')",
             "INSERT INTO " + name + " VALUES (3, 'c')"});
    }

    // Writes the record of `id` of the table's file from a GnuCOBOL
    // program of its own: false when there is no such program here.
    bool WriteFromCobol(const std::string& name, int id, const std::string& text) {
#if !defined(KS_COBC) || !defined(KS_KEPTWRITER_SOURCE)
        (void)name, (void)id, (void)text;
        return false;
#else
        if (program_.empty()) {
            program_ = dir_.File("keptwriter");
            const std::string compile = std::string(KS_COBC) + " -x -free -o '" + program_ +
                                        "' '" KS_KEPTWRITER_SOURCE "' > '" + dir_.File("cobc.out") +
                                        "' 2>&1";
            EXPECT_EQ(std::system(compile.c_str()), 0) << ReadFileBytes(dir_.File("cobc.out"));
        }
        const std::vector<fs::path> files = FilesOf(name);
        EXPECT_EQ(files.size(), 1u);
        const std::string out = dir_.File("run.out");
        const std::string run = "'" + program_ + "' '" + files.front().string() + "' " +
                                std::to_string(id) + " " + text + " > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << ReadFileBytes(out);
        EXPECT_EQ(ReadFileBytes(out), "");
        return true;
#endif
    }

    // Runs `text` in a child process of its own (a copy of this one, with
    // its own open files): what another program of the system writes, or
    // reads, with `attributes` given to the statement.
    void RunInAnotherProcess(const std::string& text,
                             const std::vector<Row>& expected = Rows({{"1"}}),
                             const std::string& attributes = "") {
        WatchedChild child(
            [&](int) { return RunAsAnotherProcess(text, attributes) == expected ? 0 : 1; });
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << ": " << EndOf(status);
    }

    ks::os::ScopedTempDirectory dir_{"kskept"};
    std::string program_;
};

struct ChangeCase {
    const char* change;
    const char* query;
    std::vector<Row> second;
};

TEST_P(KeptSession, EachStatementReadsTheFileAsTheLastWriteLeftIt) {
    const std::vector<Row> all = Rows({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    const ChangeCase cases[] = {
        {"nothing", "SELECT ID, NAME FROM KT ORDER BY ID", all},
        {"insert", "SELECT NAME FROM KT WHERE ID = 4", Rows({{"d"}})},
        {"update", "SELECT NAME FROM KT WHERE ID = 2", Rows({{"u"}})},
        {"delete", "SELECT ID, NAME FROM KT ORDER BY ID", Rows({{"1", "a"}, {"3", "c"}})},
        {"cobol rewrite", "SELECT NAME FROM KT WHERE ID = 2", Rows({{"cobol"}})},
        {"cobol write", "SELECT ID, NAME FROM KT WHERE ID >= 3 ORDER BY ID",
         Rows({{"3", "c"}, {"9", "cobol"}})},
        {"process update", "SELECT NAME FROM KT WHERE ID = 2", Rows({{"p"}})},
        {"process insert", "SELECT COUNT(*) FROM KT", Rows({{"4"}})},
        {"replace", "SELECT ID, NAME FROM KT ORDER BY ID", Rows({{"7", "x"}})},
        {"rewrite", "SELECT NAME FROM KT WHERE ID = 7", Rows({{"x"}})},
        {"recreate", "SELECT ID, NAME FROM KT ORDER BY ID", Rows({{"8", "y"}})},
        {"rename data", "SELECT ID, NAME FROM KT ORDER BY ID", Rows({{"7", "x"}})},
        {"rename index", "SELECT ID, NAME FROM KT ORDER BY ID",
         Rows({{"1", "w"}, {"2", "b"}, {"3", "c"}})},
    };
    int round = 0;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.change) + ": " + c.query);
        const std::string k = "K" + std::to_string(++round);
        MakeTable(k);
        // The file put in its place by "replace" and "rewrite", made first:
        // a definition made later would be another, which no handle kept
        // for this one serves.
        const std::string other = k + "X";
        Table("CREATE TABLE " + other + " (ID DECIMAL(6,0), NAME CHAR(8), PRIMARY KEY (ID))",
              {"INSERT INTO " + other + " VALUES (7, 'x')"});
        const std::string_view change = c.change;
        const bool on_disk = !FilesOf(k).empty();
        if (!on_disk && change != "nothing" && change != "insert" && change != "update" &&
            change != "delete" && change != "recreate") {
            continue;  // a file in memory: no other program reaches it
        }
        std::string query = c.query;
        query.replace(query.find("FROM KT") + 5, 2, k);
        Settle(k);
        // A statement of its own, then another like it that takes its file.
        const std::size_t kept = Kept() + (Keeps(k) ? 1 : 0);
        EXPECT_EQ(Run("SELECT ID, NAME FROM " + k + " ORDER BY ID"), all);
        EXPECT_EQ(Kept(), kept);
        EXPECT_EQ(Run("SELECT NAME FROM " + k + " WHERE ID = 1"), Rows({{"a"}}));
        EXPECT_EQ(Kept(), kept);

        if (change == "insert") {
            ASSERT_EQ(Run("INSERT INTO " + k + " VALUES (4, 'd')"), Rows({{"1"}}));
        } else if (change == "update") {
            ASSERT_EQ(Run("UPDATE " + k + " SET NAME = 'u' WHERE ID = 2"), Rows({{"1"}}));
        } else if (change == "delete") {
            ASSERT_EQ(Run("DELETE FROM " + k + " WHERE ID = 2"), Rows({{"1"}}));
        } else if (change == "cobol rewrite" || change == "cobol write") {
            // Only GnuCOBOL's own files are a GnuCOBOL program's.
            if (GetParam().type != 1 ||
                !WriteFromCobol(k, change == "cobol write" ? 9 : 2, "cobol")) {
                continue;  // no GnuCOBOL here
            }
        } else if (change == "process update") {
            RunInAnotherProcess("UPDATE " + k + " SET NAME = 'p' WHERE ID = 2");
        } else if (change == "process insert") {
            RunInAnotherProcess("INSERT INTO " + k + " VALUES (5, 'p')");
        } else if (change == "recreate") {
            // Dropped and made again under its name, with other records.
            ASSERT_EQ(Run("DROP TABLE " + k), std::vector<Row>{});
            Table("CREATE TABLE " + k + " (ID DECIMAL(6,0), NAME CHAR(8), PRIMARY KEY (ID))",
                  {"INSERT INTO " + k + " VALUES (8, 'y')"});
            Settle(k);
        } else if (change == "rename data" || change == "rename index") {
            // After a write of this session, one of a D-ISAM table's two
            // files alone is another's, renamed into place.
            if (GetParam().type != 8) {
                continue;
            }
            ASSERT_EQ(Run("UPDATE " + k + " SET NAME = 'w' WHERE ID = 1"), Rows({{"1"}}));
            const std::string suffix = change == "rename data" ? ".dat" : ".idx";
            for (const fs::path& from : FilesOf(other)) {
                if (from.extension() == suffix) {
                    const fs::path to = FilesOf(k).front().replace_extension(suffix);
                    fs::copy_file(from, to.string() + ".new");
                    fs::rename(to.string() + ".new", to);
                }
            }
        } else if (change == "replace" || change == "rewrite") {
            // Another file's records put in place of this one's: a new
            // file under its name, or its own file written over.
            const std::vector<fs::path> from = FilesOf(other);
            const std::vector<fs::path> to = FilesOf(k);
            ASSERT_EQ(from.size(), to.size());
            for (std::size_t i = 0; i < to.size(); ++i) {
                if (change == "replace") {
                    fs::remove(to[i]);
                    fs::copy_file(from[i], to[i]);
                } else {
                    std::ofstream(to[i], std::ios::binary | std::ios::trunc)
                        << ReadFileBytes(from[i].string());
                }
            }
        }
        EXPECT_EQ(Run(query), c.second);
        EXPECT_EQ(Run(query), c.second);
    }
    EXPECT_GT(round, 0);
}

// Every statement of a loop after one write finds the write: the write
// moved the file's times, and a handle opened while they are this recent
// is not kept. A temporary file's count of changes needs no such margin.
TEST_P(KeptSession, AFileChangedJustNowIsOpenedPerStatement) {
    MakeTable("KT");
    // Times ahead of the clock stand for a change in the clock's last tick.
    Date("KT", std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 3"), Rows({{"c"}}));
        EXPECT_EQ(Kept(), InMemory() ? 1u : 0u);
    }
    Settle("KT");
    EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 3"), Rows({{"c"}}));
    EXPECT_EQ(Kept(), Keeps("KT") ? 1u : 0u);
}

// A self-join reads through two handles, both kept; a statement reading the
// table with other attributes opens its own.
TEST_P(KeptSession, EveryHandleOfAStatementIsKeptAndTakenAgain) {
    MakeTable("KT");
    Settle("KT");
    const std::string join =
        "SELECT A.NAME, B.NAME FROM KT A, KT B WHERE A.ID = B.ID + 1 ORDER BY A.ID";
    const std::vector<Row> pairs = Rows({{"b", "a"}, {"c", "b"}});
    EXPECT_EQ(Run(join), pairs);
    const std::size_t two = Keeps("KT") ? 2 : 0;
    EXPECT_EQ(Kept(), two);
    const int open = OpenDescriptors();
    EXPECT_EQ(Run(join), pairs);
    EXPECT_EQ(Kept(), two);
    EXPECT_EQ(Run("SELECT COUNT(*) FROM KT"), Rows({{"3"}}));
    EXPECT_EQ(OpenDescriptors(), open);
    EXPECT_EQ(Run("SELECT COUNT(*) FROM KT", "Timeout=7"), Rows({{"3"}}));
    EXPECT_EQ(Kept(), Keeps("KT") ? 3u : 0u);
}

// Statements whose plans read a key through bytes of a column (SUBSTRING of
// it, LIKE with a literal prefix) work on a copy of the table's definition
// with columns of their own. They take and leave the session's kept file as
// the others do: one handle for the statements with the same columns (the
// first two bytes of NAME), one for those with others (its first byte), one
// for the table's own columns, whichever ran before, each statement reading
// every change another process made since the one before.
TEST_P(KeptSession, StatementsWithDerivedColumnsTakeTheKeptFileToo) {
    Table("CREATE TABLE KD (ID DECIMAL(6,0), NAME CHAR(8), PRIMARY KEY (ID), DUPLICATE (NAME))",
          {"INSERT INTO KD VALUES (1, 'abc')", "INSERT INTO KD VALUES (2, 'abd')",
           "INSERT INTO KD VALUES (3, 'ABx')", "INSERT INTO KD VALUES (4, 'xyz')"});
    const bool on_disk = !FilesOf("KD").empty();
    const std::string queries[] = {
        "SELECT COUNT(*) FROM KD WHERE SUBSTRING(NAME, 1, 2) = 'ab'",
        "SELECT COUNT(*) FROM KD WHERE NAME LIKE 'AB%'",
        "SELECT COUNT(*) FROM KD WHERE NAME LIKE 'A%'",
        "SELECT COUNT(*) FROM KD WHERE ID > 0",
    };
    struct Step {
        const char* write;  // by another process before the statements, or null
        std::array<const char*, 4> counts;
    };
    const Step steps[] = {
        {nullptr, {"2", "3", "3", "4"}},
        {nullptr, {"2", "3", "3", "4"}},
        {"INSERT INTO KD VALUES (5, 'abz')", {"3", "4", "4", "5"}},
        {"UPDATE KD SET NAME = 'zz' WHERE ID = 1", {"2", "3", "3", "5"}},
        {"DELETE FROM KD WHERE ID = 2", {"1", "2", "2", "4"}},
        {nullptr, {"1", "2", "2", "4"}},
        {"UPDATE KD SET NAME = 'aB' WHERE ID = 4", {"1", "3", "3", "4"}},
    };
    const std::size_t handles = Keeps("KD") ? 3 : 0;
    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++round));
        if (step.write != nullptr) {
            if (on_disk) {
                RunInAnotherProcess(step.write);
            } else {
                ASSERT_EQ(Run(step.write), Rows({{"1"}}));
            }
        }
        Settle("KD");
        // In one order, then in the other over the handles the first left.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t which = pass == 0 ? i : 3 - i;
                EXPECT_EQ(Run(queries[which]), Rows({{step.counts[which]}})) << queries[which];
            }
            EXPECT_EQ(Kept(), handles);
        }
        const int open = OpenDescriptors();
        EXPECT_EQ(Run(queries[2]), Rows({{step.counts[2]}}));
        EXPECT_EQ(Run(queries[0]), Rows({{step.counts[0]}}));
        EXPECT_EQ(OpenDescriptors(), open);
        EXPECT_EQ(Kept(), handles);
    }
}

// CREATE TABLE and DROP TABLE close every handle kept, those of prepared
// statements too; so does the end of the session, leaving no descriptor.
TEST_P(KeptSession, DefinitionsAndTheSessionsEndCloseTheKeptFiles) {
    MakeTable("KT");
    MakeTable("LT");
    // Whether the last INSERT's handle is kept depends on how long the
    // writes took: count with none kept, the state a definition leaves.
    ks::sql::CloseKeptTables(queue_);
    const int before = OpenDescriptors();
    Settle("KT");
    Settle("LT");
    Prepared prepared(queue_, handle_, "SELECT NAME FROM LT WHERE ID = 2", "");
    ASSERT_NE(prepared.get(), nullptr) << Dump();
    EXPECT_EQ(Execute(prepared.get()), Rows({{"b"}}));
    EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 1"), Rows({{"a"}}));
    const bool keeps = Keeps("KT");
    EXPECT_EQ(Kept(), keeps ? 1u : 0u);
    if (keeps && !InMemory()) {
        EXPECT_GT(OpenDescriptors(), before);
    }
    EXPECT_EQ(Run("CREATE TABLE MT (ID INTEGER, PRIMARY KEY (ID))", "FileType=Temp"),
              std::vector<Row>{});
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(OpenDescriptors(), before);
    // The prepared statement opens its file again.
    EXPECT_EQ(Execute(prepared.get()), Rows({{"b"}}));
    EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 1"), Rows({{"a"}}));
    EXPECT_EQ(Run("DROP TABLE MT", "FileType=Temp"), std::vector<Row>{});
    EXPECT_EQ(Kept(), 0u);
    EXPECT_EQ(OpenDescriptors(), before);

    EXPECT_EQ(Execute(prepared.get()), Rows({{"b"}}));
    EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 1"), Rows({{"a"}}));
    EXPECT_EQ(SQLFreeSessionContextS(queue_, session_), DBC_SUCCESS) << Dump();
    session_ = nullptr;
    EXPECT_EQ(OpenDescriptors(), before);
}

// A change is in the file when its statement returns, while the caller
// still holds the execution (an ODBC statement not yet closed): another
// statement reads it at once.
TEST_P(KeptSession, AWriteIsReadWhileItsStatementIsStillOpen) {
    MakeTable("KT");
    const char* const writes[] = {"UPDATE KT SET NAME = 'u' WHERE ID = 2",
                                  "INSERT INTO KT VALUES (4, 'd')", "DELETE FROM KT WHERE ID = 1"};
    const std::vector<Row> after[] = {Rows({{"1", "a"}, {"2", "u"}, {"3", "c"}}),
                                      Rows({{"1", "a"}, {"2", "u"}, {"3", "c"}, {"4", "d"}}),
                                      Rows({{"2", "u"}, {"3", "c"}, {"4", "d"}})};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(writes[i]);
        Settle("KT");
        EXPECT_EQ(Run("SELECT COUNT(*) FROM KT"), Rows({{i == 2 ? "4" : "3"}}));
        Prepared write(queue_, handle_, writes[i], "");
        ASSERT_NE(write.get(), nullptr) << Dump();
        SQLEXECUNIT_S* unit = SQLExecuteStatementS(queue_, events_, session_, write.get());
        ASSERT_NE(unit, nullptr) << Dump();
        ASSERT_NE(unit->current_result, nullptr);
        EXPECT_EQ(unit->current_result->rowcount, 1);
        EXPECT_EQ(Run("SELECT ID, NAME FROM KT ORDER BY ID"), after[i]);
        EXPECT_EQ(SQLDestroyExecUnitS(queue_, unit), DBC_SUCCESS) << Dump();
    }
}

// A prepared lookup keeps its handle from one execution to the next, on
// every kind of file the status covers, D-ISAM's among them: no descriptor
// is opened again, and each execution reads what another process, or this
// one through other handles, wrote since.
TEST_P(KeptSession, APreparedLookupReadsEveryWriteThroughItsKeptHandle) {
    MakeTable("KT");
    if (!Keeps("KT") || (GetParam().type != 8 && !InMemory())) {
        GTEST_SKIP() << "the file's status changes with every write";
    }
    const bool on_disk = !FilesOf("KT").empty();
    Settle("KT");
    Prepared lookup(queue_, handle_, "SELECT NAME FROM KT WHERE ID = 2", "");
    ASSERT_NE(lookup.get(), nullptr) << Dump();
    const int before = OpenDescriptors();
    EXPECT_EQ(Execute(lookup.get()), Rows({{"b"}}));
    const int open = OpenDescriptors();
    if (on_disk) {
        EXPECT_GT(open, before) << "the lookup's handle was not kept";
    }
    struct Write {
        const char* sql;
        bool another_process;
        std::vector<Row> after;
    };
    const Write writes[] = {
        {"UPDATE KT SET NAME = 'p' WHERE ID = 2", true, Rows({{"p"}})},
        {"DELETE FROM KT WHERE ID = 2", true, {}},
        {"INSERT INTO KT VALUES (2, 'q')", true, Rows({{"q"}})},
        {"UPDATE KT SET NAME = 'r' WHERE ID = 2", false, Rows({{"r"}})},
        {"DELETE FROM KT WHERE ID = 2", false, {}},
        {"INSERT INTO KT VALUES (2, 's')", false, Rows({{"s"}})},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.sql);
        if (write.another_process && on_disk) {
            RunInAnotherProcess(write.sql);
        } else {
            ASSERT_EQ(Run(write.sql), Rows({{"1"}}));
        }
        EXPECT_EQ(Execute(lookup.get()), write.after);
        // A write of this process keeps a handle of its own.
        if (write.another_process) {
            EXPECT_EQ(OpenDescriptors(), open) << "the lookup opened its file again";
        }
    }
}

// Prepared writes of a file whose every handle sees each change at once
// keep their handles between executions too, holding no record lock, with
// autocommit on or off (inside a transaction): each change is read at once
// by another process, which finds no record locked by an UPDATE that read a
// record and changed nothing.
TEST_P(KeptSession, PreparedWritesKeepTheirHandlesAndNoLocks) {
    MakeTable("KT");
    if (GetParam().type != 8 && !InMemory()) {
        GTEST_SKIP() << "a write handle of this file is closed when its statement returns";
    }
    const bool on_disk = !FilesOf("KT").empty();
    Settle("KT");
    // What another process reads, or here what this one reads through a
    // statement of its own.
    auto read = [&](const std::string& query, const std::vector<Row>& expected) {
        if (on_disk) {
            RunInAnotherProcess(query, expected, "Timeout=1");
        } else {
            EXPECT_EQ(Run(query), expected);
        }
    };
    for (const std::string attributes : {"", "Autocommit=Off"}) {
        SCOPED_TRACE(attributes);
        Prepared unchanged(queue_, handle_, "UPDATE KT SET NAME = 'w' WHERE ID = 2 AND NAME = 'zz'",
                           attributes);
        Prepared insert(queue_, handle_, "INSERT INTO KT VALUES (5, 'i')", attributes);
        Prepared remove(queue_, handle_, "DELETE FROM KT WHERE ID = 5", attributes);
        ASSERT_NE(unchanged.get(), nullptr) << Dump();
        ASSERT_NE(insert.get(), nullptr) << Dump();
        ASSERT_NE(remove.get(), nullptr) << Dump();
        const int before = OpenDescriptors();
        int open = before;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            EXPECT_EQ(Execute(unchanged.get()), Rows({{"0"}}));
            // The record the UPDATE read is free to another writer.
            const std::string name = round == 0 ? "p" : "q";
            read("UPDATE KT SET NAME = '" + name + "' WHERE ID = 2", Rows({{"1"}}));
            EXPECT_EQ(Execute(insert.get()), Rows({{"1"}}));
            read("SELECT NAME FROM KT WHERE ID = 5", Rows({{"i"}}));
            EXPECT_EQ(Execute(remove.get()), Rows({{"1"}}));
            read("SELECT COUNT(*) FROM KT", Rows({{"3"}}));
            EXPECT_EQ(Run("SELECT NAME FROM KT WHERE ID = 2"), Rows({{name}}));
            if (round == 0) {
                open = OpenDescriptors();
                if (on_disk) {
                    EXPECT_GT(open, before) << "the writes' handles were not kept";
                }
            } else {
                EXPECT_EQ(OpenDescriptors(), open) << "a write opened its file again";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptSession, ::testing::ValuesIn(kFileKinds), KindTestName);

}  // namespace
}  // namespace ks::test
