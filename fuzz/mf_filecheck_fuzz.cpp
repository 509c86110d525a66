// Feeds arbitrary bytes to the damage checks of a data file: its first page,
// a header of any content against sizes around what it gives, and its pages
// read through at any page size, first page number and byte order. Nothing
// reads past its input, and no size overflows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lib/mf/filecheck/filecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::uint64_t file_size = size;
    if (size >= ks::mf::kBerkeleyDbHead + sizeof file_size) {
        std::memcpy(&file_size, data + ks::mf::kBerkeleyDbHead, sizeof file_size);
    }
    ks::mf::BerkeleyDbDamage(bytes, file_size);
    ks::mf::BerkeleyDbDamage(bytes.substr(0, ks::mf::kBerkeleyDbHead), size);
    ks::mf::FixedRecordDamage(file_size, static_cast<std::uint32_t>(size));
    if (size >= 1) {
        const std::uint32_t page_size = std::uint32_t{1} << (data[0] % 17);
        ks::mf::BerkeleyDbPageDamage(bytes.substr(1), file_size, page_size, (data[0] & 0x80) != 0);
    }
    return 0;
}
