// The table list (request 5) and file information (36) of a server
// location.
#include <cstring>

#include "lib/base/containers/list.h"
#include "lib/brisant/server/serverconnection.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::server {
namespace {

// Capacity of the schema and table names of a table list, with the
// terminator.
constexpr DBCLEN kTableNameCapacity = 512;
// Longest file name sent, without the terminator.
constexpr std::size_t kFileNameMax = 2047;

// Copies the text with its terminator; the copy belongs to the heap, and null means the allocation
// failed.
KSTCHAR_T* CopyToHeap(DBCHANDLE queue, KSHEAP heap, const std::string& text) {
    auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

// The name without a leading server part ("//server/" or "\\server\").
std::string_view WithoutServer(std::string_view name) {
    // "//srv/dir/f.txt" becomes "dir/f.txt", while "//srv", with no separator after the server,
    // becomes empty. The search starts at 2 to pass over the leading pair.
    if (name.size() > 2 && (name.starts_with("//") || name.starts_with("\\\\"))) {
        const std::size_t separator = name.find_first_of("/\\", 2);
        name =
            separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
    }
    // Cut after the server part is gone, so the limit applies to the characters that are sent.
    return name.substr(0, kFileNameMax);
}

}  // namespace

// Returns null only when the list itself cannot be made. On other failures the caller gets the
// entries gathered so far, so it must look at the queue to tell a complete list from a partial
// one.
KSLIST TableListOnServer(DBCHANDLE queue, Connection& connection, std::string_view location_id,
                         KSHEAP heap, int scope) {
    KSLIST list = ks_lscreate(heap);
    if (list == nullptr) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    ServerRequest request(queue, connection.channel, Request::kTableList);
    request.String(location_id).Long(scope);
    if (!request.End()) {
        return list;
    }
    // A nonzero number precedes each entry and 0 ends the list.
    for (int entries = 0;; ++entries) {
        const std::int32_t more = request.ReceiveLong();
        if (!request.going() || more == 0) {
            break;
        }
        // Tested after the number that announces another entry, so a list of exactly
        // kMaxListEntries is accepted. Entries skipped for an empty table name count as well.
        if (entries == kMaxListEntries) {
            request.ProtocolError("more tables in a list than the client takes");
            return list;
        }
        const std::string schema = request.ReceiveString(kTableNameCapacity);
        const std::string table = request.ReceiveString(kTableNameCapacity);
        if (!request.going()) {
            return list;
        }
        // Both names must be taken off the stream before the entry is passed over, or the next
        // number would be read from the wrong place.
        if (table.empty()) {
            continue;  // read, not listed
        }
        auto* entry = static_cast<BNTABLEENTRY_S*>(DBCAllocS(queue, heap, sizeof(BNTABLEENTRY_S)));
        if (entry == nullptr) {
            return list;
        }
        entry->schema = CopyToHeap(queue, heap, schema);
        entry->table = CopyToHeap(queue, heap, table);
        if (entry->schema == nullptr || entry->table == nullptr ||
            ks_lsinsert(list, KS_LS_TAIL, entry) == 0) {
            return list;
        }
    }
    request.ReceiveMessages();
    return list;
}

DBCRETURN FileInfoOnServer(DBCHANDLE queue, Connection& connection, std::string_view location_id,
                           std::string_view file_name, std::string_view mode, int* file_type,
                           KSTCHAR_T* attributes, DBCLEN attributes_max) {
    ServerRequest request(queue, connection.channel, Request::kFileInformation);
    request.String(location_id)
        .String(WithoutServer(file_name))
        .String(mode)
        .Long(file_type != nullptr ? *file_type : 0)
        .Long(attributes_max);
    if (request.End()) {
        const std::int32_t type = request.ReceiveLong();
        // The field is read even when the caller has no room for it, to reach the messages behind
        // it; a capacity of 1 then keeps no characters.
        const std::string text = request.ReceiveString(attributes_max > 0 ? attributes_max : 1);
        // The outputs are written only after the whole reply arrived without an error, so on
        // failure the caller's variables keep their values.
        if (request.ReceiveMessages()) {
            if (file_type != nullptr) {
                *file_type = type;
            }
            if (attributes != nullptr && attributes_max > 0) {
                // Fits with the terminator: for an attributes_max of 10, ReceiveString returned at
                // most 9 characters.
                std::memcpy(attributes, text.c_str(), text.size() + 1);
            }
        }
    }
    return request.Finish();
}

}  // namespace ks::brisant::server
