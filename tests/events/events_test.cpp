// Table events: registration merges masks per (proc, param), unregistration
// takes bits away and drops empty handlers and tables, dispatch calls the
// matching handlers in registration order with their parameter.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/sql/execution/tableevents.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::ScopedQueue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the handlers saw: "param:mask" per call.
std::vector<std::string>& Calls() {
    // One list shared by the handlers and the tests. It lives as long as the process, so entries
    // of one test would reach the next without the clear in SetUp.
    static std::vector<std::string> calls;
    return calls;
}

// Reads the parameter as a NUL-terminated string, so a handler registered with Record needs a
// non-null one. The mask written is the one passed to the call: "b:2" is a call with mask 2 and
// parameter kB.
DBCRETURN Record(DBCHANDLE, PDSTABLE_S, DBCHANDLE, SQLEVENTMASK Mask, void* Param) {
    Calls().push_back(std::string(static_cast<const char*>(Param)) + ":" + std::to_string(Mask));
    return 0;
}

// Records just as Record does but has another address, so a registration with it differs from one
// with Record in the proc alone.
DBCRETURN Other(DBCHANDLE queue, PDSTABLE_S table, DBCHANDLE handle, SQLEVENTMASK mask,
                void* param) {
    return Record(queue, table, handle, mask, param);
}

// Writable arrays, because a string literal does not convert to the void* parameter.
char kA[] = "a";
char kB[] = "b";

// Gives each test a queue and a fresh event environment. Tests register through the short forms,
// then look either at the environment's own lists through State or at what the handlers recorded
// after Dispatch.
class Events : public ::testing::Test {
  protected:
    void SetUp() override {
        Calls().clear();
        env_ = SQLCreateEventEnvironmentS(queue_.get());
        ASSERT_NE(env_, nullptr);
    }
    void TearDown() override {
        // Also runs when SetUp failed to make an environment; destroying a null one is expected to
        // succeed too.
        EXPECT_EQ(SQLDestroyEventEnvironmentS(queue_.get(), env_), DBC_SUCCESS);
    }

    DBCRETURN Register(const char* table, SQLEVENTMASK mask, SQLEVENTPROC* proc = Record,
                       void* param = kA, const char* schema = "S") {
        return SQLRegisterEventHandlerS(queue_.get(), env_, schema, DBC_NTS, table, DBC_NTS, mask,
                                        proc, param);
    }
    // The bits of pattern are taken away first, then those of mask are put in: a handler of mask 3
    // with pattern 1 and mask 4 ends at 2 + 4 = 6.
    DBCRETURN Unregister(const char* table, int pattern, SQLEVENTMASK mask,
                         SQLEVENTPROC* proc = Record, void* param = kA, const char* schema = "S") {
        return SQLUnregisterEventHandlerS(queue_.get(), env_, schema, DBC_NTS, table, DBC_NTS,
                                          pattern, mask, proc, param);
    }

    // The environment as "schema.table=mask/mask/..." per table, in list order.
    std::vector<std::string> State() const {
        std::vector<std::string> state;
        for (auto* node = env_->tablelist->first; node != nullptr; node = node->next) {
            const auto* table = static_cast<const EVENTTABLE*>(node->element);
            std::string entry = std::string(table->schema) + "." + table->table + "=";
            for (auto* h = table->handlerlist->first; h != nullptr; h = h->next) {
                const auto* handler = static_cast<const EVENTHANDLER*>(h->element);
                entry += (h == table->handlerlist->first ? "" : "/") +
                         std::string(static_cast<const char*>(handler->param)) +
                         std::to_string(handler->mask);
            }
            state.push_back(entry);
        }
        return state;
    }

    // Builds a table descriptor holding just the two names and sends one event for it. The row
    // handle is null, which Record and Other can take because they never read it. A null schema
    // stays null instead of becoming an empty string, so tests can tell the two apart.
    DBCRETURN Dispatch(const char* schema, const char* name, SQLEVENTMASK mask) {
        PDSTABLE_S table = DSAllocTableS(queue_.get());
        table->schema =
            schema != nullptr ? DBCStrAllocS(nullptr, table->heap, schema, DBC_NTS) : nullptr;
        table->name = DBCStrAllocS(nullptr, table->heap, name, DBC_NTS);
        // The result is kept in a variable because the table has to be freed before returning.
        const DBCRETURN rc = SQLDispatchEventS(queue_.get(), env_, table, nullptr, mask);
        DSFreeTableS(queue_.get(), table);
        return rc;
    }

