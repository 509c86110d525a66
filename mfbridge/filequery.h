// The file query (operation 0x0006) for GnuCOBOL's indexed files, answered
// from the files themselves: GnuCOBOL's handler answers it without filling
// anything.
#pragma once

namespace ks::mfbridge {

// Fills the 64-bit File Control Description `fcd` of a closed file with
// what its files hold: organisation, record lengths and the key-definition
// block at its key-definition address (the block's first two bytes give the
// room there). Status "00", "35" when the file is missing, 9/100 when it is
// no indexed file of GnuCOBOL's, 9/071 or 9/072 when an alternate key's
// index and the records do not agree (keycheck.h), 9/105 when the block
// has no room.
void QueryIndexedFile(unsigned char* fcd);

// Whether the indexed file `fcd` names keeps keys other than its key block
// gives: more alternate key files than the block has alternate keys, or an
// alternate key whose duplicates differ. What tells only from the records
// (a key of the same duplicates in another place) is not seen. False for a
// file that is not there.
bool FileKeysDiffer(const unsigned char* fcd);

}  // namespace ks::mfbridge
