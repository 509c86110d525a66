// The statement record: its descriptors and the defaults it takes from its
// connection; cursor names.
#include <atomic>
#include <cstdio>

#include "brisant/driver/statement/statement.h"

namespace ks::driver {

DRVSTMTDATA::DRVSTMTDATA(DRVCONNDATA& parent)
    : queue(parent.queue.get()),
      row_queue(parent.queue.get()),
      connection(&parent),
      implicit_apd(DriverAllocDescriptor(parent.queue.get(), SQL_DESC_ALLOC_AUTO)),
      implicit_ard(DriverAllocDescriptor(parent.queue.get(), SQL_DESC_ALLOC_AUTO)),
      ipd(DriverAllocDescriptor(parent.queue.get(), SQL_DESC_ALLOC_AUTO)),
      ird(DriverAllocDescriptor(parent.queue.get(), SQL_DESC_ALLOC_AUTO)),
      apd(implicit_apd.get()),
      ard(implicit_ard.get()),
      async_enable(parent.async_enable),
      enable_auto_ipd(parent.auto_ipd),
      metadata_id(parent.metadata_id) {
    AttachStatementToDescriptor(apd, this);
    AttachStatementToDescriptor(ard, this);
    AttachStatementToDescriptor(ipd.get(), this);
    AttachStatementToDescriptor(ird.get(), this);
}

DRVSTMTDATA::~DRVSTMTDATA() = default;

bool DRVSTMTDATA::ready() const {
    return queue.valid() && row_queue.valid() && implicit_apd && implicit_ard && ipd && ird;
}

void AssignCursorName(DRVSTMTDATA& statement) {
    // A counter rather than the handle's address: the low half of two
    // addresses may be equal.
    static std::atomic<std::uint32_t> next{1};
    char name[32];
    std::snprintf(name, sizeof name, "SQL_CUR_%08X", static_cast<unsigned>(next++));
    statement.cursor_name = name;
}

}  // namespace ks::driver
