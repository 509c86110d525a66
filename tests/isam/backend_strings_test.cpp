// The ISAM back end's reading of names, mode strings and attribute strings.
#include <gtest/gtest.h>

#include <string>

#include "lib/files/backends/isam_backend_file.h"
#include "tests/support/queue_records.h"

namespace {

using ks::files::isam::FileData;

// The last extension is dropped only when it has three letters and something stands before it.
// "dir/x.dat" becomes "dir/x", while ".DAT", "cust.data" and the empty name stay whole. The name
// as given is kept beside it in `filename`.
TEST(IsamBackEndStrings, TheIsamNameLosesAThreeLetterExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"CUSTOMER.DAT", "CUSTOMER"}, {"A.DAT", "A"},         {".DAT", ".DAT"},
        {"cust.data", "cust.data"},   {"dir/x.dat", "dir/x"}, {"", ""},
    };
    for (auto [name, isam] : cases) {
        FileData data;
        ks::files::isam::SetFileName(data, name);
        EXPECT_EQ(data.filename, name);
        EXPECT_EQ(data.filename_s, isam) << name;
    }
}

// The lock value depends on the access mode wherever Mode stands in the string. Autocommit=On
// alone gives 0x400, but with Mode=Output written after it 0x200, so a single reading from left to
// right would not do. An unknown Mode value leaves the access mode at 0, as if none were given.
TEST(IsamBackEndStrings, ModeStringsInTwoPasses) {
    struct Case {
        const char* mode;
        int access, lock, isolation, timeout, retry;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0},
        {"Mode=IO;Lock=Automatic", 2, 0x200, 0, 0, 0},
        {"Mode=Extend;Lock=Exclusive;Timeout=50;RetryTimeout=5", 2, 0x800, 0, 50, 5},
        {"Lock=Exclusive;Autocommit=Off", 0, 0x400, 0, 0, 0},
        {"Autocommit=On;Mode=Output", 1, 0x200, 0, 0, 0},
        {"Autocommit=On", 0, 0x400, 0, 0, 0},
        {"IsolationLevel=ReadCommitted;Mode=Bogus;Timeout=-1", 0, 0, 0x100, -1, 0},
    };
    ks::test::ScopedQueue queue;
    for (const Case& c : cases) {
        FileData data;
        ks::files::isam::SetMode(queue, data, c.mode);
        EXPECT_EQ(data.access_mode, c.access) << c.mode;
        EXPECT_EQ(data.lock_mode, c.lock) << c.mode;
        EXPECT_EQ(data.isolation_mode, c.isolation) << c.mode;
        EXPECT_EQ(data.timeout, c.timeout) << c.mode;
        // The time left to wait starts out equal to the timeout, -1 included.
        EXPECT_EQ(data.remaining_time, c.timeout) << c.mode;
        EXPECT_EQ(data.retry_timeout, c.retry) << c.mode;
    }
}

TEST(IsamBackEndStrings, AttributesKeysAndTheirLimits) {
    ks::test::ScopedQueue queue;
    FileData data;
    ks::files::isam::SetAttributes(
        queue, data,
        "MinRecLen=10;MaxRecLen=100;RecordingMode=Variable;Keys={{Unique=Yes;Components={{"
        "Offset=0;Length=6}}},{Unique=No;Components={{Offset=6;Length=20},{Offset=40;Length=2}}},"
        "{Offset=50;Length=3}}",
        8);
    EXPECT_EQ(data.maxreclen, 100);
    // MaxRecLen alone also sets the minimum, as the last case here shows with 100, so it must not
    // overwrite a MinRecLen that was read before it.
    EXPECT_EQ(data.minreclen, 10) << "MinRecLen wins wherever it stands";
    EXPECT_EQ(data.format, 0x10);
    ASSERT_EQ(data.indexlist.size(), 3u);
    EXPECT_TRUE(data.indexlist[0].unique);
    EXPECT_FALSE(data.indexlist[1].unique);
    ASSERT_EQ(data.indexlist[1].parts.size(), 2u);
    EXPECT_EQ(data.indexlist[1].parts[1].offset, 40);
    EXPECT_EQ(data.indexlist[2].parts[0].offset, 50) << "a key without Components";

    // One key of nine parts, one byte each at offsets 0 to 8, is one part more than the smaller
    // limit below allows.
    std::string nine = "MaxRecLen=20;Keys={{Components={";
    for (int i = 0; i < 9; ++i) {
        nine += std::string(i == 0 ? "" : ",") + "{Offset=" + std::to_string(i) + ";Length=1}";
    }
    nine += "}}}";
    // Parts beyond the limit are dropped and the key itself stays: nine parts become eight under a
    // limit of 8 and remain nine under 20.
    for (int max_parts : {8, 20}) {
        FileData wide;
        ks::files::isam::SetAttributes(queue, wide, nine.c_str(), max_parts);
        EXPECT_EQ(wide.indexlist[0].parts.size(), max_parts == 8 ? 8u : 9u);
    }
    FileData none;
    ks::files::isam::SetAttributes(queue, none, "MaxRecLen=100", 8);
    EXPECT_EQ(none.minreclen, 100);
    ASSERT_EQ(none.indexlist.size(), 1u) << "no keys: one key of no parts";
    EXPECT_TRUE(none.indexlist[0].parts.empty());
}

}  // namespace
