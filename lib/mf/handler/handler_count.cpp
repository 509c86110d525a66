// ks_mfgetrecords: a local file is opened for input, read through and
// closed; a remote file's server counts.

#include <new>
#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/handler/handler_internal.h"
#include "lib/mf/opcodes.h"

namespace {

// Counts a local file's records through the normal handler entry: open for input, read next until
// a status does not begin with '0', then close. The description's record address points to a
// buffer of this code during the reads and is put back at the end, so the caller's record area is
// not the one read into.
void Call(std::uint16_t code, MFFCD3* fcd) {
    KSBYTE_T opcode[2];
    MfSetBinaryValue(code, opcode, 2);
    ks_mfextfh(opcode, fcd);
}

}  // namespace

std::int32_t ks_mfgetrecords(MFFCD3* Fcd) {
    ks::mf::FileName name;
    if (!ks::mf::TakeFileName(Fcd, name)) {
        return 0;
    }
    if (name.remote) {
        return ks::mf::RemoteRecordCount(Fcd, name);
    }
    std::vector<KSBYTE_T> record;
    try {
        record.resize(ks::mf::Fcd(Fcd).maxreclength() + 4u);
    } catch (const std::bad_alloc&) {
        ks::mf::Fcd(Fcd).set_status(ks::mf::FileStatus::Nine(ks::mf::kNoMemory));
        return 0;
    }
    const MFDATAPTR kept = Fcd->recordaddress;
    MFPtrToMfDataPtr(record.data(), &Fcd->recordaddress);
    std::int32_t count = 0;
    Call(ks::mf::op::kOpenInput, Fcd);
    if (Fcd->status[0] == '0') {
        for (Call(ks::mf::op::kReadNext, Fcd); Fcd->status[0] == '0';
             Call(ks::mf::op::kReadNext, Fcd)) {
            ++count;
        }
        // The close sets a status of its own, so the last read's is kept first. After "10", the
        // normal end of the file, the close's status stands; another one is put back.
        const ks::mf::FileStatus end = ks::mf::Fcd(Fcd).status();
        Call(ks::mf::op::kClose, Fcd);
        if (end != ks::mf::FileStatus::Of("10")) {
            ks::mf::Fcd(Fcd).set_status(end);
        }
    }
    Fcd->recordaddress = kept;
    return count;
}
