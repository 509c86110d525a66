// The in-process entries on null records, which the client's handle checks
// never let through: each answers its "none" and leaves the queue empty.
// Everything else of the entries runs through the client (the other tests
// of this folder, tests/inprocstatement).
#include <functional>

#include "lib/brisant/inprocess/localentries.h"
#include "tests/inprocess/inprocess_fixture.h"

namespace ks::brisant::testing {
namespace {

using namespace ks::brisant::inprocess;

// Runs a table of calls that hand a null record to the in-process entries, then checks separately
// how an environment is given up. A row holds the entry's name, used only to label failures, a
// lambda that takes the queue and heap of the running test, and the expected answer. Results of
// different types are widened to long long so that one table can hold return codes, counts and
// pointers. The loop test calls each lambda, compares the answer and drains the queue before the
// next row.
struct NullRecordCase {
    const char* entry;
    std::function<long long(DBCHANDLE, KSHEAP)> call;
    long long none;
};

// 1 for a record, 0 for none.
long long GivenRecord(const void* pointer) {
    // Pointer results become numbers to fit the table: a null gives 0, the value those rows
    // expect, and a returned record would give 1 and fail.
    return pointer == nullptr ? 0 : 1;
}

// Widened to the type of the "none" field, for the entries that answer with a return code; the
// other rows expect 0.
constexpr long long kNoHandle = DBC_INVALID_HANDLE;

// Built once, on first use, and handed out by reference. The lambdas capture nothing: queue and
// heap belong to a single test's fixture, so they must come in as arguments and not be kept in
// this static table.
const std::vector<NullRecordCase>& NullRecordCases() {
    static const std::vector<NullRecordCase> cases = {
        {"BNDisconnectLocalS", [](DBCHANDLE q, KSHEAP) { return BNDisconnectLocalS(q, nullptr); },
         kNoHandle},
        {"BNPrepareLocalS",
         [](DBCHANDLE q, KSHEAP) {
             // The returned object is a temporary that lives until the end of the full expression,
             // so the pointer from get() is tested while its holder still exists.
             return GivenRecord(BNPrepareLocalS(q, nullptr, "SELECT 1", DBC_NTS, nullptr, 0).get());
         },
         0},
        {"BNSetStatementAttrsLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNSetStatementAttrsLocalS(q, nullptr, "", 0); },
         kNoHandle},
        {"BNExecuteLocalS", [](DBCHANDLE q, KSHEAP) { return BNExecuteLocalS(q, nullptr); },
         kNoHandle},
        {"BNNextResultLocalS", [](DBCHANDLE q, KSHEAP) { return BNNextResultLocalS(q, nullptr); },
         kNoHandle},
        {"BNRowCountLocalS", [](DBCHANDLE q, KSHEAP) { return BNRowCountLocalS(q, nullptr); }, 0},
        {"BNCloseResultLocalS", [](DBCHANDLE q, KSHEAP) { return BNCloseResultLocalS(q, nullptr); },
         kNoHandle},
        {"BNUpdatableResultLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNUpdatableResultLocalS(q, nullptr); }, 0},
        {"BNNumResultColsLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNNumResultColsLocalS(q, nullptr); }, 0},
        {"BNDescribeColLocalS",
         [](DBCHANDLE q, KSHEAP) { return GivenRecord(BNDescribeColLocalS(q, nullptr, 1)); }, 0},
        {"BNNumParamsLocalS", [](DBCHANDLE q, KSHEAP) { return BNNumParamsLocalS(q, nullptr); }, 0},
        {"BNGetParamLocalS",
         [](DBCHANDLE q, KSHEAP) { return GivenRecord(BNGetParamLocalS(q, nullptr, 1)); }, 0},
        {"BNPutParamsLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNPutParamsLocalS(q, nullptr, 0, nullptr); }, kNoHandle},
        {"BNSetCursorPositionLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNSetCursorPositionLocalS(q, nullptr, 1); }, kNoHandle},
        {"BNGetCursorPositionLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNGetCursorPositionLocalS(q, nullptr); }, 0},
        {"BNFetchLocalS",
         [](DBCHANDLE q, KSHEAP) { return GivenRecord(BNFetchLocalS(q, nullptr)); }, 0},
        {"BNFreeStatementHandleLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNFreeStatementHandleLocalS(q, nullptr); }, kNoHandle},
        {"BNNumTableRowsLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNNumTableRowsLocalS(q, nullptr, nullptr); }, 0},
        {"BNGetTableListLocalS",
         [](DBCHANDLE q, KSHEAP h) { return GivenRecord(BNGetTableListLocalS(q, nullptr, h, 0)); },
         0},
        {"BNLoadTableLocalS",
         [](DBCHANDLE q, KSHEAP h) {
             // Heap and table name are real, which leaves the null second argument as the missing
             // piece.
             return GivenRecord(BNLoadTableLocalS(q, nullptr, h, "", 0, "T", DBC_NTS));
         },
         0},
        {"BNNewTableLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNNewTableLocalS(q, nullptr, nullptr); }, kNoHandle},
        {"BNUpdateTableLocalS",
         [](DBCHANDLE q, KSHEAP) {
             return BNUpdateTableLocalS(q, nullptr, "", 0, "T", DBC_NTS, nullptr);
         },
         kNoHandle},
        {"BNDeleteTableLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNDeleteTableLocalS(q, nullptr, "", 0, "T", DBC_NTS); },
         kNoHandle},
        {"BNGetFileInfoLocalS",
         [](DBCHANDLE q, KSHEAP) {
             // The output arguments get real storage. sizeof counts bytes, which equals the number
             // of characters here because KSTCHAR_T is plain char, as Str in the fixture requires.
             int type = 0;
             KSTCHAR_T attributes[16] = {};
             return BNGetFileInfoLocalS(q, nullptr, "F", DBC_NTS, "r", DBC_NTS, &type, attributes,
                                        static_cast<DBCLEN>(sizeof attributes));
         },
         kNoHandle},
        {"BNGetUserListLocalS",
         [](DBCHANDLE q, KSHEAP h) { return GivenRecord(BNGetUserListLocalS(q, nullptr, h)); }, 0},
        {"BNLoadUserLocalS",
         [](DBCHANDLE q, KSHEAP h) {
             return GivenRecord(BNLoadUserLocalS(q, nullptr, h, "U", DBC_NTS));
         },
         0},
        {"BNNewUserLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNNewUserLocalS(q, nullptr, nullptr); }, kNoHandle},
        {"BNUpdateUserLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNUpdateUserLocalS(q, nullptr, "U", DBC_NTS, nullptr); },
         kNoHandle},
        {"BNDeleteUserLocalS",
         [](DBCHANDLE q, KSHEAP) { return BNDeleteUserLocalS(q, nullptr, "U", DBC_NTS); },
         kNoHandle},
    };
    return cases;
}

TEST_F(InProcessTest, EveryLocalEntryAnswersANullRecordWithItsNoneAndAnEmptyQueue) {
    for (const NullRecordCase& entry : NullRecordCases()) {
        // EXPECT and not ASSERT, so one wrong entry does not hide the rows after it.
        EXPECT_EQ(entry.call(queue(), heap()), entry.none) << entry.entry;
        // Drain puts the message code after the records, so a lone "code 0" means that no record
        // was queued. It also empties the queue, so a leftover is reported under its own entry and
        // not the next.
        EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 0"}) << entry.entry;
    }
}

// Follows one shared_ptr through a destroy and a repeated destroy, to show that the entry gives up
// the caller's share and no other.
TEST_F(InProcessTest, DestroyingAnEnvironmentDropsTheCallersShareOnce) {
    std::shared_ptr<ENVIRONMENTDATA> environment = BNCreateEnvironmentLocalS(queue());
    ASSERT_NE(environment, nullptr) << ::testing::PrintToString(Drain(queue()));
    // This second share keeps the object alive past the destroy, so that its count can still be
    // read.
    std::shared_ptr<ENVIRONMENTDATA> kept = environment;
    EXPECT_EQ(BNDestroyEnvironmentLocalS(queue(), environment), DBC_SUCCESS);
    // The caller's own variable must be reset, so the entry has to work on it by reference and not
    // on a copy.
    EXPECT_EQ(environment, nullptr);
    // A count above 1 would show that a share is still held elsewhere.
    EXPECT_EQ(kept.use_count(), 1);
    // The variable is null by now, so the repeated call is this entry's null-record case: an error
    // code, but no message.
    EXPECT_EQ(BNDestroyEnvironmentLocalS(queue(), environment), DBC_INVALID_HANDLE);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 0"});
}

}  // namespace
}  // namespace ks::brisant::testing
