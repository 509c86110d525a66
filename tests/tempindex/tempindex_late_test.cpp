// Keys that allow equal values take the records written in a row only when
// the file is next read by key or changed. Every case runs the same
// operations on two files of one shape: on the second, a read by key
// through a handle of its own follows every write, so that its keys take
// each record at once. Both must answer every operation alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/files/tempindex/tempindex_prefix.h"
#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::TempFile;

// Bytes 0-3 an int, 4-11 a double, 12-19 a 64-bit int, 20-29 text, 30-35
// the number of the write (unique), 36 an end mark against the trimming of
// the reads.
constexpr std::uint32_t kReclen = 37;
constexpr const char* kKeys =
    "{Offset=30;Length=6},"
    "{Unique=No;Components={{Offset=0;Length=4;DataType=Integer}}},"
    "{Unique=No;Components={{Offset=4;Length=8;DataType=Double;Order=Desc}}},"
    "{Unique=No;Components={{Offset=12;Length=8;DataType=Integer},"
    "{Offset=20;Length=10;DataType=Char}}},"
    "{Unique=No;Components={{Offset=20;Length=10;DataType=Char;Order=Desc},"
    "{Offset=0;Length=4;DataType=Binary}}},"
    "{Unique=No;Components={{Offset=21;Length=1;DataType=Binary;Order=Desc},"
    "{Offset=4;Length=8;DataType=Double},{Offset=0;Length=4;DataType=Integer;Order=Desc}}},"
    "{Unique=No;Components={{Offset=14;Length=2;DataType=Integer},"
    "{Offset=20;Length=12;DataType=Binary}}}";
constexpr int kKeyCount = 7;

const std::int32_t kInts[] = {INT32_MIN, -1, 0, 1, 7, INT32_MAX};
const double kDoubles[] = {-1e300, -2.5, -0.0, 0.0, 1e-300, 3.25, 123456789012.5, 1e300};
const std::int64_t kLongs[] = {INT64_MIN, -1, 0, 1, 99999999999LL, INT64_MAX};
const char* const kTexts[] = {"", "a", "B", "b", "zzzzzzzzzz", "  lead", "a b"};

template <typename T, std::size_t N>
const T& Pick(std::mt19937& random, const T (&values)[N]) {
    return values[random() % N];
}

std::string MakeRecord(std::mt19937& random, int number) {
    std::string record(kReclen, ' ');
    std::int32_t i = Pick(random, kInts);
    double d = Pick(random, kDoubles);
    std::int64_t l = Pick(random, kLongs);
    std::memcpy(record.data(), &i, sizeof i);
    std::memcpy(record.data() + 4, &d, sizeof d);
    std::memcpy(record.data() + 12, &l, sizeof l);
    std::string text = Pick(random, kTexts);
    record.replace(20, text.size(), text);
    std::string digits = std::to_string(1000000 + number).substr(1);
    record.replace(30, 6, digits);
    record[36] = '|';
    return record;
}

// The file's messages with its name left out: the twins' names differ.
std::vector<std::string> Messages(TempFile& file) {
    std::vector<std::string> texts = file.Messages();
    for (std::string& text : texts) {
        if (const std::size_t at = text.find(file.name()); at != std::string::npos) {
            text.erase(at, file.name().size());
        }
    }
    return texts;
}

// A file whose keys take their records late, and its twin whose keys take
// each at its write.
struct Twins {
    TempFile late{kReclen, kKeys};
    TempFile eager{kReclen, kKeys};
    DBCHANDLE force = eager.Open();

    // The code of a write on both, which must agree, and their messages.
    void Write(const std::string& record) {
        DBCRETURN a = late.Write(record);
        DBCRETURN b = eager.Write(record);
        std::string probe(kReclen, '\0');
        TEMPReadFirstS(eager.queue(), force, 2, 0, nullptr, probe.data());
        DBCResetMsgCodeS(eager.queue(), DBC_NO_DATA);
        ASSERT_EQ(a, b);
        ASSERT_EQ(Messages(late), Messages(eager));
    }
    void ExpectSameReads() {
        for (int key = 0; key <= kKeyCount; ++key) {
            ASSERT_EQ(late.ReadAll(key), eager.ReadAll(key)) << "key " << key;
        }
    }
};

