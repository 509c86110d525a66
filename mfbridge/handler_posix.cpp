// The handler entry over GnuCOBOL's callable file handler. The run time is
// started once, and every call goes through the COBOL module of fhcall.cbl.
//
// What GnuCOBOL's handler cannot do is refused with the status 9/100 before
// it reaches it: relative files (opening one crashes it), the file query
// (it answers "00" and describes nothing) and reads with a record lock (it
// takes none, so another process would not be kept out).

#include <cstdint>
#include <mutex>

extern "C" {
void cob_init(int argc, char** argv);
int KSFHCALL(unsigned char* opcode, unsigned char* fcd);
}

namespace {

// Offsets in the 64-bit File Control Description.
constexpr int kStatusOffset = 0;
constexpr int kOrganizationOffset = 5;
constexpr unsigned char kRelative = 3;
constexpr unsigned char kUnsupported = 100;

bool Unsupported(std::uint16_t code, const unsigned char* fcd) {
    const bool open = (code >= 0xFA00 && code <= 0xFA05) || code == 0xFA08;
    const bool locked_read = code >= 0xFAD8 && code <= 0xFADB;
    return code == 0x0006 || locked_read || (open && fcd[kOrganizationOffset] == kRelative);
}

void CallHandler(unsigned char* opcode, unsigned char* fcd) {
    const auto code = static_cast<std::uint16_t>(opcode[0] << 8 | opcode[1]);
    if (Unsupported(code, fcd)) {
        fcd[kStatusOffset] = '9';
        fcd[kStatusOffset + 1] = kUnsupported;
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
