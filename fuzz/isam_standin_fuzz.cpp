// The stand-in ISAM library's file reader on arbitrary bytes: a two-byte
// length (least significant first), that many bytes as the description, the
// rest as data slots.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "standins/isam/isam_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size < 2) {
        return 0;
    }
    bytes.remove_prefix(2);
    std::size_t cut = std::min<std::size_t>(data[0] | (data[1] << 8), bytes.size());
    std::optional<ks::isam::Layout> layout = ks::isam::DecodeLayout(bytes.substr(0, cut));
    if (!layout) {
        return 0;
    }
    std::string_view slots = bytes.substr(cut);
    std::size_t slot_size = ks::isam::SlotSize(*layout);
    for (std::uint32_t recnum = 1; slots.size() >= slot_size; ++recnum) {
        auto record = ks::isam::DecodeSlot(*layout, recnum, slots.substr(0, slot_size));
        if (record && (record->size() < static_cast<std::size_t>(layout->minreclen) ||
                       record->size() > static_cast<std::size_t>(layout->maxreclen))) {
            __builtin_trap();
        }
        slots.remove_prefix(slot_size);
    }
    return 0;
}
