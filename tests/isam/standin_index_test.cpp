// The stand-in's index of entries held in blocks, against an ordered set of
// the same entries: random inserts and erases with many duplicate keys,
// walks both ways, and every kind of search, for keys of several lengths
// (none: record-number order) so that blocks fill, split and empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "standins/isam/isam_index.h"

namespace {

using ks::isam::AppendRecordNumber;
using ks::isam::KeyIndex;
using ks::isam::RecordNumberOf;

// An entry of a key drawn from few values, so that keys repeat.
std::string RandomEntry(std::mt19937& random, std::size_t key_length, std::uint32_t records) {
    std::string entry;
    for (std::size_t i = 0; i < key_length; ++i) {
        const char values[] = {'\0', 'a', 'b', '\xff'};
        // The first byte takes four values and the later ones two, so a key of 3 bytes has 4 * 2 *
        // 2 = 16 forms and many records share each. The bytes 0 and 0xff catch an index that
        // compares bytes as signed or stops at a zero.
        entry.push_back(values[random() % (i == 0 ? 4 : 2)]);
    }
    // Record numbers run from 1 to `records`; 0 is never drawn.
    AppendRecordNumber(entry, static_cast<std::uint32_t>(random() % records) + 1);
    return entry;
}

std::vector<std::string> Forward(const KeyIndex& index) {
    std::vector<std::string> entries;
    for (auto at = index.begin(); at != index.end(); at = index.Next(at)) {
        entries.emplace_back(index.EntryAt(at));
    }
    return entries;
}

std::vector<std::string> Backward(const KeyIndex& index) {
    std::vector<std::string> entries;
    // end() serves as the stop both ways: the entry before it is the last one, and stepping back
    // from the first leads to it again. On an empty index the first step already answers end().
    for (auto at = index.Previous(index.end()); at != index.end(); at = index.Previous(at)) {
        entries.emplace_back(index.EntryAt(at));
    }
    return entries;
}

// The entry a search found, or "end".
std::string Found(const KeyIndex& index, KeyIndex::Place at) {
    return at == index.end() ? "end" : std::string(index.EntryAt(at));
}

// The first entry whose first probe.size() bytes compare as `bounded` says.
template <typename Bounded>
std::string Expected(const std::set<std::string>& entries, const std::string& probe,
                     Bounded bounded) {
    // The set orders strings by unsigned bytes, as memcmp does, so the first match in a plain scan
    // is the lowest. The probe may not be longer than an entry. An empty probe compares equal to
    // everything: "at or above" gives the first entry, "above" gives none.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return bounded(std::memcmp(entry.data(), probe.data(), probe.size()));
    });
    return at == entries.end() ? "end" : *at;
}

// The ASSERTs leave only this function, and the calling test runs on. The probes come from the
// caller's generator, so a change in the number of draws here changes the entries of later rounds.
void ExpectSame(const KeyIndex& index, const std::set<std::string>& reference, std::mt19937& random,
                std::size_t key_length) {
    const std::vector<std::string> ordered(reference.begin(), reference.end());
    ASSERT_EQ(index.size(), reference.size());
    ASSERT_EQ(Forward(index), ordered);
    ASSERT_EQ(Backward(index), std::vector<std::string>(ordered.rbegin(), ordered.rend()));
    for (int i = 0; i < 40; ++i) {
        std::string probe = RandomEntry(random, key_length, 200);
        // Cuts the probe to any length from nothing to a whole entry. A cut probe equals every
        // entry it begins, so Above must step over that entire run, which may span blocks.
        probe.resize(random() % (probe.size() + 1));
        EXPECT_EQ(Found(index, index.AtOrAbove(probe)),
                  Expected(reference, probe, [](int c) { return c >= 0; }));
        EXPECT_EQ(Found(index, index.Above(probe)),
                  Expected(reference, probe, [](int c) { return c > 0; }));
        // Drawn whole, and present or not by chance, so Find is tried on hits and misses.
        const std::string whole = RandomEntry(random, key_length, 200);
        EXPECT_EQ(Found(index, index.Find(whole)), reference.count(whole) != 0 ? whole : "end");
    }
    // The extremes: zeros lie below every entry, since record numbers start at 1, 0xff bytes lie
    // above every entry, and the empty probe matches all.
    for (const std::string& probe :
         {std::string(index.width(), '\0'), std::string(index.width(), '\xff'), std::string()}) {
        EXPECT_EQ(Found(index, index.AtOrAbove(probe)),
                  Expected(reference, probe, [](int c) { return c >= 0; }));
        EXPECT_EQ(Found(index, index.Above(probe)),
                  Expected(reference, probe, [](int c) { return c > 0; }));
    }
}

TEST(StandinIndex, AgreesWithAnOrderedSetThroughInsertsErasesAndSearches) {
    for (std::size_t key_length : {0, 3, 40}) {
        SCOPED_TRACE(key_length);
        // A fixed seed for each key length, so a failure repeats on the next run.
        std::mt19937 random(static_cast<unsigned>(key_length) + 7);
        KeyIndex index(key_length);
        std::set<std::string> reference;
        ExpectSame(index, reference, random, key_length);  // empty
        // Grows past several blocks, in key order first (whole blocks),
        // then at random; then shrinks to nothing and grows again.
        for (std::uint32_t recnum = 1; recnum <= 600; ++recnum) {
            // One key for all 600 entries, so the record number alone orders them and each insert
            // lands at the end.
            std::string entry(key_length, 'a');
            AppendRecordNumber(entry, recnum);
            index.Insert(entry);
            reference.insert(entry);
        }
        ExpectSame(index, reference, random, key_length);
        for (int round = 0; round < 6; ++round) {
            // Rounds 2 and 5 shrink, the others grow.
            const bool growing = round % 3 != 2;
            for (int i = 0; i < 1500; ++i) {
                const std::string entry = RandomEntry(random, key_length, 2000);
                // The draw is nonzero three times in four, so a growing round inserts about three
                // quarters of the time and a shrinking one about a quarter.
                if (growing == (random() % 4 != 0)) {
                    // The entry may be there already; the set then keeps one, and the size
                    // comparison requires the same of the index.
                    index.Insert(entry);
                    reference.insert(entry);
                } else {
                    // Erase answers whether the entry was present, which for a random entry it
                    // often is not.
                    EXPECT_EQ(index.Erase(entry), reference.erase(entry) == 1);
                }
            }
            if (!growing) {
                // Walks a copy, because erasing from the set would invalidate the iterator of a
                // loop over it. About one entry in eight stays, scattered over the blocks.
                for (const std::string& entry :
                     std::vector<std::string>(reference.begin(), reference.end())) {
                    if (random() % 8 != 0) {
                        ASSERT_TRUE(index.Erase(entry));
                        reference.erase(entry);
                    }
                }
            }
            ExpectSame(index, reference, random, key_length);
        }
        index.Clear();
        reference.clear();
        ExpectSame(index, reference, random, key_length);
    }
}

TEST(StandinIndex, AnEntryEndsWithItsRecordNumberInOrder) {
    std::string low = "k";
    std::string high = "k";
    // The two numbers differ in their low bytes so that byte order matters: stored lowest byte
    // first, 04 03 would sort after 00 04 and the comparison of the entries would fail.
    AppendRecordNumber(low, 0x01020304);
    AppendRecordNumber(high, 0x01020400);
    EXPECT_EQ(RecordNumberOf(low), 0x01020304u);
    EXPECT_EQ(RecordNumberOf(high), 0x01020400u);
    EXPECT_LT(low, high);
}

}  // namespace