// The numbers of the writes in the order of key 2 (the int), computed here:
// equal values in the order written.
std::vector<std::string> ByIntStable(const std::vector<std::string>& records) {
    std::vector<std::string> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        std::int32_t x;
        std::int32_t y;
        std::memcpy(&x, a.data(), sizeof x);
        std::memcpy(&y, b.data(), sizeof y);
        return x < y;
    });
    return sorted;
}

TEST(TempIndexLate, WritesThenReadsGiveTheOrderOfWritesOneByOne) {
    for (int count : {0, 1, 2, 3, 170, 5000}) {
        SCOPED_TRACE(count);
        Twins twins;
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<std::string> written;
        for (int n = 0; n < count; ++n) {
            written.push_back(MakeRecord(random, n));
            ASSERT_NO_FATAL_FAILURE(twins.Write(written.back()));
        }
        twins.ExpectSameReads();
        // Equal ints keep the order written (and the reads trim nothing:
        // every record ends with its mark).
        EXPECT_EQ(twins.late.ReadAll(2), ByIntStable(written));
        // The same file read again, and from a second handle.
        EXPECT_EQ(twins.late.ReadAll(4), twins.late.ReadAll(4, twins.late.Open()));
        // Written in the order of key 2 already, equal ints among them.
        Twins sorted;
        for (const std::string& record : ByIntStable(written)) {
            ASSERT_NO_FATAL_FAILURE(sorted.Write(record));
        }
        ASSERT_NO_FATAL_FAILURE(sorted.ExpectSameReads());
        EXPECT_EQ(sorted.late.ReadAll(2), ByIntStable(written));
    }
}

TEST(TempIndexLate, UnorderedDoublesKeepTheOrderOfWritesOneByOne) {
    Twins twins;
    std::mt19937 random(7);
    const double unordered = std::nan("");
    for (int n = 0; n < 300; ++n) {
        std::string record = MakeRecord(random, n);
        if (n % 5 == 0) {
            std::memcpy(record.data() + 4, &unordered, sizeof unordered);
        }
        ASSERT_NO_FATAL_FAILURE(twins.Write(record));
    }
    twins.ExpectSameReads();
}

