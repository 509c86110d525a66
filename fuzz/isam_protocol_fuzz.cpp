// The remote ISAM protocol's replies as a file server might send them:
// arbitrary bytes answer an open, a dictionary request and a few reads and
// starts; the record buffers are exactly the file's length, so any write
// past them shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/remote/isam_protocol.h"
#include "tests/isam/bytes_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ks::test::BytesWire wire(std::string(reinterpret_cast<const char*>(data), size));
    int iserrno = 0, iserrio = 0, isreclen = 0;
    std::int32_t isrecnum = 0;
    char s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    ks::remote::IsamStatusRefs status{iserrno, iserrio, isrecnum, isreclen, s1, s2, s3, s4};
    std::string handle = ks::remote::IsamRemoteFile::Open(wire, status, "f", 0);
    ks::remote::IsamRemoteFile file(wire, status, handle, 16, false);
    ks::cisam::dictinfo info{};
    file.IndexInfo(&info, 0, 8);
    ks::cisam::disam_keydesc wide{};
    file.IndexInfo(&wide, 1, 20);
    std::vector<char> record(16, 'r');
    for (int mode : {ks::cisam::kFirst, ks::cisam::kNext, 0x105}) {
        file.Read(record.data(), mode);
    }
    ks::cisam::keydesc key{};
    file.Start(key, 0, record.data(), ks::cisam::kEqual);
    file.WriteLike(ks::remote::kIsamWrite, record.data());
    return 0;
}
