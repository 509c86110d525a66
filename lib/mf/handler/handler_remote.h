// Files on a file server: the requests of the "MicroFocus" service, one per
// handler call, on a connection of the file's own. Every length a reply
// carries is checked against the buffer it fills (the record area of
// `maxreclength` bytes, the key-definition buffer, a bulk entry): a longer
// one breaks the exchange, nothing is copied.
//
// The request functions answer false when the exchange failed (the caller
// frees the slot and sets 9/27); otherwise the server's status is in the
// File Control Description.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

namespace ks::mf {

// Size of the key-definition buffer a file query fills.
inline constexpr std::size_t kKeyBlockMax = 4096;
// Bytes a bulk block may take.
inline constexpr int kBulkBytes = 65000;
// The header of a bulk entry, its record behind it; numbers big-endian.
struct BULKHEADER {
    KSBYTE_T status[2];  // the record's file status
    KSBYTE_T reclen[2];
    KSBYTE_T offset[4];  // for reladdroffset
};
inline constexpr int kBulkHeader = sizeof(BULKHEADER);
static_assert(kBulkHeader == 8);

class RemoteFile {
  public:
    RemoteFile() = default;
    ~RemoteFile();
    RemoteFile(const RemoteFile&) = delete;
    RemoteFile& operator=(const RemoteFile&) = delete;

    // Creates the file's queue and connects to the server of `name`, naming
    // the service; 0, or the number of the '9' status (105 without a queue,
    // 27 without a connection).
    KSBYTE_T Connect(DBCHANDLE environment, const char* name);

    // Requests that begin a connection (open, delete file, file query,
    // record count), with the name as the caller gave it.
    bool Open(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name);
    bool DeleteFile(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name);
    bool Query(const KSBYTE_T* opcode, MFFCD3* fcd, const char* name);
    bool CountRecords(MFFCD3* fcd, const char* name, std::int32_t& count);

    // An operation on the open file, `code` being the operation code; a
    // close leaves `openmode` 0x80 (the caller frees the slot).
    bool Operate(std::uint16_t code, const KSBYTE_T* opcode, MFFCD3* fcd);
    // Bulk reads on (1, for a file opened for input) or off (0); true when
    // that took effect.
    bool OptionBulkRead(KSBYTE_T value, const MFFCD3* fcd);

  private:
    class Exchange;
    bool BulkRead(MFFCD3* fcd);
    bool FetchBlock(MFFCD3* fcd);

    DBCHANDLE hmsgqueue_ = nullptr;
    DBCHANDLE hconnect_ = nullptr;
    DBCHANDLE hcodetable_ = nullptr;
    int recsize_ = 0;
    bool enablebulk_ = false;
    bool usebulk_ = false;
    int bulkmax_ = 0;
    int bulkfill_ = 0;
    int bulkcurr_ = 0;
    int readcount_ = 0;
    std::array<KSBYTE_T, 4> handle_{};
    std::vector<KSBYTE_T> bulkbuffer_;
};

}  // namespace ks::mf
