// The "MicroFocus" service's replies as a file server might send them: the
// server "SRV" of a private "kestrum.ini" answers every connection of the
// handler layer with the fuzzer's bytes, as its replies to
// an open, keyed, sequential and bulk reads, a write, a start and a close,
// then a file query and a record count. The record area is exactly the
// file's length and the key buffer exactly what a query may fill, so any
// write past them shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/served_profile.h"
#include "lib/mf/fcd.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/handler/handler_remote.h"
#include "lib/mf/opcodes.h"

namespace {

namespace op = ks::mf::op;

constexpr std::uint16_t kRecordLength = 16;

struct File {
    std::string name = "//SRV/f.dat";
    MFFCD3 fcd{};
    std::vector<KSBYTE_T> record = std::vector<KSBYTE_T>(kRecordLength, 'r');
    std::vector<KSBYTE_T> keys = std::vector<KSBYTE_T>(ks::mf::kKeyBlockMax, 0);

    File() {
        ks::mf::Fcd view(&fcd);
        view.set_header();
        view.set_organization(ks::mf::kOrganizationIndexed);
        view.set_maxreclength(kRecordLength);
        MFPtrToMfDataPtr(name.data(), &fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(name.size()));
        view.set_recordaddress(record.data());
        keys[1] = 14;  // a key block of its global part alone
        view.set_keydefaddress(keys.data());
    }
    void Call(std::uint16_t code) {
        KSBYTE_T opcode[2];
        MfSetBinaryValue(code, opcode, 2);
        ks::mf::Fcd(&fcd).set_currentreclen(kRecordLength);
        ks_mfextfh(opcode, &fcd);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    setup.server.Set(std::string(reinterpret_cast<const char*>(data), size));
    ks_mfinit();
    File file;
    file.Call(op::kOpenInput);
    const KSBYTE_T option = 1, on = 1;
    ks_mfsetopt(&option, &on, &file.fcd);
    for (std::uint16_t code :
         {op::kReadKey, op::kReadNext, op::kReadNext, op::kReadNext, op::kReadNext, op::kReadNext,
          op::kWrite, op::kStartEqual, op::kClose}) {
        file.Call(code);
    }
    File query;
    query.Call(op::kQueryFile);
    File counted;
    ks_mfgetrecords(&counted.fcd);
    ks_mfterm();
    return 0;
}
