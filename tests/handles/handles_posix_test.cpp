// A child made by fork has a registry of its own: its parent's identifiers
// and handles are not visible there, and the parent's stay as they were.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tests/handles/handles_support.h"
#include "tests/support/queue_records.h"

namespace {

// Forks while the parent holds one handle, checks in the child that names and numbers start again
// from 1, and then checks in the parent that its own identifier, handle and data are unchanged.
// The child reports through its exit status alone, which the parent waits for.
TEST(HandleRegistryFork, AChildStartsWithAFreshRegistry) {
    ks::test::ScopedQueue queue;
    const int parent_id = DBCGetProcessHandleIdS(queue, "ForkParentOnly");
    DBCHANDLE handle = DBCAllocProcessHandleS(queue, parent_id, 8);
    ASSERT_NE(handle, nullptr);
    // Seven characters and their NUL fill the 8-byte block exactly.
    std::memcpy(DBCGetProcessHandleDataS(queue, handle, parent_id), "parent!", 8);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ks::test::ScopedQueue child_queue;
        const bool fresh = DBCGetProcessHandleDataS(child_queue, handle, parent_id) == nullptr &&
                           DBCGetProcessHandleIdS(child_queue, "ChildFirst") == 1 &&
                           DBCGetProcessHandleIdS(child_queue, "ForkParentOnly") == 2 &&
                           ks::test::Number(DBCAllocProcessHandleS(child_queue, 1, 8)) == 1;
        // _exit ends the child at once, without running the exit handlers or flushing the stdio
        // buffers it inherited from the parent.
        _exit(fresh ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit, so a child killed by a signal
    // fails too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "ForkParentOnly"), parent_id);
    auto* block = static_cast<const char*>(DBCGetProcessHandleDataS(queue, handle, parent_id));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "parent!");
    DBCFreeProcessHandleS(queue, handle, parent_id);
}

}  // namespace
