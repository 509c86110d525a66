// Two threads on two statements of one in-process location: the
// location's lock lets each run its own statement while the other does.
#include <thread>

#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {
namespace {

// Two writer threads share one open location, each inserting the keys 1 to 40 into its own table
// through its own statement; afterwards the main thread counts the rows. Queue, statement and
// failure list belong to one thread each, so messages cannot mix and the lists need no lock. Both
// threads are joined before the lists are read.
TEST(Threads, TwoStatementsOfOneLocationRunSideBySide) {
    EngineCatalog db;
    ASSERT_NE(db.Open(), nullptr);
    db.CreateTable("CREATE TABLE A (ID INTEGER, PRIMARY KEY (ID))");
    db.CreateTable("CREATE TABLE B (ID INTEGER, PRIMARY KEY (ID))");
    constexpr int kRows = 40;
    auto writer = [&](const char* table, std::vector<std::string>& failures) {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        const std::string sql = std::string("INSERT INTO ") + table + " VALUES (?)";
        DBCHANDLE insert = BNPrepareS(queue, db.location(), sql.c_str(), DBC_NTS, "", 0);
        for (int i = 1; i <= kRows && insert != nullptr; ++i) {
            DBCVALUE value = Integer(i);
            PDBCVALUE values[] = {nullptr, &value};
            BNPutParamsS(queue, insert, 1, values);
            if (BNExecuteS(queue, insert) != DBC_SUCCESS) {
                failures.push_back(::testing::PrintToString(Drain(queue)));
            }
        }
        // A failed prepare skips the loop, so its messages are recorded here.
        if (insert == nullptr) {
            failures.push_back(::testing::PrintToString(Drain(queue)));
        }
        // The statement is freed while its queue still exists.
        BNFreeStatementHandleS(queue, insert);
        DBCDestroyMsgQueueS(queue);
    };
    std::vector<std::string> failures_a, failures_b;
    std::thread first(writer, "A", std::ref(failures_a));
    std::thread second(writer, "B", std::ref(failures_b));
    first.join();
    second.join();
    // gtest evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures_a.empty()) << failures_a.front();
    EXPECT_TRUE(failures_b.empty()) << failures_b.front();
    EXPECT_EQ(db.Select("SELECT ID FROM A").size(), std::size_t{kRows});
    EXPECT_EQ(db.Select("SELECT ID FROM B").size(), std::size_t{kRows});
}

}  // namespace
}  // namespace ks::brisant::testing
