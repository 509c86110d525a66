// The remote ISAM protocol's replies as a file server might send them, read
// from a loopback connection by the transport's wire (see isam_exchanges.h):
// the server "SRV" of a private "kestrum.ini" answers every request with the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/isam_exchanges.h"
#include "fuzz/loopback_reply.h"
#include "lib/base/environment.h"
#include "lib/base/tempfile.h"
#include "lib/remote/isam_transport.h"

namespace {

struct Setup {
    ks::fuzz::LoopbackReply server{true};
    ks::os::ScopedTempDirectory windir{"ksisamfuzz"};
    Setup() {
        ks::os::SetEnv("KESTRUM_WINDIR", windir.path());
        if (std::FILE* ini = std::fopen(windir.File("kestrum.ini").c_str(), "w")) {
            std::fprintf(ini, "[SRV]\nConnect='%s'\n", server.connect().c_str());
            std::fclose(ini);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    setup.server.Set(std::string(reinterpret_cast<const char*>(data), size));
    if (auto wire = ks::remote::ConnectIsamServer("//SRV/f", "C-ISAM")) {
        ks::fuzz::ExchangeWithServer(*wire);
    }
    return 0;
}
