// The in-process kind of location: a catalog opened in this process, with
// the logged-on user of a protected catalog, and the administration of its
// tables, users and privileges over the system tables.
//
// Statements run in the engine session of the location
// (lib/brisant/inprocess/engine).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/brisant/implementation.h"
#include "lib/brisant/inprocess/engine/enginesession.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"

namespace ks::brisant::inprocess {

// What the operations on one in-process location share.
struct Session {
    // The engine's session, which owns the open catalog; its statements
    // share it.
    std::shared_ptr<engine::EngineSession> engine;
    DBCHANDLE catalog = nullptr;
    CATALOGDATA* data = nullptr;
    bool administrator = true;
    // The logged-on user of a protected catalog; empty when there is none.
    std::string user_id;
    bool load_privileges = false;
    // The catalog attribute "Environment".
    std::string environment;
};

class InProcessLocation final : public Location {
  public:
    explicit InProcessLocation(Session session) : session_(std::move(session)) {}
    Session& session() { return session_; }

    DBCRETURN Disconnect(DBCHANDLE queue) override;
    DBCRETURN EndTransaction(DBCHANDLE queue) override;
    std::unique_ptr<Statement> Prepare(DBCHANDLE queue, std::string_view sql,
                                       std::string_view attributes) override;

    std::int32_t NumTableRows(DBCHANDLE queue, BNTABLE_S* table) override;
    KSLIST GetTableList(DBCHANDLE queue, KSHEAP heap, int scope) override;
    BNTABLE_S* LoadTable(DBCHANDLE queue, KSHEAP heap, std::string_view schema,
                         std::string_view table) override;
    DBCRETURN NewTable(DBCHANDLE queue, BNTABLE_S* table) override;
    DBCRETURN UpdateTable(DBCHANDLE queue, std::string_view schema, std::string_view name,
                          BNTABLE_S* table) override;
    DBCRETURN DeleteTable(DBCHANDLE queue, std::string_view schema,
                          std::string_view table) override;
    DBCRETURN GetFileInfo(DBCHANDLE queue, std::string_view file_name, std::string_view mode,
                          int* file_type, KSTCHAR_T* attributes, DBCLEN attributes_max) override;
    KSLIST GetUserList(DBCHANDLE queue, KSHEAP heap) override;
    BNUSER_S* LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id) override;
    DBCRETURN NewUser(DBCHANDLE queue, BNUSER_S* user) override;
    DBCRETURN UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user) override;
    DBCRETURN DeleteUser(DBCHANDLE queue, std::string_view user_id) override;

  private:
    Session session_;
};

// Connects to the catalog of the catalog attributes; a protected catalog
// (protected by its files, whatever the attributes say) logs the user of
// "UID" on with the plain password of "PWD".
class InProcess final : public Implementation {
  public:
    std::shared_ptr<EventEnvironment> CreateEventEnvironment(DBCHANDLE queue) override;
    std::unique_ptr<Location> Connect(DBCHANDLE queue, std::string_view location,
                                      std::string_view transport_attributes,
                                      std::string_view catalog_attributes,
                                      const ConnectEvents& events) override;
    // The catalog with the types of SYSTYPES; a protected one gets "UID"
    // as its administrator, with the password of "PWD".
    DBCRETURN CreateCatalog(DBCHANDLE queue, std::string_view location,
                            std::string_view transport_attributes,
                            std::string_view catalog_attributes) override;
};

// Opens the catalog of the attribute string into the session, with its
// engine session and the table events of `events`; false with the reason in
// the queue.
bool OpenCatalog(DBCHANDLE queue, Session& session, std::string_view catalog_attributes,
                 std::shared_ptr<EventEnvironment> events);

// Administration refused to a location that is not an administrator's:
// true, with "28000", when refused.
bool RefuseNonAdministrator(DBCHANDLE queue, const Session& session);

}  // namespace ks::brisant::inprocess
