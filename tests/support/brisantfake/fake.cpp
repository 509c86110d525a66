// The fake's script keeping, connects, catalogs and prepares.
#include "tests/support/brisantfake/fake.h"

#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/brisantfake/fake_state.h"

namespace ks::brisant::fake {
namespace {

// Hands out script steps strictly in list order and marks each as it goes, so a step stays used
// even when the caller then finds that its texts differ. `used` must be as long as `steps`, which
// the Fake constructor sees to, and the caller holds the state's mutex. With `used` at {true,
// false, false} it returns the second step and leaves {true, true, false}; with every flag set it
// returns null.
template <typename Step>
Step* NextUnused(std::vector<Step>& steps, std::vector<bool>& used) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!used[i]) {
            used[i] = true;
            return &steps[i];
        }
    }
    return nullptr;
}

// A checked text of a step that differs from what the client passed.
bool Differs(const std::optional<std::string>& expected, std::string_view actual) {
    // A step that gives no text accepts whatever was passed, while a step that gives an empty text
    // accepts only an empty one.
    return expected.has_value() && *expected != actual;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

// Takes no lock itself: callers already hold the state's mutex, which is not recursive.
void Fake::State::Log(std::string operation, std::string_view argument, int statement) {
    calls.push_back({std::move(operation), std::string(argument), statement});
}

// The caller holds the state's mutex, as the list of mismatches is shared by every location and
// statement of the fake.
DBCRETURN Fake::State::Mismatch(DBCHANDLE queue, std::string what) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                    "Unexpected call of the fake data source: ", what.c_str());
    // Moved only now, because the message above still reads the text through `c_str()`.
    mismatches.push_back(std::move(what));
    return DBCGetMsgCodeS(queue);
}

// Registers the whole list even after a diagnostic that fails the call, so the queue ends up with
// every message the script gave.
bool Reply(DBCHANDLE queue, const std::vector<Diagnostic>& diagnostics) {
    bool failed = false;
    for (const auto& diagnostic : diagnostics) {
        if (diagnostic.state.empty()) {
            DBCRegisterMsgCodeS(queue, diagnostic.code);
        } else {
            DBCRegisterMsgS(queue, diagnostic.state.c_str(), diagnostic.native, diagnostic.code,
                            diagnostic.text.c_str());
        }
        // Codes 1 and 100 are registered but let the call go on; -1 and 99 make it fail.
        failed = failed || diagnostic.code < 0 || diagnostic.code == DBC_NEED_DATA;
    }
    return failed;
}

// Marks the location as in use by this thread for the life of the object. The constructor may lock
// the state's mutex, so a method creates its Busy before taking that mutex; the other order would
// deadlock on a mismatch.
OverlapWatch::Busy::Busy(OverlapWatch& watch, Fake::State& state, DBCHANDLE queue) : watch_(watch) {
    std::thread::id idle{};
    const auto self = std::this_thread::get_id();
    // A failed exchange writes the current holder into `idle`. If that is this thread, the call is
    // nested in another one, as when an event handler calls back, and is allowed; if it is another
    // thread, the two calls overlap. The overlap is only reported, and the call still goes on.
    owner_ = watch_.thread_.compare_exchange_strong(idle, self);
    if (!owner_ && idle != self) {
        std::lock_guard lock(state.mutex);
        state.Mismatch(queue, "two threads called on one location at once");
    }
    // Gives another thread the chance to run into this call.
    std::this_thread::yield();
}

OverlapWatch::Busy::~Busy() {
    // A nested or overlapping call did not set the mark, so it leaves it for the call that did.
    if (owner_) {
        watch_.thread_.store(std::thread::id{});
    }
}

// The state is shared with the implementation, and through it with locations and statements, so it
// stays alive for as long as one of them does.
Fake::Fake(Script script) : state_(std::make_shared<State>()) {
    state_->connects_used.resize(script.connects.size());
    state_->catalogs_used.resize(script.catalogs.size());
    state_->prepares_used.resize(script.prepares.size());
    state_->executions_done.resize(script.prepares.size());
    // Moved last, because the lines above read the sizes of its lists.
    state_->script = std::move(script);
    implementation_ = std::make_unique<FakeImplementation>(state_);
    // Both kinds of location get the same object by plain pointer; `implementation_` keeps the
    // ownership.
    InstallImplementation(BN_LOCATION_IN_PROCESS, implementation_.get());
    InstallImplementation(BN_LOCATION_SERVER, implementation_.get());
}

