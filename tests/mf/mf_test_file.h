// A file as the handler layer's callers describe it: a File Control
// Description with its name, record area and, for an indexed file, a key
// block whose key is the record's first four bytes (the buffer is as large
// as a file query may fill).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/handler/handler_remote.h"
#include "lib/mf/keyblock.h"

namespace ks::test {

struct MfTestFile {
    explicit MfTestFile(std::string file_name,
                        KSBYTE_T organization = ks::mf::kOrganizationSequential,
                        std::uint16_t length = 10)
        : name(std::move(file_name)), record(length) {
        ks::mf::Fcd view(&fcd);
        view.set_header();
        view.set_organization(organization);
        view.set_maxreclength(length);
        view.set_minreclength(length);
        view.set_openmode(ks::mf::kOpenModeClosed);
        MFPtrToMfDataPtr(name.data(), &fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(name.size()));
        view.set_recordaddress(record.data());
        if (organization == ks::mf::kOrganizationIndexed) {
            keys = ks::mf::BuildKeyBlock({{true, {{0, 4}}}});
            keys.resize(ks::mf::kKeyBlockMax);
            view.set_keydefaddress(keys.data());
        }
    }
    ks::mf::FileStatus Call(std::uint16_t code) {
        KSBYTE_T opcode[2];
        MfSetBinaryValue(code, opcode, 2);
        ks_mfextfh(opcode, &fcd);
        return view().status();
    }
    int Slot() const { return MfGetBinaryValue(fcd.handle.bytes, 4); }
    ks::mf::Fcd view() { return ks::mf::Fcd(&fcd); }
    // `text` into the record area, padded with blanks; the whole area is the
    // current record.
    void Put(std::string_view text) {
        std::fill(record.begin(), record.end(), KSBYTE_T{' '});
        std::copy_n(text.begin(), std::min(text.size(), record.size()), record.begin());
        view().set_currentreclen(static_cast<std::uint32_t>(record.size()));
    }
    // The current record (`currentreclen` bytes of the area).
    std::string Got() {
        const std::size_t length = std::min<std::size_t>(view().currentreclen(), record.size());
        return std::string(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
    }

    std::string name;
    MFFCD3 fcd{};
    std::vector<KSBYTE_T> record;
    std::vector<KSBYTE_T> keys;
};

}  // namespace ks::test
