// The "Brisant" service: the requests of the data-access server protocol,
// carried out by the data-access client's own in-process kind on catalogs
// below the server's root, so that a location reached through the server
// and one in process give the same results.
//
// Locations and statements a connection made are known by the ids "1",
// "2", ... and released when it ends. Rowsets carry kRowsetRows rows, so
// that results cross rowset boundaries. Handlers registered by request 30
// are registered with the engine of the connection's client environment;
// their events go to the client inside the execute reply, which answers
// the reads of the event's row (requests 31) until the handler's end (33).
// The administration of tables and users is brisant_admin.cpp's.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/containers/list.h"
#include "lib/brisant/client.h"
#include "lib/brisant/server/serverprotocol.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "tests/peers/brisant_admin.h"
#include "tests/peers/rooted.h"
#include "tests/peers/service.h"

namespace ks::peers {
namespace {

using ks::brisant::server::kServiceName;
using ks::brisant::server::Request;

constexpr const char* kName = kServiceName;
constexpr int kRowsetRows = 3;

// A statement with the parameter values the client sent for it.
struct ServedStatement {
    // Null once the client has freed the statement. The entry stays in the map, and StatementOf
    // then treats its id as unknown.
    DBCHANDLE handle = nullptr;
    // Tells Disconnect which statements belong to a location that is being closed.
    DBCHANDLE location = nullptr;
    // Holds the memory of the received parameter values until new ones arrive or the statement is
    // released.
    KSHEAP heap = nullptr;
    // Indexed by parameter number from 1, with slot 0 unused. `pointers` refers into this vector,
    // so it must not grow while they are in use.
    std::vector<DBCVALUE> values;
    // Null at a parameter for which the client sent no value.
    std::vector<PDBCVALUE> pointers;
};

class BrisantService;

// A handler the client registered, known to it by `number`.
struct ServedHandler {
    // The record belongs to this same service, which therefore outlives it.
    BrisantService* service = nullptr;
    std::int32_t number = 0;
};

// Appends the five numbers of a type in a fixed order, shared by the descriptions of parameters
// and of columns.
void Type(Reply& reply, const SQL_TYPE_DESC& type) {
    reply.Long(type.sqltype)
        .Long(type.length)
        .Long(type.precision)
        .Long(type.scale)
        .Long(type.nullable);
}

// Serves one connection. Serve reads a code, Answer performs the request and fills the reply, and
// the messages gathered in the work queue follow as the last part. Locations, statements and
// handlers stay in the members between requests. While a statement executes, the engine may call
// OnEvent, and ForwardEvent then talks to the client over the same session before the execute
// reply is finished.
class BrisantService : public Service {
  public:
    // What the connection left is released (the calls need a queue).
    ~BrisantService() override {
        // Statements go first, then the locations they were prepared on, then the environment. The
        // handler records are members and go after this body, when the environment that knows
        // their addresses has been destroyed.
        WorkQueue work;
        for (auto& [id, statement] : statements_) {
            Release(statement);
        }
        // Locations the client has already disconnected were erased from the map, so none is
        // disconnected twice.
        for (auto& [id, location] : locations_) {
            BNDisconnectS(work, location);
        }
        if (environment_ != nullptr) {
            BNDestroyEnvironmentS(work, environment_);
        }
    }

