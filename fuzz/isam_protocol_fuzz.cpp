// The remote ISAM protocol's replies as a file server might send them,
// read from a byte buffer (see isam_exchanges.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/isam_exchanges.h"
#include "tests/isam/bytes_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ks::test::BytesWire wire(std::string(reinterpret_cast<const char*>(data), size));
    ks::fuzz::ExchangeWithServer(wire);
    return 0;
}
