// A start whose order one leading text or binary component decides (the
// key's only component, or the first one when the bytes asked do not pass
// it) compares the probe's bytes, taken once, with each node's: it must
// find what a read in the key's order finds, for every relation that reads
// on, both directions, binary components cut short, texts that differ only
// by padding, and values no record holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/filetypes.h"
#include "tests/tempindex/tempfile_support.h"

namespace {

using namespace std::string_literals;
using ks::test::TempFile;

constexpr std::uint32_t kLeadingRecord = 8;

// Keys over bytes 0-3: text, text descending, text then bytes 4-5, binary
// descending, binary then bytes 4-5.
constexpr const char* kLeadingKeys =
    "{Components={{Offset=0;Length=4;DataType=Char}};Unique=No},"
    "{Components={{Offset=0;Length=4;DataType=Char;Order=Desc}};Unique=No},"
    "{Components={{Offset=0;Length=4;DataType=Char},{Offset=4;Length=2}};Unique=No},"
    "{Components={{Offset=0;Length=4;Order=Desc}};Unique=No},"
    "{Components={{Offset=0;Length=4},{Offset=4;Length=2}};Unique=No}";

struct LeadingKey {
    int number;
    bool text;
    bool ascending;
};

// The probe's order against a record over the first `length` bytes, in the
// key's direction.
int ProbeOrder(const LeadingKey& key, const std::string& probe, const std::string& record,
               std::uint32_t length) {
    int order = 0;
    if (key.text) {
        order = DBCStrSortS(probe.data(), static_cast<DBCLEN>(length), record.data(),
                            static_cast<DBCLEN>(length));
    } else {
        const int bytes = std::memcmp(probe.data(), record.data(), length);
        order = (bytes > 0) - (bytes < 0);
    }
    return key.ascending ? order : -order;
}

bool RelationTakes(int relation, int order) {
    switch (relation) {
        case FH_EQUAL:
            return order == 0;
        case FH_GREATER:
            return order < 0;
        default:
            return order <= 0;
    }
}

// The first record by the key's order the relation takes, or "".
std::string FirstByReading(TempFile& file, const LeadingKey& key, const std::string& probe,
                           std::uint32_t length, int relation) {
    for (const std::string& record : file.ReadAll(key.number)) {
        if (RelationTakes(relation, ProbeOrder(key, probe, record, length))) {
            return record;
        }
    }
    return "";
}

// Each start by a probe over `length` bytes of the key (0: all of them,
// `compared` bytes) reads the record a read in the key's order finds
// first, for every relation that reads on.
void ExpectStartsAsReads(TempFile& file, const LeadingKey& key,
                         const std::vector<std::string>& probes, std::uint32_t length,
                         std::uint32_t compared) {
    for (int relation : {FH_EQUAL, FH_GREATER, FH_GREATER_OR_EQUAL}) {
        for (const std::string& probe : probes) {
            SCOPED_TRACE("key " + std::to_string(key.number) + ", length " +
                         std::to_string(length) + ", relation " + std::to_string(relation) +
                         ", probe " + testing::PrintToString(probe));
            EXPECT_EQ(file.StartAndRead(key.number, probe, length, relation),
                      TempFile::Trimmed(FirstByReading(file, key, probe, compared, relation)));
        }
    }
}

TEST(TempIndexLeadingStart, FindsWhatAReadInKeyOrderFinds) {
    TempFile file(kLeadingRecord, kLeadingKeys);
    const std::vector<std::string> keys = {
        "ab  "s, "ab\0\0"s, "AB  "s, "abc "s,    "ss  "s, "\xDF   "s, "b   "s,       "a\0b "s,
        "    "s, "ab  "s,   "zz  "s, "\xE6   "s, "ae  "s, "ab\xAD "s, "\xFF\x01  "s, "\x01\xFF  "s,
    };
    std::vector<std::string> records;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        records.push_back(keys[i] + static_cast<char>('0' + i % 3) +
                          static_cast<char>('0' + i % 2) + static_cast<char>('a' + i) + ".");
        std::string written = records.back();
        ASSERT_EQ(TEMPWriteS(file.queue(), file.handle(), 0, kLeadingRecord, written.data()),
                  DBC_SUCCESS);
    }
    std::vector<std::string> probes = records;
    for (const std::string& absent :
         {"aa  00x."s, "ab\0 00x."s, "abd 11x."s, "s   00x."s, "\0\0\0\0 00x."s,
          "\xFF\xFF\xFF\xFF"
          "00x."s}) {
        probes.push_back(absent);
    }
    const LeadingKey leading[] = {
        {1, true, true}, {2, true, false}, {3, true, true}, {4, false, false}, {5, false, true}};
    for (const LeadingKey& key : leading) {
        // Keys of two components decide by the first alone only when the
        // bytes asked lie within it.
        const bool lone = key.number != 3 && key.number != 5;
        for (std::uint32_t length : {0u, 1u, 2u, 4u}) {
            // A text cut short orders by collation weights of its part,
            // which the order of whole texts does not follow.
            if ((!lone && length == 0) || (key.text && length != 0 && length < 4)) {
                continue;
            }
            ExpectStartsAsReads(file, key, probes, length, length == 0 ? 4 : length);
        }
    }
    EXPECT_TRUE(file.Messages().empty());
}

// A binary component longer than a word compares eight bytes at a time
// and the rest one by one: bytes that differ in either part, on both sides
// of a word's end, above 127 and NUL, equal prefixes of every length asked.
TEST(TempIndexLeadingStart, FindsWhatAReadFindsOnLongBinaryComponents) {
    constexpr std::uint32_t kRecord = 16;
    TempFile file(kRecord,
                  "{Components={{Offset=0;Length=12}};Unique=No},"
                  "{Components={{Offset=0;Length=12;Order=Desc}};Unique=No}");
    const std::string base = "abcdefghijkl";
    std::vector<std::string> keys = {base};
    for (std::size_t at : {0u, 6u, 7u, 8u, 11u}) {
        for (char byte : {'\0', 'a', 'z', '\x7F', '\x80', '\xFF'}) {
            std::string key = base;
            key[at] = byte;
            keys.push_back(key);
        }
    }
    keys.push_back(std::string(12, '\0'));
    keys.push_back(std::string(12, '\xFF'));
    std::vector<std::string> records;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        records.push_back(keys[i] + static_cast<char>('0' + i / 10) +
                          static_cast<char>('0' + i % 10) + "x.");
        std::string written = records.back();
        ASSERT_EQ(TEMPWriteS(file.queue(), file.handle(), 0, kRecord, written.data()), DBC_SUCCESS);
    }
    std::vector<std::string> probes = records;
    for (std::string absent : {"abcdefghijkm"s, "abcdefgh\x01jkl"s, "abcdefg\x81ijkl"s,
                               "abcdefghijk\x81"s, "\x80"s + base.substr(1)}) {
        probes.push_back(absent + "99x.");
    }
    const LeadingKey binary[] = {{1, false, true}, {2, false, false}};
    for (const LeadingKey& key : binary) {
        for (std::uint32_t length : {0u, 5u, 7u, 8u, 9u, 12u}) {
            ExpectStartsAsReads(file, key, probes, length, length == 0 ? 12 : length);
        }
    }
    EXPECT_TRUE(file.Messages().empty());
}

}  // namespace
