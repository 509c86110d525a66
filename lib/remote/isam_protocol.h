// The remote ISAM protocol, client side: the requests of the call layer on a
// file server's file and the wire forms of key descriptions, dictionary
// information, records and the status block. A reply's lengths are checked
// against the caller's buffers: a record longer than the file's maximum is
// refused, never copied.
#pragma once

#include <cstdint>
#include <string>

#include "lib/base/platform/cisam.h"
#include "lib/remote/isam_status.h"
#include "lib/remote/isam_wire.h"

namespace ks::remote {

// Request codes.
enum IsamRequest : unsigned char {
    kIsamAddIndex = 1,
    kIsamBuild,
    kIsamClose,
    kIsamDelCurr,
    kIsamDelete,
    kIsamDelRec,
    kIsamErase,
    kIsamFlush,
    kIsamIndexInfo,
    kIsamLock,
    kIsamOpen,
    kIsamRead,
    kIsamRelease,
    kIsamRewCurr,
    kIsamRewRec,
    kIsamRewrite,
    kIsamStart,
    kIsamUnlock,
    kIsamWrite,
};

// Whether a key description travels whole: a KEYDESC carries eight parts,
// so a D-ISAM description of more serves local files only.
template <int Parts>
bool KeyTravels(const cisam::basic_keydesc<Parts>& key) {
    return key.k_nparts >= 0 && key.k_nparts <= 8;
}
// KEYDESC: flags, part count, the count 8, eight parts, k_len.
template <int Parts>
void InformixIsamSendKeyDesc(IsamWire& wire, const cisam::basic_keydesc<Parts>& key);
// Stores flags, part count, the first eight parts read and k_len; the
// rest and k_rootnode stay.
template <int Parts>
void InformixIsamReceiveKeyDesc(IsamWire& wire, cisam::basic_keydesc<Parts>& key);
void InformixIsamSendDictInfo(IsamWire& wire, const cisam::dictinfo& info);
void InformixIsamReceiveDictInfo(IsamWire& wire, cisam::dictinfo& info);
void InformixIsamSendRecord(IsamWire& wire, const char* record, int length);
// False for a length below 0 or above `capacity`: nothing is stored and
// the wire is broken.
bool InformixIsamReceiveRecord(IsamWire& wire, char* record, int capacity);
void InformixIsamReceiveStatusCodes(IsamWire& wire, IsamStatusRefs& status);

// One file on a file server, after its open: every call one request and
// one reply. Results as the library's; -1 with `failed()` when the exchange
// itself failed (the caller reports iserrno 101).
class IsamRemoteFile {
  public:
    IsamRemoteFile(IsamWire& wire, IsamStatusRefs status, std::string handle, int maxreclen,
                   bool variable);

    // Request 11 or 2: the server's handle text, or empty when the open
    // failed or its handle is negative.
    static std::string Open(IsamWire& wire, IsamStatusRefs status, const std::string& path,
                            int mode);
    // Request 7 on a connection of its own: the server's result, or -1 when
    // the request could not be sent.
    static int Erase(IsamWire& wire, IsamStatusRefs status, const std::string& path);
    template <int Parts>
    static std::string Build(IsamWire& wire, IsamStatusRefs status, const std::string& path,
                             int reclen, const cisam::basic_keydesc<Parts>& key, int mode);

    int Simple(IsamRequest request);  // close, delcurr, flush, lock, release, unlock
    // A key that does not travel whole is refused with iserrno 103.
    template <int Parts>
    int AddIndex(const cisam::basic_keydesc<Parts>& key);
    int Delete(const char* record);
    int DelRec(std::int32_t recnum);
    int IndexInfo(void* buffer, int number, int parts);
    int Read(char* record, int mode);
    // Request 14, 16 or 19; request 15 with a record number.
    int WriteLike(IsamRequest request, char* record, std::int32_t recnum = 0);
    template <int Parts>
    int Start(const cisam::basic_keydesc<Parts>& key, int keylen, const char* record, int mode);

    // The record length and format, from the file's dictionary information.
    void set_layout(int maxreclen, bool variable) {
        maxreclen_ = maxreclen;
        variable_ = variable;
    }
    bool failed() const { return failed_; }
    const std::string& handle() const { return handle_; }

  private:
    void Begin(IsamRequest request);
    // Flushes, reads STATUS and the result; false when the exchange failed.
    bool Reply(std::int32_t& result);
    int Finish(std::int32_t result);
    int RefuseKey();

    IsamWire& wire_;
    IsamStatusRefs status_;
    std::string handle_;
    int maxreclen_;
    bool variable_;
    bool failed_ = false;
};

}  // namespace ks::remote
