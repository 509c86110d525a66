// The four ISAM call layers (C-ISAM, D-ISAM, mbp 1K, mbp 4K): their status variables and calls.
#include "lib/isam/isam_calls.h"

#include "lib/isam/isam_instance.h"

using ks::isam::IsamEntry;
using ks::isam::IsamFlavour;
using ks::isam::IsamInstance;
using ks::isam::IsamInstanceTable;

namespace {

// Defines four parallel sets of C-ISAM style functions and status variables by expanding one macro
// once per library. Each expansion creates one IsamInstance on first use, tied to its own eight
// status variables, and the functions hand their arguments to it. Calls that carry a handle, or a
// handle and one pointer, mostly name an IsamEntry and go through OnFile, those without a file
// mostly through NoFile, and the others have an instance method of their own. The layers share
// neither handles nor status, so a handle from one means nothing to another. They differ only in
// these tables and in the key description type.
constexpr IsamInstanceTable kCisam{"CisamHandle", nullptr, "C-ISAM", IsamFlavour::kCisam};
// The flavour has to agree with the key description type given to the macro for the same layer.
// The functions take a typed KeyDesc pointer, but the instance receives it as void and, for a file
// on a server, casts it back by flavour: kDisam to disam_keydesc, the others to keydesc. So kDisam
// here and ks::cisam::disam_keydesc in the disam expansion are one decision written in two places.
// Changing one alone would still compile, yet remote calls would read the caller's key through the
// wrong type. The same flavour makes remote index queries use 20 key parts instead of 8.
constexpr IsamInstanceTable kDisam{"DisamHandle", "WRAP32.DLL", "D-ISAM", IsamFlavour::kDisam};
// The kMbp flavour changes a local read: the mode is cut to its low nine bits before it reaches
// the library, so 0x405 arrives as 0x005, while a file on a server gets the mode whole. Where the
// instance picks a key type or part count, kMbp goes with kCisam: plain keydesc and eight parts.
// The first string names the process handle table and must differ between layers. Numbers are
// looked up by table, so with a shared one ks_mbp1k_ calls would accept files opened through
// ks_mbp4k_, and a cleanup of one layer would free the handles of the other.
constexpr IsamInstanceTable kMbp1k{"Mbp1KHandle", "VCIS1X32.DLL", "mbp-1K", IsamFlavour::kMbp};
// The flavour is the same as for mbp-1K, so the instance's own code takes the same branches for
// both and only the three strings keep them apart. The second string goes to the binding as the
// local library's name. The third is given to the connector together with the path when a file
// that is not local is opened, built or erased. Another layer would need a table like this with
// its own handle table name, a KS_ISAM_CALL_LAYER_DEFINE line below, and a KS_ISAM_CALL_LAYER line
// in the header with the same prefix and key type.
constexpr IsamInstanceTable kMbp4k{"Mbp4KHandle", "VCISX32.DLL", "mbp-4K", IsamFlavour::kMbp};

}  // namespace

