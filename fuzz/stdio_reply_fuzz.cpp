// The "StdIO" service's replies as a file server might send them: the
// server "SRV" of a private "kestrum.ini" answers an open of "//SRV/f" and
// every later call on the stream with the fuzzer's bytes. Buffers are
// exactly as large as the calls say, with a guard behind each, so any write
// past them shows; every line a call returns is terminated inside its
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "lib/remote/ksstdio.h"

namespace {

using ks::fuzz::Guarded;
using ks::fuzz::Require;

// One call on the stream, chosen by `which`.
void Call(int which, std::FILE* file) {
    switch (which % 10) {
        case 0: {
            Guarded buffer(12);
            Require(ks_fread_s(buffer.data(), 3, 4, file) <= 4);
            buffer.Check(false);
            break;
        }
        case 1: {
            Guarded line(9);
            const bool read = ks_fgets_s(line.data(), 9, file) != nullptr;
            line.Check(read);
            break;
        }
        case 2: {
            ks_fpos_t position{};
            if (ks_fgetpos_s(file, &position) == 0) {
                Require(position.count >= 0 &&
                        static_cast<std::size_t>(position.count) <= sizeof position.elements);
            }
            break;
        }
        case 3:
            ks_ftell_s(file);
            ks_fseek_s(file, 7, SEEK_SET);
            break;
        case 4:
            ks_fgetc_s(file);
            ks_ungetc_s('a', file);
            break;
        case 5:
            ks_feof_s(file);
            ks_ferror_s(file);
            ks_clearerr_s(file);
            break;
        case 6:
            ks_fwrite_s("abcdef", 2, 3, file);
            ks_fputs_s("line", file);
            break;
        case 7: {
            Guarded name(512);
            fldata_t info{};
            ks_fldata_s(file, name.data(), &info);
            name.Check(false);
            break;
        }
        case 8:
            ks_fflush_s(file);
            ks_fsetcp_s("1252", file);
            break;
        default:
            ks_fprintf_s(file, "%d", 5);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    std::FILE* file = ks_fopen_s("//SRV/f", data[0] % 2 == 0 ? "rb" : "r+");
    if (file == nullptr) {
        return 0;
    }
    // Calls in turn, from where the first byte says; a broken stream fails
    // every later call at once.
    for (int round = 0; round < 24; ++round) {
        Call(data[0] / 2 + round, file);
    }
    ks_fclose_s(file);
    return 0;
}