    // Outlives the environment: TearDown destroys env_ before the fixture's members go.
    ScopedQueue queue_;
    EVENTENV* env_ = nullptr;
};

TEST_F(Events, RegisteringTheSameHandlerTwiceMergesTheMasks) {
    Register("T", SQL_EVENT_DELETE);
    Register("T", SQL_EVENT_INSERT);
    EXPECT_THAT(State(), ElementsAre("S.T=a3"));
}

// The first handler has mask 1 and gains 2 from "T  ", giving a3 in its old place. Changing the
// param (b2) or the proc (the second a, a4) makes a handler of its own under the same table.
TEST_F(Events, HandlersAreKeptPerTableAndPerProcAndParam) {
    Register("T", 1);
    Register("T", 2, Record, kB);
    Register("T", 4, Other, kA);
    Register("U", 8);
    Register("T", 8, Record, kA, "R");
    // Trailing blanks do not make another table; case does.
    Register("T  ", 2);
    Register("t", 1);
    EXPECT_THAT(State(), ElementsAre("S.T=a3/b2/a4", "S.U=a8", "R.T=a8", "S.t=a1"));
}

// One change made to the handler of T with kA, and the whole environment expected afterwards.
struct UnregisterCase {
    const char* name;
    int pattern;
    SQLEVENTMASK mask;
    std::vector<std::string> state;
};

class Unregistering : public Events, public ::testing::WithParamInterface<UnregisterCase> {};

// Starts from "S.T=a3/b1" and "S.U=a3", so a change that also reached the other handler of T or
// the other table would show.
TEST_P(Unregistering, ChangesOnlyTheFirstMatchingHandler) {
    Register("T", 3);
    Register("T", 1, Record, kB);
    Register("U", 3);
    const UnregisterCase& c = GetParam();
    EXPECT_EQ(Unregister("T", c.pattern, c.mask), DBC_SUCCESS);
    EXPECT_EQ(State(), c.state);
}

