// A call-layer file on a file server: its connection and the server's file.
#pragma once

#include <memory>

#include "lib/remote/isam_protocol.h"

namespace ks::remote {

class IsamRemoteConnection {
  public:
    IsamRemoteConnection(std::unique_ptr<IsamWire> wire, IsamStatusRefs status, std::string handle)
        : wire_(std::move(wire)), file_(*wire_, status, std::move(handle), 0, false) {}

    IsamRemoteFile& file() { return file_; }

  private:
    std::unique_ptr<IsamWire> wire_;
    IsamRemoteFile file_;
};

}  // namespace ks::remote
