// The Micro Focus back end's record of one file and its preparation from the
// layer's attribute and mode strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/files/backends/mf_held_pass.h"
#include "lib/files/keyreads.h"
#include "lib/mf/fcd.h"
#include "lib/mf/fcdpool.h"
#include "lib/mf/keyblock.h"

namespace ks::files::mf {

inline constexpr KSBYTE_T kOrganizationLineSequential = 0;
inline constexpr KSBYTE_T kOrganizationRelative = 3;

struct NamedValue {
    const char* name;
    KSBYTE_T value;
};

// The file formats of "Format"; unlisted values read back as "Default".
inline constexpr NamedValue kFormatNames[] = {{"Default", 0},
                                              {"C-ISAM", 1},
                                              {"Level II", 2},
                                              {"This System", 3},
                                              {"IDXFORMAT(4)", 4},
                                              {"Btrieve with ANSI", 5},
                                              {"Btrieve without ANSI", 6},
                                              {"IDXFORMAT(8)", 8},
                                              {"Print", 11}};

// GnuCOBOL's handler keeps what it learnt about a file with the address of
// its File Control Description. So a record is prepared in `draft`, and only
// before its first handler call does it settle in a pooled block whose
// earlier files had exactly the same name, settings and keys.
struct MfFile {
    MfFile() = default;
    MfFile(const MfFile&) = delete;
    MfFile& operator=(const MfFile&) = delete;
    ~MfFile() { ks::mf::ReleaseFcdBlock(block); }

    MFFCD3* fcd() { return block == nullptr ? &draft : &block->fcd; }
    ks::mf::Fcd view() { return ks::mf::Fcd(fcd()); }
    // Moves the draft into its block; false without memory.
    bool Settle();

    // The key block the handler gets, and the keys it holds, read from it
    // when it is set: reads and starts look them up on every call.
    const std::vector<KSBYTE_T>& keys() const { return keys_; }
    const std::vector<ks::mf::KeyDefinition>& KeyDefinitions() const { return key_definitions_; }
    void SetKeys(std::vector<KSBYTE_T> key_block);

    std::string filename;      // as the layer gave it, for messages
    std::string handler_name;  // as the handler gets it
    MFFCD3 draft{};
    ks::mf::FcdBlock* block = nullptr;
    int timeout = 0;
    int autocommit = 1;
    int retry_timeout = 0;
    int remaining_time = 0;
    std::uint16_t opcode = 0;  // the open code "Mode" chose
    // Reads give the caller only this key's components (from 1; 0: whole
    // records): MFReadKeysOnly.
    std::uint32_t key_only = 0;
    // The key value a passing read compares (MFReadNextPassing), its room
    // kept, and the spans last found to be exactly key `passing_key`'s bytes.
    std::vector<KSBYTE_T> passing_value;
    std::vector<RecordSpan> passing_spans;
    std::uint32_t passing_key = 0;
    // The pass made with the last keyed read, for the passing read after it.
    HeldPass held;
    // Reads of the next record without a lock that the bridge made ahead
    // (lib/mf/readahead.h): `ahead_left` entries from `ahead_at`, handed out
    // one such read at a time; any handler call drops them.
    std::vector<KSBYTE_T> ahead;
    std::size_t ahead_at = 0;
    int ahead_left = 0;
    std::size_t ahead_room = 0;     // the room the next read ahead fills
    std::uint32_t plain_reads = 0;  // such reads the handler made in a row
    // The record the last read handed out from `ahead`, which CopyRead
    // takes instead of the record area; null after a handler call.
    const KSBYTE_T* read_from = nullptr;
    std::uint32_t read_length = 0;

  private:
    std::vector<KSBYTE_T> keys_;
    std::vector<ks::mf::KeyDefinition> key_definitions_;
};

// The name handed to the handler: between double quotes when it holds white
// space.
std::string HandlerFileName(const std::string& name);

// A file record with the name and the attributes applied (and the key block
// built), or null with a message. `keys_buffer` > 0 gives a zeroed key block
// of that size instead, for the handler to fill.
std::unique_ptr<MfFile> PrepareFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                                    const KSTCHAR_T* Attributes, std::size_t keys_buffer = 0);
// Applies the mode string (open and record count).
void SetMode(DBCHANDLE hMsgQueue, MfFile& file, const KSTCHAR_T* Mode);

// The file query of the back end (mf_backend_info.cpp).
DBCRETURN MFGetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, KSTCHAR_T* Attributes,
                         int* cAttributesMax);
// The file query: a record whose key block the handler filled; null when it
// did not answer "00" (with a message where the record could not be made,
// and where the file is damaged).
std::unique_ptr<MfFile> QueryFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName);
// ", File Status: " and the file's status with its reason, as a failed
// operation's message gives them after the file's name (`text`, the
// message's start: a read's names the damage a read meets).
std::string StatusReason(const KSTCHAR_T* text, MfFile& file);
// Whether the file's status is one of the damages a read or the file query
// finds (9/041, 9/071, 9/072, 9/073).
bool IsDamaged(MfFile& file);
// The keys a queried file's block holds.
std::vector<ks::mf::KeyDefinition> QueriedKeys(MfFile& file);
// After the handler refused to open `file` for writing because the file
// keeps keys its description lacks: the file's keys, held against the
// described ones, which they must begin with, go into `file`'s key block.
// True when the open may be made again; false with a message naming the key.
bool TakeFileKeys(DBCHANDLE hMsgQueue, MfFile& file);
// Open and file query: up to ten calls, a second apart while the handler
// answers 9/070 or 9/105.
void CallWhileBusy(MfFile& file, std::uint16_t code);

}  // namespace ks::files::mf
