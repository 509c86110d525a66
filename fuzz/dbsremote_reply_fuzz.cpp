// Feeds arbitrary replies of a database service to the client's decoders of
// binding arrays and values. The caller's arrays
// and buffers are exactly as large as they say, so any write past them, and
// any change of capacity, namemax or size, shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/reply_server.h"
#include "generator/client/remote/dbsremote_codec.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every C type with an encoding, and one without, each with a buffer of
// its own of the size the entry gives.
constexpr std::int16_t kTypes[] = {1,  -2, 2,  4,  -16, -18, 5,  -15, -17, 7,   8,  9,
                                   91, 10, 92, 11, 93,  -11, -7, -28, -6,  -26, -25};

struct Array {
    std::vector<std::vector<unsigned char>> data;
    std::vector<std::vector<char>> names;
    std::vector<DBSBINDING_S> items;
    DBSBINDINGS_S bindings{};

    explicit Array(std::size_t capacity, std::size_t skew) {
        for (std::size_t i = 0; i < capacity; ++i) {
            const std::int16_t ctype = kTypes[(i + skew) % std::size(kTypes)];
            const auto size = static_cast<std::int32_t>(ctype == 1 || ctype == -2 ? 1 + i % 5 : 20);
            data.emplace_back(static_cast<std::size_t>(size));
            names.emplace_back(1 + i % 3);
        }
        for (std::size_t i = 0; i < capacity; ++i) {
            items.push_back({kTypes[(i + skew) % std::size(kTypes)], 0,
                             static_cast<std::int32_t>(names[i].size()), 0, names[i].data(),
                             static_cast<std::int32_t>(data[i].size()), 0, data[i].data()});
        }
        bindings = {static_cast<std::int32_t>(capacity), static_cast<std::int32_t>(capacity),
                    items.data()};
    }

    void Check(std::size_t capacity) const {
        Require(bindings.capacity == static_cast<std::int32_t>(capacity));
        for (std::size_t i = 0; i < items.size(); ++i) {
            Require(items[i].namemax == static_cast<std::int32_t>(names[i].size()));
            Require(items[i].size == static_cast<std::int32_t>(data[i].size()));
            Require(items[i].data == data[i].data() && items[i].name == names[i].data());
            Require(names[i].back() == '\0');
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static ks::fuzz::ReplyServer server(false);
    if (size < 2) {
        return 0;
    }
    ks::fuzz::ReplyConnection reply(
        server, std::string(reinterpret_cast<const char*>(input) + 2, size - 2));
    DBCHANDLE queue = reply.queue();
    DBCHANDLE connection = reply.connection();
    DBCHANDLE caller = DBCCreateMsgQueueS(nullptr);
    const std::size_t capacity = input[0] % 6;
    Array array(capacity, input[1]);
    const ks::client::WireLink link{queue, connection, nullptr};
    // Binding arrays and rows in turn, as the first byte says, until the
    // reply is used up or broken.
    for (int round = 0; connection != nullptr && link.ok() && round < 64; ++round) {
        if (((input[1] >> (round % 8)) & 1) != 0) {
            ks::client::ReceiveBindings(link, &array.bindings, true);
            array.bindings.count = static_cast<std::int32_t>(capacity);
        } else {
            ks::client::ReceiveValues(caller, link, &array.bindings, true);
        }
        array.Check(capacity);
    }
    DBCDestroyMsgQueueS(caller);
    return 0;
}
