// Without Berkeley DB's headers the file query is refused as before.
#include "mfbridge/filequery.h"

namespace ks::mfbridge {

void QueryIndexedFile(unsigned char* fcd) {
    fcd[0] = '9';
    fcd[1] = 100;
}

}  // namespace ks::mfbridge
