// The implementations of the kinds of location, and what a location answers
// for operations its implementation does not serve.
#include "lib/brisant/implementation.h"

#include <array>
#include <atomic>

#include "lib/brisant/client.h"
#include "lib/brisant/client_records.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {
namespace {

// Registers the error and answers with the queue's own code, so callers that return a code can
// pass the result straight on, while the others drop it and return 0 or null.
DBCRETURN NotAvailable(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, text);
    return DBCGetMsgCodeS(queue);
}

constexpr const char* kNoAdministration =
    "Table and user administration is not available for this location";

// A kind whose implementation this build does not have: every connect is
// refused with the reason.
class Unavailable final : public Implementation {
  public:
    // Keeps the pointer without copying the text, so `reason` must outlive the object, as a string
    // literal does.
    explicit Unavailable(const char* reason) : reason_(reason) {}

    std::unique_ptr<Location> Connect(DBCHANDLE queue, std::string_view, std::string_view,
                                      std::string_view, const ConnectEvents&) override {
        NotAvailable(queue, reason_);
        return nullptr;
    }
    DBCRETURN CreateCatalog(DBCHANDLE queue, std::string_view, std::string_view,
                            std::string_view) override {
        return NotAvailable(queue, reason_);
    }

  private:
    const char* reason_;
};

Unavailable detached("Detached data-access servers are not available in this build");

// The order must match Slot: in process 0, server 1, detached 2. The array is built anew at each
// call, and all three entries are filled whichever one is wanted.
std::array<Implementation*, 3> BuiltIn() {
    return {&InProcessImplementation(), &ServerImplementation(), &detached};
}

// Null in a slot means that the built-in implementation serves that kind, so all start as null.
// The atomics protect the pointers only, not the lifetime of what they point to.
std::array<std::atomic<Implementation*>, 3> installed{};

// Maps any unknown kind to slot 0, in process, so the index is in range for both arrays whatever
// number comes in.
std::size_t Slot(std::int32_t kind) {
    return kind == BN_LOCATION_SERVER ? 1 : kind == BN_LOCATION_DETACHED ? 2 : 0;
}

}  // namespace

// Swaps in one atomic step. Passing the answer back in later undoes the call: if A replaced the
// built-in one the answer was null, and installing null restores it.
Implementation* InstallImplementation(std::int32_t kind, Implementation* implementation) {
    return installed[Slot(kind)].exchange(implementation);
}

Implementation& ImplementationOf(std::int32_t kind) {
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another is installed in between.
    Implementation* implementation = installed[Slot(kind)].load();
    return implementation != nullptr ? *implementation : *BuiltIn()[Slot(kind)];
}

// The default for kinds without an event environment. Both callers in the client test for null
// before they register with it.
std::shared_ptr<EventEnvironment> Implementation::CreateEventEnvironment(DBCHANDLE) {
    return nullptr;
}

// The default takes no note of the handler and reports no error, so registering with an
// environment does not fail because one of its locations has no events.
DBCRETURN Location::RegisterEventHandler(DBCHANDLE queue, const EventRegistration&) {
    return DBCGetMsgCodeS(queue);
}

// Adds nothing to the queue, so for a kind that keeps nothing unwritten the call succeeds unless
// an error was already there.
DBCRETURN Location::EndTransaction(DBCHANDLE queue) {
    return DBCGetMsgCodeS(queue);
}

// The administration defaults from here down put an error in the queue. Here the 0 alone could
// pass for an empty table, so callers have to look at the queue.
std::int32_t Location::NumTableRows(DBCHANDLE queue, BNTABLE_S*) {
    NotAvailable(queue, kNoAdministration);
    return 0;
}

// Nothing is allocated from the heap, and the null list comes with an error, which sets it apart
// from a list without entries.
KSLIST Location::GetTableList(DBCHANDLE queue, KSHEAP, int) {
    NotAvailable(queue, kNoAdministration);
    return nullptr;
}

BNTABLE_S* Location::LoadTable(DBCHANDLE queue, KSHEAP, std::string_view, std::string_view) {
    NotAvailable(queue, kNoAdministration);
    return nullptr;
}

DBCRETURN Location::NewTable(DBCHANDLE queue, BNTABLE_S*) {
    return NotAvailable(queue, kNoAdministration);
}

DBCRETURN Location::UpdateTable(DBCHANDLE queue, std::string_view, std::string_view, BNTABLE_S*) {
    return NotAvailable(queue, kNoAdministration);
}

DBCRETURN Location::DeleteTable(DBCHANDLE queue, std::string_view, std::string_view) {
    return NotAvailable(queue, kNoAdministration);
}

// The output arguments are left unwritten, so callers must not read them after this error.
DBCRETURN Location::GetFileInfo(DBCHANDLE queue, std::string_view, std::string_view, int*,
                                KSTCHAR_T*, DBCLEN) {
    return NotAvailable(queue, kNoAdministration);
}

KSLIST Location::GetUserList(DBCHANDLE queue, KSHEAP) {
    NotAvailable(queue, kNoAdministration);
    return nullptr;
}

BNUSER_S* Location::LoadUser(DBCHANDLE queue, KSHEAP, std::string_view) {
    NotAvailable(queue, kNoAdministration);
    return nullptr;
}

DBCRETURN Location::NewUser(DBCHANDLE queue, BNUSER_S*) {
    return NotAvailable(queue, kNoAdministration);
}

DBCRETURN Location::UpdateUser(DBCHANDLE queue, std::string_view, BNUSER_S*) {
    return NotAvailable(queue, kNoAdministration);
}

DBCRETURN Location::DeleteUser(DBCHANDLE queue, std::string_view) {
    return NotAvailable(queue, kNoAdministration);
}

}  // namespace ks::brisant
