// The fake's inside: the script being played with what was used of it, the
// record of calls, and the implementation objects the client calls.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/brisant/implementation.h"
#include "tests/support/brisantfake/fake.h"

namespace ks::brisant::fake {

struct Fake::State {
    std::mutex mutex;  // guards everything below
    Script script;
    std::vector<bool> connects_used;
    std::vector<bool> catalogs_used;
    std::vector<bool> prepares_used;
    std::vector<std::size_t> executions_done;  // by prepare step
    std::vector<Call> calls;
    std::vector<std::vector<Cell>> executed_params;
    std::vector<std::string> mismatches;
    int statements = 0;

    void Log(std::string operation, std::string_view argument, int statement = 0);
    // Records a call the script did not expect and fails it with "HY000".
    DBCRETURN Mismatch(DBCHANDLE queue, std::string what);
};

// Registers the diagnostics; true when one of them fails the call (an
// error, or code 99).
bool Reply(DBCHANDLE queue, const std::vector<Diagnostic>& diagnostics);

// Table events registered with the fake: of a client environment (in
// process) or of one named location.
class FakeEvents final : public EventEnvironment {
  public:
    DBCRETURN Register(DBCHANDLE queue, const EventRegistration& registration) override;
    void Clear() override;
    // Calls each handler registered for the event's table and one of its
    // events.
    void Deliver(DBCHANDLE queue, const Event& event);

  private:
    struct Handler {
        std::string schema;
        std::string table;
        BNEVENTMASK mask;
        EventHandler* handler;
    };
    std::mutex mutex_;
    std::vector<Handler> handlers_;
};

// Notices calls on one location that overlap from two threads.
class OverlapWatch {
  public:
    class Busy {
      public:
        Busy(OverlapWatch& watch, Fake::State& state, DBCHANDLE queue);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        OverlapWatch& watch_;
        bool owner_ = false;
    };

  private:
    std::atomic<std::thread::id> thread_{};
};

struct FakeLocationState {
    std::shared_ptr<Fake::State> fake;
    std::shared_ptr<FakeEvents> events;  // null: no table events
    OverlapWatch watch;
};

class FakeLocation final : public Location {
  public:
    explicit FakeLocation(std::shared_ptr<FakeLocationState> state) : state_(std::move(state)) {}
    DBCRETURN Disconnect(DBCHANDLE queue) override;
    DBCRETURN EndTransaction(DBCHANDLE queue) override;
    std::unique_ptr<Statement> Prepare(DBCHANDLE queue, std::string_view sql,
                                       std::string_view attributes) override;
    DBCRETURN RegisterEventHandler(DBCHANDLE queue, const EventRegistration& registration) override;

  private:
    std::shared_ptr<FakeLocationState> state_;
};

// A prepared statement playing the executions of prepare step `step`.
std::unique_ptr<Statement> MakeFakeStatement(std::shared_ptr<FakeLocationState> location,
                                             std::size_t step, int number);

class FakeImplementation final : public Implementation {
  public:
    explicit FakeImplementation(std::shared_ptr<Fake::State> state) : state_(std::move(state)) {}
    std::shared_ptr<EventEnvironment> CreateEventEnvironment(DBCHANDLE queue) override;
    std::unique_ptr<Location> Connect(DBCHANDLE queue, std::string_view location,
                                      std::string_view transport_attributes,
                                      std::string_view catalog_attributes,
                                      const ConnectEvents& events) override;
    DBCRETURN CreateCatalog(DBCHANDLE queue, std::string_view location,
                            std::string_view transport_attributes,
                            std::string_view catalog_attributes) override;

  private:
    std::shared_ptr<Fake::State> state_;
};

}  // namespace ks::brisant::fake
