// The records of a data file held in memory side by side.
#include "standins/isam/isam_records.h"

#include <stdexcept>

namespace ks::isam {

void RecordStore::Put(std::uint32_t recnum, std::string_view record) {
    if (record.empty() || record.size() > width_) {
        throw std::length_error("a record of no bytes or longer than the file's records");
    }
    char* place = Place(recnum);
    const auto length = static_cast<Length>(record.size());
    std::memcpy(place, &length, sizeof length);
    std::memcpy(place + sizeof length, record.data(), record.size());
}

}  // namespace ks::isam
