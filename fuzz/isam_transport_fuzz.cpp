// The remote ISAM protocol's replies as a file server might send them, read
// through the transport's wire (see isam_exchanges.h):
// the server "SRV" of a private "kestrum.ini" answers every request with the
// input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/isam_exchanges.h"
#include "fuzz/served_profile.h"
#include "lib/remote/isam_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    setup.server.Set(std::string(reinterpret_cast<const char*>(data), size));
    if (auto wire = ks::remote::ConnectIsamServer("//SRV/f", "C-ISAM")) {
        ks::fuzz::ExchangeWithServer(*wire);
    }
    return 0;
}
