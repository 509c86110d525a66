// The handler entry over GnuCOBOL's callable file handler. The run time is
// started once, and every call goes through the COBOL module of fhcall.cbl.
//
// What GnuCOBOL's handler cannot do is refused with the status 9/100 before
// it reaches it: relative files (opening one crashes it). A key of several
// parts it looks up and positions by its first part only: a keyed read by
// one reads on through that part's group to the record holding every part,
// and a start reads ahead to the record it should position at, a less one
// through the group to its last record before the key (splitkeyread.h).
// A rewrite of a variable record takes the length asked for
// (rewritelength.h). The file query, which it answers "00" without
// describing anything, is answered from the files themselves. Reads on
// through a damaged file end with an error instead of going round in a loop
// (readorder.h).
//
// Its handler takes no record locks. Our opens for writing take turns
// instead (writerturns.h): a file open for writing is ours alone among our
// handles, so a read with a lock on it keeps every other writer of ours
// out, and such reads are passed on. A read with a lock on a file open for
// input only would keep nobody out, and stays refused. A file whose writer
// of ours died while it had the file open is held whole before it is read
// or written again, and refused while it is damaged (writermark.h).

#include <cstdint>
#include <cstring>
#include <mutex>

#include "lib/mf/readahead.h"
#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/fcd/opcodekinds.h"
#include "mfbridge/filequery.h"
#include "mfbridge/hostsignals.h"
#include "mfbridge/reads/keyparts.h"
#include "mfbridge/reads/readorder.h"
#include "mfbridge/reads/splitkeyread.h"
#include "mfbridge/reads/treewalk.h"
#include "mfbridge/rewritelength.h"
#include "mfbridge/writermark.h"
#include "mfbridge/writerturns.h"

extern "C" {
void cob_init(int argc, char** argv);
int KSFHCALL(unsigned char* opcode, unsigned char* fcd);
}

