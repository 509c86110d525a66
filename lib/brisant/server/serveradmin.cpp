// Administration of tables and users on a server location (requests 14 to
// 23): the records travel in their wire forms, and what the server sends
// back is received into the caller's heap.
#include "lib/base/containers/list.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/server/serverlocation.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::server {
namespace {

// The record encoders as fields of a request.
auto TableField(const BNTABLE_S* table) {
    // Captures the pointer alone, so the table record must stay alive until the request has
    // written its fields; Change runs its fields before it returns.
    return [table](DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes) {
        BNSendTableS(queue, connection, codes, table);
    };
}

auto UserField(const BNUSER_S* user) {
    return [user](DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes) {
        BNSendUserS(queue, connection, codes, user);
    };
}

// A receiver of a record into `heap` as a reply field.
template <typename Record>
auto Receiver(Record* (*receive)(DBCHANDLE, DBCHANDLE, DBCHANDLE, KSHEAP), KSHEAP heap) {
    // Binds the heap, turning a receiver of four arguments into a callable of the three handles,
    // the same shape as the encoders above.
    return [receive, heap](DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes) {
        return receive(queue, connection, codes, heap);
    };
}

// Ends the request and reads the one record of its reply into `heap`; null
// when none came or the reply held an error (a record read before the
// error is freed with `release`).
template <typename Record>
Record* ReceiveRecord(ServerRequest& request, KSHEAP heap,
                      Record* (*receive)(DBCHANDLE, DBCHANDLE, DBCHANDLE, KSHEAP),
                      DBCRETURN (*release)(DBCHANDLE, Record*)) {
    Record* record = nullptr;
    if (request.End()) {
        // The record comes before the server's messages in the reply, so it has to be read first
        // even though an error may still follow it.
        record = request.ReceiveWith(record, Receiver(receive, heap));
        request.ReceiveMessages();
    }
    // Checked only after ReceiveMessages, because an error in the server's messages also counts
    // against a record that arrived whole.
    if (record != nullptr && !request.ok()) {
        release(request.queue(), record);
        record = nullptr;
    }
    return record;
}

// Reads the users of reply 19 up to the absent one; false after a failure.
bool ReadUsers(ServerRequest& request, KSHEAP heap, KSLIST list) {
    for (int entries = 0;; ++entries) {
        BNUSER_S* user =
            request.ReceiveWith(static_cast<BNUSER_S*>(nullptr), Receiver(BNReceiveUserS, heap));
        // A null user means either the end marker or a broken read; going() tells the two apart.
        if (user == nullptr) {
            return request.going();
        }
        // `entries` counts the users already stored, and the test follows the read: 100000 users
        // and then the absent one are accepted, while a 100001st user is refused.
        if (entries == kMaxListEntries) {
            // This user is not in the list yet, so destroying the list later would not reach it.
            BNFreeUserS(request.queue(), user);
            request.ProtocolError("more users in a list than the client takes");
            return false;
        }
        if (ks_lsinsert(list, KS_LS_TAIL, user) == 0) {
            BNFreeUserS(request.queue(), user);
            DBCRegisterMsgS(request.queue(), "HY001", 0, DBC_ERROR, "Memory allocation error");
            return false;
        }
    }
}

}  // namespace

// Shared path of the five requests that create, update or delete: the location id, then the
// caller's fields, then the server's messages. `fields` runs right here, so lambdas that capture
// their arguments by reference never outlive them.
template <typename Fields>
DBCRETURN ServerLocation::Change(DBCHANDLE queue, Request code, Fields fields) {
    ServerRequest request(queue, connection_->channel, code);
    request.String(id_);
    fields(request);
    if (request.End()) {
        request.ReceiveMessages();
    }
    // Finish is called explicitly for its return code; the destructor would hand over the messages
    // too, but drop the code.
    return request.Finish();
}

