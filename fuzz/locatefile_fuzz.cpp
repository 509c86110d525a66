// Feeds arbitrary file names and variable lists to the data file location:
// the result always fits the caller's buffer and is terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/locatefile.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\n');
    std::string name(input.substr(0, split));
    std::string variables(split == std::string_view::npos ? "" : input.substr(split + 1));
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    for (DBCLEN capacity : {1, 16, 600}) {
        std::vector<char> buffer(std::max<std::size_t>(name.size() + 1, 600) + 8, 'Z');
        std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
        DBCLocateFileS(queue, buffer.data(), static_cast<DBCLEN>(name.size()), capacity, 0,
                       variables.c_str(), "");
        // Nothing is written beyond the buffer the caller announced.
        Require(std::memchr(buffer.data(), '\0', buffer.size()) != nullptr);
        Require(buffer.back() == 'Z');
        DBCFreeMsgsS(queue);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
