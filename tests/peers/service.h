// A service of the test file server: one file per service, each made fresh
// for every connection (a service may keep state, such as open files, for
// the connection's life). Adding a service: a Make function here, its file,
// and a line in fileserver.cpp's table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/peers/session.h"

namespace ks::peers {

class Service {
  public:
    virtual ~Service() = default;
    virtual std::string_view name() const = 0;
    // Serves the requests that follow the service name; true when the client
    // ended the service (and may name another), false when the connection
    // is to close.
    virtual bool Serve(Session& session) = 0;
};

// "Base": 1 locate, 2 open a listing, 3 close it, 4 its next entries,
// 5 join, 6 remove file name, 7 is absolute, 8 environments, 0 end.
std::unique_ptr<Service> MakeBaseService();
// The listing requests (2, 3, 4) and ends (0) the "Base" services of this
// process received since the last call, each as "code field ..."; waits (up
// to ten seconds) until every session that listed has ended, since a client
// does not wait for its end to arrive.
std::vector<std::string> TakeBrowseRequests();
// "StdIO": the remote stdio requests on files below the server's root.
std::unique_ptr<Service> MakeStdIOService();
// "MicroFocus": the Micro Focus handler's calls on files below the root,
// and whether the server serves Micro Focus files.
std::unique_ptr<Service> MakeMicroFocusService();
// The ISAM services ("C-ISAM", "D-ISAM", "mbp-1K", "mbp-4K"): the remote
// ISAM requests on files below the root, from the stand-in library, and
// whether the server serves that file type (99).
std::unique_ptr<Service> MakeIsamService(std::string_view name);
// "DatabaseService": the requests 1 to 15 of the database service, served
// from real databases through the database client layer's local connections.
std::unique_ptr<Service> MakeDatabaseService();
// "DataSource": the catalog requests of the data-source protocol, carried
// out by the in-process catalog on catalogs below the root.
std::unique_ptr<Service> MakeDataSourceService();
// "Brisant": the data-access server protocol, carried out by the in-process
// kind of the data-access client on catalogs below the root.
std::unique_ptr<Service> MakeBrisantService();

}  // namespace ks::peers