// Writes mixed at random with every other operation: reads by key and in
// slot order, starts, random reads, rewrites and deletes of the current
// record, writes of a number already held (refused by the unique key) and
// emptying the file.
TEST(TempIndexLate, InterleavedOperationsAnswerAlike) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Twins twins;
        std::mt19937 random(seed);
        std::string a(kReclen, '\0');
        std::string b(kReclen, '\0');
        int numbers = 0;
        for (int step = 0; step < 4000; ++step) {
            SCOPED_TRACE(step);
            const auto op = static_cast<unsigned>(random() % 100);
            DBCRETURN ra = DBC_SUCCESS;
            DBCRETURN rb = DBC_SUCCESS;
            if (op < 60) {
                // Now and then a number already written: "23000" on both.
                int number =
                    op < 3 && numbers > 0 ? static_cast<int>(random() % numbers) : numbers++;
                ASSERT_NO_FATAL_FAILURE(twins.Write(MakeRecord(random, number)));
                continue;
            }
            const int key = static_cast<int>(random() % (kKeyCount + 1));
            if (op < 70) {
                ra = TEMPReadFirstS(twins.late.queue(), twins.late.handle(), key, 0, nullptr,
                                    a.data());
                rb = TEMPReadFirstS(twins.eager.queue(), twins.eager.handle(), key, 0, nullptr,
                                    b.data());
            } else if (op < 80) {
                ra = TEMPReadNextS(twins.late.queue(), twins.late.handle(), 0, nullptr, a.data());
                rb = TEMPReadNextS(twins.eager.queue(), twins.eager.handle(), 0, nullptr, b.data());
            } else if (op < 84) {
                ra = TEMPReadPreviousS(twins.late.queue(), twins.late.handle(), 0, nullptr,
                                       a.data());
                rb = TEMPReadPreviousS(twins.eager.queue(), twins.eager.handle(), 0, nullptr,
                                       b.data());
            } else if (op < 89 && key > 0) {
                std::string probe = MakeRecord(random, static_cast<int>(random() % (numbers + 1)));
                const int relation = static_cast<int>(random() % 5);
                ra = TEMPStartS(twins.late.queue(), twins.late.handle(), key, 0, relation,
                                probe.data());
                rb = TEMPStartS(twins.eager.queue(), twins.eager.handle(), key, 0, relation,
                                probe.data());
            } else if (op < 92) {
                std::string record = MakeRecord(random, static_cast<int>(random() % (numbers + 1)));
                ra = TEMPReadRandomS(twins.late.queue(), twins.late.handle(), 1, 0, nullptr,
                                     record.data());
                std::string same = record;
                rb = TEMPReadRandomS(twins.eager.queue(), twins.eager.handle(), 1, 0, nullptr,
                                     same.data());
                a = record;
                b = same;
            } else if (op < 96) {
                std::string record = MakeRecord(random, static_cast<int>(random() % (numbers + 1)));
                ra = TEMPRewriteCurrentS(twins.late.queue(), twins.late.handle(), kReclen,
                                         record.data());
                rb = TEMPRewriteCurrentS(twins.eager.queue(), twins.eager.handle(), kReclen,
                                         record.data());
            } else if (op < 99) {
                ra = TEMPDeleteCurrentS(twins.late.queue(), twins.late.handle(), kReclen, nullptr);
                rb =
                    TEMPDeleteCurrentS(twins.eager.queue(), twins.eager.handle(), kReclen, nullptr);
            } else {
                ra = TEMPEmptyFileS(twins.late.queue(), twins.late.handle());
                rb = TEMPEmptyFileS(twins.eager.queue(), twins.eager.handle());
                std::string probe(kReclen, '\0');
                TEMPReadFirstS(twins.eager.queue(), twins.force, 2, 0, nullptr, probe.data());
                DBCResetMsgCodeS(twins.eager.queue(), DBC_NO_DATA);
            }
            ASSERT_EQ(ra, rb) << "operation " << op << " key " << key;
            if (ra == DBC_SUCCESS) {
                ASSERT_EQ(a, b) << "operation " << op << " key " << key;
            }
            ASSERT_EQ(Messages(twins.late), Messages(twins.eager));
            DBCResetMsgCodeS(twins.late.queue(), ra);
            DBCResetMsgCodeS(twins.eager.queue(), rb);
            if (step % 500 == 499) {
                ASSERT_NO_FATAL_FAILURE(twins.ExpectSameReads());
            }
        }
        ASSERT_NO_FATAL_FAILURE(twins.ExpectSameReads());
    }
}

