// One request to a server's "Base" service: the server's section of
// "kestrum.ini" names its connection string and code table; the call
// connects in a transport environment of its own, sends "Base" and the
// request code, and on its end sends the end code 0 and disconnects.
#pragma once

#include <string>

#include "lib/dbc/types.h"

namespace ks::wire {

// Request codes of the "Base" service.
enum class BaseRequest : unsigned char {
    kEnd = 0,
    kJoinPath = 5,
    kRemoveFileName = 6,
    kIsAbsolutePath = 7,
    kEnvironment = 8,
};

class BaseServiceCall {
  public:
    // Connects when the server's section has a "Connect" value; errors of
    // the transport go to `queue`.
    BaseServiceCall(DBCHANDLE queue, const std::string& server, BaseRequest code);
    ~BaseServiceCall();
    BaseServiceCall(const BaseServiceCall&) = delete;
    BaseServiceCall& operator=(const BaseServiceCall&) = delete;

    // False when the server has no "Connect" value or the connect failed.
    bool connected() const { return connection_ != nullptr; }
    DBCHANDLE connection() const { return connection_; }
    DBCHANDLE table() const { return table_; }
    // Sends what the request has buffered.
    void Flush();

  private:
    DBCHANDLE queue_;
    DBCHANDLE table_ = nullptr;
    DBCHANDLE env_ = nullptr;
    DBCHANDLE connection_ = nullptr;
};

}  // namespace ks::wire
