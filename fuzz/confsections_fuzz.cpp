// Arbitrary server sections of "kestrum.ini": the input's first line is a
// location or path to ask about, the rest the file's text. Every answer
// fits the caller's buffer (a guard behind each shows a write past it) and
// is terminated; the location list's length is the whole list's, also when
// only part of it fits. Code tables are named, never loaded, so a file name
// in the input cannot make the target read a device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/guarded_buffer.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/conffile/confsections.h"

namespace {

using ks::fuzz::Guarded;
using ks::fuzz::Require;

struct Windir {
    ks::os::ScopedTempDirectory dir{"ksconffuzz"};
    Windir() { ks::os::SetEnv("KESTRUM_WINDIR", dir.path()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Windir windir;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string name(input.substr(0, split));
    const std::string_view profile =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    if (std::FILE* ini = std::fopen(windir.dir.File("kestrum.ini").c_str(), "wb")) {
        std::fwrite(profile.data(), 1, profile.size(), ini);
        std::fclose(ini);
    }
    const auto length = static_cast<DBCLEN>(name.size());
    for (std::size_t capacity : {1u, 12u, 600u}) {
        Guarded list(capacity);
        const DBCLEN whole = CONFGetLocationListS(list.data(), list.length());
        list.Check();
        Require(whole >= 0 && std::strlen(list.data()) <= static_cast<std::size_t>(whole));
        Guarded connect(capacity);
        CONFGetLocationConnectS(name.c_str(), length, connect.data(), connect.length());
        connect.Check();
        Guarded prefix(capacity);
        CONFGetLocationPrefixS(name.c_str(), length, prefix.data(), prefix.length());
        prefix.Check();
        Guarded file_connect(capacity);
        CONFGetFileConnectS(name.c_str(), length, file_connect.data(), file_connect.length());
        file_connect.Check();
        Guarded local(capacity);
        CONFGetLocalPathS(name.c_str(), length, local.data(), local.length());
        local.Check();
    }
    CONFIsLocalLocationS(name.c_str(), length);
    CONFIsLocalFileS(name.c_str(), length);
    ks::conf::LocationCodeTableFile(name.c_str(), length);
    ks::conf::FileCodeTableFile(name.c_str(), length);
    return 0;
}
