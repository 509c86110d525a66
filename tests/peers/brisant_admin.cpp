/*
 * Carries out requests that load, create, change, delete and count the rows of tables, and that
 * list, load, create, change and delete users, through calls of the data-access client.
 * AnswerAdministration reads the fields of a request in wire order, calls the client if the
 * location is known, and appends the result to the reply. Messages gather in `work` and are not
 * written to the reply here. Records live in a heap made for the one request, so replies are built
 * before the function returns. A table's definition is the exception and is freed separately.
 */
#include "tests/peers/brisant_admin.h"

#include <memory>
#include <string>

#include "lib/base/containers/list.h"
#include "lib/brisant/client.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/dbcheap.h"
#include "tests/peers/datasource_table.h"

namespace ks::peers {
namespace {

using ks::brisant::server::Request;

// A heap for the records of one request.
struct HeapDeleter {
    void operator()(void* heap) const { DBCDestroyHeapS(static_cast<KSHEAP>(heap)); }
};
using RequestHeap = std::unique_ptr<void, HeapDeleter>;

// Turns a null field into an empty string, so that each text keeps its place in the reply.
const char* Text(const KSTCHAR_T* text) {
    return text != nullptr ? text : "";
}

// The wire forms of the records, from the server's own code.
void AppendUser(Reply& reply, const BNUSER_S* user) {
    // The leading number tells whether a user follows: 1 and its fields, or a lone 0. AnswerUsers
    // relies on this, as each user's 1 also says that the list goes on.
    if (user == nullptr) {
        reply.Long(0);
        return;
    }
    // The password travels as counted bytes, not as a string. A null pointer forces the length to
    // 0, whatever the length field holds, so that no bytes are read through it.
    const DBCLEN length = user->password != nullptr ? user->passwordlength : 0;
    reply.Long(1).String(Text(user->userid)).Long(length);
    if (length > 0) {
        reply.Raw({reinterpret_cast<const char*>(user->password), static_cast<std::size_t>(length)});
    }
    reply.Long(user->administrator);
    // The list keeps its own position: KS_LS_FIRST starts it and KS_LS_NEXT moves it on until
    // null. Each privilege is led by 1, and a 0 closes them; a user with two of them sends 1,
    // fields, 1, fields, 0.
    for (void* e = ks_lssetpos(user->privileges, KS_LS_FIRST, nullptr); e != nullptr;
         e = ks_lssetpos(user->privileges, KS_LS_NEXT, nullptr)) {
        const auto* p = static_cast<const BNTABLEPRIVILEGES_S*>(e);
        reply.Long(1)
            .String(Text(p->schema))
            .String(Text(p->table))
            .String(Text(p->userid))
            .Long(p->del)
            .Long(p->ins)
            .Long(p->sel)
            .Long(p->upd);
    }
    reply.Long(0);
}

void AppendTableRecord(Reply& reply, const BNTABLE_S* table) {
    // Same form as for a user: 0 alone for no table, or 1 and the fields.
    if (table == nullptr) {
        reply.Long(0);
        return;
    }
    reply.Long(1);
    AppendTable(reply, table->definition);
    reply.String(Text(table->attributes)).Long(table->dataformat);
}

BNTABLE_S* ReceiveTable(Session& session, KSHEAP heap) {
    return BNReceiveTableS(session.queue(), session.connection(), nullptr, heap);
}

BNUSER_S* ReceiveUser(Session& session, KSHEAP heap) {
    return BNReceiveUserS(session.queue(), session.connection(), nullptr, heap);
}

// Frees a received table's definition, which has a heap of its own.
void Release(DBCHANDLE work, BNTABLE_S* table) {
    // The table is null after a failed load or receive, and for an unknown location.
    if (table != nullptr) {
        BNFreeTableS(work, table);
    }
}

void AnswerUsers(DBCHANDLE location, DBCHANDLE work, KSHEAP heap, Reply& reply) {
    // An unknown location gives no list, so the reply holds just the closing 0, like a location
    // without users.
    KSLIST list = location != nullptr ? BNGetUserListS(work, location, heap) : nullptr;
    for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
         e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
        AppendUser(reply, static_cast<const BNUSER_S*>(e));
    }
    reply.Long(0);
}

void AnswerRowCount(Session& session, DBCHANDLE location, DBCHANDLE work, Reply& reply) {
    // Read even for an unknown location, because the definition is on the wire either way and the
    // next request starts after it.
    PDSTABLE_S definition = DSReceiveTableS(session.queue(), session.connection(), nullptr);
    // The client call wants a whole table record, so one is built on the stack around the
    // definition. The definition alone is then freed, not the record.
    BNTABLE_S table{definition, nullptr, 0};
    reply.Long(location != nullptr ? BNNumTableRowsS(work, location, &table) : 0);
    if (definition != nullptr) {
        DSFreeTableS(work, definition);
    }
}

}  // namespace

