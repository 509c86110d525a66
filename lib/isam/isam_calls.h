// The ISAM call layer: the C-ISAM calls and status variables four times,
// with the prefixes ks_cisam_ (C-ISAM, no local library), ks_disam_ (D-ISAM,
// "WRAP32.DLL", 20-part key descriptions), ks_mbp1k_ ("VCIS1X32.DLL") and
// ks_mbp4k_ ("VCISX32.DLL"). Handles are small positive numbers of the
// instance; results are 0 or a handle, -1 on failure with the status
// variables telling why. init answers 0 when the local library is missing,
// else 1; the do-nothing calls answer 0 and leave the status alone.
#pragma once

#include <cstdint>
#include <string>

#include "lib/base/platform/cisam.h"
#include "lib/base/platform/threads/mutex.h"

#define KS_ISAM_CALL_LAYER(prefix, KeyDesc)                                                        \
    extern int ks_##prefix##_iserrno;                                                              \
    extern int ks_##prefix##_iserrio;                                                              \
    extern std::int32_t ks_##prefix##_isrecnum;                                                    \
    extern int ks_##prefix##_isreclen;                                                             \
    extern char ks_##prefix##_isstat1;                                                             \
    extern char ks_##prefix##_isstat2;                                                             \
    extern char ks_##prefix##_isstat3;                                                             \
    extern char ks_##prefix##_isstat4;                                                             \
    int ks_##prefix##_isaddindex(int File, KeyDesc* KeyDescriptor);                                \
    int ks_##prefix##_isbegin();                                                                   \
    int ks_##prefix##_isbuild(char* FileName, int RecordLength, KeyDesc* KeyDescriptor, int Mode); \
    int ks_##prefix##_iscleanup();                                                                 \
    int ks_##prefix##_isclose(int File);                                                           \
    int ks_##prefix##_iscommit();                                                                  \
    int ks_##prefix##_isdelcurr(int File);                                                         \
    int ks_##prefix##_isdelete(int File, char* Record);                                            \
    int ks_##prefix##_isdelrec(int File, std::int32_t RecordNumber);                               \
    int ks_##prefix##_iserase(char* FileName);                                                     \
    int ks_##prefix##_isflush(int File);                                                           \
    int ks_##prefix##_isindexinfo(int File, void* KeyDescriptor, int Number);                      \
    int ks_##prefix##_islock(int File);                                                            \
    int ks_##prefix##_isopen(char* FileName, int Mode);                                            \
    int ks_##prefix##_isread(int File, char* Record, int Mode);                                    \
    int ks_##prefix##_isrecover();                                                                 \
    int ks_##prefix##_isrelease(int File);                                                         \
    int ks_##prefix##_isrename(char* OldFileName, char* NewFileName);                              \
    int ks_##prefix##_isrewcurr(int File, char* Record);                                           \
    int ks_##prefix##_isrewrec(int File, std::int32_t RecordNumber, char* Record);                 \
    int ks_##prefix##_isrewrite(int File, char* Record);                                           \
    int ks_##prefix##_isrollback();                                                                \
    int ks_##prefix##_isstart(int File, KeyDesc* KeyDescriptor, int KeyLength, char* Record,       \
                              int Mode);                                                           \
    int ks_##prefix##_isunlock(int File);                                                          \
    int ks_##prefix##_iswrite(int File, char* Record);                                             \
    /* The local stand-in library's read of a key's run (isreadrun), where */                      \
    /* ks_##prefix##_readsruns says it serves the file. */                                         \
    int ks_##prefix##_isreadrun(int File, char* Record, int KeyLength, unsigned int* Passed);      \
    bool ks_##prefix##_readsruns(int File);                                                        \
    int ks_##prefix##_init();                                                                      \
    int ks_##prefix##_term();                                                                      \
    /* Why init could not load the library, and the setting naming its file. */                    \
    std::string ks_##prefix##_problem();                                                           \
    /* The lock every call runs under (re-entrant): a caller holding it keeps */                   \
    /* the status variables together with the calls it makes. */                                   \
    ks::os::CriticalSection& ks_##prefix##_lock();

KS_ISAM_CALL_LAYER(cisam, ks::cisam::keydesc)
KS_ISAM_CALL_LAYER(disam, ks::cisam::disam_keydesc)
KS_ISAM_CALL_LAYER(mbp1k, ks::cisam::keydesc)
KS_ISAM_CALL_LAYER(mbp4k, ks::cisam::keydesc)
