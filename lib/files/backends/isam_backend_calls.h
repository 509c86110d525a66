// The call layers of the four ISAM file types, for the ISAM back end.
#pragma once

#include "lib/files/backends/isam_backend_file.h"

namespace ks::files::isam {

extern const CallLayer kCisamCalls;
extern const CallLayer kDisamCalls;
extern const CallLayer kMbp1kCalls;
extern const CallLayer kMbp4kCalls;

}  // namespace ks::files::isam