// The status variables, the instance over them and its named calls.
#define KS_ISAM_CALL_LAYER_DEFINE(prefix, KeyDesc, table)                                    \
    int ks_##prefix##_iserrno = 0;                                                           \
    int ks_##prefix##_iserrio = 0;                                                           \
    std::int32_t ks_##prefix##_isrecnum = 0;                                                 \
    int ks_##prefix##_isreclen = 0;                                                          \
    char ks_##prefix##_isstat1 = '0';                                                        \
    char ks_##prefix##_isstat2 = '0';                                                        \
    char ks_##prefix##_isstat3 = '0';                                                        \
    char ks_##prefix##_isstat4 = '0';                                                        \
    namespace {                                                                              \
    IsamInstance& prefix##_instance() {                                                      \
        static IsamInstance instance(                                                        \
            table, {ks_##prefix##_iserrno, ks_##prefix##_iserrio, ks_##prefix##_isrecnum,    \
                    ks_##prefix##_isreclen, ks_##prefix##_isstat1, ks_##prefix##_isstat2,    \
                    ks_##prefix##_isstat3, ks_##prefix##_isstat4});                          \
        return instance;                                                                     \
    }                                                                                        \
    }                                                                                        \
    int ks_##prefix##_isaddindex(int File, KeyDesc* KeyDescriptor) {                         \
        return prefix##_instance().OnFile(IsamEntry::kAddIndex, File, KeyDescriptor);        \
    }                                                                                        \
    int ks_##prefix##_isbegin() {                                                            \
        return prefix##_instance().NoFile(IsamEntry::kBegin);                                \
    }                                                                                        \
    int ks_##prefix##_isbuild(char* FileName, int RecordLength, KeyDesc* KeyDescriptor,      \
                              int Mode) {                                                    \
        return prefix##_instance().Build(FileName, RecordLength, KeyDescriptor, Mode);       \
    }                                                                                        \
    int ks_##prefix##_iscleanup() {                                                          \
        return prefix##_instance().Cleanup();                                                \
    }                                                                                        \
    int ks_##prefix##_isclose(int File) {                                                    \
        return prefix##_instance().Close(File);                                              \
    }                                                                                        \
    int ks_##prefix##_iscommit() {                                                           \
        return prefix##_instance().NoFile(IsamEntry::kCommit);                               \
    }                                                                                        \
    int ks_##prefix##_isdelcurr(int File) {                                                  \
        return prefix##_instance().OnFile(IsamEntry::kDelCurr, File);                        \
    }                                                                                        \
    int ks_##prefix##_isdelete(int File, char* Record) {                                     \
        return prefix##_instance().OnFile(IsamEntry::kDelete, File, Record);                 \
    }                                                                                        \
    int ks_##prefix##_isdelrec(int File, std::int32_t RecordNumber) {                        \
        return prefix##_instance().DelRec(File, RecordNumber);                               \
    }                                                                                        \
    int ks_##prefix##_iserase(char* FileName) {                                              \
        return prefix##_instance().Erase(FileName);                                          \
    }                                                                                        \
    int ks_##prefix##_isflush(int File) {                                                    \
        return prefix##_instance().OnFile(IsamEntry::kFlush, File);                          \
    }                                                                                        \
    int ks_##prefix##_isindexinfo(int File, void* KeyDescriptor, int Number) {               \
        return prefix##_instance().IndexInfo(File, KeyDescriptor, Number);                   \
    }                                                                                        \
    int ks_##prefix##_islock(int File) {                                                     \
        return prefix##_instance().OnFile(IsamEntry::kLock, File);                           \
    }                                                                                        \
    int ks_##prefix##_isopen(char* FileName, int Mode) {                                     \
        return prefix##_instance().Open(FileName, Mode);                                     \
    }                                                                                        \
    int ks_##prefix##_isread(int File, char* Record, int Mode) {                             \
        return prefix##_instance().Read(File, Record, Mode);                                 \
    }                                                                                        \
    int ks_##prefix##_isrecover() {                                                          \
        return prefix##_instance().NoFile(IsamEntry::kRecover);                              \
    }                                                                                        \
    int ks_##prefix##_isrelease(int File) {                                                  \
        return prefix##_instance().OnFile(IsamEntry::kRelease, File);                        \
    }                                                                                        \
    int ks_##prefix##_isrename(char* OldFileName, char* NewFileName) {                       \
        return prefix##_instance().NoFile(IsamEntry::kRename, OldFileName, NewFileName);     \
    }                                                                                        \
    int ks_##prefix##_isrewcurr(int File, char* Record) {                                    \
        return prefix##_instance().OnFile(IsamEntry::kRewCurr, File, Record);                \
    }                                                                                        \
    int ks_##prefix##_isrewrec(int File, std::int32_t RecordNumber, char* Record) {          \
        return prefix##_instance().RewRec(File, RecordNumber, Record);                       \
    }                                                                                        \
    int ks_##prefix##_isrewrite(int File, char* Record) {                                    \
        return prefix##_instance().OnFile(IsamEntry::kRewrite, File, Record);                \
    }                                                                                        \
    int ks_##prefix##_isrollback() {                                                         \
        return prefix##_instance().NoFile(IsamEntry::kRollback);                             \
    }                                                                                        \
    int ks_##prefix##_isstart(int File, KeyDesc* KeyDescriptor, int KeyLength, char* Record, \
                              int Mode) {                                                    \
        return prefix##_instance().Start(File, KeyDescriptor, KeyLength, Record, Mode);      \
    }                                                                                        \
    int ks_##prefix##_isunlock(int File) {                                                   \
        return prefix##_instance().OnFile(IsamEntry::kUnlock, File);                         \
    }                                                                                        \
    int ks_##prefix##_iswrite(int File, char* Record) {                                      \
        return prefix##_instance().OnFile(IsamEntry::kWrite, File, Record);                  \
    }                                                                                        \
    int ks_##prefix##_isreadrun(int File, char* Record, int Length, unsigned* Passed) {      \
        return prefix##_instance().ReadRun(File, Record, Length, Passed);                    \
    }                                                                                        \
    bool ks_##prefix##_readsruns(int File) {                                                 \
        return prefix##_instance().ReadsRuns(File);                                          \
    }                                                                                        \
    int ks_##prefix##_init() {                                                               \
        return prefix##_instance().Init();                                                   \
    }                                                                                        \
    int ks_##prefix##_term() {                                                               \
        return prefix##_instance().Term();                                                   \
    }                                                                                        \
    std::string ks_##prefix##_problem() {                                                    \
        return prefix##_instance().Problem();                                                \
    }                                                                                        \
    ks::os::CriticalSection& ks_##prefix##_lock() {                                          \
        return prefix##_instance().CallLock();                                               \
    }

// The prefix is pasted into names such as ks_cisam_isopen and cisam_instance, so it must be unique
// here and equal to the one in the header; a header prefix without a definition shows up as an
// undefined symbol when linking. The status variables have constant initial values and are ready
// before any dynamic initialisation, while the instance is a function-local static, built once by
// the first call even if several threads arrive together. A static initialiser in another file can
// therefore call in. For example, ks_cisam_isopen(name, mode) runs cisam_instance().Open(name,
// mode), and an error number set by the instance lands in ks_cisam_iserrno.
KS_ISAM_CALL_LAYER_DEFINE(cisam, ks::cisam::keydesc, kCisam)
KS_ISAM_CALL_LAYER_DEFINE(disam, ks::cisam::disam_keydesc, kDisam)
KS_ISAM_CALL_LAYER_DEFINE(mbp1k, ks::cisam::keydesc, kMbp1k)
KS_ISAM_CALL_LAYER_DEFINE(mbp4k, ks::cisam::keydesc, kMbp4k)
