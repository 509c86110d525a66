// Statements writing a table on a temporary file leave their write handle
// to their session, as readers leave theirs: the next statement of the
// session writing the table in the same mode takes it instead of opening
// the file, while the file is as that handle left it. Every handle of such
// a file works on the one copy of its records in this process, so each
// statement reads and writes what the last one left, whichever session ran
// it; DROP TABLE and the session's end close the handles.
#include <set>
#include <string>

#include "lib/files/backend.h"
#include "lib/files/filetypes.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/sql/kepttable.h"
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

// Opens and closes of the temporary file of one name, counted on their way
// to the back end (the catalog's own files are temporary files too).
struct Counted {
    static inline std::string name;
    static inline std::set<DBCHANDLE> live;
    static inline int opens = 0;
    static inline int closes = 0;
    static DBCHANDLE Open(DBCHANDLE queue, const KSTCHAR_T* file_name, const KSTCHAR_T* mode,
                          const KSTCHAR_T* attributes) {
        DBCHANDLE file = ks::files::kTempBackEnd.open_file(queue, file_name, mode, attributes);
        if (file != nullptr && name == file_name) {
            live.insert(file);
            ++opens;
        }
        return file;
    }
    static DBCRETURN Close(DBCHANDLE queue, DBCHANDLE file) {
        closes += static_cast<int>(live.erase(file));
        return ks::files::kTempBackEnd.close_file(queue, file);
    }
};

class KeptInProcess : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        counted_ = ks::files::kTempBackEnd;
        counted_.open_file = Counted::Open;
        counted_.close_file = Counted::Close;
        saved_ = ks::files::InstallBackEnd(FH_TEMP, &counted_);
        Counted::live.clear();
        Counted::opens = 0;
        Counted::closes = 0;
        Table("CREATE TABLE KT (ID INTEGER, QTY INTEGER, NAME CHAR(8), PRIMARY KEY (ID))");
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "KT", DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << Dump();
        Counted::name = table->filename;
        DSFreeTableS(queue_, table);
        for (const char* insert : {"INSERT INTO KT VALUES (1, 0, 'a')",
                                   "INSERT INTO KT VALUES (2, 0, 'b')",
                                   "INSERT INTO KT VALUES (3, 0, 'c')"}) {
            ASSERT_EQ(Run(insert), Rows({{"1"}})) << insert;
        }
        ASSERT_EQ(Counted::opens, 1);
        other_ = SQLGetSessionContextS(queue_);
        ASSERT_NE(other_, nullptr);
        other_->default_catalog = handle_;
        other_->user = DBCStrAllocS(queue_, other_->heap, "ALICE", DBC_NTS);
    }
    void TearDown() override {
        SQLFreeSessionContextS(queue_, other_);
        EngineTest::TearDown();
        ks::files::InstallBackEnd(FH_TEMP, saved_);
    }
    std::size_t Writers(const SQL_SESSION_CONTEXT_S* session) {
        return ks::sql::KeptSessionHandles(*session, true);
    }
    std::size_t Readers(const SQL_SESSION_CONTEXT_S* session) {
        return ks::sql::KeptSessionHandles(*session);
    }

    SQL_SESSION_CONTEXT_S* other_ = nullptr;
    ks::files::BackEnd counted_{};
    const ks::files::BackEnd* saved_ = nullptr;
};

struct WriteStep {
    bool other;  // run by the second session
    const char* statement;
    std::vector<Row> result;
    int opens;  // files opened by the statement
};

