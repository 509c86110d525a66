// The ISAM back end: one design serving the file types C-ISAM (7), D-ISAM
// (8), mbp-1K (4) and mbp-4K (5) through their ISAM call layers, each
// instance with its own mutex and status.
#pragma once

#include "lib/files/backend.h"

namespace ks::files {

// The back ends of the ISAM file types.
extern const BackEnd kCisamBackEnd;
extern const BackEnd kDisamBackEnd;
extern const BackEnd kMbp1kBackEnd;
extern const BackEnd kMbp4kBackEnd;

// How the back end pauses between two tries of a locked record or a busy
// open, in seconds (ks_sleep). Tests put a counting clock in; answers the
// previous one.
using IsamPause = void (*)(int seconds);
IsamPause SetIsamPause(IsamPause pause);

}  // namespace ks::files