    // Sends one event of the engine to the client and serves its reads of
    // the row until the client's handler has ended.
    void ForwardEvent(DBCHANDLE queue, DBCHANDLE event_table, const KSTCHAR_T* schema,
                      const KSTCHAR_T* table, BNEVENTMASK mask, std::int32_t number) {
        // Set by Serve, which is still running: the engine calls here from inside its execute
        // call.
        Session& session = *session_;
        const int announce = static_cast<int>(Request::kEventHandlerResult);
        // Oversized: a handler number the client never gave.
        const bool unknown =
            session.FaultFor(kName, static_cast<int>(Request::kExecute)) == Fault::kOversizedCount;
        Reply event;
        // The id is the constant "1", as this loop serves a single event; the reads below receive
        // it and drop it.
        event.Long(mask)
            .String("1")
            .String(schema)
            .String(table)
            .Long(unknown ? number + 1000 : number)
            .Long(0);
        // If the client cannot be reached, the event ends without a message from here, and the
        // code of the engine's queue decides.
        if (!session.Send(event, kName, announce)) {
            return;
        }
        // A small request loop inside the execute request. It accepts reads of column values and
        // the end of the handler; any other code ends the forwarding.
        for (;;) {
            const int code = session.ReceiveCode();
            if (code == static_cast<int>(Request::kEventHandlerResult)) {
                // The messages of the client's handler go into the event's own queue. OnEvent
                // returns the code of that queue, so an error raised in the client's handler
                // reaches the engine.
                DBCReceiveMsgQueueS(session.queue(), session.connection(), nullptr, queue);
                return;
            }
            if (code != static_cast<int>(Request::kEventColumnValue)) {
                return;
            }
            session.ReceiveString();  // the event's id
            const std::int32_t column = session.ReceiveLong();
            // A queue for this one read, so that a failed read is reported to the client and
            // leaves the event's queue as it was.
            WorkQueue work;
            // Zeroed, so that the reply has a defined value to send if the call does not fill it.
            DBCVALUE value{};
            BNGetDataS(work, event_table, column, &value);
            Reply reply;
            reply.Value(&value).Messages(work);
            if (!session.Send(reply, kName, code)) {
                return;
            }
        }
    }
    std::string_view name() const override { return kName; }

