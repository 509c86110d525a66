// The bridge entries of mfbridge32, called from C++ with their arguments by
// reference as a COBOL program passes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using Locate = int (*)(char*, const std::int16_t*);
using OpenClose = int (*)(std::int16_t*, char*);
using ReadWrite = int (*)(std::int16_t*, char*, const std::int32_t*, const std::int32_t*,
                          unsigned char*);
using Patch = int (*)(const char*, char*, const unsigned char*);
using Plain = int (*)();

// Every test calls the entries through Find, with function types that mirror their C signatures.
// The ASSERT in SetUp keeps a test's body from running when the library does not load, so no name
// is looked up in it then.
class BridgeEntries : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(bridge_.Load(KS_BRIDGE)) << bridge_.error(); }
    // The caller names the function type, and nothing checks it against the library, so a wrong
    // alias would pass wrong arguments. EXPECT is used because ASSERT needs a function returning
    // void.
    template <typename Entry>
    Entry Find(const char* name) {
        auto entry = bridge_.FindFunction<Entry>(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }

  private:
    ks::os::DynamicLibrary bridge_;
};

// The 'z' filler shows how far an entry writes. The copy includes the terminator, so the text may
// have at most 511 characters.
std::string Field(const char* text) {
    std::string field(512, 'z');
    std::memcpy(field.data(), text, std::strlen(text) + 1);
    return field;
}

TEST_F(BridgeEntries, LocateWithTheMarkerMinusThreeGivesATerminatedName) {
    std::string name = Field("customer.dat");
    const std::int16_t marker = -3;
    EXPECT_EQ(Find<Locate>("KSLOCATEFILE")(name.data(), &marker), 0);
    EXPECT_STREQ(name.c_str(), "customer.dat");
    // The 12 characters of the name and its terminator fill 0 to 12, and 87 blanks bring the field
    // to 100.
    EXPECT_EQ(name.substr(13, 87), std::string(87, ' '));
    // Beyond the 100 characters nothing is touched.
    EXPECT_EQ(name[100], 'z');
}

TEST_F(BridgeEntries, LocateWithOtherMarkersKeepsABlankPaddedField) {
    std::string name(100, ' ');
    name.replace(0, 9, "plain.dat");
    const std::int16_t marker = 0;
    Find<Locate>("KSLOCATEFILE")(name.data(), &marker);
    // The lengths are 9 + 91 = 100, and comparing the whole string would also reveal a terminator
    // written into the padding.
    EXPECT_EQ(name, "plain.dat" + std::string(91, ' '));
}

TEST_F(BridgeEntries, ALocatedNameIsCutAtItsFirstBlank) {
    std::string name = Field("two words.dat");
    const std::int16_t marker = -3;
    Find<Locate>("KSLOCATEFILE")(name.data(), &marker);
    EXPECT_STREQ(name.c_str(), "two");
}

TEST_F(BridgeEntries, VirtualFilesKeepWhatIsWrittenAndRefuseBadRanges) {
    std::int16_t handle = 0;
    char status[2] = {'x', 'x'};
    ASSERT_EQ(Find<OpenClose>("KSOPENVFILE")(&handle, status), 0);
    EXPECT_EQ(status[0], '0');
    std::vector<unsigned char> buffer(63488, 'w');
    const std::int32_t offset = 10, length = 63488;
    ASSERT_EQ(Find<ReadWrite>("KSWRITEVFILE")(&handle, status, &offset, &length, buffer.data()), 0);
    std::vector<unsigned char> back(63488);
    ASSERT_EQ(Find<ReadWrite>("KSREADVFILE")(&handle, status, &offset, &length, back.data()), 0);
    EXPECT_EQ(back, buffer);
    // The transfer above ended at 10 + 63488 = 63498 and was accepted. A length of 63489 is
    // refused even from offset 0, so the length has a limit of its own, while 63000 + 1000 = 64000
    // runs too far.
    const struct {
        std::int32_t offset, length;
    } refused[] = {{-1, 1}, {0, 63489}, {0, -5}, {63000, 1000}};
    for (const auto& r : refused) {
        EXPECT_NE(
            Find<ReadWrite>("KSREADVFILE")(&handle, status, &r.offset, &r.length, back.data()), 0);
        EXPECT_EQ(status[0], '9');
    }
    EXPECT_EQ(Find<OpenClose>("KSCLOSEVFILE")(&handle, status), 0);
    EXPECT_EQ(status[0], '0');
    // Closing the same handle again must fail. The status was '0' just before, so the '9' comes
    // from this call.
    EXPECT_NE(Find<OpenClose>("KSCLOSEVFILE")(&handle, status), 0);
    EXPECT_EQ(status[0], '9');
}

TEST_F(BridgeEntries, PatchWritesOneByteAtOffsetThirtyNine) {
    ks::os::ScopedTempDirectory dir;
    const std::string path = dir.File("patched.dat");
    ASSERT_TRUE(ks::test::WriteFileBytes(path, std::string(50, '.')));
    std::string name(100, ' ');
    // Equal counts are replaced, so the field stays 100 characters long as long as the path fits
    // in it.
    name.replace(0, path.size(), path);
    char status[2] = {' ', ' '};
    const unsigned char byte = '#';
    EXPECT_EQ(Find<Patch>("KSPATCHFILE")(name.c_str(), status, &byte), 0);
    EXPECT_EQ(std::string(status, 2), "00");
    // 39 + 1 + 10 = 50: offsets count from zero, and the file keeps its length.
    EXPECT_EQ(ks::test::ReadFileBytes(path), std::string(39, '.') + "#" + std::string(10, '.'));
}

TEST_F(BridgeEntries, PatchOfAFileThatCannotBeOpenedWritesNothing) {
    ks::os::ScopedTempDirectory dir;
    std::string name(100, ' ');
    const std::string path = dir.File("missing.dat");
    name.replace(0, path.size(), path);
    char status[2] = {' ', ' '};
    const unsigned char byte = '#';
    EXPECT_NE(Find<Patch>("KSPATCHFILE")(name.c_str(), status, &byte), 0);
    EXPECT_NE(std::string(status, 2), "00");
    // The status began as blanks, which already differ from "00"; only this check shows that the
    // entry set it.
    EXPECT_NE(status[0], ' ');
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BridgeEntries, MainEntryAndPwdReturnTheLastReturnCode) {
    std::string name = Field("x");
    const std::int16_t marker = -3;
    Find<Locate>("KSLOCATEFILE")(name.data(), &marker);
    EXPECT_EQ(Find<Plain>("KSMF")(), 0);
    EXPECT_EQ(Find<Plain>("KSPWD")(), 0);
}

}  // namespace
