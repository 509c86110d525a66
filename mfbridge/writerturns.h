// GnuCOBOL's indexed files take one writer at a time: each open handle keeps
// pages in a cache of its own, so two handles writing one file lose records.
// Our opens for output, input-output or extend therefore take turns, through
// a lock on "<file>.lock" beside the data file, held from the open to the
// close: another handle, in this process or another, that opens the file for
// writing meanwhile is answered "record locked" (9/068). Deleting the file
// removes the lock file too.
#pragma once

namespace ks::mfbridge {

enum class Turn { kTaken, kBusy, kFailed };

// Before an open for writing of the file of `fcd`. Waits a quarter of a
// second at most: longer waits are the caller's, within its lock time-out.
// Nothing here throws: the handler entry calls these (kFailed without memory).
Turn TakeWriterTurn(const unsigned char* fcd) noexcept;
// After its close, or an open that failed.
void EndWriterTurn(const unsigned char* fcd) noexcept;
// After the file of `fcd` was deleted: its lock file goes with it.
void RemoveTurnFile(const unsigned char* fcd) noexcept;
// Whether `fcd` is open for writing with its turn.
bool HasWriterTurn(const unsigned char* fcd) noexcept;

}  // namespace ks::mfbridge
