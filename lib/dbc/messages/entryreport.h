// Reporting into the caller's message queue what the guard of an entry
// caught (lib/base/platform/entryguard.h): "HY001" when memory ran out, else the
// error code, so that the entry's result says error either way.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

class ReportTo {
  public:
    explicit ReportTo(DBCHANDLE hMsgQueue) : queue_(hMsgQueue) {}
    void operator()(bool no_memory) const noexcept;

  private:
    DBCHANDLE queue_;
};

}  // namespace ks::dbc
