// Without Berkeley DB's headers the file query is refused as before, and
// only the number of a file's keys is held against its key block.
#include "mfbridge/filequery.h"

#include <sys/stat.h>

#include <string>

#include "mfbridge/fcd/fcdname.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {

bool FileKeysDiffer(const unsigned char* fcd) {
    const std::uint32_t keys = KeyCount(fcd);
    struct stat status {};
    const std::string beyond = FcdFileName(fcd) + "." + std::to_string(keys);
    return keys > 0 && ::stat(beyond.c_str(), &status) == 0;
}

void QueryIndexedFile(unsigned char* fcd) {
    fcd[0] = '9';
    fcd[1] = 100;
}

}  // namespace ks::mfbridge
