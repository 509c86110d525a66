// The window tests' PNG reader on arbitrary bytes: it refuses or reads, and
// what it reads is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/windows/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto image = ks::test::DecodePng(bytes, &error);
    if (image) {
        const auto again = ks::test::DecodePng(ks::test::EncodePng(*image), &error);
        if (!again || again->pixels != image->pixels) {
            std::abort();
        }
    }
    return 0;
}
