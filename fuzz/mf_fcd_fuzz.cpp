// Feeds arbitrary bytes to what the Micro Focus back end reads from outside:
// key blocks and 100-byte FCD images from a handler or server, and the
// attribute and mode strings of a file. Nothing reads past its input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/fcdwire.h"
#include "lib/mf/keyblock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<KSBYTE_T> bytes(data, data + size);
    const auto keys = ks::mf::ReadKeyBlock(bytes.data(), bytes.size());
    if (!keys.empty()) {
        ks::mf::BuildKeyBlock(keys);
    }
    ks::mf::WireKeyBlock(bytes.data(), bytes.size());

    ks::mf::WireFcd wire{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), wire.size()), wire.begin());
    MFFCD3 fcd{};
    ks::mf::FromWireFcd(wire, fcd);
    ks::mf::ToWireFcd(fcd);

    const std::string text(bytes.begin(), bytes.end());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (auto file = ks::files::mf::PrepareFile(queue, "fuzz.dat", text.c_str())) {
        ks::files::mf::SetMode(queue, *file, text.c_str());
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
