// Feeds arbitrary replies to the wire decoders:
// every decoder stays inside the buffers it was given, terminates what it
// stores, and ends once the stream has ended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/reply_server.h"
#include "lib/base/memory/heap.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One decoder, chosen by `which`, on the client's connection.
void Decode(int which, DBCHANDLE queue, DBCHANDLE connection, KSHEAP heap) {
    char buffer[40];
    std::memset(buffer, 'Z', sizeof buffer);
    constexpr DBCLEN kAnnounced = 32;  // the rest must stay untouched
    switch (which % 6) {
        case 0: {
            DBCVALUE value{};
            const DBCLEN result =
                DBCReceiveValueS(queue, connection, nullptr, &value, heap, buffer, kAnnounced);
            Require(result >= -1 && result <= kAnnounced);
            if (value.type == DBC_VALUE_CHAR && value.data.string.data != nullptr) {
                Require(std::strlen(value.data.string.data) <=
                        static_cast<std::size_t>(value.data.string.length));
            }
            break;
        }
        case 1: {
            DBCHANDLE target = DBCCreateMsgQueueS(nullptr);
            DBCReceiveMsgQueueS(queue, connection, nullptr, target);
            DBCDestroyMsgQueueS(target);
            break;
        }
        case 2: {
            DBCSTAMPEDRECORD_S record{};
            DBCReceiveStampedRecordS(queue, connection, nullptr, &record, heap, buffer, kAnnounced);
            break;
        }
        case 3:
            DBCReceiveStringS(queue, connection, nullptr, buffer, kAnnounced);
            Require(std::memchr(buffer, '\0', kAnnounced) != nullptr);
            break;
        case 4: {
            DBCTIMESTAMP stamp{};
            DBCReceiveTimestampS(queue, connection, nullptr, &stamp);
            DBCReceiveDoubleS(queue, connection, nullptr);
            break;
        }
        default:
            DBCReceiveErrnoS(queue, connection);
            DBCReceiveUnsignedLongS(queue, connection, nullptr);
    }
    for (std::size_t i = kAnnounced; i < sizeof buffer; ++i) {
        Require(buffer[i] == 'Z');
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
    KSHEAP heap = ks_hpcreate(4096);
    // Decoders in turn, starting where the first byte says, until the reply
    // is used up or broken; each round reads at least one byte.
    for (int which = data[0]; connection != nullptr && DBCGetMsgCodeS(queue) == DBC_SUCCESS;
         ++which) {
        Decode(which, queue, connection, heap);
    }
    ks_hpdestroy(heap);
    return 0;
}
