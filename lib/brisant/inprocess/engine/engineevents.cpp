// Table events of a client environment: the engine's event environment, the
// client's handlers registered on it and the dispatcher between the two.
#include <algorithm>

#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/sql/execution/tableevents.h"

namespace ks::brisant::inprocess {
namespace {

// Carries table events from the SQL engine to the client's handlers. Registering finds or adds the
// record of the table and, in it, that of the handler, then gives the engine the handler record's
// address as the parameter of Dispatch. On an event the engine calls Dispatch with that address,
// and Dispatch passes the client a row whose columns are read from the engine's table on demand.
// The records are held by unique_ptr, so their addresses stay the same while the vectors grow.
// They must be unregistered before they are freed, which is the order BNDestroyEnvironmentLocalS
// keeps.
constexpr int kEventBits =
    BN_EVENT_DELETE | BN_EVENT_INSERT | BN_EVENT_UPDATE_BEFORE | BN_EVENT_UPDATE_AFTER;
// The engine's pattern that clears every bit of a handler, which removes it.
constexpr int kEveryBit = 0xFFFF;

// Passes lengths because a string_view need not be terminated. The library's comparison decides
// which names count as the same table.
bool SameText(std::string_view left, std::string_view right) {
    return DBCStrCmpS(left.data(), static_cast<DBCLEN>(left.size()), right.data(),
                      static_cast<DBCLEN>(right.size())) == 0;
}

// The row of the event, read from the table the engine is writing.
class TableRow final : public EventRow {
  public:
    // Borrows the handle. Dispatch builds the row on its stack, so a client must not keep it after
    // OnEvent returns.
    explicit TableRow(DBCHANDLE table) : table_(table) {}
    DBCRETURN GetData(DBCHANDLE queue, int column, DBCVALUE* value) override {
        return DSGetDataS(queue, table_, column, value);
    }

  private:
    DBCHANDLE table_;
};

DBCRETURN Dispatch(DBCHANDLE queue, PDSTABLE_S definition, DBCHANDLE table, SQLEVENTMASK mask,
                   void* parameter) {
    // This is the record whose address BNRegisterEventHandlerLocalS passed to the engine.
    auto* handler = static_cast<ENVIRONMENTDATA::Handler*>(parameter);
    if (handler == nullptr || handler->client == nullptr || definition == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    TableRow row(table);
    auto text = [](const KSTCHAR_T* t) { return t != nullptr ? std::string_view(t) : ""; };
    // What goes wrong in the handler has to be put in the queue, since the queue's code is all
    // that goes back to the engine.
    handler->client->OnEvent(queue, row, text(definition->schema), text(definition->name),
                             engine::ClientMask(mask));
    return DBCGetMsgCodeS(queue);
}

}  // namespace

namespace engine {

int EngineMask(BNEVENTMASK mask) {
    // Only the exact value BN_EVENT_ALL takes the first branch, which keeps it from being cut down
    // to the four event bits.
    return mask == BN_EVENT_ALL ? static_cast<int>(BN_EVENT_ALL)
                                : static_cast<int>(mask & kEventBits);
}

// No bit is translated: both sides use the same values for the four events.
BNEVENTMASK ClientMask(int mask) {
    return static_cast<BNEVENTMASK>(mask & kEventBits);
}

EngineEvents::~EngineEvents() {
    // A destructor has no caller's queue to report to, so messages go to a scratch queue and are
    // dropped with it.
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    SQLDestroyEventEnvironmentS(scratch, engine);
    DBCDestroyMsgQueueS(scratch);
}

}  // namespace engine

std::shared_ptr<ENVIRONMENTDATA> BNCreateEnvironmentLocalS(DBCHANDLE queue) {
    EVENTENV* engine_environment = SQLCreateEventEnvironmentS(queue);
    if (engine_environment == nullptr) {
        return nullptr;
    }
    // The new record takes over the engine's environment and destroys it with the last share.
    return std::make_shared<ENVIRONMENTDATA>(engine_environment);
}

// Forgets every handler and drops the caller's share of the environment.
DBCRETURN BNDestroyEnvironmentLocalS(DBCHANDLE queue,
                                     std::shared_ptr<ENVIRONMENTDATA>& environment) {
    if (environment == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    {
        std::lock_guard guard(environment->lock);
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        for (const auto& table : environment->tables) {
            for (const auto& handler : table->handlers) {
                // Names the registration by the same table texts, function and parameter that were
                // used to make it. It has to come before tables.clear(), which frees the record
                // the engine would otherwise still hold.
                SQLUnregisterEventHandlerS(scratch, environment->engine, table->schema.c_str(),
                                           static_cast<DBCLEN>(table->schema.size()),
                                           table->table.c_str(),
                                           static_cast<DBCLEN>(table->table.size()), kEveryBit, 0,
                                           Dispatch, handler.get());
            }
        }
        DBCDestroyMsgQueueS(scratch);
        environment->tables.clear();
    }
    // The lock is released by the end of the block above, because this may destroy the environment
    // and its mutex. A session that shares the environment keeps it alive, by then without
    // handlers.
    environment.reset();
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNRegisterEventHandlerLocalS(DBCHANDLE queue, ENVIRONMENTDATA& environment,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Table, DBCLEN cTable, BNEVENTMASK mask,
                                       EventHandler* client) {
    const std::string_view schema_name = Text(Schema, cSchema);
    const std::string_view table_name = Text(Table, cTable);
    // Held until the engine has answered, so the records and the engine's registrations change
    // together.
    std::lock_guard guard(environment.lock);
    auto& tables = environment.tables;
    auto table = std::find_if(tables.begin(), tables.end(), [&](const auto& entry) {
        return SameText(entry->schema, schema_name) && SameText(entry->table, table_name);
    });
    if (table == tables.end()) {
        auto entry = std::make_unique<ENVIRONMENTDATA::Table>();
        entry->schema = schema_name;
        entry->table = table_name;
        table = tables.insert(tables.end(), std::move(entry));
    }
    auto& handlers = (*table)->handlers;
    // A client has one record per table, found by its pointer. Registering it for deletes and
    // later for inserts gives one record whose mask has both bits.
    auto handler = std::find_if(handlers.begin(), handlers.end(),
                                [&](const auto& entry) { return entry->client == client; });
    if (handler == handlers.end()) {
        handler = handlers.insert(handlers.end(), std::make_unique<ENVIRONMENTDATA::Handler>(
                                                      ENVIRONMENTDATA::Handler{client, 0}));
    }
    (*handler)->mask |= mask;
    const std::string& schema = (*table)->schema;
    const std::string& name = (*table)->table;
    // The engine gets the mask of this call, not the collected one, and the names as first stored,
    // even if the caller now spells them differently. Unregistering uses those same stored names.
    return SQLRegisterEventHandlerS(
        queue, environment.engine, schema.c_str(), static_cast<DBCLEN>(schema.size()), name.c_str(),
        static_cast<DBCLEN>(name.size()), engine::EngineMask(mask), Dispatch, handler->get());
}

DBCRETURN BNGetDataLocalS(DBCHANDLE queue, EventRow& row, int column, DBCVALUE* value) {
    return row.GetData(queue, column, value);
}

}  // namespace ks::brisant::inprocess
