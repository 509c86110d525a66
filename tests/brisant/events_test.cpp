// Table events: handlers registered on a client environment receive the
// events their masks ask for, and read the affected row during the call.
#include "tests/brisant/brisant_fixture.h"

namespace ks::brisant::testing {
namespace {

using fake::Cell;

// One call of a handler, as Record saw it. The defaulted comparison lets a test compare whole logs
// at once.
struct Delivered {
    std::string handler;
    std::string table;
    BNEVENTMASK mask;
    std::string key;  // column 1 of the row, read with BNGetDataS

    bool operator==(const Delivered&) const = default;
};

// Passed to Record as the registration's parameter. Recorders of one test point to the same log,
// so it shows the calls of all handlers in the order they were made. It must live as long as
// events can still reach its handler.
struct Recorder {
    std::string name;
    std::vector<Delivered>* log;
};

// Handler under test: it turns each call into a Delivered. The names arrive terminated, with
// DBC_NTS as their length, so they can be made into strings directly. The row is read through
// table_handle while the call is running.
DBCRETURN Record(DBCHANDLE queue, DBCHANDLE table_handle, const KSTCHAR_T* schema,
                 DBCLEN schema_length, const KSTCHAR_T* table, DBCLEN table_length,
                 BNEVENTMASK mask, void* parameter) {
    auto* recorder = static_cast<Recorder*>(parameter);
    EXPECT_EQ(schema_length, DBC_NTS);
    EXPECT_EQ(table_length, DBC_NTS);
    DBCVALUE value{};
    BNGetDataS(queue, table_handle, 1, &value);
    // A failed read leaves the zeroed value, and a key that is not CHAR gives "?", so either shows
    // up as a wrong key in the log.
    std::string key = value.type == DBC_VALUE_CHAR
                          ? std::string(value.data.string.data, value.data.string.length)
                          : "?";
    recorder->log->push_back(
        {recorder->name, std::string(schema) + "." + table, mask, std::move(key)});
    return DBC_SUCCESS;
}

// An event on schema S whose row has two columns: the CHAR key that Record reads and the integer 1
// that the column probe reads.
fake::Event Row(const char* table, BNEVENTMASK mask, const char* key) {
    return {"S", table, mask, {Cell::Char(key), Cell::Integer(1)}};
}

// Script of one connect and one statement, "CHANGE", whose single execution raises four events on
// table T and one on U. The U event shows whether handlers are also chosen by table and not by
// mask alone.
fake::Script EventScript(const char* location) {
    fake::Script script;
    script.connects.push_back({.location = location});
    fake::PrepareStep change{.sql = "CHANGE"};
    change.executions.push_back(
        {.results = {fake::ResultSet{.row_count = 4}},
         .events = {Row("T", BN_EVENT_INSERT, "new"), Row("T", BN_EVENT_DELETE, "gone"),
                    Row("T", BN_EVENT_UPDATE_BEFORE, "old"), Row("T", BN_EVENT_UPDATE_AFTER, "now"),
                    Row("U", BN_EVENT_INSERT, "other")}});
    script.prepares.push_back(change);
    return script;
}

// The parameter is the location name, used both in the script and in the connect, so the two must
// agree.
class EventsTest : public ::testing::TestWithParam<const char*> {};

// Handlers registered before and after the connect, on the engine in this
// process (empty name) and on a server location (a name).
TEST_P(EventsTest, EachHandlerReceivesTheEventsOfItsMask) {
    Queue queue = NewQueue();
    std::vector<Delivered> log;
    Recorder deletes{"deletes", &log}, inserts{"inserts", &log}, updates{"updates", &log},
        all{"all", &log}, twice{"twice", &log};
    fake::Fake fake(EventScript(GetParam()));
    DBCHANDLE environment = BNCreateEnvironmentS(queue.get());
    ASSERT_NE(environment, nullptr);
    auto Register = [&](Recorder& recorder, const char* table, BNEVENTMASK mask) {
        EXPECT_EQ(BNRegisterEventHandlerS(queue.get(), environment, "S", DBC_NTS, table, DBC_NTS,
                                          mask, Record, &recorder),
                  DBC_SUCCESS);
    };
    // These three are registered before a location exists, the next three after the connect, and
    // both groups must receive events.
    Register(deletes, "T", BN_EVENT_DELETE);
    Register(inserts, "T", BN_EVENT_INSERT);
    Register(twice, "T", BN_EVENT_DELETE);
    DBCHANDLE location =
        BNConnectS(queue.get(), environment, GetParam(), DBC_NTS, nullptr, 0, "", DBC_NTS);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
    // The trailing blanks must not matter: this handler is expected to receive the events of "T".
    Register(updates, "T  ", BN_EVENT_UPDATE_BEFORE | BN_EVENT_UPDATE_AFTER);
    Register(all, "T", BN_EVENT_ALL);
    // The same recorder registers again with another mask. It must then receive inserts as well as
    // the deletes asked for earlier, so the second call adds to the first.
    Register(twice, "T", BN_EVENT_INSERT);

    DBCHANDLE statement = BNPrepareS(queue.get(), location, "CHANGE", DBC_NTS, nullptr, 0);
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(BNExecuteS(queue.get(), statement), DBC_SUCCESS);
    // Every event on T reaches "all" and the recorders whose mask holds its bit: the insert goes
    // to inserts, twice and all. The insert into U appears nowhere, since no handler is registered
    // for that table.
    const std::vector<Delivered> expected = {
        {"inserts", "S.T", BN_EVENT_INSERT, "new"},
        {"twice", "S.T", BN_EVENT_INSERT, "new"},
        {"all", "S.T", BN_EVENT_INSERT, "new"},
        {"deletes", "S.T", BN_EVENT_DELETE, "gone"},
        {"twice", "S.T", BN_EVENT_DELETE, "gone"},
        {"all", "S.T", BN_EVENT_DELETE, "gone"},
        {"updates", "S.T", BN_EVENT_UPDATE_BEFORE, "old"},
        {"all", "S.T", BN_EVENT_UPDATE_BEFORE, "old"},
        {"updates", "S.T", BN_EVENT_UPDATE_AFTER, "now"},
        {"all", "S.T", BN_EVENT_UPDATE_AFTER, "now"},
    };
    // The stable sort groups the calls by key but keeps their order within one key. There the
    // expected list names recorders by their first registration, so "twice" comes before "all" for
    // the insert too.
    auto sorted = [](std::vector<Delivered> events) {
        std::stable_sort(events.begin(), events.end(),
                         [](const Delivered& a, const Delivered& b) { return a.key < b.key; });
        return events;
    };
    // The order among the handlers of one event is the implementation's.
    EXPECT_EQ(sorted(log), sorted(expected));
    EXPECT_EQ(BNFreeStatementHandleS(queue.get(), statement), DBC_SUCCESS);
    // Destroying the environment disconnects what is still connected with it.
    EXPECT_EQ(BNDestroyEnvironmentS(queue.get(), environment), DBC_SUCCESS);
    // The in-process location survives its environment and needs its own disconnect. The server
    // location was disconnected by the destroy, so its handle is not used again. Either way the
    // last recorded call is "Disconnect".
    if (*GetParam() == '\0') {
        EXPECT_EQ(BNDisconnectS(queue.get(), location), DBC_SUCCESS);
    }
    EXPECT_EQ(fake.Calls().back().operation, "Disconnect");
    EXPECT_EQ(fake.Mismatches(), std::vector<std::string>());
    EXPECT_EQ(fake.Unused(), std::vector<std::string>());
    EXPECT_EQ(Drain(queue.get()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventsTest, ::testing::Values("", "SERVER1"));

// A location of this process outlives the environment it was connected
// with: its events must no longer reach the freed handlers.
TEST(EventEnvironment, DestroyedBeforeItsLocationCallsNoFreedHandler) {
    Queue queue = NewQueue();
    std::vector<Delivered> log;
    Recorder inserts{"inserts", &log};
    fake::Script script = EventScript("");
    // A second, identical execution, so that the same insert is raised again once the environment
    // is gone. Without it, an unchanged log would prove nothing.
    script.prepares[0].executions.push_back(script.prepares[0].executions[0]);
    fake::Fake fake(script);
    DBCHANDLE environment = BNCreateEnvironmentS(queue.get());
    BNRegisterEventHandlerS(queue.get(), environment, "S", DBC_NTS, "T", DBC_NTS, BN_EVENT_INSERT,
                            Record, &inserts);
    DBCHANDLE location = BNConnectS(queue.get(), environment, "", DBC_NTS, nullptr, 0, "", DBC_NTS);
    DBCHANDLE statement = BNPrepareS(queue.get(), location, "CHANGE", DBC_NTS, nullptr, 0);
    EXPECT_EQ(BNExecuteS(queue.get(), statement), DBC_SUCCESS);
    // Of the five events only the insert into T fits the registration; the one into U has the
    // right mask but another table.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(BNDestroyEnvironmentS(queue.get(), environment), DBC_SUCCESS);
    EXPECT_EQ(BNExecuteS(queue.get(), statement), DBC_SUCCESS);
    EXPECT_EQ(log.size(), 1u);
    // The statement and the location are still valid here and must be released one by one, as the
    // environment no longer does it.
    BNFreeStatementHandleS(queue.get(), statement);
    BNDisconnectS(queue.get(), location);
    EXPECT_TRUE(fake.Finished());
}

TEST(EventTableHandle, ReadsOnlyTheColumnsOfTheRow) {
    Queue queue = NewQueue();
    std::vector<std::string> read;
    fake::Script script = EventScript("");
    fake::Fake fake(script);
    DBCHANDLE environment = BNCreateEnvironmentS(queue.get());
    // Reads column 0, the integer column 2 and column 3 of a row that has two columns. Each entry
    // is "code:value", with "-" when no integer was delivered.
    auto probe = [](DBCHANDLE q, DBCHANDLE handle, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*,
                    DBCLEN, BNEVENTMASK, void* parameter) -> DBCRETURN {
        auto* out = static_cast<std::vector<std::string>*>(parameter);
        for (int column : {0, 2, 3}) {
            DBCVALUE value{};
            const DBCRETURN code = BNGetDataS(q, handle, column, &value);
            out->push_back(std::to_string(code) + ":" +
                           (value.type == DBC_VALUE_INTEGER ? std::to_string(value.data.i) : "-"));
            // Drops what a refused read left in the queue, so that the next column is read with an
            // empty one.
            DBCFreeMsgsS(q);
        }
        return DBC_SUCCESS;
    };
    BNRegisterEventHandlerS(queue.get(), environment, "S", DBC_NTS, "U", DBC_NTS, BN_EVENT_ALL,
                            probe, &read);
    DBCHANDLE location = BNConnectS(queue.get(), environment, "", DBC_NTS, nullptr, 0, "", DBC_NTS);
    DBCHANDLE statement = BNPrepareS(queue.get(), location, "CHANGE", DBC_NTS, nullptr, 0);
    EXPECT_EQ(BNExecuteS(queue.get(), statement), DBC_SUCCESS);
    // Only one event is on U, so the probe runs once and leaves three entries: columns 0 and 3 are
    // refused with -1, and column 2 gives 0 and the value 1.
    EXPECT_EQ(read, (std::vector<std::string>{"-1:-", "0:1", "-1:-"}));
    // A null handle is accepted as having nothing to read, and the null value pointer is not
    // written through.
    EXPECT_EQ(BNGetDataS(queue.get(), nullptr, 1, nullptr), DBC_SUCCESS);
    BNFreeStatementHandleS(queue.get(), statement);
    BNDisconnectS(queue.get(), location);
    BNDestroyEnvironmentS(queue.get(), environment);
    EXPECT_TRUE(fake.Finished());
}

}  // namespace
}  // namespace ks::brisant::testing
