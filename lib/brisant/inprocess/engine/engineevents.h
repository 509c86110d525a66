// The table events of a client environment in this process: the engine's
// event environment, with the client's handlers registered on it per table
// and mask, and the dispatcher that hands each event to its handler with
// the affected row.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/brisant/implementation.h"
#include "lib/dbc/messages/types.h"

struct EVENTENV;

namespace ks::brisant::inprocess::engine {

class EngineEvents final : public EventEnvironment {
  public:
    // Null with the reason in the queue when the engine's environment
    // cannot be made.
    static std::shared_ptr<EngineEvents> Create(DBCHANDLE queue);
    ~EngineEvents() override;
    EngineEvents(const EngineEvents&) = delete;
    EngineEvents& operator=(const EngineEvents&) = delete;

    DBCRETURN Register(DBCHANDLE queue, const EventRegistration& registration) override;
    void Clear() override;

    EVENTENV* engine() const { return engine_; }

    // A handler as the engine knows it: what the client asked for so far.
    struct Handler {
        EventHandler* client;
        BNEVENTMASK mask;
    };
    struct Table {
        std::string schema;
        std::string table;
        std::vector<std::unique_ptr<Handler>> handlers;
    };

  private:
    explicit EngineEvents(EVENTENV* engine) : engine_(engine) {}

    std::mutex lock_;  // guards the tables
    EVENTENV* engine_;
    std::vector<std::unique_ptr<Table>> tables_;
};

// The client's mask as the engine's: every event stays every event, the
// four event bits are kept and any other bit is dropped.
int EngineMask(BNEVENTMASK mask);
// The engine's mask of a delivered event as the client's.
BNEVENTMASK ClientMask(int mask);

}  // namespace ks::brisant::inprocess::engine
