// The reporting mutex wrappers: owner semantics of the base mutex, failures
// as "HY000" with the catalog's texts.
#include "lib/dbc/messages/dbcmutex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/queue_records.h"
#include "tests/support/sanitizers.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;

// The one record a failed call must leave.
void ExpectOneError(DBCHANDLE queue, const std::string& text) {
    auto records = DrainQueue(queue);
    // A fatal check in a helper leaves only the helper. The calling test goes on, but the indexing
    // below is skipped.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].native, 0);
    EXPECT_EQ(records[0].code, DBC_ERROR);
    EXPECT_EQ(records[0].text, text);
}

// The result of a release tried by another thread.
DBCRETURN ReleaseFromAnotherThread(KSMUTEX mutex, std::string& text) {
    DBCRETURN result = 0;
    std::thread other([&] {
        // The thread reports into its own queue, so its expected failure does not show up in the
        // caller's queue.
        ScopedQueue queue;
        result = DBCReleaseMutexS(queue, mutex);
        auto records = DrainQueue(queue);
        // Anything but exactly one record gives an empty text, which then fails the caller's
        // comparison with the message.
        text = records.size() == 1 ? records[0].text : "";
    });
    // Both the result and the caller's text are written by the thread, so neither may be read
    // before it has ended.
    other.join();
    return result;
}

TEST(DbcMutex, TheOwnerRequestsAgainAndReleasesAsOften) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    ScopedQueue queue;
    KSMUTEX mutex = DBCCreateMutexS(queue, 0);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(DBCRequestMutexS(queue, mutex), DBC_SUCCESS);
    EXPECT_EQ(DBCRequestMutexS(queue, mutex), DBC_SUCCESS);
    std::string text;
    // The refused release must not use up one of the owner's two requests: both releases below
    // still succeed.
    EXPECT_EQ(ReleaseFromAnotherThread(mutex, text), DBC_ERROR);
    EXPECT_EQ(text, "Error releasing a mutex semaphore");
    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_SUCCESS);
    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_SUCCESS);
    EXPECT_TRUE(DrainQueue(queue).empty());

    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_ERROR) << "released once too often";
    ExpectOneError(queue, "Error releasing a mutex semaphore");
    DBCDestroyMutexS(mutex);
}

TEST(DbcMutex, ACreatedLockedMutexBelongsToItsCreator) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    ScopedQueue queue;
    // Creating the mutex locked counts as one request, so one release frees it and the second one
    // fails.
    KSMUTEX mutex = DBCCreateMutexS(queue, 1);
    ASSERT_NE(mutex, nullptr);
    std::string text;
    EXPECT_EQ(ReleaseFromAnotherThread(mutex, text), DBC_ERROR);
    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_SUCCESS);
    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_ERROR);
    ExpectOneError(queue, "Error releasing a mutex semaphore");
    DBCDestroyMutexS(mutex);
}

TEST(DbcMutex, AFailedWaitIsReported) {
    ScopedQueue queue;
    // A null mutex makes the wait fail at once, without a second thread or a timeout.
    EXPECT_EQ(DBCRequestMutexS(queue, nullptr), DBC_ERROR);
    ExpectOneError(queue, "Error requesting a mutex semaphore");
    DBCDestroyMutexS(nullptr);
}

TEST(DbcMutex, TheResultIsTheQueuesCode) {
    // A successful request still returns what the queue held before.
    ScopedQueue queue;
    // The warning is queued first so that the calls below have an earlier state to return. Their
    // result therefore reflects the whole queue, not just their own success.
    DBCRegisterMsgS(queue, "01000", 1, DBC_SUCCESS_WITH_INFO, "warning");
    KSMUTEX mutex = DBCCreateMutexS(queue, 0);
    EXPECT_EQ(DBCRequestMutexS(queue, mutex), DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(DBCReleaseMutexS(queue, mutex), DBC_SUCCESS_WITH_INFO);
    // Still one record: neither the request nor the release added a message.
    EXPECT_EQ(DrainQueue(queue).size(), 1u);
    DBCDestroyMutexS(mutex);
}

}  // namespace
