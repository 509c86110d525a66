// The file name a File Control Description holds, as a path: without the
// quotes of a name with white space and without trailing blanks.
#pragma once

#include <string>

namespace ks::mfbridge {

std::string FcdFileName(const unsigned char* fcd);

}  // namespace ks::mfbridge
