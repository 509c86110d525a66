// Files the file specification does not map stay the COBOL run time's own.
// A run time that hands every file of a program to this handler (GnuCOBOL
// with -fcallfh) gets back the operations on those files: they go to its
// own callable file handler (EXTFH) when the process has one.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

namespace ks::fh {

// True when the run time's own file handler carried out the operation: an
// OPEN of a name without a file specification, and every later operation
// on that FCD up to its CLOSE.
bool PassedToRunTime(std::uint16_t code, KSBYTE_T* opcode, MFFCD3* fcd);

}  // namespace ks::fh
