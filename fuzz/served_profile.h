// A private Windows directory whose "kestrum.ini" names the server "SRV",
// reached through the fuzz target's reply server: paths "//SRV/..." and the
// location "SRV" then lie on a server that answers every request with the
// fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/reply_server.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"

namespace ks::fuzz {

struct ServedProfile {
    ReplyServer server;
    ks::os::ScopedTempDirectory windir{"ksfuzz"};

    explicit ServedProfile(bool client_sends_first) : server(client_sends_first) {
        ks::os::SetEnv("KESTRUM_WINDIR", windir.path());
        if (std::FILE* ini = std::fopen(windir.File("kestrum.ini").c_str(), "w")) {
            std::fprintf(ini, "[SRV]\nConnect='%s'\n", server.connect().c_str());
            std::fclose(ini);
        }
    }
    // Every reply is the input without its first byte, which the target
    // reads itself; false for an empty input.
    bool ServeRest(const std::uint8_t* data, std::size_t size) {
        if (size == 0) {
            return false;
        }
        server.Set(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        return true;
    }
};

}  // namespace ks::fuzz
