// Feeds arbitrary replies to the receivers of table definitions and schema
// records (from memory, or a loopback server: fuzz/reply_server.h): whatever the peer announces, a
// received definition is whole (every column, key, component and component
// column it counts is there and numbered in place) or none at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/reply_server.h"
#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckWhole(const DSTABLE_S* table) {
    Require(table->columns >= 0 && table->keys >= 0);
    for (int i = 1; i <= table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(table, i);
        Require(column != nullptr && column->sequence == i);
    }
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        Require(key != nullptr && key->components >= 0);
        for (int c = 1; c <= key->components; ++c) {
            const DSCOMPONENT* component = DSComponentAt(key, c);
            Require(component != nullptr && component->columns >= 0);
            for (int j = 1; j <= component->columns; ++j) {
                Require(DSComponentColumnAt(component, j) != nullptr);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ReplyServer server(false);
    if (size == 0) {
        return 0;
    }
    ks::fuzz::ReplyConnection link(server,
                                   std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    DBCHANDLE queue = link.queue();
    DBCHANDLE connection = link.connection();
    if (connection != nullptr && data[0] % 2 == 0) {
        if (PDSTABLE_S table = DSReceiveTableS(queue, connection, nullptr)) {
            CheckWhole(table);
            Require(DBCGetMsgCodeS(queue) != DBC_ERROR);
            DSFreeTableS(queue, table);
        }
    } else if (connection != nullptr) {
        KSHEAP heap = ks_hpcreate(4096);
        if (PDS_SCHEMA_S schema = DSReceiveSchemaS(queue, connection, nullptr, heap)) {
            // An empty name arrives as none (as it was sent); a name there
            // is at most 255 characters.
            for (const KSTCHAR_T* name : {schema->schema_name, schema->schema_owner}) {
                Require(name == nullptr || std::strlen(name) < 256);
            }
        }
        ks_hpdestroy(heap);
    }
    return 0;
}
