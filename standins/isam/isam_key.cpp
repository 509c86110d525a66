// Keys of the stand-in's indexes: a record's key bytes and lookups in one index.
#include "standins/isam/isam_key.h"

#include <cstdint>

#include "lib/base/platform/cisam.h"

namespace ks::isam {

std::string MakeKey(const KeySpec& key, std::string_view record) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(key.length()));
    for (const KeyPart& part : key.parts) {
        std::size_t first = bytes.size();
        bytes.append(record.substr(static_cast<std::size_t>(part.start),
                                   static_cast<std::size_t>(part.length)));
        int type = part.type & cisam::kTypeMask;
        if (type == cisam::kIntType || type == cisam::kLongType) {
            bytes[first] = static_cast<char>(bytes[first] ^ 0x80);
        }
        if ((part.type & cisam::kDescending) != 0) {
            for (std::size_t i = first; i < bytes.size(); ++i) {
                bytes[i] = static_cast<char>(~bytes[i]);
            }
        }
    }
    return bytes;
}

EntrySet::const_iterator FindFrom(const EntrySet& entries, const Entry& probe, bool or_equal) {
    if (or_equal) {
        return entries.lower_bound(probe);
    }
    // The smallest text above every text that begins with the probe's.
    Entry above{probe.first, 0};
    std::string& text = above.first;
    while (!text.empty() && static_cast<unsigned char>(text.back()) == 0xff) {
        text.pop_back();
    }
    if (text.empty()) {
        return entries.end();
    }
    text.back() = static_cast<char>(static_cast<unsigned char>(text.back()) + 1);
    return entries.lower_bound(above);
}

}  // namespace ks::isam
