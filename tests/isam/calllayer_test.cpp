// The ISAM call layer over the stand-in libraries: binding by name, the
// instances' own status variables, missing libraries and names, handles of
// other instances, and init/term counting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "lib/isam/isam_calls.h"
#include "tests/isam/standin_library.h"

namespace {

using namespace ks::cisam;
using ks::test::Initialised;
using ks::test::MakeKeyDesc;
using ks::test::Record;

std::string StatusText(int iserrno, int iserrio, char s1, char s2, char s3, char s4) {
    return std::to_string(iserrno) + "/" + std::to_string(iserrio) + "/" +
           std::string{s1, s2, s3, s4};
}

// This has to be a macro because the prefix is pasted into the variables' names: KS_STATUS(disam)
// reads ks_disam_iserrno, ks_disam_isstat1 and so on.
#define KS_STATUS(prefix)                                                           \
    StatusText(ks_##prefix##_iserrno, ks_##prefix##_iserrio, ks_##prefix##_isstat1, \
               ks_##prefix##_isstat2, ks_##prefix##_isstat3, ks_##prefix##_isstat4)

class CallLayerTest : public ::testing::Test {
  protected:
    // As a member of the fixture the directory outlives the locals of a test body, so libraries
    // held by an Initialised are released before the files' directory goes away.
    ks::os::ScopedTempDirectory dir_;
};

TEST_F(CallLayerTest, DisamBindsTheLibraryAndPublishesItsStatus) {
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_WRAP32", ks::test::StandinPath(KS_ISAM_DISAM_FILE));
    Initialised init(ks_disam_init, ks_disam_term);
    ASSERT_EQ(init.result(), 1);
    std::string name = dir_.File("d");
    auto key = MakeKeyDesc<disam_keydesc>({{0, 4}});
    // On a variable-length build this is the minimum length, 6, beside the maximum of 30. The
    // dictionary request further down has to bring the 6 back.
    ks_disam_isreclen = 6;
    int file = ks_disam_isbuild(name.data(), 30, &key, kInOut | kVariableLength | kExclusiveLock);
    ASSERT_GT(file, 0) << ks_disam_iserrno;
    std::vector<char> record = Record("0001 thirty bytes long record.", 30);
    ks_disam_isreclen = 30;
    ASSERT_EQ(ks_disam_iswrite(file, record.data()), 0);
    EXPECT_EQ(ks_disam_isrecnum, 1);
    EXPECT_EQ(KS_STATUS(disam), "0/0/0000");
    ASSERT_EQ(ks_disam_isread(file, record.data(), kFirst), 0);
    EXPECT_EQ(ks_disam_isreclen, 30);
    // The caller's length reaches the library, not only the layer's copy.
    record = Record("0002 short", 30);
    // The text "0002 short" has ten bytes. Had the library kept the 30 of the previous write, the
    // read of the last record would report 30.
    ks_disam_isreclen = 10;
    ASSERT_EQ(ks_disam_iswrite(file, record.data()), 0);
    EXPECT_EQ(ks_disam_isrecnum, 2);
    ASSERT_EQ(ks_disam_isread(file, record.data(), kLast), 0);
    EXPECT_EQ(ks_disam_isreclen, 10);
    EXPECT_EQ(ks_disam_isread(file, record.data(), kNext), -1);
    EXPECT_EQ(KS_STATUS(disam), "110/0/1000");
    EXPECT_EQ(ks_disam_isrecnum, 2) << "a failed read keeps the record number";
    dictinfo info{};
    // Zero is neither the 6 expected below nor the 10 of the last read, so the value checked must
    // come from this call.
    ks_disam_isreclen = 0;
    ASSERT_EQ(ks_disam_isindexinfo(file, &info, 0), 0);
    EXPECT_EQ(info.di_recsize, 30);
    EXPECT_EQ(ks_disam_isreclen, 6) << "the minimum length";
    EXPECT_EQ(ks_disam_isdelrec(file, 1), 0);
    EXPECT_EQ(ks_disam_isrecnum, 1);

    // Handles belong to the instance that gave them out, so this one is refused. The refusal is
    // published in the variables of mbp1k, and those of disam keep the 0 of the delete before it.
    EXPECT_EQ(ks_mbp1k_isread(file, record.data(), kFirst), -1) << "a handle of D-ISAM";
    EXPECT_EQ(ks_mbp1k_iserrno, kBadArgument);
    EXPECT_EQ(ks_disam_iserrno, 0) << "instances keep their own status";
    EXPECT_EQ(ks_disam_isclose(file), 0);
    // The four are a handle just closed, a negative one, zero and a number that was not given out;
    // they get the same answer.
    for (int bad : {file, -1, 0, 1000}) {
        EXPECT_EQ(ks_disam_isread(bad, record.data(), kFirst), -1) << bad;
        EXPECT_EQ(ks_disam_iserrno, kBadArgument) << bad;
    }
    EXPECT_EQ(ks_disam_iserase(name.data()), 0);
}

TEST_F(CallLayerTest, MbpBindsNineteenNamesAndReportsNoRecordLength) {
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_VCIS1X32", ks::test::StandinPath(KS_ISAM_MBP1K_FILE));
    Initialised init(ks_mbp1k_init, ks_mbp1k_term);
    ASSERT_EQ(init.result(), 1);
    std::string name = dir_.File("m");
    keydesc key = MakeKeyDesc({{0, 4}});
    int file = ks_mbp1k_isbuild(name.data(), 8, &key, kInOut | kExclusiveLock);
    ASSERT_GT(file, 0) << ks_mbp1k_iserrno;
    std::vector<char> record = Record("0001abcd", 8);
    ASSERT_EQ(ks_mbp1k_iswrite(file, record.data()), 0);
    // The 77 is planted so that the 0 checked below must have been written by the read.
    ks_mbp1k_isreclen = 77;
    ASSERT_EQ(ks_mbp1k_isread(file, record.data(), kFirst), 0);
    EXPECT_EQ(ks_mbp1k_isreclen, 0);
    // The last two characters are zero bytes here. A plain string literal would end at the first
    // of them in the comparison, so the expected text is built from single characters.
    EXPECT_EQ(KS_STATUS(mbp1k), StatusText(0, 0, '0', '0', '\0', '\0'));
    EXPECT_EQ(ks_mbp1k_isdelrec(file, 1), -1);
    EXPECT_EQ(KS_STATUS(mbp1k), "101/0/9040");
    // These names are not bound for this instance, so the calls answer by themselves. The status
    // is cleared in each round, or the code of the previous call would satisfy the check.
    for (int (*call)(int) : {ks_mbp1k_isflush, ks_mbp1k_islock, ks_mbp1k_isunlock}) {
        ks_mbp1k_iserrno = 0;
        EXPECT_EQ(call(file), -1);
        EXPECT_EQ(ks_mbp1k_iserrno, kNotOpen);
    }
    EXPECT_EQ(ks_mbp1k_isrewrec(file, 1, record.data()), -1);
    EXPECT_EQ(ks_mbp1k_isclose(file), 0);
}

TEST_F(CallLayerTest, AMissingLibraryOrNameAnswersUnsupported) {
    std::string name = dir_.File("x");
    {
        // The variable is set for this block alone, and the directory is fresh, so the file it
        // names does not exist.
        ks::os::ScopedEnv use("KESTRUM_LIBRARY_VCISX32", dir_.File("no-such-library"));
        EXPECT_EQ(ks_mbp4k_init(), 0);
        EXPECT_THAT(
            ks_mbp4k_problem(),
            ::testing::AllOf(::testing::HasSubstr(dir_.File("no-such-library")),
                             ::testing::HasSubstr("(KESTRUM_LIBRARY_VCISX32 names the file)")));
        // After a failed init the calls can still be made and answer as unsupported; the term is
        // accepted as well.
        EXPECT_EQ(ks_mbp4k_isopen(name.data(), kInput), -1);
        EXPECT_EQ(KS_STATUS(mbp4k), "101/0/9040");
        EXPECT_EQ(ks_mbp4k_term(), 1);
    }
    // This library loads but lacks some names. That does not count as a problem at init; a call
    // whose name is missing fails when it is made, as the delete by record number does below.
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_WRAP32", ks::test::StandinPath(KS_ISAM_PARTIAL_FILE));
    Initialised init(ks_disam_init, ks_disam_term);
    ASSERT_EQ(init.result(), 1);
    EXPECT_EQ(ks_disam_problem(), "");
    auto key = MakeKeyDesc<disam_keydesc>({{0, 2}});
    int file = ks_disam_isbuild(name.data(), 4, &key, kInOut | kExclusiveLock);
    ASSERT_GT(file, 0) << ks_disam_iserrno;
    EXPECT_EQ(KS_STATUS(disam), "0/0/0000") << "missing isstat3/4 follow iserrno";
    EXPECT_EQ(ks_disam_isdelrec(file, 1), -1);
    EXPECT_EQ(KS_STATUS(disam), "101/0/9040");
    EXPECT_EQ(ks_disam_isclose(file), 0);
}

TEST_F(CallLayerTest, CisamHasNoLocalLibraryAndTheEmptyCallsDoNothing) {
    EXPECT_EQ(ks_cisam_init(), 1);
    std::string name = dir_.File("c");
    EXPECT_EQ(ks_cisam_isopen(name.data(), kInput), -1);
    // An open without a server puts 34 into iserrio, while the build below leaves 0 there.
    EXPECT_EQ(KS_STATUS(cisam), "101/34/9040");
    keydesc key = MakeKeyDesc({{0, 2}});
    EXPECT_EQ(ks_cisam_isbuild(name.data(), 4, &key, kInOut), -1);
    EXPECT_EQ(KS_STATUS(cisam), "101/0/9040");
    std::string other = dir_.File("d");
    // The six calls run while the list is being built, before the first check. They report success
    // without acting: the rename returns 0 although no file of either name was created.
    for (int result :
         {ks_cisam_isbegin(), ks_cisam_iscommit(), ks_cisam_isrollback(), ks_cisam_isrecover(),
          ks_cisam_iscleanup(), ks_cisam_isrename(name.data(), other.data())}) {
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(KS_STATUS(cisam), "101/0/9040") << "left as they were";
    EXPECT_EQ(ks_cisam_term(), 1);
}

// The keys of the file in key order, read from the first.
std::string Keys(int file, disam_keydesc& key) {
    std::string keys;
    std::vector<char> record(8);
    // Starting at kFirst places the position before the first record, so the first kNext returns
    // that record and does not skip it. The walk moves the file's current record, so a caller has
    // to read again before using a call on the current one.
    if (ks_disam_isstart(file, &key, 0, record.data(), kFirst) != 0) {
        return "start failed";
    }
    // The loop ends at whatever failure comes first, so an error halfway looks like a shorter list
    // of keys.
    while (ks_disam_isread(file, record.data(), kNext) == 0) {
        keys += std::string(record.data(), 8) + " ";
    }
    return keys;
}

TEST_F(CallLayerTest, DisamTransactionsRollBackOrKeepTheirChanges) {
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_WRAP32", ks::test::StandinPath(KS_ISAM_DISAM_FILE));
    Initialised init(ks_disam_init, ks_disam_term);
    ASSERT_EQ(init.result(), 1);
    std::string name = dir_.File("t");
    auto key = MakeKeyDesc<disam_keydesc>({{0, 4}});
    int file = ks_disam_isbuild(name.data(), 8, &key, kInOut | kManualLock);
    ASSERT_GT(file, 0) << ks_disam_iserrno;
    // Record cuts the text to the record size: "0003three" has nine bytes and is stored as
    // "0003thre".
    auto write = [&](const char* text) {
        std::vector<char> record = Record(text, 8);
        return ks_disam_iswrite(file, record.data());
    };
    // This row is written before the transaction begins, so the rollback must bring back its old
    // text and not remove it.
    ASSERT_EQ(write("0001old."), 0);

    ASSERT_EQ(ks_disam_isbegin(), 0);
    EXPECT_EQ(write("0002two."), 0);
    EXPECT_EQ(write("0003three"), 0);
    std::vector<char> record = Record("0001", 8);
    // The read makes row 0001 the current record, which the rewrite below acts on.
    ASSERT_EQ(ks_disam_isread(file, record.data(), kEqual), 0);
    record = Record("0001new.", 8);
    EXPECT_EQ(ks_disam_isrewcurr(file, record.data()), 0);
    // Inside the transaction its own changes are already visible, so the rollback that follows has
    // something to undo.
    EXPECT_EQ(Keys(file, key), "0001new. 0002two. 0003thre ");
    EXPECT_EQ(ks_disam_isrollback(), 0) << ks_disam_iserrno;
    EXPECT_EQ(Keys(file, key), "0001old. ") << "both writes gone, the rewrite undone";

    ASSERT_EQ(ks_disam_isbegin(), 0);
    EXPECT_EQ(write("0002two."), 0);
    EXPECT_EQ(write("0003three"), 0);
    record = Record("0001", 8);
    ASSERT_EQ(ks_disam_isread(file, record.data(), kEqual), 0);
    EXPECT_EQ(ks_disam_isdelcurr(file), 0);
    EXPECT_EQ(ks_disam_iscommit(), 0);
    EXPECT_EQ(Keys(file, key), "0002two. 0003thre ");
    // The commit has ended the transaction, so a rollback now is an error and must leave the
    // committed rows alone.
    EXPECT_EQ(ks_disam_isrollback(), -1) << "no transaction runs";
    EXPECT_EQ(ks_disam_iserrno, kBadArgument);
    EXPECT_EQ(Keys(file, key), "0002two. 0003thre ") << "committed changes stay";
    EXPECT_EQ(ks_disam_isrecover(), 0);

    EXPECT_EQ(ks_disam_isclose(file), 0);
    std::string renamed = dir_.File("u");
    EXPECT_EQ(ks_disam_isrename(name.data(), renamed.data()), 0) << ks_disam_iserrno;
    EXPECT_EQ(ks_disam_isopen(name.data(), kInput), -1);
    file = ks_disam_isopen(renamed.data(), kInput);
    ASSERT_GT(file, 0) << ks_disam_iserrno;
    EXPECT_EQ(Keys(file, key), "0002two. 0003thre ");
    // No isclose comes before this: the cleanup closes the file in the library and also ends the
    // layer's handle. That is why the read is refused and the erase can succeed.
    EXPECT_EQ(ks_disam_iscleanup(), 0) << "closes the library's files";
    EXPECT_EQ(ks_disam_isread(file, record.data(), kFirst), -1) << "and their handles";
    EXPECT_EQ(ks_disam_iserrno, kBadArgument);
    EXPECT_EQ(ks_disam_iserase(renamed.data()), 0) << "no longer open";
}

TEST_F(CallLayerTest, WithoutTheLibrarysEntriesTransactionCallsDoNothing) {
    ks::os::ScopedEnv mbp("KESTRUM_LIBRARY_VCIS1X32", ks::test::StandinPath(KS_ISAM_MBP1K_FILE));
    Initialised mbp_init(ks_mbp1k_init, ks_mbp1k_term);
    ASSERT_EQ(mbp_init.result(), 1);
    // The 77 is planted to show that these calls leave the status alone, as opposed to unsupported
    // calls, which set 101.
    ks_mbp1k_iserrno = 77;
    EXPECT_EQ(ks_mbp1k_isbegin(), 0);
    EXPECT_EQ(ks_mbp1k_isrollback(), 0);
    EXPECT_EQ(ks_mbp1k_iserrno, 77) << "the mbp binding has no transaction calls";
    ks::os::ScopedEnv partial("KESTRUM_LIBRARY_WRAP32",
                              ks::test::StandinPath(KS_ISAM_PARTIAL_FILE));
    Initialised disam_init(ks_disam_init, ks_disam_term);
    ASSERT_EQ(disam_init.result(), 1);
    ks_disam_iserrno = 77;
    EXPECT_EQ(ks_disam_iscommit(), 0);
    EXPECT_EQ(ks_disam_iserrno, 77) << "a library without the names";
}

TEST_F(CallLayerTest, InitAndTermAreCounted) {
    ks::os::ScopedEnv use("KESTRUM_LIBRARY_VCISX32", ks::test::StandinPath(KS_ISAM_MBP4K_FILE));
    std::string name = dir_.File("n");
    keydesc key = MakeKeyDesc({{0, 2}});
    // The count goes from 0 to 2 here and the first term takes it to 1, so the build still works.
    // The second term takes it to 0 and unloads the library.
    ASSERT_EQ(ks_mbp4k_init(), 1);
    ASSERT_EQ(ks_mbp4k_init(), 1);
    EXPECT_EQ(ks_mbp4k_term(), 1);
    int file = ks_mbp4k_isbuild(name.data(), 4, &key, kInOut | kExclusiveLock);
    EXPECT_GT(file, 0) << "still loaded after one term of two inits";
    EXPECT_EQ(ks_mbp4k_isclose(file), 0);
    EXPECT_EQ(ks_mbp4k_term(), 1);
    EXPECT_EQ(ks_mbp4k_isopen(name.data(), kInput), -1) << "unloaded by the second term";
    EXPECT_EQ(KS_STATUS(mbp4k), "101/0/9040");
    // The count must stay at 0 and not drop to -1, or the next init would merely bring it back to
    // 0 and the open after it would fail.
    EXPECT_EQ(ks_mbp4k_term(), 1) << "an extra term changes nothing";
    ASSERT_EQ(ks_mbp4k_init(), 1);
    file = ks_mbp4k_isopen(name.data(), kInput);
    EXPECT_GT(file, 0);
    ks_mbp4k_isclose(file);
    EXPECT_EQ(ks_mbp4k_term(), 1);
}

}  // namespace
