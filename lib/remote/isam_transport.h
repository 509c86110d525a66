// The remote ISAM protocol's wire on a transport connection to a file
// server: each remote file gets a message queue, a transport environment
// without pooling and a connection of its own, all released with the wire.
#pragma once

#include <memory>

#include "lib/remote/isam_wire.h"

namespace ks::remote {

// Connects to the server of `path` (its section's "Connect" and
// "CodeTranslation") and sends `handler_name` unflushed, so that it travels
// with the greeting and the first request; null when no connection opens.
std::unique_ptr<IsamWire> ConnectIsamServer(const char* path, const char* handler_name);

}  // namespace ks::remote
