// One request to a service of a file server: the server's section of
// "kestrum.ini" names its connection string and code table; the call
// connects in a transport environment of its own, sends the service name and
// the request code, and on its end disconnects. A request to the "Base"
// service also sends the end code 0 before disconnecting.
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::wire {

// Request codes of the "Base" service.
enum class BaseRequest : unsigned char {
    kEnd = 0,
    kLocate = 1,
    kBrowseOpen = 2,
    kBrowseClose = 3,
    kBrowseNext = 4,
    kJoinPath = 5,
    kRemoveFileName = 6,
    kIsAbsolutePath = 7,
    kEnvironment = 8,
};

class ServiceCall {
  public:
    // Connects when the server's section has a "Connect" value; errors of
    // the transport go to `queue`.
    ServiceCall(DBCHANDLE queue, const std::string& server, std::string_view service,
                unsigned char code);
    ~ServiceCall();
    ServiceCall(const ServiceCall&) = delete;
    ServiceCall& operator=(const ServiceCall&) = delete;

    // False when the server has no "Connect" value or the connect failed.
    bool connected() const { return connection_ != nullptr; }
    DBCHANDLE connection() const { return connection_; }
    DBCHANDLE table() const { return table_; }
    // Sends what the request has buffered.
    void Flush();
    void SendCode(unsigned char code);

  private:
    DBCHANDLE queue_;
    DBCHANDLE table_ = nullptr;
    DBCHANDLE env_ = nullptr;
    DBCHANDLE connection_ = nullptr;
};

class BaseServiceCall : public ServiceCall {
  public:
    BaseServiceCall(DBCHANDLE queue, const std::string& server, BaseRequest code)
        : ServiceCall(queue, server, "Base", static_cast<unsigned char>(code)) {}
    ~BaseServiceCall();
    BaseServiceCall(const BaseServiceCall&) = delete;
    BaseServiceCall& operator=(const BaseServiceCall&) = delete;
};

}  // namespace ks::wire