std::int32_t ServerLocation::NumTableRows(DBCHANDLE queue, BNTABLE_S* table) {
    ServerRequest request(queue, connection_->channel, Request::kNumberOfTableRows);
    // The server gets only the table's definition, not the whole BNTABLE_S; a null table is passed
    // on as a null definition.
    const DSTABLE_S* definition = table != nullptr ? table->definition : nullptr;
    request.String(id_).With([definition](DBCHANDLE q, DBCHANDLE connection, DBCHANDLE codes) {
        DSSendTableS(q, connection, codes, definition);
    });
    std::int32_t rows = 0;
    // End() is also true for the no-data code, after which nothing may be read, hence the extra
    // going().
    if (request.End() && request.going()) {
        rows = request.ReceiveLong();
        request.ReceiveMessages();
    }
    // An error among the server's messages discards a count already received. Since 0 is also the
    // answer for an empty table, a caller must look at `queue` to tell a failure from no rows.
    return request.ok() ? rows : 0;
}

BNTABLE_S* ServerLocation::LoadTable(DBCHANDLE queue, KSHEAP heap, std::string_view schema,
                                     std::string_view table) {
    ServerRequest request(queue, connection_->channel, Request::kLoadTable);
    request.String(id_).String(schema).String(table);
    // The record is placed in the caller's heap, so it outlives the request; the messages reach
    // `queue` when the request is destroyed on return.
    return ReceiveRecord(request, heap, BNReceiveTableS, BNFreeTableS);
}

DBCRETURN ServerLocation::NewTable(DBCHANDLE queue, BNTABLE_S* table) {
    return Change(queue, Request::kNewTable,
                  [table](ServerRequest& request) { request.With(TableField(table)); });
}

DBCRETURN ServerLocation::UpdateTable(DBCHANDLE queue, std::string_view schema,
                                      std::string_view name, BNTABLE_S* table) {
    return Change(queue, Request::kUpdateTable, [&](ServerRequest& request) {
        // Schema and name travel apart from the record and ahead of it, so the table to change is
        // identified without relying on what the record itself says.
        request.String(schema).String(name).With(TableField(table));
    });
}

DBCRETURN ServerLocation::DeleteTable(DBCHANDLE queue, std::string_view schema,
                                      std::string_view table) {
    return Change(queue, Request::kDeleteTable,
                  [&](ServerRequest& request) { request.String(schema).String(table); });
}

KSLIST ServerLocation::GetUserList(DBCHANDLE queue, KSHEAP heap) {
    // Created before the request is sent: if this allocation fails, no reply is left waiting on
    // the connection.
    KSLIST list = ks_lscreate(heap);
    if (list == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    ServerRequest request(queue, connection_->channel, Request::kUserList);
    request.String(id_);
    // The messages follow the user list, so they are read only once ReadUsers has reached the
    // absent user.
    if (request.End() && ReadUsers(request, heap, list)) {
        request.ReceiveMessages();
    }
    if (!request.ok()) {
        // A list that broke off is not handed out as if it were whole.
        BNDestroyUserListS(request.queue(), list);
        return nullptr;
    }
    // A reply without users gives an empty list; null is returned only for a failure.
    return list;
}

BNUSER_S* ServerLocation::LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id) {
    ServerRequest request(queue, connection_->channel, Request::kLoadUser);
    request.String(id_).String(user_id);
    return ReceiveRecord(request, heap, BNReceiveUserS, BNFreeUserS);
}

DBCRETURN ServerLocation::NewUser(DBCHANDLE queue, BNUSER_S* user) {
    return Change(queue, Request::kNewUser,
                  [user](ServerRequest& request) { request.With(UserField(user)); });
}

DBCRETURN ServerLocation::UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user) {
    return Change(queue, Request::kUpdateUser, [&](ServerRequest& request) {
        // As with UpdateTable, the id names the user to change and the record follows it.
        request.String(user_id).With(UserField(user));
    });
}

DBCRETURN ServerLocation::DeleteUser(DBCHANDLE queue, std::string_view user_id) {
    return Change(queue, Request::kDeleteUser,
                  [&](ServerRequest& request) { request.String(user_id); });
}

}  // namespace ks::brisant::server
