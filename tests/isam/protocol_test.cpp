// The remote ISAM protocol's requests and replies, byte for byte, on a wire
// that records what is sent and replays a scripted reply.
#include "lib/remote/isam_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/isam/bytes_wire.h"

namespace {

using namespace ks::cisam;
using ks::remote::IsamRemoteFile;
using ks::test::BytesWire;
using ks::test::kOkStatus;
using ks::test::L;
using ks::test::S;

// Drives the client side of the remote ISAM protocol over a wire that keeps the bytes sent and
// answers from a prepared reply. In the replies used here the status comes first, then a result or
// a handle, then the data of a successful call; tests compare the request bytes and see where the
// reply ends up. This type holds the variables a call publishes, filled with -9 and x so that an
// untouched one stands out. refs() lets the protocol code write straight into them, so a Status
// has to outlive the file object that uses it.
struct Status {
    int iserrno = -9, iserrio = -9;
    std::int32_t isrecnum = -9;
    int isreclen = -9;
    char s1 = 'x', s2 = 'x', s3 = 'x', s4 = 'x';
    ks::remote::IsamStatusRefs refs() {
        return {iserrno, iserrio, isrecnum, isreclen, s1, s2, s3, s4};
    }
};

// Describes one four-byte part at offset 0. KeyDescBytes spells out the same key in wire form, so
// the two have to be changed together.
keydesc OnePartKey() {
    keydesc key{};
    key.k_flags = 1;
    key.k_nparts = 1;
    key.k_part[0] = {0, 4, 0};
    key.k_len = 4;
    return key;
}

// The numbers are flags 1, one part in use, and 8 for the parts that follow on the wire. The used
// part is 0, 4, 0, the seven unused ones make 7 times 3 = 21 zeros, and the key length 4 closes
// the description.
std::string KeyDescBytes() {
    std::string out = L({1, 1, 8, 0, 4, 0});
    for (int i = 0; i < 21; ++i) {
        out += L({0});
    }
    return out + L({4});
}

TEST(IsamProtocol, RequestsOnTheWire) {
    struct Case {
        const char* name;
        std::function<int(IsamRemoteFile&, std::vector<char>&)> call;
        std::string request;
        std::string reply_tail;  // after STATUS and result 0
    };
    // The addindex and start cases hold this key by reference, so it has to live as long as the
    // table.
    keydesc key = OnePartKey();
    // A record travels as its length followed by its bytes.
    const std::string rec4 = L({4}) + "abcd";
    // A request opens with its code and the handle "12". A read sends the record just when it
    // searches by key: kNext goes out as the mode alone, 0x105 with the four bytes after it. The
    // writing calls send the caller's length, 2, ahead of the record; rewrec puts the record
    // number 7 before that.
    const Case cases[] = {
        {"addindex", [&](auto& f, auto&) { return f.AddIndex(key); },
         std::string("\x01") + S("12") + KeyDescBytes(), ""},
        {"close", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamClose); },
         std::string("\x03") + S("12"), ""},
        {"delcurr", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamDelCurr); },
         std::string("\x04") + S("12"), L({7})},
        {"delete", [](auto& f, auto& r) { return f.Delete(r.data()); },
         std::string("\x05") + S("12") + rec4, L({7})},
        {"delrec", [](auto& f, auto&) { return f.DelRec(7); },
         std::string("\x06") + S("12") + L({7}), L({7})},
        {"flush", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamFlush); },
         std::string("\x08") + S("12"), ""},
        {"indexinfo 0: the file's dictionary, then the record length",
         [](auto& f, auto&) {
             // Index 0 asks for the file's dictionary. The reply carries its four fields and then
             // a fifth number, the record length; 70000 does not fit into 16 bits, so a record
             // count cut to that width would show.
             dictinfo info{};
             const int result = f.IndexInfo(&info, 0, 8);
             EXPECT_EQ(info.di_nkeys, 2);
             EXPECT_EQ(info.di_recsize, 40);
             EXPECT_EQ(info.di_idxsize, 512);
             EXPECT_EQ(info.di_nrecords, 70000);
             return result;
         },
         std::string("\x09") + S("12") + L({0}), L({2, 40, 512, 70000, 40})},
        {"indexinfo 1",
         [](auto& f, auto&) {
             // An index above 0 asks for that key's description, so the same untyped pointer must
             // now lead to a keydesc. The last argument is the number of parts it has room for.
             keydesc k{};
             return f.IndexInfo(&k, 1, 8);
         },
         std::string("\x09") + S("12") + L({1}), KeyDescBytes()},
        {"lock", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamLock); },
         std::string("\x0a") + S("12"), ""},
        {"read next", [](auto& f, auto& r) { return f.Read(r.data(), kNext); },
         std::string("\x0c") + S("12") + L({2}), rec4 + L({4, 7})},
        {"read equal locked", [](auto& f, auto& r) { return f.Read(r.data(), 0x105); },
         std::string("\x0c") + S("12") + L({0x105}) + rec4, rec4 + L({4, 7})},
        {"release", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamRelease); },
         std::string("\x0d") + S("12"), ""},
        {"rewcurr",
         [](auto& f, auto& r) { return f.WriteLike(ks::remote::kIsamRewCurr, r.data()); },
         std::string("\x0e") + S("12") + L({2}) + rec4, L({7})},
        {"rewrec",
         [](auto& f, auto& r) { return f.WriteLike(ks::remote::kIsamRewRec, r.data(), 7); },
         std::string("\x0f") + S("12") + L({7, 2}) + rec4, L({7})},
        {"rewrite",
         [](auto& f, auto& r) { return f.WriteLike(ks::remote::kIsamRewrite, r.data()); },
         std::string("\x10") + S("12") + L({2}) + rec4, L({7})},
        {"start", [&](auto& f, auto& r) { return f.Start(key, 2, r.data(), kGreaterOrEqual); },
         std::string("\x11") + S("12") + KeyDescBytes() + L({2}) + rec4 + L({7}), L({7})},
        {"unlock", [](auto& f, auto&) { return f.Simple(ks::remote::kIsamUnlock); },
         std::string("\x12") + S("12"), ""},
        {"write", [](auto& f, auto& r) { return f.WriteLike(ks::remote::kIsamWrite, r.data()); },
         std::string("\x13") + S("12") + L({2}) + rec4, L({7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesWire wire(kOkStatus + L({0}) + c.reply_tail);
        Status status;
        // This is the 2 that appears in the requests of the writing calls. The file's record size
        // is 4 and its records are of fixed length, so four bytes are sent all the same.
        status.isreclen = 2;
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        std::vector<char> record = {'a', 'b', 'c', 'd'};
        EXPECT_EQ(c.call(file, record), 0);
        EXPECT_EQ(wire.sent, c.request + "|");
        // On a real connection, bytes left over here would be taken for the beginning of the next
        // reply.
        EXPECT_EQ(wire.unread(), 0u) << "the whole reply is read";
        EXPECT_FALSE(file.failed());
        EXPECT_EQ(status.iserrno, 0);
        EXPECT_EQ(status.s1, '0');
    }
}

TEST(IsamProtocol, OpenBuildAndTheirHandles) {
    Status status;
    BytesWire open(kOkStatus + S("12"));
    // Open gives back the server's handle as text, and an empty string stands for failure.
    EXPECT_EQ(IsamRemoteFile::Open(open, status.refs(), "dir/cust", 0x402), "12");
    EXPECT_EQ(open.sent, std::string("\x0b") + S("dir/cust") + L({0x402}) + "|");
    // The codes 57, 48, 48, 48 are the characters 9000. Here the server answers in full but with a
    // negative handle, so its own error 2 reaches the caller.
    BytesWire refused(L({2, 0, 57, 48, 48, 48}) + S("-1"));
    EXPECT_EQ(IsamRemoteFile::Open(refused, status.refs(), "x", 0), "") << "negative handle";
    EXPECT_EQ(status.iserrno, 2);
    BytesWire build(kOkStatus + S("5"));
    // The build request ends with this value, after the mode 0x812, whereas the 4 after the name
    // is the record size.
    status.isreclen = 10;
    EXPECT_EQ(IsamRemoteFile::Build(build, status.refs(), "x", 4, OnePartKey(), 0x812), "5");
    EXPECT_EQ(build.sent,
              std::string("\x02") + S("x") + L({4}) + KeyDescBytes() + L({0x812, 10}) + "|");
    // An erase works by name and needs no handle, so its request has just the code and the path.
    BytesWire erase(kOkStatus + L({0}));
    EXPECT_EQ(IsamRemoteFile::Erase(erase, status.refs(), "dir/cust"), 0);
    EXPECT_EQ(erase.sent, std::string("\x07") + S("dir/cust") + "|");
    BytesWire cut(kOkStatus);
    EXPECT_EQ(IsamRemoteFile::Open(cut, status.refs(), "x", 0), "") << "no handle arrived";
}

TEST(IsamProtocol, RepliesThatFailOrMisbehave) {
    Status status;
    std::vector<char> record(4, '#');
    {
        // A complete reply with the result -1 and the status characters 2300. It ends there, so
        // looking for a dictionary after it would run the wire dry and mark the file as failed.
        BytesWire wire(L({111, 0, 50, 51, 48, 48, -1}));
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        dictinfo info{3, 4, 5, 6};
        status.isreclen = 33;
        EXPECT_EQ(file.IndexInfo(&info, 0, 8), -1);
        EXPECT_EQ(info.di_nkeys, 3) << "nothing read after a failing result";
        EXPECT_EQ(status.isreclen, 33);
        EXPECT_EQ(status.iserrno, 111);
        EXPECT_FALSE(file.failed()) << "the server's own failure is an ordinary reply";
    }
    {
        // The file's records have 4 bytes and the reply announces 5. The length must be checked
        // before the bytes are copied, or they would run past the end of the buffer.
        BytesWire wire(kOkStatus + L({0, 5}) + "abcde" + L({5, 1}));
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        EXPECT_EQ(file.Read(record.data(), kNext), -1) << "a record longer than the file's";
        EXPECT_TRUE(file.failed());
        EXPECT_EQ(status.iserrno, kNotOpen);
        EXPECT_EQ(std::string(record.data(), 4), "####");
    }
    {
        // Taken as an unsigned size, -1 would be a huge length, so a check against the upper limit
        // has to allow for the sign as well.
        BytesWire wire(kOkStatus + L({0, -1}) + "abcd" + L({5, 1}));
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        EXPECT_EQ(file.Read(record.data(), kNext), -1) << "a negative record length";
        EXPECT_TRUE(file.failed());
        EXPECT_EQ(std::string(record.data(), 4), "####");
    }
    {
        // A key description claiming more parts than the reply holds: the
        // parts past the buffer's are never stored, and the dry wire fails.
        BytesWire wire(kOkStatus + L({0, 1, 30000, 2147483647}) + L({1, 2, 0}));
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        disam_keydesc key{};
        // Values are planted in the second part and the length to show that neither is written
        // once the reply has run out.
        key.k_part[1] = {9, 9, 9};
        key.k_len = 77;
        EXPECT_EQ(file.IndexInfo(&key, 1, disam_keydesc::kParts), -1);
        EXPECT_TRUE(file.failed());
        // The one part that did arrive is stored although the call fails, so after a failure the
        // caller must not rely on the description.
        EXPECT_EQ(key.k_part[0].kp_start, 1);
        EXPECT_EQ(key.k_part[1].kp_start, 9);
        EXPECT_EQ(key.k_len, 77);
    }
    {
        BytesWire wire(kOkStatus);  // the result never comes
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        EXPECT_EQ(file.Simple(ks::remote::kIsamClose), -1);
        EXPECT_TRUE(file.failed());
    }
    {
        // A status character outside the byte range does not fail the call: 300 less 256 leaves
        // 44, and the result 0 is still returned.
        BytesWire wire(L({0, 0, 300, 48, 48, 48, 0}));
        IsamRemoteFile file(wire, status.refs(), "12", 4, false);
        EXPECT_EQ(file.Simple(ks::remote::kIsamRelease), 0);
        EXPECT_EQ(status.s1, 44) << "the low eight bits of 300";
    }
}

// The server side's file description reads back whole on the client's,
// at the edges of each field's width.
TEST(IsamProtocol, FileDescriptionsGoAndComeBackWhole) {
    // The cases hold zero, ordinary values and the largest and smallest of each width. A sign lost
    // on the way, or a record count cut to 16 bits, would show in the last two.
    for (const ks::cisam::dictinfo& info :
         {ks::cisam::dictinfo{0, 0, 0, 0}, ks::cisam::dictinfo{1, 40, 512, 5},
          ks::cisam::dictinfo{INT16_MAX, INT16_MAX, INT16_MAX, INT32_MAX},
          ks::cisam::dictinfo{INT16_MIN, INT16_MIN, INT16_MIN, INT32_MIN}}) {
        BytesWire out;
        ks::remote::InformixIsamSendDictInfo(out, info);
        // What one side has sent becomes the other side's reply, so the two functions must agree
        // on the order and width of the fields.
        BytesWire in(out.sent);
        // No case contains a 7, so a field that is not received cannot pass by accident.
        ks::cisam::dictinfo back{7, 7, 7, 7};
        ks::remote::InformixIsamReceiveDictInfo(in, back);
        EXPECT_EQ(back.di_nkeys, info.di_nkeys);
        EXPECT_EQ(back.di_recsize, info.di_recsize);
        EXPECT_EQ(back.di_idxsize, info.di_idxsize);
        EXPECT_EQ(back.di_nrecords, info.di_nrecords);
    }
}

TEST(IsamProtocol, KeyDescriptionsAndRecordLengths) {
    // Two descriptions follow each other on one wire: the first claims 10 parts, of which 2 are in
    // use, and ends with length 9; the second has a count of 0 and length 3. The second reads
    // correctly just when the first has consumed its ten parts completely.
    BytesWire wire(L({1, 2, 10}) + [] {
        std::string parts;
        for (int i = 0; i < 10; ++i) {
            parts += L({i, i + 1, 0});
        }
        return parts;
    }() + L({9}) + L({0, 1, 0, 3}));
    disam_keydesc key{};
    // The root node does not travel on the wire, so the receiving function has to leave the
    // caller's value alone.
    key.k_rootnode = 4242;
    key.k_part[9] = {77, 77, 77};
    ks::remote::InformixIsamReceiveKeyDesc(wire, key);
    EXPECT_EQ(key.k_nparts, 2);
    // Part 7 is the last of the eight that are stored, and it arrived as 7, 8, 0.
    EXPECT_EQ(key.k_part[7].kp_start, 7);
    EXPECT_EQ(key.k_part[8].kp_start, 0) << "parts past eight are read and dropped";
    EXPECT_EQ(key.k_part[9].kp_start, 77);
    EXPECT_EQ(key.k_len, 9);
    EXPECT_EQ(key.k_rootnode, 4242);
    keydesc none{};
    none.k_part[0] = {5, 5, 5};
    ks::remote::InformixIsamReceiveKeyDesc(wire, none);
    EXPECT_EQ(none.k_part[0].kp_start, 5) << "a count of 0 fills no part";
    EXPECT_EQ(none.k_len, 3);

    // The caller's length is 40 in both rounds and is sent first. A variable-length file then
    // sends a record of 40 bytes, a fixed-length one the full 100, whatever the caller's length
    // says.
    for (bool variable : {true, false}) {
        BytesWire out(kOkStatus + L({0, 1}));
        Status status;
        status.isreclen = 40;
        IsamRemoteFile file(out, status.refs(), "1", 100, variable);
        std::vector<char> record(100, 'r');
        file.WriteLike(ks::remote::kIsamWrite, record.data());
        std::string expected = std::string("\x13") + S("1") + L({40}) + L({variable ? 40 : 100}) +
                               std::string(variable ? 40 : 100, 'r');
        EXPECT_EQ(out.sent, expected + "|");
    }
}

}  // namespace
