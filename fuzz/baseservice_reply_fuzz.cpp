// The "Base" service's replies as a file server might send them: a locate,
// a join, a removal of a file name, an absolute-path test and the
// environment lists of the server "SRV", each answered with the fuzzer's
// bytes. Output buffers are exactly as large as the calls say, with a guard
// behind each, and what they return is terminated inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/locatefile.h"
#include "lib/wire/dbcenv.h"
#include "lib/wire/dbcjoin.h"

namespace {

using ks::fuzz::Guarded;

void Ask(int which, DBCHANDLE queue) {
    switch (which % 6) {
        case 0: {
            Guarded name(24, "//SRV/dir/file");
            RemoteLocateFile(queue, "SRV", name.data(), name.length());
            name.Check();
            break;
        }
        case 1: {
            Guarded out(20);
            DBCJoinPathS(queue, "//SRV/dir", DBC_NTS, "file", DBC_NTS, out.data(), out.length());
            out.Check();
            break;
        }
        case 2: {
            Guarded out(16);
            DBCRemoveFileNameS(queue, "//SRV/dir/file", DBC_NTS, out.data(), out.length());
            out.Check();
            break;
        }
        case 3:
            DBCIsAbsolutePathS(queue, "//SRV/dir", DBC_NTS);
            break;
        case 4: {
            Guarded names(18);
            DBCGetEnvironmentStringS(queue, "SRV", DBC_NTS, nullptr, 0, nullptr, 0, names.data(),
                                     names.length());
            names.Check();
            break;
        }
        default: {
            Guarded text(18);
            DBCGetEnvironmentStringS(queue, "SRV", DBC_NTS, "ENV", DBC_NTS,
                                     which % 2 == 0 ? "ENTRY" : nullptr, DBC_NTS, text.data(),
                                     text.length());
            text.Check();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Ask(data[0], queue);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
