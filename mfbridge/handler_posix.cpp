// The handler entry over GnuCOBOL's callable file handler. The run time is
// started once, and every call goes through the COBOL module of fhcall.cbl.

#include <mutex>

extern "C" {
void cob_init(int argc, char** argv);
int KSFHCALL(unsigned char* opcode, unsigned char* fcd);
}

namespace {

void CallHandler(unsigned char* opcode, unsigned char* fcd) {
    static std::once_flag started;
    std::call_once(started, [] { cob_init(0, nullptr); });
    KSFHCALL(opcode, fcd);
}

}  // namespace

extern "C" KS_EXPORT void FHREDIR(unsigned char* opcode, unsigned char* fcd) {
    CallHandler(opcode, fcd);
}
