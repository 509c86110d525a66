// The handler entry over GnuCOBOL's callable file handler. The run time is
// started once, and every call goes through the COBOL module of fhcall.cbl.
//
// What GnuCOBOL's handler cannot do is refused with the status 9/100 before
// it reaches it: relative files (opening one crashes it), reads with a record lock (it
// takes none, so another process would not be kept out) and keyed reads by
// a key of several parts (it looks up the first part only and answers "00"
// with the first record that matches it). The file query, which it answers
// "00" without describing anything, is answered from the files themselves.

#include <cstdint>
#include <cstring>
#include <mutex>

#include "mfbridge/fcd3offsets.h"
#include "mfbridge/filequery.h"

extern "C" {
void cob_init(int argc, char** argv);
int KSFHCALL(unsigned char* opcode, unsigned char* fcd);
}

namespace {

using namespace ks::mfbridge::fcd3;

// Whether the key of reference has more than one part. The key block: 14
// bytes, then 16 per key, its first two the big-endian part count.
bool SplitKey(const unsigned char* fcd) {
    const unsigned char* block = nullptr;
    std::memcpy(&block, fcd + kKeyBlock, sizeof block);
    if (block == nullptr || fcd[kOrganization] != kIndexed) {
        return false;
    }
    const int key = fcd[kKeyId] << 8 | fcd[kKeyId + 1];
    const int size = block[0] << 8 | block[1];
    if (14 + 16 * (key + 1) > size || key >= (block[6] << 8 | block[7])) {
        return false;
    }
    const unsigned char* count = block + 14 + 16 * key;
    return (count[0] << 8 | count[1]) > 1;
}

bool Unsupported(std::uint16_t code, const unsigned char* fcd) {
    const bool open = (code >= 0xFA00 && code <= 0xFA05) || code == 0xFA08;
    const bool locked_read = code >= 0xFAD8 && code <= 0xFADB;
    const bool keyed_read = code == 0xFAF6 || code == 0xFA8E;
    return locked_read || (open && fcd[kOrganization] == kRelative) ||
           (keyed_read && SplitKey(fcd));
}

void CallHandler(unsigned char* opcode, unsigned char* fcd) {
    const auto code = static_cast<std::uint16_t>(opcode[0] << 8 | opcode[1]);
    if (Unsupported(code, fcd)) {
        fcd[kStatus] = '9';
        fcd[kStatus + 1] = kUnsupported;
        return;
    }
    if (code == 0x0006) {
        ks::mfbridge::QueryIndexedFile(fcd);
        return;
    }
    static std::once_flag started;
    std::call_once(started, [] { cob_init(0, nullptr); });
    KSFHCALL(opcode, fcd);
}

}  // namespace

extern "C" KS_EXPORT void FHREDIR(unsigned char* opcode, unsigned char* fcd) {
    CallHandler(opcode, fcd);
}
