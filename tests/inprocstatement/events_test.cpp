// Table events of an in-process location: each handler registered on the
// client environment is called for the rows its mask asks for, and reads
// the affected row during the call.
#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAre;

// Passed to the registration as its untyped parameter and cast back in Record. The recorders of a
// test share one log, so it also shows the order in which different handlers were called.
struct Recorder {
    std::string name;
    std::vector<std::string>* log;
};

// "handler table mask key=value" of each event, the row read with BNGetDataS.
DBCRETURN Record(DBCHANDLE queue, DBCHANDLE table_handle, const KSTCHAR_T* schema,
                 DBCLEN schema_length, const KSTCHAR_T* table, DBCLEN table_length,
                 BNEVENTMASK mask, void* parameter) {
    auto* recorder = static_cast<Recorder*>(parameter);
    EXPECT_EQ(schema_length, DBC_NTS);
    EXPECT_EQ(table_length, DBC_NTS);
    // Columns count from 1: the CHAR key, then the INTEGER. Show drops the key's padding, so 'a'
    // in a CHAR(4) field is logged as "a=1".
    DBCVALUE key{}, number{};
    BNGetDataS(queue, table_handle, 1, &key);
    BNGetDataS(queue, table_handle, 2, &number);
    recorder->log->push_back(recorder->name + " " + schema + "." + table + " " +
                             std::to_string(mask) + " " + Show(&key) + "=" + Show(&number));
    return DBC_SUCCESS;
}

class Events : public ::testing::TestWithParam<FileKind> {
  protected:
    // The location was opened with the environment, so it is disconnected first. Left to the
    // destructor of db, that would happen only after the environment is gone.
    void TearDown() override {
        db.Disconnect();
        if (environment_ != nullptr) {
            BNDestroyEnvironmentS(db.queue(), environment_);
        }
    }
    // The recorder's address is registered, not a copy, so it must live as long as statements can
    // raise events.
    void Register(Recorder& recorder, const char* table, BNEVENTMASK mask) {
        EXPECT_EQ(BNRegisterEventHandlerS(db.queue(), environment_, "", DBC_NTS, table, DBC_NTS,
                                          mask, Record, &recorder),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(db.queue()));
    }

    // Must stay declared before environment_, whose initializer already uses the queue of db.
    EngineCatalog db{GetParam()};
    DBCHANDLE environment_ = BNCreateEnvironmentS(db.queue());
    std::vector<std::string> log;
};

// UPDATE and DELETE read with a record lock, which GnuCOBOL's handler does
// not take: on its files only the INSERT events are seen.
TEST_P(Events, EachHandlerIsCalledForTheRowsOfItsMask) {
    if (!ks::test::KindAvailable(GetParam())) {
        GTEST_SKIP() << "no Micro Focus files here";
    }
    ASSERT_NE(environment_, nullptr);
    Recorder deletes{"del", &log}, inserts{"ins", &log}, before{"before", &log},
        after{"after", &log}, every{"all", &log}, other{"other", &log};
    Register(deletes, "T", BN_EVENT_DELETE);
    Register(inserts, "T", BN_EVENT_INSERT);
    // Nothing in the test touches U, so a line from "other" would mean that the table name is not
    // compared.
    Register(other, "U", BN_EVENT_ALL);
    ASSERT_NE(db.Open("", environment_), nullptr);
    // Handlers registered after the connect reach the location too.
    Register(before, "T", BN_EVENT_UPDATE_BEFORE);
    Register(after, "T", BN_EVENT_UPDATE_AFTER);
    // The blanks behind the name do not count: the "all" lines below are expected for T.
    Register(every, "T  ", BN_EVENT_ALL);

    db.CreateTable("CREATE TABLE T (ID CHAR(4), QTY INTEGER, PRIMARY KEY (ID))");
    db.Do("INSERT INTO T VALUES ('a', 1)");
    db.Do("INSERT INTO T VALUES ('b', 2)");
    // Handlers are called in the order of their registration, and each gets the bit of the event
    // (2 for an insert), not the mask it registered with.
    EXPECT_THAT(log, ElementsAre("ins .T 2 a=1", "all .T 2 a=1", "ins .T 2 b=2", "all .T 2 b=2"));
    if (GetParam().type == 1) {
        return;
    }
    log.clear();
    db.Do("UPDATE T SET QTY = 5 WHERE ID = 'b'");
    // The same row is read in both calls: with its old value 2 before the update, with 5 after it.
    EXPECT_THAT(log,
                ElementsAre("before .T 4 b=2", "all .T 4 b=2", "after .T 8 b=5", "all .T 8 b=5"));
    log.clear();
    db.Do("DELETE FROM T");
    // A DELETE without a condition still raises one event per row, and the row's values can be
    // read during the call.
    EXPECT_THAT(log, ElementsAre("del .T 1 a=1", "all .T 1 a=1", "del .T 1 b=5", "all .T 1 b=5"));
}

TEST_P(Events, ARegistrationAgainAddsToTheHandlersMask) {
    if (!ks::test::KindAvailable(GetParam())) {
        GTEST_SKIP() << "no Micro Focus files here";
    }
    ASSERT_NE(environment_, nullptr);
    Recorder once{"h", &log};
    Register(once, "T", BN_EVENT_INSERT);
    Register(once, "T", BN_EVENT_DELETE | 0x100);
    ASSERT_NE(db.Open("", environment_), nullptr);
    db.CreateTable("CREATE TABLE T (ID CHAR(4), QTY INTEGER, PRIMARY KEY (ID))");
    db.Do("INSERT INTO T VALUES ('a', 1)");
    db.Do("UPDATE T SET QTY = 2");
    db.Do("DELETE FROM T");
    // The UPDATE is in neither mask and leaves no line, but its value shows in the delete's "a=2".
    // The insert line proves that the second registration did not replace the first.
    EXPECT_THAT(log, ElementsAre("h .T 2 a=1", "h .T 1 a=2"));
}

INSTANTIATE_TEST_SUITE_P(FileTypes, Events,
                         ::testing::Values(FileKind{"Temp", 11}, FileKind{"MicroFocus", 1}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label);
                         });

}  // namespace
}  // namespace ks::brisant::testing
