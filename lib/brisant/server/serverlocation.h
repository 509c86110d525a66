// A location connected to a data-access server: every call one request on
// the connection, under the location id the server gave. Statements, the
// table list and file facts are in serverlocation.cpp, the administration
// of tables and users (requests 14 to 23) in serveradmin.cpp.
#pragma once

#include <memory>
#include <string>

#include "lib/brisant/server/serverconnection.h"

namespace ks::brisant::server {

class ServerLocation final : public Location {
  public:
    ServerLocation(std::shared_ptr<Connection> connection, std::string id)
        : connection_(std::move(connection)), id_(std::move(id)) {}

    DBCRETURN Disconnect(DBCHANDLE queue) override;
    std::unique_ptr<Statement> Prepare(DBCHANDLE queue, std::string_view sql,
                                       std::string_view attributes) override;
    DBCRETURN RegisterEventHandler(DBCHANDLE queue,
                                   const EventRegistration& registration) override;
    KSLIST GetTableList(DBCHANDLE queue, KSHEAP heap, int scope) override;
    DBCRETURN GetFileInfo(DBCHANDLE queue, std::string_view file_name, std::string_view mode,
                          int* file_type, KSTCHAR_T* attributes, DBCLEN attributes_max) override;

    std::int32_t NumTableRows(DBCHANDLE queue, BNTABLE_S* table) override;
    BNTABLE_S* LoadTable(DBCHANDLE queue, KSHEAP heap, std::string_view schema,
                         std::string_view table) override;
    DBCRETURN NewTable(DBCHANDLE queue, BNTABLE_S* table) override;
    DBCRETURN UpdateTable(DBCHANDLE queue, std::string_view schema, std::string_view name,
                          BNTABLE_S* table) override;
    DBCRETURN DeleteTable(DBCHANDLE queue, std::string_view schema,
                          std::string_view table) override;
    KSLIST GetUserList(DBCHANDLE queue, KSHEAP heap) override;
    BNUSER_S* LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id) override;
    DBCRETURN NewUser(DBCHANDLE queue, BNUSER_S* user) override;
    DBCRETURN UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user) override;
    DBCRETURN DeleteUser(DBCHANDLE queue, std::string_view user_id) override;

  private:
    // A request on this location whose reply is the queue alone: the
    // location id, then what `fields` adds.
    template <typename Fields>
    DBCRETURN Change(DBCHANDLE queue, Request code, Fields fields);

    std::shared_ptr<Connection> connection_;
    std::string id_;
};

}  // namespace ks::brisant::server
