// Table events of the fake: registrations, and delivery of a scripted event
// to the handlers that asked for it.
#include <string>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/brisantfake/fake_state.h"

namespace ks::brisant::fake {
namespace {

// The engine's events: every event, or the four row events.
BNEVENTMASK EngineMask(BNEVENTMASK mask) {
    // Other bits are dropped. A mask made up only of those becomes 0, and its handler is not
    // called until a later registration adds a row event.
    return mask == BN_EVENT_ALL ? BN_EVENT_ALL
                                : mask & (BN_EVENT_DELETE | BN_EVENT_INSERT |
                                          BN_EVENT_UPDATE_BEFORE | BN_EVENT_UPDATE_AFTER);
}

// Passes the lengths along, as a view need not end in a NUL.
bool SameText(std::string_view left, std::string_view right) {
    return DBCStrCmpS(left.data(), static_cast<DBCLEN>(left.size()), right.data(),
                      static_cast<DBCLEN>(right.size())) == 0;
}

// Refers to the scripted cells without copying them, so it must not outlive the event; Deliver
// keeps it on its stack for the time of the handler calls.
class ScriptedRow final : public EventRow {
  public:
    explicit ScriptedRow(const std::vector<Cell>& cells) : cells_(cells) {}
    DBCRETURN GetData(DBCHANDLE queue, int column, DBCVALUE* value) override {
        // Columns count from 1: a row of two cells accepts 1 and 2 and answers 0 or 3 with
        // "07009", leaving `value` untouched.
        if (column < 1 || static_cast<std::size_t>(column) > cells_.size()) {
            DBCRegisterMsgS(queue, "07009", 0, DBC_ERROR, "Invalid column number");
            return DBCGetMsgCodeS(queue);
        }
        *value = cells_[column - 1].value();
        return DBCGetMsgCodeS(queue);
    }

  private:
    const std::vector<Cell>& cells_;
};

}  // namespace

// Registering the same handler for the same table again widens the mask of its entry instead of
// adding a second one. Insert followed by delete gives one entry with both bits, and Deliver calls
// the handler once per event.
DBCRETURN FakeEvents::Register(DBCHANDLE queue, const EventRegistration& registration) {
    std::lock_guard lock(mutex_);
    const BNEVENTMASK mask = EngineMask(registration.mask);
    for (auto& handler : handlers_) {
        if (handler.handler == registration.handler &&
            SameText(handler.schema, registration.schema) &&
            SameText(handler.table, registration.table)) {
            handler.mask |= mask;
            return DBCGetMsgCodeS(queue);
        }
    }
    handlers_.push_back({std::string(registration.schema), std::string(registration.table), mask,
                         registration.handler});
    return DBCGetMsgCodeS(queue);
}

void FakeEvents::Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
}

// Works on a copy of the matching entries, in the order they were registered. A handler registered
// during delivery therefore misses the current event.
void FakeEvents::Deliver(DBCHANDLE queue, const Event& event) {
    std::vector<Handler> chosen;
    {
        std::lock_guard lock(mutex_);
        for (const auto& handler : handlers_) {
            if ((handler.mask & event.mask) != 0 && SameText(handler.schema, event.schema) &&
                SameText(handler.table, event.table)) {
                chosen.push_back(handler);
            }
        }
    }
    // Outside the lock: a procedure may read the row and register more.
    ScriptedRow row(event.row);
    for (const auto& handler : chosen) {
        // The handler gets the event's full mask, not just the bits it asked for.
        handler.handler->OnEvent(queue, row, event.schema, event.table, event.mask);
    }
}

}  // namespace ks::brisant::fake
