// The engine's session of an in-process location.
#include "lib/brisant/inprocess/engine/enginesession.h"

#include <algorithm>

#include "lib/brisant/inprocess/engine/engineevents.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/sqlexecute.h"

namespace ks::brisant::inprocess::engine {
namespace {

// `name` as a terminated copy in the session's heap; null when the heap
// has no room (its "HY001" is in the queue).
KSTCHAR_T* Copy(DBCHANDLE queue, KSHEAP heap, std::string_view name) {
    // One more than the length, for the terminator: "ab" takes three characters.
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, name.size() + 1));
    if (copy != nullptr) {
        std::copy(name.begin(), name.end(), copy);
        copy[name.size()] = '\0';
    }
    return copy;
}

}  // namespace

std::shared_ptr<EngineSession> EngineSession::Open(DBCHANDLE queue, std::string_view attributes,
                                                   std::shared_ptr<EventEnvironment> events) {
    SQLInitializeEngineS();
    // The constructor is private, which rules out make_shared. The object exists before anything
    // is opened, so a return on failure leaves closing what was opened to the destructor.
    std::shared_ptr<EngineSession> session(new EngineSession(std::move(events)));
    session->location_ = DSConnectS(queue, "", 0, "", 0);
    if (session->location_ == nullptr) {
        return nullptr;
    }
    session->catalog_ = DSOpenCatalogS(queue, session->location_, attributes.data(),
                                       static_cast<DBCLEN>(attributes.size()));
    if (session->catalog_ == nullptr) {
        return nullptr;
    }
    session->context_ = SQLGetSessionContextS(queue);
    if (session->context_ == nullptr) {
        return nullptr;
    }
    // The engine finds the catalog through its context, so this link lasts as long as the open
    // catalog; CloseCatalog clears it.
    session->context_->default_catalog = session->catalog_;
    return session;
}

EngineSession::~EngineSession() {
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    // Comes first because ending the transaction writes to tables of the catalog, which must still
    // be open. The context is freed last, as both steps before it use it.
    EndTransaction(scratch);
    CloseCatalog(scratch);
    SQLFreeSessionContextS(scratch, context_);
    DBCDestroyMsgQueueS(scratch);
}

DBCRETURN EngineSession::EndTransaction(DBCHANDLE queue) {
    return SQLEndTransactionS(queue, context_);
}

DBCRETURN EngineSession::SetSystemUser(DBCHANDLE queue, std::string_view name) {
    if (!name.empty()) {
        // The copy goes into the context's own heap, so the caller's text may go away after the
        // call.
        context_->system_user = Copy(queue, context_->heap, name);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN EngineSession::SetUser(DBCHANDLE queue, std::string_view name) {
    if (!name.empty()) {
        context_->user = Copy(queue, context_->heap, name);
    }
    return DBCGetMsgCodeS(queue);
}

DBCHANDLE EngineSession::local_catalog() const {
    // Null once CloseCatalog has run, even if statements still share the session.
    return catalog_ != nullptr ? ks::datasrc::CatalogOf(catalog_)->hcatalog : nullptr;
}

EVENTENV* EngineSession::events() const {
    // Gives null both for a session without events and for an event environment of another kind,
    // which has no engine behind it.
    const auto* events = dynamic_cast<const EngineEvents*>(events_.get());
    return events != nullptr ? events->engine : nullptr;
}

void EngineSession::CloseCatalog(DBCHANDLE queue) {
    // Each handle is set to null once closed, so the destructor does not close again what an
    // earlier call has closed. The catalog goes before the location it was opened on.
    if (catalog_ != nullptr) {
        DSCloseCatalogS(queue, catalog_);
        catalog_ = nullptr;
    }
    if (context_ != nullptr) {
        context_->default_catalog = nullptr;
    }
    if (location_ != nullptr) {
        DSDisconnectS(queue, location_);
        location_ = nullptr;
    }
}

}  // namespace ks::brisant::inprocess::engine
