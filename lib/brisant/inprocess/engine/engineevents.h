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

// The record of a client environment's table events: the in-process
// entries (localentries.h) work on its fields, and the client reaches them
// through its methods. Always owned by a shared pointer.
class EngineEvents final : public EventEnvironment,
                           public std::enable_shared_from_this<EngineEvents> {
  public:
    explicit EngineEvents(EVENTENV* engine_environment) : engine(engine_environment) {}
    ~EngineEvents() override;
    EngineEvents(const EngineEvents&) = delete;
    EngineEvents& operator=(const EngineEvents&) = delete;

    DBCRETURN Register(DBCHANDLE queue, const EventRegistration& registration) override;
    void Clear() override;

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

    std::mutex lock;  // guards the tables
    EVENTENV* engine;
    std::vector<std::unique_ptr<Table>> tables;
};

// The client's mask as the engine's: every event stays every event, the
// four event bits are kept and any other bit is dropped.
int EngineMask(BNEVENTMASK mask);
// The engine's mask of a delivered event as the client's.
BNEVENTMASK ClientMask(int mask);

}  // namespace ks::brisant::inprocess::engine