// The body runs before the members are destroyed, so the client loses its pointers before the
// implementation they refer to is gone.
Fake::~Fake() {
    InstallImplementation(BN_LOCATION_IN_PROCESS, nullptr);
    InstallImplementation(BN_LOCATION_SERVER, nullptr);
}

// Returns a copy made under the lock, so a test can look at it while other threads go on calling.
std::vector<Call> Fake::Calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::vector<std::vector<Cell>> Fake::ExecutedParams() const {
    std::lock_guard lock(state_->mutex);
    return state_->executed_params;
}

std::vector<std::string> Fake::Mismatches() const {
    std::lock_guard lock(state_->mutex);
    return state_->mismatches;
}

// Lists connects, catalogs and prepares by their flags, then executions by their counters.
// Connects, catalogs and executions are numbered from 1.
std::vector<std::string> Fake::Unused() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> unused;
    const Script& script = state_->script;
    for (std::size_t i = 0; i < script.connects.size(); ++i) {
        if (!state_->connects_used[i]) {
            unused.push_back("connect " + std::to_string(i + 1));
        }
    }
    for (std::size_t i = 0; i < script.catalogs.size(); ++i) {
        if (!state_->catalogs_used[i]) {
            unused.push_back("catalog " + std::to_string(i + 1));
        }
    }
    for (std::size_t i = 0; i < script.prepares.size(); ++i) {
        if (!state_->prepares_used[i]) {
            unused.push_back("prepare " + Quoted(script.prepares[i].sql));
        }
    }
    // With three executions scripted and one done, this adds "execution 2 of" and "execution 3 of"
    // the statement. A prepare that was never used has a counter of 0, so its executions are
    // listed as well as the prepare itself.
    for (std::size_t i = 0; i < script.prepares.size(); ++i) {
        const auto& executions = script.prepares[i].executions;
        for (std::size_t done = state_->executions_done[i]; done < executions.size(); ++done) {
            unused.push_back("execution " + std::to_string(done + 1) + " of " +
                             Quoted(script.prepares[i].sql));
        }
    }
    return unused;
}

// Connect casts the environment it is given back to this type to find the handlers registered in
// it.
std::shared_ptr<EventEnvironment> FakeImplementation::CreateEventEnvironment(DBCHANDLE) {
    return std::make_shared<FakeEvents>();
}

// Takes the next connect step whatever the arguments are and only then compares them, so a refused
// or mismatched connect uses up its step and the next connect gets the one after it.
std::unique_ptr<Location> FakeImplementation::Connect(DBCHANDLE queue, std::string_view location,
                                                      std::string_view,
                                                      std::string_view catalog_attributes,
                                                      const ConnectEvents& events) {
    std::unique_lock lock(state_->mutex);
    state_->Log("Connect", catalog_attributes);
    const ConnectStep* step = NextUnused(state_->script.connects, state_->connects_used);
    if (step == nullptr) {
        state_->Mismatch(queue, "connect " + Quoted(catalog_attributes));
        return nullptr;
    }
    if (Differs(step->location, location) ||
        Differs(step->catalog_attributes, catalog_attributes)) {
        state_->Mismatch(queue,
                         "connect to " + Quoted(location) + " with " + Quoted(catalog_attributes));
        return nullptr;
    }
    if (Reply(queue, step->diagnostics)) {
        return nullptr;
    }
    // The script is no longer needed from here on, and registering handlers takes the event
    // registry's own mutex, so the two locks are not nested.
    lock.unlock();
    auto located = std::make_shared<FakeLocationState>();
    located->fake = state_;
    // Locations connected with one environment share its handlers. The cast gives null when there
    // is no environment.
    located->events = std::dynamic_pointer_cast<FakeEvents>(events.environment);
    // Handlers without an environment get a registry that belongs to this location alone. With
    // neither, `events` stays null and executions deliver nothing.
    if (located->events == nullptr && !events.handlers.empty()) {
        located->events = std::make_shared<FakeEvents>();
    }
    for (const auto& registration : events.handlers) {
        located->events->Register(queue, registration);
    }
    return std::make_unique<FakeLocation>(std::move(located));
}

