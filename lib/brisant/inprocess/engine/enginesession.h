// What the statements of one in-process location share with it: the SQL
// engine's session context, the catalog it works on (opened through the
// data-source facade, as the engine's table source reads it) and the table
// events of the client environment. The last owner closes the catalog, so
// that a statement freed after its location still finds what it ran on.
#pragma once

#include <memory>
#include <string_view>

#include "lib/brisant/implementation.h"
#include "lib/dbc/messages/types.h"

struct SQL_SESSION_CONTEXT_S;
struct EVENTENV;

namespace ks::brisant::inprocess::engine {

class EngineSession {
  public:
    // The session on the catalog of the attribute string; null with the
    // reason in the queue.
    static std::shared_ptr<EngineSession> Open(DBCHANDLE queue, std::string_view attributes,
                                               std::shared_ptr<EventEnvironment> events);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // A non-empty name replaces the session's system user or user, the
    // grantee whose privileges execution checks on a protected catalog.
    DBCRETURN SetSystemUser(DBCHANDLE queue, std::string_view name);
    DBCRETURN SetUser(DBCHANDLE queue, std::string_view name);

    SQL_SESSION_CONTEXT_S* context() const { return context_; }
    // Writes what the session's statements keep in open write handles and
    // closes them (the end of a transaction).
    DBCRETURN EndTransaction(DBCHANDLE queue);
    // The catalog as the facade's handle, and the open catalog behind it.
    DBCHANDLE catalog() const { return catalog_; }
    DBCHANDLE local_catalog() const;
    // The engine's event environment of the client environment, or null.
    EVENTENV* events() const;
    // Closes the catalog now, reporting to `queue`.
    void CloseCatalog(DBCHANDLE queue);

  private:
    EngineSession(std::shared_ptr<EventEnvironment> events) : events_(std::move(events)) {}

    DBCHANDLE location_ = nullptr;
    DBCHANDLE catalog_ = nullptr;
    SQL_SESSION_CONTEXT_S* context_ = nullptr;
    std::shared_ptr<EventEnvironment> events_;
};

}  // namespace ks::brisant::inprocess::engine
