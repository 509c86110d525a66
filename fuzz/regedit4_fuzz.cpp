// Feeds arbitrary text to the REGEDIT4 reader. What it accepts is written
// out and read back: the tree must come back the same, and writing it again
// must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/base/registry/regedit4.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (ks::reg::Hive hive : {ks::reg::Hive::kLocalMachine, ks::reg::Hive::kCurrentUser}) {
        ks::reg::KeyNode first;
        if (ks::reg::ParseRegedit4(text, hive, first)) {
            continue;
        }
        const std::string written = ks::reg::FormatRegedit4(first, hive);
        ks::reg::KeyNode second;
        Require(!ks::reg::ParseRegedit4(written, hive, second));
        Require(second == first);
        Require(ks::reg::FormatRegedit4(second, hive) == written);
    }
    return 0;
}
