// The Micro Focus handler binding: one entry in the calling form of the
// callable file handler, which carries out an operation on a local file
// through the handler entry of mfbridge32, bound at run time, and on a file
// of a file server through that server's "MicroFocus" service.
//
// While a file is open through this layer, the first four bytes of the
// handle field hold its slot number, big-endian; the handler's own handle is
// put there only for the length of each handler call. Every handler call of
// the process holds one mutex. Failures are statuses in the File Control
// Description: 9/2 no slot, 9/4 no file name, 9/13 no handler entry, 9/27
// the file server cannot be reached or a request or reply failed on the
// connection (the file then loses its slot), 9/100 an unknown code for a
// remote file, 9/105 no memory, 9/41 a local file plainly damaged (cut
// short, a page of zeros: lib/mf/filecheck), refused before the handler
// opens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

// Counts one use of the process record; 1 when it exists.
int ks_mfinit();
// Takes one use back and, at zero, closes every file, unbinds the handler
// and frees the process record. 0 when there was none.
int ks_mfterm();
// Carries out the operation `Opcode` (2 bytes, big-endian) on `Fcd`.
void ks_mfextfh(const KSBYTE_T* Opcode, MFFCD3* Fcd);
// The number of records of the file `Fcd` names (opened for input, read
// through, closed); 0 with a '9' status on failure.
std::int32_t ks_mfgetrecords(MFFCD3* Fcd);
// Options of remote files: option 1 with value 1 turns bulk reads on for a
// file opened for input, with 0 off. 1 when the option took effect; 0 for a
// local file or a file without a slot.
int ks_mfsetopt(const KSBYTE_T* Option, const KSBYTE_T* Value, MFFCD3* Fcd);

// Status numbers this layer sets after '9'.
namespace ks::mf {
inline constexpr KSBYTE_T kNoSlot = 2;
inline constexpr KSBYTE_T kNoFileName = 4;
inline constexpr KSBYTE_T kNoHandler = 13;
inline constexpr KSBYTE_T kNoConnection = 27;
inline constexpr KSBYTE_T kUnknownCode = 100;
inline constexpr KSBYTE_T kNoMemory = 105;
// A local file that is plainly damaged (cut short), refused at open; or an
// indexed file whose index leads a read back to records it read before.
inline constexpr KSBYTE_T kDamagedFile = 41;
// An indexed file with an index entry whose record is missing.
inline constexpr KSBYTE_T kEntryWithoutRecord = 71;
// An indexed file with a record missing from an alternate key's index.
inline constexpr KSBYTE_T kRecordWithoutEntry = 72;
// An indexed file with an alternate key's entry whose record holds another
// value of that key.
inline constexpr KSBYTE_T kEntryWithAnotherValue = 73;

// Reads by key `Key` (the description's key number, 1 or more: an
// alternate key) of the open local file `Fcd` put only that key's bytes into
// the record area where the bridge reads the file's trees itself; 0 reads
// whole records again. True where the bridge serves such reads; false for a
// remote file or a bridge without them, whose reads stay whole.
bool ReadKeysOnly(MFFCD3* Fcd, int Key);

// A read of the next record without a lock of the open local file `Fcd`,
// read key-only (ReadKeysOnly), that passes over the records whose key is
// the `Length` bytes of `Value`, counting them in `Passed`: the bridge reads
// each as that read would and stops at the first other one, read into the
// record area with its status as that read leaves it, or at the last record
// of a run it counted whole (`RunEnded`: that record is the one read and
// counted, none past it read). False, with nothing read, for a remote file
// or where the bridge does not read the file so.
bool ReadNextPassing(MFFCD3* Fcd, const KSBYTE_T* Value, std::size_t Length, std::uint64_t& Passed,
                     bool& RunEnded);

// A keyed read without a lock of the open local file `Fcd`, read key-only
// (ReadKeysOnly) by its key of reference, and where it reads a record the
// ReadNextPassing of the run of `Value` (`Length` bytes), in one call of
// the bridge: kPassed, or kRunEnded as ReadNextPassing's `RunEnded`, where
// both were made (the keyed read's outcome the entry of lib/mf/readahead.h
// in `First`, of `Room` bytes; the description holds the pass's);
// kReadAlone where the keyed read alone was, its outcome in the
// description; kNotMade, with nothing read, for a remote file or a bridge
// without it.
enum class KeyedPass { kNotMade, kReadAlone, kPassed, kRunEnded };
KeyedPass ReadByKeyPassing(MFFCD3* Fcd, const KSBYTE_T* Value, std::size_t Length,
                           std::uint64_t& Passed, KSBYTE_T* First, std::size_t Room);

// Reads of the next record without a lock of the open local file `Fcd`,
// made ahead by the bridge as each such read would be, into `Room`
// (`Capacity` bytes) as the entries of lib/mf/readahead.h, up to the first
// whose status is not "00". The entries written; 0, with nothing read, for a
// remote file or where the bridge does not read the file so (the handler
// then reads).
int ReadAhead(MFFCD3* Fcd, KSBYTE_T* Room, std::size_t Capacity);

// Why the last open or file query of this thread refused its local file as
// damaged (9/41), forgotten once taken; empty where that one did not refuse
// it.
std::string TakeDamageFound();

// Why no handler entry is bound, for the message of a 9/013: the library
// that did not load, the system's reason and the setting that names its
// file; empty while the handler is bound.
std::string HandlerProblem();
}  // namespace ks::mf