TEST_F(KeptInProcess, AWriteHandleServesTheSessionsNextWriteInTheSameMode) {
    const WriteStep steps[] = {
        {false, "UPDATE KT SET NAME = 'u' WHERE ID = 2", Rows({{"1"}}), 1},
        {false, "UPDATE KT SET NAME = 'v' WHERE ID = 3", Rows({{"1"}}), 0},
        {false, "INSERT INTO KT VALUES (4, 0, 'd')", Rows({{"1"}}), 1},
        {false, "INSERT INTO KT VALUES (5, 0, 'e')", Rows({{"1"}}), 0},
        // The inserts changed the file since the update's handle was kept.
        {false, "UPDATE KT SET QTY = QTY + 1 WHERE ID = 2", Rows({{"1"}}), 1},
        {false, "UPDATE KT SET QTY = QTY + 1 WHERE ID = 2", Rows({{"1"}}), 0},
        {true, "UPDATE KT SET QTY = QTY + 10 WHERE ID = 2", Rows({{"1"}}), 1},
        // The second session's change is read and kept.
        {false, "UPDATE KT SET QTY = QTY + 1 WHERE ID = 2", Rows({{"1"}}), 1},
        {false, "SELECT QTY, NAME FROM KT WHERE ID = 2", Rows({{"13", "u"}}), 1},
        {false, "DELETE FROM KT WHERE ID = 5", Rows({{"1"}}), 1},
        {false, "DELETE FROM KT WHERE ID = 4", Rows({{"1"}}), 0},
        {false, "DELETE FROM KT WHERE ID = 4", Rows({{"0"}}), 0},
        {true, "INSERT INTO KT VALUES (6, 0, 'f')", Rows({{"1"}}), 1},
        {false, "UPDATE KT SET NAME = 'w' WHERE ID = 6", Rows({{"1"}}), 1},
        {false, "SELECT ID, QTY, NAME FROM KT ORDER BY ID",
         Rows({{"1", "0", "a"}, {"2", "13", "u"}, {"3", "0", "v"}, {"6", "0", "w"}}), 1},
        {true, "SELECT ID, QTY, NAME FROM KT ORDER BY ID",
         Rows({{"1", "0", "a"}, {"2", "13", "u"}, {"3", "0", "v"}, {"6", "0", "w"}}), 1},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.statement);
        const int opens = Counted::opens;
        EXPECT_EQ(Run(step.statement, "", step.other ? other_ : nullptr), step.result);
        EXPECT_EQ(Counted::opens - opens, step.opens);
    }
    // One write handle per mode in each session, and the readers apart.
    EXPECT_EQ(Writers(session_), 3u);
    EXPECT_EQ(Writers(other_), 2u);
    EXPECT_EQ(Readers(session_), 1u);
    EXPECT_EQ(Readers(other_), 1u);
    EXPECT_EQ(Counted::opens - Counted::closes, 7);
    // DROP TABLE closes every kept handle first, and the file goes.
    EXPECT_EQ(Run("DROP TABLE KT"), std::vector<Row>{});
    EXPECT_EQ(Writers(session_) + Writers(other_) + Readers(session_) + Readers(other_), 0u);
    EXPECT_EQ(Counted::opens, Counted::closes);
    EXPECT_THAT(Run("SELECT ID FROM KT").back(), ::testing::Contains(::testing::HasSubstr("Table not found")));
}

// The end of a session closes the write handles it keeps; those of the
// other session stay and still write what the first one left.
TEST_F(KeptInProcess, TheEndOfTheSessionClosesItsWriteHandles) {
    EXPECT_EQ(Run("UPDATE KT SET QTY = 5 WHERE ID = 1", "", other_), Rows({{"1"}}));
    EXPECT_EQ(Run("UPDATE KT SET QTY = QTY + 1 WHERE ID = 1"), Rows({{"1"}}));
    EXPECT_EQ(Run("INSERT INTO KT VALUES (4, 0, 'd')"), Rows({{"1"}}));
    EXPECT_EQ(Writers(session_), 2u);
    const int open = Counted::opens - Counted::closes;
    EXPECT_EQ(SQLFreeSessionContextS(queue_, session_), DBC_SUCCESS) << Dump();
    session_ = nullptr;
    EXPECT_EQ(Counted::opens - Counted::closes, open - 2);
    EXPECT_EQ(Run("UPDATE KT SET QTY = QTY * 2 WHERE ID = 1", "", other_), Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT QTY FROM KT WHERE ID = 1", "", other_), Rows({{"12"}}));
    EXPECT_EQ(Writers(other_), 1u);
}

// A prepared statement keeps its write handle from one execution to the
// next, and each execution writes over what any other statement left.
TEST_F(KeptInProcess, APreparedWriteKeepsItsHandleBetweenExecutions) {
    Prepared add(queue_, handle_, "UPDATE KT SET QTY = QTY + 1 WHERE ID = 3", "");
    ASSERT_NE(add.get(), nullptr) << Dump();
    const int opens = Counted::opens;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    }
    EXPECT_EQ(Counted::opens - opens, 1);
    EXPECT_EQ(Run("UPDATE KT SET QTY = QTY * 10 WHERE ID = 3", "", other_), Rows({{"1"}}));
    EXPECT_EQ(Execute(add.get()), Rows({{"1"}}));
    EXPECT_EQ(Execute(add.get(), other_), Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT QTY FROM KT WHERE ID = 3"), Rows({{"32"}}));
}

}  // namespace
}  // namespace ks::test
