// A file server's replies to a directory listing as one might send them:
// the listing of "//SRV/dir/" opened, read to its end (the first byte of
// the input caps how many entries are read) and closed, every reply being
// the fuzzer's bytes. Entries must come out terminated inside their
// buffers, with known types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/served_profile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/browse/browser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    PBROWSEHANDLE handle = BrowseOpenS(queue, "//SRV/dir/", DBC_NTS);
    BROWSEENTRY entry{};
    for (int read = 0; read < 300 + data[0] && BrowseNextS(queue, handle, &entry) == DBC_SUCCESS; ++read) {
        if (std::memchr(entry.name, '\0', sizeof entry.name) == nullptr || entry.type > BROWSE_CONNECTIONS) {
            std::abort();
        }
    }
    BrowseCloseS(queue, handle);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