namespace {

using namespace ks::mfbridge::fcd3;

// The second status byte after '9' of a record another writer holds.
constexpr unsigned char kRecordLocked = 68;

// Output, input-output, extend and output without rewind.
bool IsOpenForWriting(std::uint16_t code) {
    return code == 0xFA01 || code == 0xFA02 || code == 0xFA03 || code == 0xFA05;
}

constexpr std::uint16_t kStartEqual = 0xFAE9;
constexpr std::uint16_t kOpenOutput = 0xFA01;
constexpr std::uint16_t kOpenOutputNoRewind = 0xFA05;
// The second status byte after '9' of a file whose keys its description
// lacks ("record length or key data inconsistency").
constexpr unsigned char kKeysLacking = 139;
constexpr std::uint16_t kDeleteFile = 0xFAF8;
// GnuCOBOL's code for Micro Focus's START EQUAL (see CallHandler).
constexpr std::uint16_t kGnuCobolStartEqual = 0xFAE8;

// GnuCOBOL takes the access mode only by its exact value: with the user
// status bit set it leaves the file without one, and then refuses a write
// after an open for extend (48). It sees the mode without that bit.
void CallGnuCobol(std::uint16_t code, unsigned char* fcd) {
    unsigned char opcode[2] = {static_cast<unsigned char>(code >> 8),
                               static_cast<unsigned char>(code & 0xFF)};
    const unsigned char user_status = fcd[kAccessMode] & kUserStatus;
    fcd[kAccessMode] &= static_cast<unsigned char>(~kUserStatus);
    ks::mfbridge::BeforeCall(code, fcd);
    KSFHCALL(opcode, fcd);
    ks::mfbridge::NoteReadLength(code, fcd);
    ks::mfbridge::AfterCall(code, fcd);
    fcd[kAccessMode] |= user_status;
}

constexpr std::uint16_t kStartGreater = 0xFAEA;
constexpr std::uint16_t kStartGreaterOrEqual = 0xFAEB;
constexpr std::uint16_t kReadNextNoLock = 0xFA8D;
constexpr std::uint16_t kStartLess = 0xFAFE;
constexpr std::uint16_t kStartLessOrEqual = 0xFAFF;

// Equal, greater and greater-or-equal starts: those that position at or
// after the key.
bool IsStartAfter(std::uint16_t code) {
    return code == kStartEqual || code == kStartGreater || code == kStartGreaterOrEqual;
}

ks::mfbridge::Relation RelationOf(std::uint16_t start) {
    return start == kStartEqual     ? ks::mfbridge::Relation::kEqual
           : start == kStartGreater ? ks::mfbridge::Relation::kGreater
                                    : ks::mfbridge::Relation::kGreaterOrEqual;
}

bool Unsupported(std::uint16_t code, const unsigned char* fcd) {
    const bool locked_read = code >= 0xFAD8 && code <= 0xFADB;
    return (locked_read && !ks::mfbridge::HasWriterTurn(fcd)) ||
           (ks::mfbridge::IsOpenCode(code) && fcd[kOrganization] == kRelative);
}

// The read of the next record with the same locking as keyed read `code`;
// 0 when `code` is not a keyed read.
std::uint16_t NextReadOf(std::uint16_t code) {
    switch (code) {
        case 0xFAF6:  // read by key
            return 0xFAF5;
        case 0xFA8E:  // read by key, no lock
            return kReadNextNoLock;
        case 0xFADA:  // read by key with lock
            return 0xFAD8;
        case 0xFADB:  // read by key, lock kept
            return 0xFAD9;
        default:
            return 0;
    }
}

void SetStatus(unsigned char* fcd, unsigned char first, unsigned char second) {
    fcd[kStatus] = first;
    fcd[kStatus + 1] = second;
}

// An open for writing (but for output, which makes the file anew) of an
// indexed file that keeps other keys than the description gives (one more,
// say, since its program made it anew): GnuCOBOL would keep the indexes it
// is given and leave the others behind.
bool LacksKeys(std::uint16_t code, const unsigned char* fcd) {
    return code != kOpenOutput && fcd[kOrganization] == kIndexed &&
           ks::mfbridge::FileKeysDiffer(fcd);
}

// Where a writer of ours that died left the file of `fcd` damaged (writermark.h):
// the damage as its status, and true.
bool RefusedAsLeftBehind(unsigned char* fcd) {
    const unsigned char damage = ks::mfbridge::DamageLeftBehind(fcd);
    if (damage != 0) {
        SetStatus(fcd, '9', damage);
    }
    return damage != 0;
}

// An open of an indexed file for input, and a start or keyed read by an
// alternate key of one open without a writer's turn (a handle kept open
// from statement to statement): a writer that died meanwhile may have left
// that key's index at odds with the records. A primary key's reads find the
// records themselves; a writer is held once its turn is taken.
bool HeldForAWriterGone(std::uint16_t code, const unsigned char* fcd) {
    if (fcd[kOrganization] != kIndexed) {
        return false;
    }
    if (ks::mfbridge::IsOpenCode(code)) {
        return !IsOpenForWriting(code);
    }
    return (ks::mfbridge::IsStartCode(code) || ks::mfbridge::IsKeyedReadCode(code)) &&
           ks::mfbridge::BigEndian(fcd + kKeyId, 2) != 0 && !ks::mfbridge::HasWriterTurn(fcd);
}

// With the writer's turn of `fcd` taken for an open by `code`: the file a
// writer that died left is held first (an open for output makes it anew),
// then marked as written (an indexed file: no other is held). False, with the turn ended and the
// status set, where it is damaged or cannot be marked.
bool MarkedForWriting(std::uint16_t code, unsigned char* fcd) {
    if (fcd[kOrganization] != kIndexed) {
        return true;
    }
    const bool made_anew = code == kOpenOutput || code == kOpenOutputNoRewind;
    if (!made_anew && RefusedAsLeftBehind(fcd)) {
        ks::mfbridge::EndWriterTurn(fcd);
        return false;
    }
    if (!ks::mfbridge::MarkWriting(fcd)) {  // as where the lock file cannot be made
        ks::mfbridge::EndWriterTurn(fcd);
        SetStatus(fcd, '3', '7');
        return false;
    }
    return true;
}

void CallHandlerAlone(std::uint16_t code, unsigned char* fcd) {
    if (Unsupported(code, fcd)) {
        SetStatus(fcd, '9', kUnsupported);
        return;
    }
    if (code == 0x0006) {
        ks::mfbridge::QueryIndexedFile(fcd);
        return;
    }
    const bool writing = IsOpenForWriting(code);
    if (writing && LacksKeys(code, fcd)) {
        SetStatus(fcd, '9', kKeysLacking);
        return;
    }
    if (writing) {
        switch (ks::mfbridge::TakeWriterTurn(fcd)) {
            case ks::mfbridge::Turn::kBusy:
                SetStatus(fcd, '9', kRecordLocked);
                return;
            case ks::mfbridge::Turn::kFailed:  // the lock file cannot be made
                SetStatus(fcd, '3', '7');
                return;
            case ks::mfbridge::Turn::kTaken:
                break;
        }
        if (!MarkedForWriting(code, fcd)) {
            return;
        }
    }
    static std::once_flag started;
    std::call_once(started, [] {
        // In a COBOL program the run time is up already and this changes
        // nothing; elsewhere the application keeps its signals.
        const ks::mfbridge::HostSignals host;
        cob_init(0, nullptr);
    });
    if (ks::mfbridge::HeldRead(ks::mfbridge::IsNextReadCode(code), fcd)) {
        return;
    }
    const std::uint16_t next = NextReadOf(code);
    const bool before = code == kStartLess || code == kStartLessOrEqual;
    if ((next != 0 || before || IsStartAfter(code)) && ks::mfbridge::SplitKey(fcd)) {
        if (next != 0) {
            ks::mfbridge::ReadBySplitKey(kStartGreaterOrEqual, next, fcd, CallGnuCobol);
        } else if (before) {
            ks::mfbridge::StartBeforeSplitKey(
                code == kStartLess ? ks::mfbridge::Relation::kLess
                                   : ks::mfbridge::Relation::kLessOrEqual,
                kStartGreaterOrEqual, kReadNextNoLock, kStartLess, fcd, CallGnuCobol);
        } else {
            ks::mfbridge::StartBySplitKey(RelationOf(code), kStartGreaterOrEqual, kReadNextNoLock,
                                          fcd, CallGnuCobol);
        }
        return;
    }
    // Micro Focus's START EQUAL (0xFAE9) is GnuCOBOL's 0xFAE8: GnuCOBOL
    // takes 0xFAE9 as its equal-to-any start, which answers "00" where no
    // record has the key and leaves the position where it was.
    if (code == ks::mf::op::kRewrite) {
        ks::mfbridge::RewriteAtLength(code, fcd, CallGnuCobol);
    } else {
        CallGnuCobol(code == kStartEqual ? kGnuCobolStartEqual : code, fcd);
    }
    const bool failed = fcd[kStatus] != '0';
    if ((writing && failed) || (ks::mfbridge::IsCloseCode(code) && !failed)) {
        ks::mfbridge::UnmarkWriting(fcd);
    }
    if ((writing && failed) || ks::mfbridge::IsCloseCode(code)) {
        ks::mfbridge::EndWriterTurn(fcd);
    }
    if (code == kDeleteFile && !failed) {
        ks::mfbridge::RemoveTurnFile(fcd);
        ks::mfbridge::RemoveWritingMark(fcd);
    }
}

// What the walk read for `code` is held against the key order as the
// handler's reads are.
void HoldWalkedRead(std::uint16_t code, unsigned char* fcd) {
    ks::mfbridge::BeforeCall(code, fcd);
    ks::mfbridge::AfterCall(code, fcd);
}

void HoldWalkedNextRead(unsigned char* fcd) {
    HoldWalkedRead(kReadNextNoLock, fcd);
}

// After the walk answered `code`: a record a start by a split key held is
// passed by the walk's place.
void AfterWalk(std::uint16_t code, unsigned char* fcd) {
    ks::mfbridge::HeldRead(false, fcd);
    HoldWalkedRead(code, fcd);
}

// Keyed reads, starts and reads of the next record of a file open for
// input walk its trees (treewalk.h).
void CallHandler(unsigned char* opcode, unsigned char* fcd) {
    const auto code = static_cast<std::uint16_t>(opcode[0] << 8 | opcode[1]);
    if (HeldForAWriterGone(code, fcd) && RefusedAsLeftBehind(fcd)) {
        return;
    }
    if (ks::mfbridge::ReadByWalk(code, fcd)) {
        AfterWalk(code, fcd);
        return;
    }
    CallHandlerAlone(code, fcd);
    ks::mfbridge::AfterHandler(code, fcd);
}

// The room of a read ahead as its entries fill it (lib/mf/readahead.h).
struct AheadRoom {
    unsigned char* room = nullptr;
    std::size_t capacity = 0;
    std::uint32_t longest = 0;  // the file's longest record
    const unsigned char* area = nullptr;
    std::size_t used = 0;
    int count = 0;                             // the entries written
    ks::mfbridge::ReadOrder* order = nullptr;  // the reads are held against, once found
};

// After a read of the next record the walk made, as AfterWalk: its entry
// into the room. Whether another read follows: this one read a whole
// record, and an entry of the longest record still fits. A record held by
// a start can be passed by the first read alone, and the read order stays
// the one found at the first.
bool PutAheadRead(void* context, unsigned char* fcd) {
    AheadRoom& ahead = *static_cast<AheadRoom*>(context);
    if (ahead.count == 0) {
        ks::mfbridge::HeldRead(false, fcd);
        ahead.order = ks::mfbridge::NextReadOrder(fcd);
    }
    ks::mfbridge::AfterNextRead(ahead.order, fcd);
    const bool read = fcd[kStatus] == '0';
    const std::uint32_t length = read ? ks::mfbridge::BigEndian(fcd + kCurrentLength, 4) : 0;
    if (length > ahead.longest) {
        SetStatus(fcd, '3', '0');  // as the walk answers a record longer than the file's
    }
    const bool whole = read && length <= ahead.longest;
    ks::mf::PutAheadEntry(ahead.room + ahead.used, fcd + kStatus, ahead.area, whole ? length : 0);
    ahead.used += ks::mf::AheadEntrySize(whole ? length : 0);
    ++ahead.count;
    return whole && ahead.capacity - ahead.used >= ks::mf::AheadEntrySize(ahead.longest);
}

// Reads of the next record without a lock, each one as CallHandler makes
// it where the walk answers it, into `room` (`capacity` bytes) as the
// entries of readahead.h, while an entry of the longest record fits; the
// first read whose status is not "00" is the last. The records read.
int ReadAheadByWalk(unsigned char* fcd, unsigned char* room, std::size_t capacity) {
    AheadRoom ahead;
    ahead.room = room;
    ahead.capacity = capacity;
    ahead.longest = ks::mfbridge::BigEndian(fcd + kMaxLength, 4);
    ahead.area = ks::mfbridge::RecordArea(fcd);
    if (ahead.area == nullptr || capacity < ks::mf::AheadEntrySize(ahead.longest)) {
        return 0;
    }
    ks::mfbridge::ReadNextRunByWalk(fcd, PutAheadRead, &ahead);
    return ahead.count;
}

}  // namespace

