// The message queue a run unit lends for reports that are not the
// execution's: every use finds it empty, one use within another gets a
// queue of its own, and what each reports stays in its own queue.
#include <gtest/gtest.h>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/lentqueue.h"
#include "lib/sql/machine/machine.h"

namespace ks::test {
namespace {

using ks::sql::execution::LentQueue;

// DBC_ERROR, a name Berkeley DB's header takes in this program's unity
// batches.
constexpr DBCRETURN kErrorCode = -1;

void ReportInLent(DBCHANDLE queue, DBCRETURN code) {
    DBCRegisterMsgS(queue, code < 0 ? "22003" : "01004", 0, code, "reported");
}

bool LentQueueEmpty(DBCHANDLE queue) {
    return DBCGetMsgCodeS(queue) == DBC_SUCCESS &&
           DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 0, nullptr) == DBC_NO_DATA;
}

TEST(LentQueue, EachUseFindsTheRunUnitsQueueEmpty) {
    RUNUNIT unit;
    DBCHANDLE first = nullptr;
    const DBCRETURN codes[] = {kErrorCode, DBC_SUCCESS_WITH_INFO, DBC_NO_DATA, DBC_SUCCESS};
    for (DBCRETURN code : codes) {
        const LentQueue lent(&unit);
        ASSERT_NE(lent.get(), nullptr);
        if (first == nullptr) {
            first = lent.get();
        }
        EXPECT_EQ(lent.get(), first) << "the run unit keeps its queue between uses";
        EXPECT_TRUE(LentQueueEmpty(lent.get())) << "before a use reporting " << code;
        if (code == DBC_NO_DATA) {
            DBCRegisterMsgCodeS(lent.get(), code);
        } else if (code != DBC_SUCCESS) {
            ReportInLent(lent.get(), code);
        }
        EXPECT_EQ(DBCGetMsgCodeS(lent.get()), code);
        EXPECT_EQ(unit.scratch, nullptr) << "held while in use";
    }
    EXPECT_EQ(unit.scratch, first);
}

TEST(LentQueue, AUseWithinAnotherGetsAQueueOfItsOwn) {
    RUNUNIT unit;
    {
        const LentQueue outer(&unit);
        ReportInLent(outer.get(), DBC_SUCCESS_WITH_INFO);
        {
            const LentQueue inner(&unit);
            ASSERT_NE(inner.get(), nullptr);
            EXPECT_NE(inner.get(), outer.get());
            EXPECT_TRUE(LentQueueEmpty(inner.get()));
            ReportInLent(inner.get(), kErrorCode);
        }
        // The inner use's end empties only its own queue.
        EXPECT_EQ(DBCGetMsgCodeS(outer.get()), DBC_SUCCESS_WITH_INFO);
        const LentQueue again(&unit);
        EXPECT_NE(again.get(), outer.get());
        EXPECT_TRUE(LentQueueEmpty(again.get()));
    }
    // One queue stays with the run unit, the other goes back to the pool;
    // the next use finds the unit's empty.
    ASSERT_NE(unit.scratch, nullptr);
    const LentQueue next(&unit);
    EXPECT_TRUE(LentQueueEmpty(next.get()));
}

}  // namespace
}  // namespace ks::test
