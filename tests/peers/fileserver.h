// The test file server: a server of the product family for the tests,
// serving a directory of its own over the transport's listening side (TCP
// on a free loopback port, the local channel, or as a detached child
// program), and misbehaving on demand. See tests/peers/README.md.
#pragma once

#include <filesystem>
#include <string>

#include "lib/dbc/messages/types.h"
#include "tests/peers/fault.h"

namespace ks::peers {

enum class Transport { kTcp, kLocal, kDetached };

// Serves one client until its stream ends: the greeting, then service names
// and their requests. Files are looked up below `root`.
void ServeConnection(DBCHANDLE connection, const std::filesystem::path& root,
                     const FaultPlan& faults);

class TestFileServer {
  public:
    // Starts serving `root`; a detached server is started by each connect.
    // The local channel needs KESTRUM_LOCAL_DIR (POSIX) set by the test.
    explicit TestFileServer(std::filesystem::path root, Transport transport = Transport::kTcp);
    ~TestFileServer();
    TestFileServer(const TestFileServer&) = delete;
    TestFileServer& operator=(const TestFileServer&) = delete;

    // The connection string a client connects with.
    const std::string& ConnectString() const { return connect_; }
    // Why a TCP or local server does not listen (its messages); empty while
    // it does.
    const std::string& failure() const { return failure_; }
    // The plan of faults; a detached server takes it when it is started, so
    // set it before the connect.
    void SetFault(Fault fault, std::string_view service, int code = kAnyRequest);

  private:
    static void Serve(DBCHANDLE connection, void* self);

    std::filesystem::path root_;
    FaultPlan faults_;
    DBCHANDLE queue_;
    DBCHANDLE env_ = nullptr;
    DBCHANDLE listener_ = nullptr;
    Transport transport_;
    std::string connect_;
    std::string failure_;
};

}  // namespace ks::peers