// A range check: it holds as long as the administration codes are consecutive, with kLoadTable as
// the lowest and kDeleteUser as the highest.
bool IsAdministration(Request code) {
    return code >= Request::kLoadTable && code <= Request::kDeleteUser;
}

void AnswerAdministration(Session& session, Request code, DBCHANDLE location, DBCHANDLE work,
                          Reply& reply) {
    // Owned here, so that each return below destroys the heap, and with it the records received or
    // loaded into it.
    RequestHeap owned(DBCCreateHeapS(work, 4096));
    auto* heap = static_cast<KSHEAP>(owned.get());
    if (heap == nullptr) {
        return;
    }
    // What a location that is unknown still answers before the queue.
    const bool known = location != nullptr;
    switch (code) {
        case Request::kLoadTable: {
            // Each field is received in a statement of its own, because C++ does not fix the order
            // in which the arguments of a call are evaluated.
            const std::string schema = session.ReceiveString();
            const std::string name = session.ReceiveString();
            BNTABLE_S* table =
                known ? BNLoadTableS(work, location, heap, schema.c_str(), DBC_NTS, name.c_str(),
                                     DBC_NTS)
                      : nullptr;
            AppendTableRecord(reply, table);
            // Comes after the reply is filled, since AppendTableRecord reads the definition that
            // is freed here.
            return Release(work, table);
        }
        case Request::kNewTable: {
            BNTABLE_S* table = ReceiveTable(session, heap);
            if (known) {
                BNNewTableS(work, location, table);
            }
            return Release(work, table);
        }
        case Request::kUpdateTable: {
            const std::string schema = session.ReceiveString();
            const std::string name = session.ReceiveString();
            // The schema and name that select the table come first on the wire, the record with
            // the new state after them.
            BNTABLE_S* table = ReceiveTable(session, heap);
            if (known) {
                BNUpdateTableS(work, location, schema.c_str(), DBC_NTS, name.c_str(), DBC_NTS,
                               table);
            }
            return Release(work, table);
        }
        case Request::kDeleteTable: {
            const std::string schema = session.ReceiveString();
            const std::string name = session.ReceiveString();
            if (known) {
                BNDeleteTableS(work, location, schema.c_str(), DBC_NTS, name.c_str(), DBC_NTS);
            }
            return;
        }
        case Request::kNumberOfTableRows:
            return AnswerRowCount(session, location, work, reply);
        case Request::kUserList:
            return AnswerUsers(location, work, heap, reply);
        case Request::kLoadUser: {
            const std::string id = session.ReceiveString();
            AppendUser(reply, known ? BNLoadUserS(work, location, heap, id.c_str(), DBC_NTS)
                                    : nullptr);
            return;
        }
        case Request::kNewUser: {
            // Received into the request's heap, so no release is needed, unlike for a table with
            // its separate definition.
            BNUSER_S* user = ReceiveUser(session, heap);
            if (known) {
                BNNewUserS(work, location, user);
            }
            return;
        }
        case Request::kUpdateUser: {
            const std::string id = session.ReceiveString();
            BNUSER_S* user = ReceiveUser(session, heap);
            if (known) {
                BNUpdateUserS(work, location, id.c_str(), DBC_NTS, user);
            }
            return;
        }
        case Request::kDeleteUser: {
            const std::string id = session.ReceiveString();
            if (known) {
                BNDeleteUserS(work, location, id.c_str(), DBC_NTS);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace ks::peers
