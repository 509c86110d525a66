// Two threads on two statements of one location: the location's lock keeps
// their calls from overlapping, which the fake data source watches for.
#include <thread>

#include "tests/brisant/brisant_fixture.h"

namespace ks::brisant::testing {
namespace {

// Scripts a fake data source with two prepared statements and runs each on a thread of its own,
// with its own message queue, against the one shared location_. Each thread executes and reads its
// statement kRounds times and compares the rows with the names the script was built from. Problems
// go into one vector per thread, so recording them needs no lock, and the vectors are read only
// after both joins.
constexpr int kRounds = 40;

std::vector<std::string> Names(const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

// Holds one scripted execution per round, to match the kRounds executes of the worker.
fake::PrepareStep Repeated(const std::string& sql, const std::string& prefix) {
    fake::PrepareStep step{.sql = sql};
    for (int round = 0; round < kRounds; ++round) {
        step.executions.push_back({.results = {NamesResult(Names(prefix))}});
    }
    return step;
}

class ThreadsTest : public ClientTest {};

TEST_F(ThreadsTest, TwoStatementsOfOneLocationOnTwoThreads) {
    fake::Script script;
    script.prepares = {Repeated("SELECT A", "a"), Repeated("SELECT B", "b")};
    Play(script);
    auto work = [this](const char* sql, std::string prefix, std::vector<std::string>* failures) {
        Queue own = NewQueue();
        DBCHANDLE statement = BNPrepareS(own.get(), location_, sql, DBC_NTS, nullptr, 0);
        if (statement == nullptr) {
            failures->push_back(std::string("prepare ") + sql);
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            if (BNExecuteS(own.get(), statement) != DBC_SUCCESS) {
                failures->push_back("execute");
            }
            std::vector<std::string> names;
            while (const BNRESULTROW_S* row = BNFetchS(own.get(), statement)) {
                // The script's names are a prefix and a digit, so a missing value, read as "?",
                // fails the comparison below.
                names.push_back(CharOf(row, 1).value_or("?"));
                // The position itself is not checked: the call puts one more library call between
                // two fetches while the other thread may be running.
                BNGetCursorPositionS(own.get(), statement);
            }
            if (names != Names(prefix)) {
                failures->push_back("rows of round " + std::to_string(round));
            }
            DBCFreeMsgsS(own.get());
            BNCloseResultS(own.get(), statement);
        }
        BNFreeStatementHandleS(own.get(), statement);
        for (const auto& record : Drain(own.get())) {
            failures->push_back(record);
        }
    };
    std::vector<std::string> failures_a, failures_b;
    std::thread a(work, "SELECT A", "a", &failures_a);
    std::thread b(work, "SELECT B", "b", &failures_b);
    a.join();
    b.join();
    EXPECT_EQ(failures_a, std::vector<std::string>());
    EXPECT_EQ(failures_b, std::vector<std::string>());
}

}  // namespace
}  // namespace ks::brisant::testing