// The number of a key's leading bytes never contradicts the comparison of
// the whole key: less numbers sort before, and records in order have
// numbers in order; where the number holds the whole key, equal numbers
// are equal keys and equal keys equal numbers.
TEST(TempIndexLate, KeyPrefixAgreesWithTheComparison) {
    using ks::files::temp::Component;
    using ks::files::temp::KeyLayout;
    using ks::files::temp::KeyNumber;
    struct Case {
        std::vector<Component> components;
        bool holds_key;
    };
    const std::vector<Case> cases = {
        {{{0, 4, ks::files::temp::kInteger, true}}, true},
        {{{0, 4, ks::files::temp::kInteger, false}}, true},
        {{{4, 8, ks::files::temp::kDouble, true}}, true},
        {{{4, 8, ks::files::temp::kDouble, false}}, true},
        {{{12, 8, ks::files::temp::kInteger, true}, {0, 4, ks::files::temp::kInteger, true}},
         true},
        // A column's indicator byte and its value, as ORDER BY keys are made.
        {{{21, 1, ks::files::temp::kBinary, false}, {4, 8, ks::files::temp::kDouble, true}}, true},
        {{{21, 1, ks::files::temp::kBinary, true},
          {4, 8, ks::files::temp::kDouble, false},
          {22, 1, ks::files::temp::kBinary, true},
          {0, 4, ks::files::temp::kInteger, true}},
         true},
        {{{12, 8, ks::files::temp::kInteger, true},
          {4, 8, ks::files::temp::kDouble, true},
          {0, 4, ks::files::temp::kInteger, true}},
         false},
        {{{14, 2, ks::files::temp::kInteger, true}, {20, 12, ks::files::temp::kBinary, true}},
         true},
        {{{20, 10, ks::files::temp::kBinary, false}}, true},
        {{{0, 4, ks::files::temp::kInteger, true}, {20, 10, ks::files::temp::kChar, true}}, false},
        {{{0, 30, ks::files::temp::kBinary, true}}, false},
    };
    std::mt19937 random(11);
    std::vector<std::string> records;
    for (int n = 0; n < 400; ++n) {
        records.push_back(MakeRecord(random, n));
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        KeyLayout key{false, cases[k].components};
        ASSERT_TRUE(ks::files::temp::HasPrefix(key));
        ASSERT_EQ(ks::files::temp::PrefixHoldsKey(key), cases[k].holds_key);
        int equal_keys = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            for (std::size_t j = 0; j < records.size(); j += 7) {
                const auto* a = reinterpret_cast<const KSBYTE_T*>(records[i].data());
                const auto* b = reinterpret_cast<const KSBYTE_T*>(records[j].data());
                const KeyNumber pa = ks::files::temp::KeyPrefix(key, a);
                const KeyNumber pb = ks::files::temp::KeyPrefix(key, b);
                const int order = ks::files::temp::CompareRecords(key, 0, a, b);
                ASSERT_TRUE(pa >= pb || order < 0) << i << " " << j;
                ASSERT_TRUE(order >= 0 || pa <= pb) << i << " " << j;
                if (cases[k].holds_key) {
                    ASSERT_EQ(pa == pb, order == 0) << i << " " << j;
                }
                equal_keys += order == 0 && i != j ? 1 : 0;
            }
        }
        // The records repeat their values, so equal keys of other records
        // were compared.
        EXPECT_GT(equal_keys, 0);
    }
}

// Integers of every length from 1 to 8 bytes, in either byte order and
// either direction, compare by their signed value, also at the edges of
// their range.
TEST(TempIndexLate, IntegerKeysOfEveryLengthCompareByValue) {
    using ks::files::temp::Component;
    using ks::files::temp::KeyLayout;
    for (std::uint32_t length = 1; length <= 8; ++length) {
        const int bits = static_cast<int>(8 * length);
        const std::int64_t max = length == 8 ? INT64_MAX : (std::int64_t{1} << (bits - 1)) - 1;
        const std::int64_t min = -max - 1;
        const std::vector<std::int64_t> values = {min, min + 1, min / 2, -256,    -255, -129, -128,
                                                  -2,  -1,      0,       1,       2,    127,  128,
                                                  255, 256,     max / 2, max - 1, max};
        for (int type : {ks::files::temp::kInteger, ks::files::temp::kBigEndianInteger}) {
            for (bool asc : {true, false}) {
                SCOPED_TRACE(testing::Message() << "length " << length << " type " << type
                                                << (asc ? " asc" : " desc"));
                // The value behind one spare byte, so that the loads are not
                // aligned.
                const KeyLayout key{true, {Component{1, length, type, asc}}};
                auto record = [&](std::int64_t v) {
                    std::string bytes(length + 2, '\x5A');
                    const auto u = static_cast<std::uint64_t>(v);
                    for (std::uint32_t i = 0; i < length; ++i) {
                        const auto byte = static_cast<char>(u >> (8 * i) & 0xFF);
                        bytes[type == ks::files::temp::kInteger ? 1 + i : length - i] = byte;
                    }
                    return bytes;
                };
                for (std::int64_t a : values) {
                    for (std::int64_t b : values) {
                        if (a < min || a > max || b < min || b > max) {
                            continue;
                        }
                        const std::string ra = record(a);
                        const std::string rb = record(b);
                        const int want = (a < b ? -1 : (a > b ? 1 : 0)) * (asc ? 1 : -1);
                        EXPECT_EQ(ks::files::temp::CompareRecords(
                                      key, 0, reinterpret_cast<const KSBYTE_T*>(ra.data()),
                                      reinterpret_cast<const KSBYTE_T*>(rb.data())),
                                  want)
                            << a << " " << b;
                    }
                }
            }
        }
    }
}

}  // namespace
