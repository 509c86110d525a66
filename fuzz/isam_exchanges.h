// The client's side of a remote ISAM file against whatever a server
// answers: an open, both dictionary requests and a few reads, a start and a
// write. The record buffers are exactly the file's length, so any write
// past them shows.
#pragma once

#include <string>
#include <vector>

#include "lib/remote/isam_protocol.h"

namespace ks::fuzz {

inline void ExchangeWithServer(ks::remote::IsamWire& wire) {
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
}

}  // namespace ks::fuzz
