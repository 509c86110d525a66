// The one way into a File Control Description: every field the file handlers
// use, with the meaning the callable file-handler interface gives it, over the
// 64-bit layout (lib/mf/fcd3.h). Numbers are converted from and to big-endian;
// lengths that are four bytes wide in FCD3 are cut to 16 bits on reading.
//
// GnuCOBOL passes the lock variants of READ and the WITH LOCK of CLOSE in the
// FCD3 options field instead of in the operation code; OperationCode turns
// them into the codes of the interface, so a handler sees what a Micro Focus
// run time would send.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/mf/fcd3.h"
#include "lib/mf/filestatus.h"

namespace ks::mf {

// Open modes.
inline constexpr KSBYTE_T kOpenModeInput = 0;
inline constexpr KSBYTE_T kOpenModeOutput = 1;
inline constexpr KSBYTE_T kOpenModeInputOutput = 2;
inline constexpr KSBYTE_T kOpenModeExtend = 3;
inline constexpr KSBYTE_T kOpenModeClosed = 0x80;

// Organizations.
inline constexpr KSBYTE_T kOrganizationSequential = 1;
inline constexpr KSBYTE_T kOrganizationIndexed = 2;
inline constexpr KSBYTE_T kOrganizationUnknown = 255;

// Lock mode bits.
inline constexpr KSBYTE_T kLockAutomatic = 0x02;
inline constexpr KSBYTE_T kLockManual = 0x04;
inline constexpr KSBYTE_T kLockWait = 0x08;
inline constexpr KSBYTE_T kLockMultiple = 0x80;

// Other flags, file-system, configuration and miscellaneous flag bits.
inline constexpr KSBYTE_T kOtherNoLockDetection = 0x04;
inline constexpr KSBYTE_T kOtherNotOptional = 0x20;
inline constexpr KSBYTE_T kOtherOptional = 0x80;
inline constexpr KSBYTE_T kFsKeepLocks = 0x80;
inline constexpr KSBYTE_T kConfigNoLockDetection = 0x01;
inline constexpr KSBYTE_T kMiscClosedWithLock = 0x01;

// GnuCOBOL's mark in the caller flags, and the bits of its options field.
inline constexpr KSBYTE_T kCallerGnuCobol = 0x80;
inline constexpr std::uint32_t kOptionCloseLock = 1;
inline constexpr std::uint32_t kOptionReadLock = 0x10;
inline constexpr std::uint32_t kOptionReadNoLock = 0x20;
inline constexpr std::uint32_t kOptionReadKeptLock = 0x40;
inline constexpr std::uint32_t kOptionReadWaitLock = 0x80;

class Fcd {
  public:
    explicit Fcd(MFFCD3* fcd) noexcept : fcd_(fcd) {}

    // The code of the operation field, with GnuCOBOL's options applied (a
    // READ WITH WAIT also sets the wait bit that lockmode() reports).
    std::uint16_t OperationCode(const KSBYTE_T* opcode) noexcept;

    FileStatus status() const noexcept { return {fcd_->status[0], fcd_->status[1]}; }
    void set_status(FileStatus status) noexcept;

    KSBYTE_T organization() const noexcept { return fcd_->organization; }
    void set_organization(KSBYTE_T value) noexcept { fcd_->organization = value; }
    // Low seven bits; 0 is sequential access.
    KSBYTE_T accessmode() const noexcept { return fcd_->accessmode & 0x7F; }
    bool sequential_access() const noexcept { return accessmode() == 0; }
    KSBYTE_T openmode() const noexcept { return fcd_->openmode; }
    void set_openmode(KSBYTE_T value) noexcept { fcd_->openmode = value; }
    KSBYTE_T lockmode() const noexcept { return fcd_->lockmode | extra_lockmode_; }
    // The whole access byte (0x80 sequential, 0x84 random, 0x88 dynamic).
    void set_accessmode(KSBYTE_T value) noexcept { fcd_->accessmode = value; }
    void set_lockmode(KSBYTE_T value) noexcept { fcd_->lockmode = value; }
    void set_otherflags(KSBYTE_T value) noexcept { fcd_->otherflags = value; }
    void set_statustype(KSBYTE_T value) noexcept { fcd_->statustype = value; }
    void set_configflags(KSBYTE_T value) noexcept { fcd_->configflags = value; }
    // Length 216 and version 1 of the 64-bit layout.
    void set_header() noexcept;
    KSBYTE_T otherflags() const noexcept { return fcd_->otherflags; }
    KSBYTE_T fsflags() const noexcept { return fcd_->fsflags; }
    KSBYTE_T configflags() const noexcept { return fcd_->configflags; }
    KSBYTE_T miscflags() const noexcept { return fcd_->miscflags; }
    bool from_gnucobol() const noexcept { return (fcd_->callerflags & kCallerGnuCobol) != 0; }
    void set_miscflags(KSBYTE_T value) noexcept { fcd_->miscflags = value; }
    KSBYTE_T fileformat() const noexcept { return fcd_->fileformat; }
    void set_fileformat(KSBYTE_T value) noexcept { fcd_->fileformat = value; }
    KSBYTE_T recordingmode() const noexcept { return fcd_->recordingmode; }
    void set_recordingmode(KSBYTE_T value) noexcept { fcd_->recordingmode = value; }
    KSBYTE_T datacompress() const noexcept { return fcd_->datacompress; }
    void set_datacompress(KSBYTE_T value) noexcept { fcd_->datacompress = value; }

    std::uint16_t maxreclength() const noexcept;
    void set_maxreclength(std::uint16_t value) noexcept;
    std::uint16_t minreclength() const noexcept;
    void set_minreclength(std::uint16_t value) noexcept;
    // Key number of READ and START, from 0.
    std::uint16_t keyid() const noexcept;
    void set_keyid(std::uint16_t value) noexcept;
    // Compared key length of START.
    std::uint16_t keylength() const noexcept;
    void set_keylength(std::uint16_t value) noexcept;
    std::uint32_t currentreclen() const noexcept;
    void set_currentreclen(std::uint32_t value) noexcept;
    // The relative record number (the low four bytes of the field).
    std::uint32_t relativekey() const noexcept;
    void set_relativekey(std::uint32_t value) noexcept;
    void set_namelength(std::uint16_t value) noexcept;
    void set_reladdroffset(std::uint32_t value) noexcept;

    void* handle() const noexcept { return MfGetDataPointer(&fcd_->handle); }
    void set_handle(void* value) noexcept { MFPtrToMfDataPtr(value, &fcd_->handle); }
    KSBYTE_T* recordaddress() const noexcept;
    void set_recordaddress(void* value) noexcept { MFPtrToMfDataPtr(value, &fcd_->recordaddress); }
    void set_keydefaddress(void* value) noexcept { MFPtrToMfDataPtr(value, &fcd_->keydefaddress); }
    KSBYTE_T* keydefaddress() const noexcept;
    // The file name as the caller wrote it (namelength bytes at the file
    // name address); empty without an address.
    std::string_view filename() const noexcept;

  private:
    MFFCD3* fcd_;
    KSBYTE_T extra_lockmode_ = 0;
};

}  // namespace ks::mf