// From mask 3: pattern 3 leaves 0 and the handler goes; pattern 2 leaves 1; adding 8 gives 11;
// pattern 12 shares no bit with 3 and leaves it.
INSTANTIATE_TEST_SUITE_P(
    Events, Unregistering,
    ::testing::Values(UnregisterCase{"RemovesTheHandler", 3, 0, {"S.T=b1", "S.U=a3"}},
                      UnregisterCase{"MovesBits", 1, 4, {"S.T=a6/b1", "S.U=a3"}},
                      UnregisterCase{"KeepsOtherBits", 2, 0, {"S.T=a1/b1", "S.U=a3"}},
                      UnregisterCase{"OnlyAdds", 0, 8, {"S.T=a11/b1", "S.U=a3"}},
                      UnregisterCase{"RemovesBitsItDoesNotHave", 12, 0, {"S.T=a3/b1", "S.U=a3"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Events, TheLastHandlerTakesItsTableAlong) {
    Register("T", 1);
    Register("U", 2);
    Unregister("T", 1, 0);
    EXPECT_THAT(State(), ElementsAre("S.U=a2"));
    // A pattern of -1 has every bit set, so it clears whatever mask the handler has.
    Unregister("U", -1, 0);
    EXPECT_THAT(State(), IsEmpty());
    // And a table registered again starts afresh.
    Register("T", 4);
    EXPECT_THAT(State(), ElementsAre("S.T=a4"));
}

// Each call differs from the registration in one thing: the table, the param, the proc, then the
// schema.
TEST_F(Events, UnregisteringWhatIsNotThereChangesNothing) {
    Register("T", 3);
    Unregister("V", 3, 0);
    Unregister("T", 3, 0, Record, kB);
    Unregister("T", 3, 0, Other, kA);
    Unregister("T", 3, 0, Record, kA, "R");
    EXPECT_THAT(State(), ElementsAre("S.T=a3"));
}

// The handler registered for 3 records "a:2" and later "a:1": it gets the event's mask, not its
// own. AFTER_UPDATE matches no handler and adds nothing.
TEST_F(Events, DispatchCallsMatchingHandlersInRegistrationOrder) {
    Register("T", SQL_EVENT_INSERT, Record, kB);
    Register("T", SQL_EVENT_INSERT | SQL_EVENT_DELETE, Record, kA);
    Register("T", SQL_EVENT_BEFORE_UPDATE, Other, kA);
    Register("U", SQL_EVENT_INSERT, Record, kA);
    EXPECT_EQ(Dispatch("S", "T", SQL_EVENT_INSERT), DBC_SUCCESS);
    EXPECT_THAT(Calls(), ElementsAre("b:2", "a:2"));
    Calls().clear();
    Dispatch("S", "T", SQL_EVENT_DELETE);
    Dispatch("S", "T", SQL_EVENT_AFTER_UPDATE);
    Dispatch("S", "T", SQL_EVENT_BEFORE_UPDATE);
    EXPECT_THAT(Calls(), ElementsAre("a:1", "a:4"));
}

TEST_F(Events, DispatchForATableWithoutHandlersDoesNothing) {
    Register("T", 15);
    Dispatch("S", "V", 15);
    Dispatch("R", "T", 15);
    // A missing schema does not act as a wildcard for "S".
    Dispatch(nullptr, "T", 15);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(Events, ATableWithoutSchemaMatchesAnEmptySchema) {
    Register("T", 2, Record, kA, "");
    Dispatch(nullptr, "T", 2);
    EXPECT_THAT(Calls(), ElementsAre("a:2"));
}

// The second handler shows that dispatch goes on past the one without a proc.
TEST_F(Events, AHandlerWithoutProcIsNotCalled) {
    Register("T", 2, nullptr, kA);
    Register("T", 2, Record, kB);
    Dispatch("S", "T", 2);
    EXPECT_THAT(Calls(), ElementsAre("b:2"));
}

TEST(EventsWithoutEnvironment, EveryEntryDoesNothing) {
    ScopedQueue queue;
    EXPECT_EQ(
        SQLRegisterEventHandlerS(queue.get(), nullptr, "S", DBC_NTS, "T", DBC_NTS, 1, Record, kA),
        DBC_SUCCESS);
    EXPECT_EQ(SQLUnregisterEventHandlerS(queue.get(), nullptr, "S", DBC_NTS, "T", DBC_NTS, 1, 0,
                                         Record, kA),
              DBC_SUCCESS);
    // The table is null as well, so the environment has to be checked before the table is read.
    EXPECT_EQ(SQLDispatchEventS(queue.get(), nullptr, nullptr, nullptr, 1), DBC_SUCCESS);
    EXPECT_EQ(SQLDestroyEventEnvironmentS(queue.get(), nullptr), DBC_SUCCESS);
}

// A length of 1 makes "SX" into "S" and 5 makes "TABLEXX" into "TABLE". The second registration,
// with whole strings, then meets the same handler and the masks merge to 2 + 1 = 3.
TEST(EventsWithoutEnvironment, LengthCountedNamesAreCutToTheirLength) {
    ScopedQueue queue;
    EVENTENV* env = SQLCreateEventEnvironmentS(queue.get());
    ASSERT_NE(env, nullptr);
    SQLRegisterEventHandlerS(queue.get(), env, "SX", 1, "TABLEXX", 5, 2, Record, kA);
    SQLRegisterEventHandlerS(queue.get(), env, "S", DBC_NTS, "TABLE", DBC_NTS, 1, Record, kA);
    // Stops the test here if the names did not fall together, before the first element is read.
    ASSERT_EQ(ks_lscount(env->tablelist), 1);
    const auto* table = static_cast<const EVENTTABLE*>(env->tablelist->first->element);
    EXPECT_STREQ(table->schema, "S");
    EXPECT_STREQ(table->table, "TABLE");
    EXPECT_EQ(static_cast<const EVENTHANDLER*>(table->handlerlist->first->element)->mask, 3);
    SQLDestroyEventEnvironmentS(queue.get(), env);
}

}  // namespace