extern "C" KS_EXPORT void FHREDIR(unsigned char* opcode, unsigned char* fcd) {
    CallHandler(opcode, fcd);
}

// Reads by alternate key `key` of the file of `fcd` put that key's bytes
// alone where the bridge reads the file's trees itself (treewalk.h); 0 for
// whole records again. 1 where the bridge serves such reads, else 0 (the
// handler then reads whole records). Called under the caller's handler lock.
extern "C" KS_EXPORT int KSKEYREADS(unsigned char* fcd, int key) {
    return key >= 0 && ks::mfbridge::ReadKeysOnly(fcd, static_cast<std::uint32_t>(key)) ? 1 : 0;
}

// Reads on through the file of `fcd` as reads of the next record without a
// lock do, passing over the entries of the alternate key read key-only whose
// key bytes are the `length` bytes of `value`, each counted in `*passed`
// (treewalk.h); the first other one is read, with its status. 1 where the
// bridge walked so; 2 where it passed a run it counted whole and stopped at
// its last entry, the one read, with no entry past the run read; else 0
// with nothing read. Called under the caller's handler lock.
extern "C" KS_EXPORT int KSREADPASSING(unsigned char* fcd, const unsigned char* value, int length,
                                       std::uint64_t* passed) {
    bool run_ended = false;
    if (length <= 0 || passed == nullptr ||
        !ks::mfbridge::ReadPassingByWalk(fcd, value, static_cast<std::size_t>(length), *passed,
                                         HoldWalkedNextRead, run_ended)) {
        return 0;
    }
    ks::mfbridge::HeldRead(false, fcd);
    return run_ended ? 2 : 1;
}

