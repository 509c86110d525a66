// Table events of a client environment: the engine's event environment, the
// client's handlers registered on it and the dispatcher between the two.
#include "lib/brisant/inprocess/engine/engineevents.h"

#include <algorithm>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/tableevents.h"

namespace ks::brisant::inprocess::engine {
namespace {

constexpr int kEventBits =
    BN_EVENT_DELETE | BN_EVENT_INSERT | BN_EVENT_UPDATE_BEFORE | BN_EVENT_UPDATE_AFTER;
// The engine's pattern that clears every bit of a handler, which removes it.
constexpr int kEveryBit = 0xFFFF;

bool SameText(std::string_view left, std::string_view right) {
    return DBCStrCmpS(left.data(), static_cast<DBCLEN>(left.size()), right.data(),
                      static_cast<DBCLEN>(right.size())) == 0;
}

// The row of the event, read from the table the engine is writing.
class TableRow final : public EventRow {
  public:
    explicit TableRow(DBCHANDLE table) : table_(table) {}
    DBCRETURN GetData(DBCHANDLE queue, int column, DBCVALUE* value) override {
        return DSGetDataS(queue, table_, column, value);
    }

  private:
    DBCHANDLE table_;
};

DBCRETURN Dispatch(DBCHANDLE queue, PDSTABLE_S definition, DBCHANDLE table, SQLEVENTMASK mask,
                   void* parameter) {
    auto* handler = static_cast<EngineEvents::Handler*>(parameter);
    if (handler == nullptr || handler->client == nullptr || definition == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    TableRow row(table);
    auto text = [](const KSTCHAR_T* t) { return t != nullptr ? std::string_view(t) : ""; };
    handler->client->OnEvent(queue, row, text(definition->schema), text(definition->name),
                             ClientMask(mask));
    return DBCGetMsgCodeS(queue);
}

}  // namespace

int EngineMask(BNEVENTMASK mask) {
    return mask == BN_EVENT_ALL ? static_cast<int>(BN_EVENT_ALL)
                                : static_cast<int>(mask & kEventBits);
}

BNEVENTMASK ClientMask(int mask) {
    return static_cast<BNEVENTMASK>(mask & kEventBits);
}

std::shared_ptr<EngineEvents> EngineEvents::Create(DBCHANDLE queue) {
    EVENTENV* engine = SQLCreateEventEnvironmentS(queue);
    if (engine == nullptr) {
        return nullptr;
    }
    return std::shared_ptr<EngineEvents>(new EngineEvents(engine));
}

EngineEvents::~EngineEvents() {
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    SQLDestroyEventEnvironmentS(scratch, engine_);
    DBCDestroyMsgQueueS(scratch);
}

DBCRETURN EngineEvents::Register(DBCHANDLE queue, const EventRegistration& registration) {
    std::lock_guard guard(lock_);
    auto table = std::find_if(tables_.begin(), tables_.end(), [&](const auto& entry) {
        return SameText(entry->schema, registration.schema) &&
               SameText(entry->table, registration.table);
    });
    if (table == tables_.end()) {
        auto entry = std::make_unique<Table>();
        entry->schema = registration.schema;
        entry->table = registration.table;
        table = tables_.insert(tables_.end(), std::move(entry));
    }
    auto& handlers = (*table)->handlers;
    auto handler = std::find_if(handlers.begin(), handlers.end(), [&](const auto& entry) {
        return entry->client == registration.handler;
    });
    if (handler == handlers.end()) {
        handler = handlers.insert(handlers.end(),
                                  std::make_unique<Handler>(Handler{registration.handler, 0}));
    }
    (*handler)->mask |= registration.mask;
    const std::string& schema = (*table)->schema;
    const std::string& name = (*table)->table;
    return SQLRegisterEventHandlerS(
        queue, engine_, schema.c_str(), static_cast<DBCLEN>(schema.size()), name.c_str(),
        static_cast<DBCLEN>(name.size()), EngineMask(registration.mask), Dispatch, handler->get());
}

void EngineEvents::Clear() {
    std::lock_guard guard(lock_);
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    for (const auto& table : tables_) {
        for (const auto& handler : table->handlers) {
            SQLUnregisterEventHandlerS(
                scratch, engine_, table->schema.c_str(), static_cast<DBCLEN>(table->schema.size()),
                table->table.c_str(), static_cast<DBCLEN>(table->table.size()), kEveryBit, 0,
                Dispatch, handler.get());
        }
    }
    DBCDestroyMsgQueueS(scratch);
    tables_.clear();
}

}  // namespace ks::brisant::inprocess::engine
