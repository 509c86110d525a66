// An equal start over the whole of a key of one integer compares the
// probe's value with each node's in place: it must find what a read in the
// key's order finds, for every byte order and direction, with duplicates
// (the first written of a value) and for values no record holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/filetypes.h"
#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::TempFile;

constexpr std::uint32_t kLength = 4;

// Keys 1-4 all over bytes 0-1: least significant first, the same
// descending, most significant first, and the same descending.
constexpr const char* kIntegerKeys =
    "{Offset=0;Length=2;DataType=Integer;Unique=No},"
    "{Components={{Offset=0;Length=2;DataType=Integer;Order=Desc}};Unique=No},"
    "{Offset=0;Length=2;DataType=BigEndianInteger;Unique=No},"
    "{Components={{Offset=0;Length=2;DataType=BigEndianInteger;Order=Desc}};Unique=No}";

std::string Bytes(unsigned char first, unsigned char second, char tag) {
    return std::string{static_cast<char>(first), static_cast<char>(second), tag, ' '};
}

// The first record of the probe's value by the key (in its order, the
// first written of equal ones), or "" when the key holds none.
std::string ByReading(TempFile& file, int key, const std::string& probe) {
    for (const std::string& record : file.ReadAll(key)) {
        if (record.compare(0, 2, probe, 0, 2) == 0) {
            return record;
        }
    }
    return "";
}

TEST(TempIndexIntegerStart, FindsTheFirstRecordOfEachValueOnEveryIntegerKey) {
    TempFile file(kLength, kIntegerKeys);
    const std::vector<std::string> records = {
        Bytes(0x01, 0x00, 'a'), Bytes(0xFF, 0xFF, 'b'), Bytes(0x00, 0x01, 'c'),
        Bytes(0x80, 0x00, 'd'), Bytes(0x7F, 0xFF, 'e'), Bytes(0x01, 0x00, 'f'),
        Bytes(0xFF, 0xFF, 'g'), Bytes(0x00, 0x00, 'h'), Bytes(0xFF, 0x7F, 'i'),
    };
    for (const std::string& record : records) {
        std::string written = record;
        ASSERT_EQ(TEMPWriteS(file.queue(), file.handle(), 0, kLength, written.data()), DBC_SUCCESS);
    }
    std::vector<std::string> probes = records;
    for (std::string absent : {Bytes(0x02, 0x00, ' '), Bytes(0xFE, 0xFF, ' '),
                               Bytes(0x00, 0x80, ' '), Bytes(0x7F, 0x7F, ' ')}) {
        probes.push_back(absent);
    }
    for (int key = 1; key <= 4; ++key) {
        for (const std::string& probe : probes) {
            const std::string wanted = ByReading(file, key, probe);
            EXPECT_EQ(file.StartAndRead(key, probe, 2, FH_EQUAL), TempFile::Trimmed(wanted))
                << "key " << key << ", probe bytes "
                << static_cast<int>(static_cast<unsigned char>(probe[0])) << " "
                << static_cast<int>(static_cast<unsigned char>(probe[1]));
        }
    }
    EXPECT_TRUE(file.Messages().empty());
}

}  // namespace