// A keyed read without a lock of the file of `fcd`, as FHREDIR makes it,
// and where it reads a record, the read on of KSREADPASSING passing the run
// of `value` (the `length` bytes of the key of reference sought), both
// under the caller's one handler lock. Where the pass is made, the keyed
// read's outcome goes into `first` (`room` bytes) as an entry of
// lib/mf/readahead.h (its status "00", its length and that many bytes of
// the record area), the description holds the pass's outcome, and the
// answer is KSREADPASSING's (1, or 2 where the run ended); 0 where the
// keyed read alone was made, its outcome in the description.
extern "C" KS_EXPORT int KSREADKEYPASSING(unsigned char* fcd, const unsigned char* value,
                                          int length, std::uint64_t* passed, unsigned char* first,
                                          int room) {
    unsigned char opcode[2] = {ks::mf::op::kReadKey >> 8, ks::mf::op::kReadKey & 0xFF};
    FHREDIR(opcode, fcd);
    const unsigned char* area = ks::mfbridge::RecordArea(fcd);
    const std::uint32_t read = ks::mfbridge::BigEndian(fcd + kCurrentLength, 4);
    if (fcd[kStatus] != '0' || fcd[kStatus + 1] != '0' || area == nullptr || first == nullptr ||
        room < 0 || static_cast<std::size_t>(room) < ks::mf::AheadEntrySize(read)) {
        return 0;
    }
    ks::mf::PutAheadEntry(first, fcd + kStatus, area, read);
    return KSREADPASSING(fcd, value, length, passed);
}

// Reads on through the file of `fcd` as reads of the next record without a
// lock do, where the walk answers them (treewalk.h): each record read goes
// into `room` (`capacity` bytes) as an entry of lib/mf/readahead.h, while
// an entry of the longest record still fits, up to the first read whose
// status is not "00", whose entry is the last. The entries written; 0, with
// nothing read, where the walk does not answer the next read (the handler
// entry then reads it). Called under the caller's handler lock.
extern "C" KS_EXPORT int KSREADAHEAD(unsigned char* fcd, unsigned char* room, int capacity) {
    if (fcd == nullptr || room == nullptr || capacity <= 0) {
        return 0;
    }
    return ReadAheadByWalk(fcd, room, static_cast<std::size_t>(capacity));
}
