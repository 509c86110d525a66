// Keys of the stand-in's indexes: a record's key bytes and its entries.
#include "standins/isam/isam_key.h"

#include <algorithm>
#include <cstdint>

#include "lib/base/platform/cisam.h"
#include "standins/isam/isam_index.h"

namespace ks::isam {

void MakeKey(const KeySpec& key, std::string_view record, std::string& bytes) {
    bytes.clear();
    for (const KeyPart& part : key.parts) {
        std::size_t first = bytes.size();
        bytes.append(record.substr(std::min(static_cast<std::size_t>(part.start), record.size()),
                                   static_cast<std::size_t>(part.length)));
        // A key is as long as its parts, whatever the record held of them.
        bytes.resize(first + static_cast<std::size_t>(part.length), '\0');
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
}

void MakeEntry(const KeySpec& key, std::string_view record, std::uint32_t recnum,
               std::string& entry) {
    MakeKey(key, record, entry);
    AppendRecordNumber(entry, recnum);
}

}  // namespace ks::isam
