// Table events inside an execute reply: the server names the handler by the
// number the client gave it, and reads of the event's row go back as
// requests 31 on the same connection.
#include <map>

#include "lib/brisant/server/serverconnection.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::server {
namespace {

// Capacity of the schema and table names of an event, with the terminator.
constexpr DBCLEN kEventNameCapacity = 256;
constexpr KSSIZE_T kEventHeapBlock = 1024;

// The row of one event: each column asked once, its data kept until the
// handler returns.
class ServerEventRow final : public EventRow {
  public:
    ServerEventRow(Channel& channel, std::string id, DBCHANDLE queue)
        : channel_(channel), id_(std::move(id)), heap_(DBCCreateHeapS(queue, kEventHeapBlock)) {}
    ~ServerEventRow() override {
        if (heap_ != nullptr) {
            DBCDestroyHeapS(heap_);
        }
    }
    ServerEventRow(const ServerEventRow&) = delete;
    ServerEventRow& operator=(const ServerEventRow&) = delete;

    DBCRETURN GetData(DBCHANDLE queue, int column, DBCVALUE* value) override {
        auto cached = values_.find(column);
        if (cached == values_.end()) {
            DBCVALUE received{};
            ServerRequest request(queue, channel_, Request::kEventColumnValue);
            request.String(id_).Long(column);
            if (request.End() && request.going()) {
                request.ReceiveValue(received, heap_);
                request.ReceiveMessages();
            }
            cached = values_.emplace(column, received).first;
        }
        if (value != nullptr) {
            *value = cached->second;
        }
        return DBCGetMsgCodeS(queue);
    }

  private:
    Channel& channel_;
    std::string id_;
    KSHEAP heap_;
    std::map<int, DBCVALUE> values_;
};

}  // namespace

void ServeEvents(ServerRequest& reply, Connection& connection) {
    for (;;) {
        const BNEVENTMASK mask = reply.ReceiveLong();
        if (!reply.going() || mask == 0) {
            return;
        }
        const std::string id = reply.ReceiveString(kIdCapacity);
        const std::string schema = reply.ReceiveString(kEventNameCapacity);
        const std::string table = reply.ReceiveString(kEventNameCapacity);
        const std::int32_t handler_number = reply.ReceiveLong();
        reply.ReceiveLong();  // the parameter, which the client keeps itself
        if (!reply.going()) {
            return;
        }
        // The handler's messages go back to the server with request 33.
        DBCHANDLE handler_queue = DBCCreateMsgQueueS(reply.queue());
        if (EventHandler* handler = connection.HandlerOf(handler_number)) {
            ServerEventRow row(connection.channel, id, handler_queue);
            handler->OnEvent(handler_queue, row, schema, table, mask);
        }
        {
            ServerRequest result(reply.queue(), connection.channel, Request::kEventHandlerResult);
            result.Messages(handler_queue);
            result.End();
        }
        DBCDestroyMsgQueueS(handler_queue);
    }
}

}  // namespace ks::brisant::server