    // Runs until the client disconnects, the session fails or a reply cannot be sent. The result
    // is false in all these cases.
    bool Serve(Session& session) override {
        // The engine's callback receives no session, so ForwardEvent finds it through this member.
        session_ = &session;
        for (;;) {
            const int code = session.ReceiveCode();
            const auto request = static_cast<Request>(code);
            // A negative code carries no request, so nothing more is read. A disconnect has a
            // location id to read but gets no reply.
            if (code < 0 || request == Request::kDisconnect) {
                if (code >= 0) {
                    Disconnect(session.ReceiveString());
                }
                return false;
            }
            WorkQueue work;
            Reply reply;
            Answer(session, request, work, reply);
            // Comes after Answer, because the queue is the last part of a reply and the fields of
            // the request stand before it.
            reply.Messages(work);
            if (!session.ok() || !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    // Sorts requests in three steps: administration, then those with a field layout of their own,
    // then those that begin with a statement id. A reply field must be written even on failure
    // where the client expects one, which is why EmptyReply exists.
    void Answer(Session& session, Request code, DBCHANDLE work, Reply& reply) {
        if (IsAdministration(code)) {
            // The location id is the first field of all administration requests, so it is read
            // here and the remaining fields there.
            DBCHANDLE location = LocationOf(session.ReceiveString(), work);
            return AnswerAdministration(session, code, location, work, reply);
        }
        switch (code) {
            case Request::kEnvironment:
                reply.String(Environment(work) != nullptr ? "1" : "0");
                return;
            case Request::kRegisterEventHandler:
                return RegisterHandler(session, work);
            case Request::kConnect:
            case Request::kCreateCatalog:
                return Open(session, code, work, reply);
            case Request::kPrepare:
                return Prepare(session, work, reply);
            case Request::kParameterValues:
                return ReceiveValues(session, work);
            case Request::kTableList:
                return ListTables(session, work, reply);
            case Request::kFileInformation:
                return FileInformation(session, work, reply);
            default:
                break;
        }
        ServedStatement* statement = StatementOf(session.ReceiveString(), work);
        // Read before the statement is checked, so that the session stands at the next request
        // even when the id is unknown.
        std::int32_t position = code == Request::kSetCursorPosition ? session.ReceiveLong() : 0;
        if (statement == nullptr) {
            return EmptyReply(code, reply);
        }
        DBCHANDLE handle = statement->handle;
        switch (code) {
            case Request::kFreeStatement:
                BNFreeStatementHandleS(work, handle);
                // The entry is kept with a null handle, so Release does not free the handle again;
                // the heap of its values goes there later.
                statement->handle = nullptr;
                return;
            case Request::kParameterDescriptions:
                return DescribeParameters(handle, work, reply);
            case Request::kExecute:
                // May call OnEvent, which sends event replies and reads requests on the same
                // session before this returns. The fields of this reply go out after all of them.
                BNExecuteS(work, handle);
                reply.Long(0);  // the events, if any, went before
                return;
            case Request::kNextResult:
                BNNextResultS(work, handle);
                return;
            case Request::kCloseResult:
                BNCloseResultS(work, handle);
                return;
            case Request::kColumnDescriptions:
                return DescribeColumns(handle, work, reply, Oversized(session, code));
            case Request::kFetchRowset:
                return FetchRows(handle, work, reply, Oversized(session, code));
            case Request::kRowCount:
                reply.Long(BNRowCountS(work, handle));
                return;
            case Request::kSetCursorPosition:
                BNSetCursorPositionS(work, handle, position);
                return;
            case Request::kGetCursorPosition:
                reply.Long(BNGetCursorPositionS(work, handle));
                return;
            default:
                DBCRegisterMsgS(work, "HY000", 0, DBC_ERROR, "Unknown request");
        }
    }

    // The fields a failed statement request still answers before the queue.
    static void EmptyReply(Request code, Reply& reply) {
        // Two zeros are the count and the end mark, just what a description with no items looks
        // like. The single 0 below is the end of the events or of the rows, or the number asked
        // for. Requests without fields add nothing.
        if (code == Request::kParameterDescriptions || code == Request::kColumnDescriptions) {
            reply.Long(0).Long(0);
        } else if (code == Request::kExecute || code == Request::kFetchRowset ||
                   code == Request::kRowCount || code == Request::kGetCursorPosition) {
            reply.Long(0);
        }
    }

    void Open(Session& session, Request code, DBCHANDLE work, Reply& reply) {
        // The first two strings are read to reach the attributes and are not used; the calls below
        // pass an empty name and a null in their place.
        session.ReceiveString();
        session.ReceiveString();
        const auto attributes = Rooted(session, session.ReceiveString(), work);
        if (code == Request::kCreateCatalog) {
            // Without usable attributes the engine is not called, and the reply carries just the
            // messages.
            if (attributes) {
                BNCreateCatalogS(work, "", 0, nullptr, 0, attributes->c_str(), DBC_NTS);
            }
            return;
        }
        // `environment_` is passed as it stands: null until the client has asked for an
        // environment or registered a handler. Handlers registered there can see events only on
        // locations opened with it.
        DBCHANDLE location = attributes ? BNConnectS(work, environment_, "", 0, nullptr, 0,
                                                     attributes->c_str(), DBC_NTS)
                                        : nullptr;
        // "0" says that no location was opened. It cannot be a real id, because the counter is
        // raised before its first use.
        reply.String(location != nullptr ? Keep(locations_, location) : "0");
    }

    DBCHANDLE Environment(DBCHANDLE work) {
        // Created at the first need and then shared by the connection. After a failed attempt the
        // member stays null, and the next call tries again.
        if (environment_ == nullptr) {
            environment_ = BNCreateEnvironmentS(work);
        }
        return environment_;
    }

    static DBCRETURN OnEvent(DBCHANDLE queue, DBCHANDLE event_table, const KSTCHAR_T* schema,
                             DBCLEN, const KSTCHAR_T* table, DBCLEN, BNEVENTMASK mask,
                             void* parameter) {
        // The address that RegisterHandler gave the engine; it leads from this static function
        // back to the service and the client's number.
        auto* handler = static_cast<ServedHandler*>(parameter);
        handler->service->ForwardEvent(queue, event_table, schema, table, mask, handler->number);
        return DBCGetMsgCodeS(queue);
    }

    void RegisterHandler(Session& session, DBCHANDLE work) {
        const std::string schema = session.ReceiveString();
        const std::string table = session.ReceiveString();
        const BNEVENTMASK mask = session.ReceiveLong();
        const std::int32_t number = session.ReceiveLong();
        session.ReceiveLong();  // the client's parameter, which stays with it
        if (Environment(work) == nullptr) {
            return;
        }
        // Each record is allocated by itself, so its address stays the same when the vector grows.
        // The engine was given that address and hands it back with events.
        handlers_.push_back(std::make_unique<ServedHandler>(ServedHandler{this, number}));
        BNRegisterEventHandlerS(work, environment_, schema.c_str(), DBC_NTS, table.c_str(), DBC_NTS,
                                mask, OnEvent, handlers_.back().get());
    }

    // The location a request names; null with a message.
    DBCHANDLE LocationOf(const std::string& id, DBCHANDLE work) {
        const auto found = locations_.find(id);
        if (found == locations_.end()) {
            DBCRegisterMsgS(work, "HY000", 0, DBC_ERROR, "Unknown location");
            return nullptr;
        }
        return found->second;
    }

    void ListTables(Session& session, DBCHANDLE work, Reply& reply) {
        DBCHANDLE location = LocationOf(session.ReceiveString(), work);
        const int scope = session.ReceiveLong();
        KSHEAP heap = DBCCreateHeapS(work, 4096);
        // If the location or the heap is missing there is no list, and the loop below is not
        // entered.
        KSLIST list = location != nullptr && heap != nullptr
                          ? BNGetTableListS(work, location, heap, scope)
                          : nullptr;
        for (auto* entry = list != nullptr ? static_cast<BNTABLEENTRY_S*>(
                                                 ks_lssetpos(list, KS_LS_FIRST, nullptr))
                                           : nullptr;
             entry != nullptr;
             entry = static_cast<BNTABLEENTRY_S*>(ks_lssetpos(list, KS_LS_NEXT, nullptr))) {
            // A leading 1 announces an entry and a final 0 ends the list.
            reply.Long(1).String(entry->schema).String(entry->table);
        }
        // An entry without a table name, which the client leaves out.
        reply.Long(1).String("S").String("").Long(0);
        // The entries were allocated in this heap, so it goes only after they have been appended.
        if (heap != nullptr) {
            DBCDestroyHeapS(heap);
        }
    }

    void FileInformation(Session& session, DBCHANDLE work, Reply& reply) {
        DBCHANDLE location = LocationOf(session.ReceiveString(), work);
        const std::string name = session.ReceiveString();
        const std::string mode = session.ReceiveString();
        // Goes in and comes out: the engine may change it, and for an unknown location the client
        // gets its own number back.
        int type = session.ReceiveLong();
        const std::int32_t capacity = session.ReceiveLong();
        // Keeps the client's number within bounds before memory is taken: 0 or -5 becomes 1, and
        // 100000 becomes 65536. With at least one zero in it, the buffer is a valid empty string
        // even if nothing is written.
        std::vector<KSTCHAR_T> attributes(static_cast<std::size_t>(std::clamp(capacity, 1, 65536)),
                                          0);
        if (location != nullptr) {
            BNGetFileInfoS(work, location, name.c_str(), DBC_NTS, mode.c_str(), DBC_NTS, &type,
                           attributes.data(), static_cast<DBCLEN>(attributes.size()));
        }
        reply.Long(type).String(attributes.data());
    }

    void Prepare(Session& session, DBCHANDLE work, Reply& reply) {
        // The result is judged only after the other fields have been read, so that an unknown
        // location does not leave them on the wire.
        const auto found = locations_.find(session.ReceiveString());
        session.ReceiveLong();  // the length without trailing blanks
        const std::string sql = session.ReceiveString();
        const std::string attributes = session.ReceiveString();
        DBCHANDLE handle = nullptr;
        if (found == locations_.end()) {
            DBCRegisterMsgS(work, "HY000", 0, DBC_ERROR, "Unknown location");
        } else {
            handle =
                BNPrepareS(work, found->second, sql.c_str(), DBC_NTS, attributes.c_str(), DBC_NTS);
        }
        // Covers both an unknown location and a statement the engine refuses; the messages tell
        // them apart.
        if (handle == nullptr) {
            reply.String("0");
            return;
        }
        ServedStatement statement;
        statement.handle = handle;
        // `found` is valid here, because a handle exists only if the location was found.
        statement.location = found->second;
        reply.String(Keep(statements_, statement));
    }

    void ReceiveValues(Session& session, DBCHANDLE work) {
        ServedStatement* statement = StatementOf(session.ReceiveString(), work);
        const std::int32_t count = session.ReceiveLong();
        // The limit also bounds the two vectors sized from the count below.
        if (statement == nullptr || count < 0 || count > 32767) {
            session.ReceiveLong();
            return;
        }
        // Drops the heap of the previous values but keeps the prepared statement, which can then
        // run with new ones.
        Release(*statement, false);
        statement->heap = DBCCreateHeapS(work, 4096);
        // One slot more than the count, as parameters are numbered from 1. Both vectors get their
        // full size before the loop, so the addresses taken in it stay valid.
        statement->values.assign(static_cast<std::size_t>(count) + 1, DBCVALUE{});
        statement->pointers.assign(static_cast<std::size_t>(count) + 1, nullptr);
        for (;;) {
            const std::int32_t number = session.ReceiveLong();
            // A 0 ends the list. With a count of 2, the fields 2, value, 0 fill slot 2 and leave
            // the pointer of parameter 1 null. A number above the count stops the loop before it
            // is used as an index.
            if (number <= 0 || number > count || !session.ok()) {
                break;
            }
            DBCVALUE& value = statement->values[static_cast<std::size_t>(number)];
            DBCReceiveValueS(session.queue(), session.connection(), nullptr, &value,
                             statement->heap, nullptr, 0);
            statement->pointers[static_cast<std::size_t>(number)] = &value;
        }
        // Passes the array from its start, slot 0 included. The array and its values belong to the
        // statement, not to this function, so they outlast the call.
        BNPutParamsS(work, statement->handle, count, statement->pointers.data());
    }

    static void DescribeParameters(DBCHANDLE handle, DBCHANDLE work, Reply& reply) {
        const int count = BNNumParamsS(work, handle);
        reply.Long(count);
        for (int k = 1; k <= count; ++k) {
            // A parameter without a description is skipped. Each item carries its number, so the
            // client can still place the others.
            if (const BNPARAM_S* param = BNGetParamS(work, handle, k)) {
                reply.Long(k);
                // Brace initialisation goes by position, so this order must match the members of
                // SQL_TYPE_DESC.
                Type(reply, {param->sqltype, param->length, param->precision, param->scale,
                             param->nullable});
            }
        }
        reply.Long(0);
    }

    static bool Oversized(const Session& session, Request code) {
        return session.FaultFor(kName, static_cast<int>(code)) == Fault::kOversizedCount;
    }

    // Oversized: a count far beyond any description.
    static void DescribeColumns(DBCHANDLE handle, DBCHANDLE work, Reply& reply, bool oversized) {
        const int count = BNNumResultColsS(work, handle);
        // The oversized count is 1073741824, but the descriptions that follow are the real ones.
        reply.Long(oversized ? 1 << 30 : count);
        for (int k = 1; k <= count; ++k) {
            if (const BNCOLUMN_S* column = BNDescribeColS(work, handle, k)) {
                reply.Long(k);
                for (const KSTCHAR_T* text :
                     {column->schema, column->table, column->name, column->label}) {
                    reply.String(text != nullptr ? text : "");
                }
                Type(reply, column->type);
            }
        }
        reply.Long(0);
    }

    // Oversized: each row announces more values than the result has columns.
    static void FetchRows(DBCHANDLE handle, DBCHANDLE work, Reply& reply, bool oversized) {
        // A row is 1, its code, the number of values, pairs of column number and value, and 0;
        // another 0 ends the rowset. Seven rows go out as 3, 3 and 1, the last followed by an
        // entry with DBC_NO_DATA. Exactly three fill one rowset, and the end shows in the next.
        for (int rows = 0; rows < kRowsetRows; ++rows) {
            // A queue for each row, so that the code read from it is that row's own and not a
            // message left by an earlier one.
            WorkQueue row_queue;
            const BNRESULTROW_S* row = BNFetchS(row_queue, handle);
            DBCRETURN code = DBCGetMsgCodeS(row_queue);
            // A missing row with a code that is neither an error nor the end of data is reported
            // as an error, since the client could not tell it from a row.
            if (row == nullptr && code >= 0 && code != DBC_NO_DATA) {
                code = DBC_ERROR;
            }
            // The code was read beforehand, while the messages were still in the row's queue.
            DBCMoveMessagesS(work, row_queue);
            reply.Long(1).Long(code);
            if (row == nullptr) {
                // After a code without a row no values follow, just the 0 that ends the rowset.
                break;
            }
            reply.Long(oversized ? row->values + 1000 : row->values);
            for (int k = 1; k <= row->values; ++k) {
                // Column numbers start at 1. A column without a value is left out, and the number
                // before each value shows the gap.
                if (row->valuearray[k] != nullptr) {
                    reply.Long(k).Value(row->valuearray[k]);
                }
            }
            reply.Long(0);
        }
        reply.Long(0);
    }

    ServedStatement* StatementOf(const std::string& id, DBCHANDLE work) {
        const auto found = statements_.find(id);
        if (found == statements_.end() || found->second.handle == nullptr) {
            DBCRegisterMsgS(work, "HY000", 0, DBC_ERROR, "Unknown statement");
            return nullptr;
        }
        // Stays valid when other statements are added, as a map does not move its entries.
        return &found->second;
    }

    // A client frees no statement while its queue holds an error: what it
    // left on the location goes before the location does.
    void Disconnect(const std::string& id) {
        const auto found = locations_.find(id);
        if (found != locations_.end()) {
            for (auto& [statement_id, statement] : statements_) {
                // Released entries stay in the map with null members, so a later pass, such as the
                // destructor's, skips what is already freed.
                if (statement.location == found->second) {
                    Release(statement);
                }
            }
            // A disconnect gets no reply, so messages of the release end with this queue.
            WorkQueue work;
            BNDisconnectS(work, found->second);
            locations_.erase(found);
        }
    }

    // Can be called again on the same statement, because each member is set to null once it is
    // freed. With `free_handle` false, just the memory of the values goes.
    static void Release(ServedStatement& statement, bool free_handle = true) {
        if (free_handle && statement.handle != nullptr) {
            WorkQueue work;
            BNFreeStatementHandleS(work, statement.handle);
            statement.handle = nullptr;
        }
        if (statement.heap != nullptr) {
            DBCDestroyHeapS(statement.heap);
            statement.heap = nullptr;
        }
    }

    template <typename Item>
    std::string Keep(std::map<std::string, Item>& items, Item item) {
        // One counter serves both maps: after location "1" the first statement is "2". An id sent
        // for the wrong kind of item is therefore not found, instead of naming another one.
        const std::string id = std::to_string(++last_id_);
        items.emplace(id, std::move(item));
        return id;
    }

    Session* session_ = nullptr;
    DBCHANDLE environment_ = nullptr;
    // Kept until the service ends, because the engine may call with any of these addresses as long
    // as the environment exists.
    std::vector<std::unique_ptr<ServedHandler>> handlers_;
    int last_id_ = 0;
    std::map<std::string, DBCHANDLE> locations_;
    std::map<std::string, ServedStatement> statements_;
};

}  // namespace

std::unique_ptr<Service> MakeBrisantService() {
    return std::make_unique<BrisantService>();
}

}  // namespace ks::peers