// Catalog steps are used in order like connects. An exhausted script and a differing text end in
// the same message, which names what was asked for.
DBCRETURN FakeImplementation::CreateCatalog(DBCHANDLE queue, std::string_view location,
                                            std::string_view, std::string_view catalog_attributes) {
    std::lock_guard lock(state_->mutex);
    state_->Log("CreateCatalog", catalog_attributes);
    const CatalogStep* step = NextUnused(state_->script.catalogs, state_->catalogs_used);
    if (step == nullptr || Differs(step->location, location) ||
        Differs(step->catalog_attributes, catalog_attributes)) {
        return state_->Mismatch(
            queue, "create catalog at " + Quoted(location) + " with " + Quoted(catalog_attributes));
    }
    // The result can be ignored, because the code returned below comes from the queue, where the
    // diagnostics now are.
    Reply(queue, step->diagnostics);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FakeLocation::Disconnect(DBCHANDLE queue) {
    // Declared before the lock, so it is also destroyed after it: the location counts as busy
    // until the mutex is free again.
    OverlapWatch::Busy busy(state_->watch, *state_->fake, queue);
    std::lock_guard lock(state_->fake->mutex);
    state_->fake->Log("Disconnect", {});
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FakeLocation::EndTransaction(DBCHANDLE queue) {
    OverlapWatch::Busy busy(state_->watch, *state_->fake, queue);
    std::lock_guard lock(state_->fake->mutex);
    state_->fake->Log("EndTransaction", {});
    return DBCGetMsgCodeS(queue);
}

// Matches by text and not by position. With steps A, B, A, preparing B first is fine, and the next
// prepare of A gets the first step.
std::unique_ptr<Statement> FakeLocation::Prepare(DBCHANDLE queue, std::string_view sql,
                                                 std::string_view attributes) {
    OverlapWatch::Busy busy(state_->watch, *state_->fake, queue);
    Fake::State& fake = *state_->fake;
    std::lock_guard lock(fake.mutex);
    fake.Log("Prepare", sql);
    auto& steps = fake.script.prepares;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (fake.prepares_used[i] || steps[i].sql != sql) {
            continue;
        }
        fake.prepares_used[i] = true;
        // The step is already marked as used, so differing attributes are a mismatch at once and a
        // later step with the same text is not tried.
        if (Differs(steps[i].attributes, attributes)) {
            fake.Mismatch(queue, "prepare " + Quoted(sql) + " with " + Quoted(attributes));
            return nullptr;
        }
        if (Reply(queue, steps[i].diagnostics)) {
            return nullptr;
        }
        // Only a successful prepare takes a number, so the numbers have no gaps. The "Prepare"
        // entry in the call record keeps statement 0.
        return MakeFakeStatement(state_, i, ++fake.statements);
    }
    fake.Mismatch(queue, "prepare " + Quoted(sql));
    return nullptr;
}

DBCRETURN FakeLocation::RegisterEventHandler(DBCHANDLE queue,
                                             const EventRegistration& registration) {
    // Connect leaves the registry null when it got neither an environment nor handlers, so the
    // first registration creates it.
    if (state_->events == nullptr) {
        state_->events = std::make_shared<FakeEvents>();
    }
    return state_->events->Register(queue, registration);
}

std::string CompletedLogon(const std::string& attributes) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // Filled with zeros, so that the text can be cut at the first NUL below whatever its length.
    std::string completed(4096, '\0');
    BNLogonPromptS(queue, nullptr, attributes.c_str(), DBC_NTS, completed.data(),
                   static_cast<DBCLEN>(completed.size()));
    DBCDestroyMsgQueueS(queue);
    completed.resize(completed.find('\0'));
    return completed;
}

}  // namespace ks::brisant::fake
