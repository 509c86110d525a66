// The file name of a File Control Description as a path: trailing blanks and quotes taken off.
#include "mfbridge/fcd/fcdname.h"

#include <cstring>

#include "mfbridge/fcd/fcd3offsets.h"

namespace ks::mfbridge {

std::string FcdFileName(const unsigned char* fcd) {
    const char* address = nullptr;
    std::memcpy(&address, fcd + fcd3::kNameAddress, sizeof address);
    const std::size_t length = fcd[fcd3::kNameLength] << 8 | fcd[fcd3::kNameLength + 1];
    std::string name = address == nullptr ? std::string() : std::string(address, length);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    return name;
}

}  // namespace ks::mfbridge
