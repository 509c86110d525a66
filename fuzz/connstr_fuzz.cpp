// Arbitrary connection strings through the transport facade and the
// protocol modules' readers: the protocol, pooling of equal strings, the
// environment's attributes, the last "Path" or "Command" cut to its buffer,
// the numbers of "ReceiveTimeout" and "PacketSize", and the detached
// server's command line split into arguments. Every protocol's module is an
// in-memory stand-in, so nothing is connected to or started.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_reply.h"
#include "lib/base/platform/process/childprocess.h"
#include "lib/comm/comm.h"
#include "lib/comm/connstr.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsCommand(std::string_view keyword) {
    return keyword == "Command";
}

bool IsPath(std::string_view keyword) {
    return keyword == "Path";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::MemoryReply local(ks::comm::kProtocolLocal);
    static ks::fuzz::MemoryReply tcp(ks::comm::kProtocolTcp);
    static ks::fuzz::MemoryReply detached(ks::comm::kProtocolDetachedServer);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto length = static_cast<DBCLEN>(text.size());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);

    // As the environment's attributes, then as a connection string twice:
    // the second connect finds the first in the pool.
    DBCHANDLE env = COMMAllocEnvS(queue, text.c_str(), length);
    DBCFreeMsgsS(queue);
    if (env == nullptr) {
        env = COMMAllocEnvS(queue, nullptr, 0);
    }
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    DBCHANDLE one = COMMConnectS(queue, env, text.c_str(), length, &first);
    DBCHANDLE two = COMMConnectS(queue, env, text.c_str(), length, &second);
    Require((one == nullptr) == (two == nullptr));
    Require(one == nullptr || one != two || second == first + 1);
    COMMDisconnectS(queue, two);
    COMMDisconnectS(queue, one);
    COMMFreeEnvS(queue, env);
    DBCFreeMsgsS(queue);

    // The modules' own readers.
    ks::comm::ParsedAttributes attributes;
    if (attributes.Parse(queue, 2048, text.c_str(), length)) {
        attributes.ForEachValue(
            [](std::string_view, std::string_view value) { ks::comm::DecimalValue(value); });
    }
    std::string value;
    for (std::size_t capacity : {1u, 8u, 2000u}) {
        if (ks::comm::LastAttributeValue(queue, text.c_str(), length, IsPath, capacity, value)) {
            Require(value.size() < capacity);
        }
        if (ks::comm::LastAttributeValue(queue, text.c_str(), length, IsCommand, capacity, value)) {
            Require(value.size() < capacity);
            for (const std::string& argument : ks::os::SplitCommandLine(value)) {
                Require(argument.size() <= value.size());
            }
        }
        DBCFreeMsgsS(queue);
    }
    for (const std::string& argument : ks::os::SplitCommandLine(text)) {
        Require(argument.size() <= text.size());
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
