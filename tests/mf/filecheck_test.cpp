/*
 * Checks how damaged indexed and fixed-record files are recognised, first on bytes in memory and
 * then on real files. Head and Page build a metadata page and B-tree pages, which the tables pair
 * with the exact reason expected, an empty reason meaning no damage. BerkeleyDbDamage weighs a
 * header against a file size, BerkeleyDbPageDamage reads the pages themselves, and FileDamage
 * applies such checks to a data file and its numbered key files. The last test depends on the
 * order of its calls, because FileDamage is asked again about files that changed in between.
 */
#include "lib/mf/filecheck/filecheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::mf::BerkeleyDbDamage;
using ks::mf::BerkeleyDbPageDamage;
using ks::mf::FileDamage;
using ks::mf::FileForm;
using ks::mf::FileWrittenWhole;
using ks::mf::FixedRecordDamage;

// A metadata page of `magic`, `page` bytes a page and `last` the last page
// number, little-endian or (`big`) big-endian.
std::string Head(std::uint32_t magic, std::uint32_t page, std::uint32_t last, bool big = false) {
    // The head is 72 bytes and is zero outside the three fields; a test that needs a full page
    // must pad it to the page size.
    std::string head(ks::mf::kBerkeleyDbHead, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            // Byte i of the value, lowest first, goes to at + i, or mirrored to at + 3 - i for
            // big-endian. 0x053162 becomes 62 31 05 00 or 00 05 31 62.
            head[at + (big ? 3 - i : i)] = static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    put(12, magic);
    put(20, page);
    put(32, last);
    return head;
}

// A B-tree page of `size` bytes that holds the page number `number` and
// the type `type` in its header, little-endian or (`big`) big-endian.
std::string Page(std::uint32_t number, unsigned char type, std::uint32_t size = 512,
                 bool big = false) {
    // The filler is not zero, so a page whose number is 0 still does not count as a page of zeros,
    // and the header bytes not set here hold junk a check must not mind.
    std::string page(size, '\x5A');
    for (std::size_t i = 0; i < 4; ++i) {
        page[8 + (big ? 3 - i : i)] = static_cast<char>(number >> (8 * i) & 0xFF);
    }
    page[25] = static_cast<char>(type);
    return page;
}

// The size is given apart from the head, so a row can describe a file of any size without its
// bytes existing.
struct HeadCase {
    const char* what;
    std::string head;
    std::uint64_t size;
    const char* damage;  // the start of the reason; empty: none
};

// A header gives `last` + 1 pages: last page 2 with pages of 4096 needs 12288 bytes. More whole
// pages than that are accepted, and a file that is too short is reported as cut even when its size
// is no multiple of the page, as with 4095 bytes. Last page 0xFFFFFFFF makes 4294967296 pages, a
// count that would wrap to 0 in 32 bits. Heads without the magic or shorter than 72 bytes give no
// reason at all.
const HeadCase kHeadCases[] = {
    {"a whole B-tree", Head(0x053162, 4096, 2), 3 * 4096, ""},
    {"a whole hash file, big-endian", Head(0x061561, 512, 0, true), 512, ""},
    {"a page more than its header gives", Head(0x053162, 4096, 2), 4 * 4096, ""},
    {"a page short", Head(0x053162, 4096, 2), 2 * 4096,
     "is cut short: 8192 bytes where its header gives 3 pages of 4096 bytes"},
    {"one byte short", Head(0x053162, 4096, 0), 4095,
     "is cut short: 4095 bytes where its header gives 1 page of 4096 bytes"},
    {"a byte more than whole pages", Head(0x053162, 1024, 1), 2049,
     "is not a whole number of pages: 2049 bytes in pages of 1024"},
    {"the largest last page number", Head(0x053162, 65536, 0xFFFFFFFF), 65536,
     "is cut short: 65536 bytes where its header gives 4294967296 pages of 65536 bytes"},
    {"a page size of no power of two", Head(0x053162, 3000, 0), 3000,
     "has a page size of 3000 bytes"},
    {"a page size of 0", Head(0x053162, 0, 0), 4096, "has a page size of 0 bytes"},
    {"a page size above the largest", Head(0x053162, 131072, 0), 131072,
     "has a page size of 131072 bytes"},
    {"no Berkeley DB magic", Head(0x123456, 4096, 9), 10, ""},
    {"a header cut before its end", Head(0x053162, 4096, 9).substr(0, 71), 71, ""},
    {"nothing", "", 0, ""},
};

TEST(FileCheck, BerkeleyDbHeadersAgainstTheFileSize) {
    for (const HeadCase& c : kHeadCases) {
        SCOPED_TRACE(c.what);
        const std::string why = BerkeleyDbDamage(c.head, c.size);
        // Only the start of the reason is compared, which an empty expectation would match
        // whatever came back; the next check closes that gap.
        EXPECT_EQ(why.substr(0, std::string(c.damage).size()), c.damage);
        EXPECT_EQ(why.empty(), std::string(c.damage).empty()) << why;
    }
}

// `first` is the number the first page of the run should hold, and the pages after it count up
// from there; `swapped` has the numbers read as big-endian.
struct PagesCase {
    const char* what;
    std::string pages;
    std::uint64_t first;
    bool swapped;
    const char* damage;  // empty: none
};

// The run Page(1, 5) + Page(7, 5) read from page 1 fails at its second page, which should hold 2.
// A page of zeros has its own reason, which comes before the complaint that its number is 0.
// Number 1 written little-endian is 01 00 00 00, which read as big-endian is 16777216.
const PagesCase kPagesCases[] = {
    {"a metadata page, a free page, an inner page and a leaf",
     Page(0, 9) + Page(1, 0) + Page(2, 3) + Page(3, 5), 0, false, ""},
    {"a long entry's page and duplicates' pages", Page(7, 7) + Page(8, 12) + Page(9, 4), 7, false,
     ""},
    {"big-endian pages read as such", Page(4, 5, 512, true) + Page(5, 3, 512, true), 4, true, ""},
    {"a page of zeros", Page(1, 3) + std::string(512, '\0'), 1, false,
     "has a page of zeros: page 2"},
    {"a page of zeros at the end of a run read later", std::string(512, '\0'), 70000, false,
     "has a page of zeros: page 70000"},
    {"a page holding another page's number", Page(1, 5) + Page(7, 5), 1, false,
     "has a page that is not its own: page 2 holds the number 7"},
    {"a page holding the number 0", Page(0, 5), 3, false,
     "has a page that is not its own: page 3 holds the number 0"},
    {"little-endian pages read as big-endian", Page(1, 5), 1, true,
     "has a page that is not its own: page 1 holds the number 16777216"},
    {"a type no B-tree page has", Page(1, 5) + Page(2, 13), 1, false,
     "has a page of a type no B-tree page has: page 2 of type 13"},
    {"a part of a page after the whole ones is not read", Page(1, 5) + std::string(300, '\0'), 1,
     false, ""},
    {"pages smaller than a page header", std::string(64, '\0'), 1, false, ""},
    {"nothing", "", 1, false, ""},
};

TEST(FileCheck, BerkeleyDbPagesHoldTheirOwnNumbersAndTypes) {
    for (const PagesCase& c : kPagesCases) {
        SCOPED_TRACE(c.what);
        // The 64-byte row is read as four pages of 16 bytes, too small to have a type at byte 25,
        // so the check has to stop before looking at them.
        const std::uint32_t size = c.pages.size() == 64 ? 16 : 512;
        EXPECT_EQ(BerkeleyDbPageDamage(c.pages, c.first, size, c.swapped), c.damage);
    }
}

TEST(FileCheck, FixedRecordsAreAWholeNumberOfRecords) {
    EXPECT_EQ(FixedRecordDamage(0, 5), "");
    EXPECT_EQ(FixedRecordDamage(15, 5), "");
    // A record length of 0 gives nothing to measure against and must not become a divisor.
    EXPECT_EQ(FixedRecordDamage(17, 0), "");
    EXPECT_EQ(FixedRecordDamage(UINT64_MAX, 1), "");
    EXPECT_EQ(FixedRecordDamage(14, 5),
              "is not a whole number of records: 14 bytes in records of 5");
    EXPECT_EQ(FixedRecordDamage(65534, 65535),
              "is not a whole number of records: 65534 bytes in records of 65535");
}

TEST(FileCheck, FilesAndTheirKeyFilesOnDisk) {
    ks::os::ScopedTempDirectory dir("filecheck");
    const std::string data = dir.File("f");
    // A metadata page and a leaf page, each holding its own number.
    std::string whole = Head(0x053162, 512, 1);
    // Page 1 begins at 512. Its number goes into the low byte at 8 and its leaf type 5 at 25; the
    // zeros around them do not matter, because the page as a whole is no longer zero.
    whole.resize(1024, '\0');
    whole[512 + 8] = 1;
    whole[512 + 25] = 5;
    ASSERT_TRUE(ks::test::WriteFileBytes(data, whole));
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".1", whole));
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), "");
    // A missing file is not a damaged one; telling the caller that it is absent is left to the
    // open.
    EXPECT_EQ(FileDamage(dir.File("missing"), FileForm::kIndexed, 30), "");
    // A file of fixed-length records and one of other records: only the
    // first has a size to check.
    EXPECT_NE(FileDamage(data, FileForm::kFixedRecords, 30), "");
    EXPECT_EQ(FileDamage(data, FileForm::kOther, 30), "");

    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".2", whole.substr(0, 600)));
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30),
              "\"" + data +
                  ".2\" is cut short: 600 bytes where its header gives 2 pages of 512 "
                  "bytes");
    // Key files are counted on without a gap.
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".4", whole.substr(0, 600)));
    // With \".2\" gone the count stops after \".1\", so the cut \".4\" is not looked at.
    std::remove((data + ".2").c_str());
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), "");
}

