// Reads of the next record by an alternate key with duplicates. GnuCOBOL's
// handler finds its place again at every such read by walking that key's
// run of equal values from its first entry to the record read last: a run
// of n records costs n * n / 2 steps (2,000 records of one value took half
// a second, 16,000 half a minute). Once the handler has read a record by
// such a key, the reads of the next record that follow walk the key's tree
// here, one entry each, and the handler reads each entry's record by its
// primary key.
//
// Only where the walk sees what the handler sees: a file open for input,
// named by an absolute path, whose primary key has one part. Anything else,
// or an entry the walk cannot find again, is left to the handler.
#pragma once

#include <cstdint>

#include "mfbridge/splitkeyread.h"

namespace ks::mfbridge {

// Before the handler runs `code` on `fcd`: a read of the next record that
// follows a record read by an alternate key with duplicates is answered
// here, with `call` (the handler, without the read-order check) reading the
// record by its primary key; true then, with the status set: "00", "10" at
// the end of the key's tree, "23" for an entry whose record is missing, 9/105
// without memory.
bool ReadNextOfRun(std::uint16_t code, unsigned char* fcd, HandlerCall call) noexcept;

// After the handler ran `code` on `fcd` (not after ReadNextOfRun): notes a
// record read by an alternate key with duplicates; every other call ends
// the walk, and a close closes its tree.
void AfterHandler(std::uint16_t code, const unsigned char* fcd) noexcept;

}  // namespace ks::mfbridge