// A key file found whole, then grown by a page a writer never wrote out: the
// change is seen and its pages are read again. After a close of this
// process's own writes the files are taken whole as they are.
TEST(FileCheck, APageOfZerosInAFileThatGrewSinceItWasFoundWhole) {
    ks::os::ScopedTempDirectory dir("filecheck");
    const std::string data = dir.File("f");
    // The head is padded from 72 to 512 bytes so that page 1 starts on its page boundary.
    const std::string whole = Head(0x053162, 512, 1) + std::string(512 - 72, '\0') + Page(1, 5);
    ASSERT_TRUE(ks::test::WriteFileBytes(data, whole));
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".1", whole));
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), "");
    // The header still says the last page is 1, and four whole pages are more than it asks for, so
    // the size passes and only reading the pages can find the zeros.
    const std::string grown = whole + std::string(512, '\0') + Page(3, 5);
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".1", grown));
    const std::string why = "\"" + data + ".1\" has a page of zeros: page 2";
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), why);
    // Still damaged at the next open.
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), why);
    // The repaired file is as long as the damaged one, 2048 bytes, so a reason once given must not
    // be kept on the strength of the size.
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".1", whole + Page(2, 5) + Page(3, 5)));
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), "");
    // Page 2 is still zeros and the file has grown again, which by itself would be reported.
    // Naming the data file to FileWrittenWhole also covers its key file \".1\".
    ASSERT_TRUE(ks::test::WriteFileBytes(data + ".1", grown + Page(4, 5)));
    FileWrittenWhole(data);
    EXPECT_EQ(FileDamage(data, FileForm::kIndexed, 30), "");
}

}  // namespace
