/*
 * Drives the FH...S file layer through its public calls, with file types given as numeric codes
 * and settings as attribute strings. A test creates a file, opens it to a handle, works on it,
 * closes it and deletes it, then checks both the return codes and the texts left in the fixture's
 * message queue. Files live in the fixture's scratch directories. Two tests swap the back ends for
 * recorders that log each call into shared static state, which shows the order in which the layer
 * asks them; that log must be cleared before a run is counted.
 */
#include "lib/files/fh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/files/backend.h"
#include "tests/support/queue_records.h"
#include "tests/support/scratch_files.h"

namespace {

using Texts = std::vector<std::string>;

// The member order matters: windir_env_ is built from windir_.path(), so windir_ has to be
// declared first, and the environment guard is then destroyed before the directory it names. The
// queue is made with the members and destroyed in TearDown, which runs before any member goes
// away.
class FileHandlerTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test builds file names on an
    // empty directory path.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    // Turns each queued message into "state native text", for example "HY000 -1 Invalid file
    // handle", and empties the queue. A second call therefore shows only what was queued since the
    // first, and the tests rely on this to tie texts to the calls just made.
    Texts Messages() {
        Texts texts;
        for (const ks::test::QueueRecord& r : ks::test::DrainQueue(queue_)) {
            texts.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
        }
        DBCFreeMsgsS(queue_);
        return texts;
    }

    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedTempDirectory windir_;
    ks::os::ScopedEnv windir_env_{"KESTRUM_WINDIR", windir_.path()};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

// Texts are compared whole, so the blank at the end of this one and the next is part of what the
// layer must produce.
const std::string kUnsupportedOperation = "HY000 -1 Unsupported operation for this file type ";
const std::string kUnsupportedType = "HY000 -1 Unsupported file type ";
const std::string kInvalidHandle = "HY000 -1 Invalid file handle";

TEST_F(FileHandlerTest, AFileCreatedUnderAVariableIsFoundByOpenAndDelete) {
    // Passed alike to create, open and delete, since the name holds only the variable and every
    // call has to expand it by itself.
    const std::string mode = "Mode=IO;Variables={DIR=" + dir_.path() + "}";
    // The single key covers the whole record: offset 0, length 4, in a record of at most 4 bytes.
    const char* temp_attributes = "MaxRecLen=4;Keys={{Offset=0;Length=4}}";
    // Temporary file: the expanded name is the name in the process's list.
    ASSERT_EQ(FHCreateFileS(queue_, 11, "$(DIR)work.tmp", mode.c_str(), temp_attributes),
              DBC_SUCCESS);
    DBCHANDLE temp = FHOpenFileS(queue_, 11, "$(DIR)work.tmp", mode.c_str(), temp_attributes);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(FHWriteS(queue_, temp, 0, 4, const_cast<char*>("abcd")), DBC_SUCCESS);
    char record[4] = {};
    std::uint32_t length = 0;
    EXPECT_EQ(FHReadFirstS(queue_, temp, 1, 0, &length, record), DBC_SUCCESS);
    EXPECT_EQ(std::string(record, 4), "abcd");
    EXPECT_EQ(length, 4u);
    // The handle temp is still open, so the delete is refused. The text carries the expanded path,
    // which shows that delete resolves the variable as well; the same call succeeds after the
    // close below.
    EXPECT_EQ(FHDeleteFileS(queue_, 11, "$(DIR)work.tmp", mode.c_str(), ""), DBC_ERROR);
    EXPECT_EQ(Messages(), Texts{"HY000 -1 Access denied " + dir_.File("work.tmp")});
    EXPECT_EQ(FHEmptyFileS(queue_, temp), DBC_SUCCESS);
    EXPECT_EQ(FHReadFirstS(queue_, temp, 1, 0, &length, record), DBC_NO_DATA);
    // The queue carries a return code beside its messages. The DBC_NO_DATA of the read is taken
    // off before the close is expected to return DBC_SUCCESS.
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    EXPECT_EQ(FHCloseFileS(queue_, temp), DBC_SUCCESS);
    EXPECT_EQ(FHDeleteFileS(queue_, 11, "$(DIR)work.tmp", mode.c_str(), ""), DBC_SUCCESS);
    // VSAM: the file lands in the directory and opens again under the variable.
    ASSERT_EQ(FHCreateFileS(queue_, 9, "$DIR/v.dat", mode.c_str(), ""), DBC_SUCCESS);
    EXPECT_TRUE(ks::test::ReadFileBytes(dir_.File("v.dat")).empty());
    DBCHANDLE vsam = FHOpenFileS(queue_, 9, "$DIR/v.dat", mode.c_str(), "");
    ASSERT_NE(vsam, nullptr);
    EXPECT_EQ(FHCloseFileS(queue_, vsam), DBC_SUCCESS);
    EXPECT_TRUE(Messages().empty());
}

// Modes met again and again (each table of a session opens with its own)
// still expand by their own variables, taken in turns, and a mode too long
// to be kept as well.
TEST_F(FileHandlerTest, EachModeExpandsByItsOwnVariables) {
    ks::os::ScopedTempDirectory other;
    // Makes the third mode over 600 characters long while its DIR stays that of the second, so
    // only the length sets these two apart.
    const std::string padding = ";Note={" + std::string(600, 'x') + "}";
    const std::string modes[] = {
        "Mode=IO;Variables={DIR=" + dir_.path() + "}",
        "Mode=IO;Variables={DIR=" + other.path() + "}",
        "Mode=IO;Variables={DIR=" + other.path() + "}" + padding,
    };
    // Runs parallel to modes: dirs[m] is the directory that modes[m] must expand to.
    const std::string* dirs[] = {&dir_.path(), &other.path(), &other.path()};
    // In the second round each mode comes back after the two others were used. An expansion
    // carried over from another mode would put the file into the wrong directory, or make the open
    // miss it.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(m);
            // Round and mode number make the name unique, such as v12.dat for round 1 and mode 2,
            // so the existence check can't be met by a file of an earlier pass.
            const std::string file = "v" + std::to_string(round) + std::to_string(m) + ".dat";
            const std::string name = "$DIR/" + file;
            ASSERT_EQ(FHCreateFileS(queue_, 9, name.c_str(), modes[m].c_str(), ""), DBC_SUCCESS);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(*dirs[m]) / file));
            DBCHANDLE vsam = FHOpenFileS(queue_, 9, name.c_str(), modes[m].c_str(), "");
            ASSERT_NE(vsam, nullptr);
            EXPECT_EQ(FHCloseFileS(queue_, vsam), DBC_SUCCESS);
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST_F(FileHandlerTest, TheLayerReportsWhatATypeCannotDo) {
    const std::string name = dir_.File("v.dat");
    ASSERT_EQ(FHCreateFileS(queue_, 9, name.c_str(), "", ""), DBC_SUCCESS);
    DBCHANDLE vsam = FHOpenFileS(queue_, 9, name.c_str(), "", "");
    ASSERT_NE(vsam, nullptr);
    char record[8] = {};
    EXPECT_EQ(FHReadFirstS(queue_, vsam, 1, 0, nullptr, record), DBC_ERROR);
    EXPECT_EQ(Messages(), Texts{kUnsupportedOperation});
    EXPECT_EQ(FHReadLargeObjectS(queue_, vsam, 0, nullptr, 0, nullptr, record), DBC_ERROR);
    // This call returns a length, not a return code, so 0 alone doesn't tell a failure; the second
    // queued text does.
    EXPECT_EQ(FHGetLargeObjectLengthS(queue_, vsam, 0, nullptr), 0u);
    EXPECT_EQ(Messages(), (Texts{kUnsupportedOperation, kUnsupportedOperation}));
    // Relative keys are answered quietly: reading gives 0 and setting succeeds without effect on
    // the queue. The next check of the messages would show a second text if either call had queued
    // one.
    EXPECT_EQ(FHGetRelativeKeyS(queue_, vsam), 0);
    EXPECT_EQ(FHSetRelativeKeyS(queue_, vsam, 5), DBC_SUCCESS);
    // Only temporary files are emptied at once.
    EXPECT_EQ(FHEmptyFileS(queue_, vsam), DBC_ERROR);
    EXPECT_EQ(Messages(), Texts{kUnsupportedOperation});
    EXPECT_EQ(FHCloseFileS(queue_, vsam), DBC_SUCCESS);

    // The temporary type has a back end but gives no record count. The result 0 looks like an
    // empty file, and only the message marks it as refused.
    EXPECT_EQ(FHGetRecordCountS(queue_, 11, "x", "", ""), 0);
    EXPECT_EQ(Messages(), Texts{kUnsupportedType});
    // Codes 2, 3, 6 and 10 have names in the file type table but no back end here, while 0 and 12
    // lie outside the named range of 1 to 11. The layer treats both kinds alike.
    for (int type : {0, 2, 3, 6, 10, 12}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FHOpenFileS(queue_, type, name.c_str(), "", ""), nullptr);
        EXPECT_EQ(FHCreateFileS(queue_, type, name.c_str(), "", ""), DBC_ERROR);
        EXPECT_EQ(FHDeleteFileS(queue_, type, name.c_str(), "", ""), DBC_ERROR);
        // One text for each of the three calls: open, create and delete.
        EXPECT_EQ(Messages(), Texts(3, kUnsupportedType));
    }
    // Null handles.
    EXPECT_EQ(FHCloseFileS(queue_, nullptr), DBC_ERROR);
    EXPECT_EQ(FHReadNextS(queue_, nullptr, 0, nullptr, record), DBC_ERROR);
    // The result 0 is also what a valid handle without relative keys gives, so the third text
    // below is what tells the two apart.
    EXPECT_EQ(FHGetRelativeKeyS(queue_, nullptr), 0);
    EXPECT_EQ(Messages(), Texts(3, kInvalidHandle));
}

// A relative file is made only by a back end with relative keys; any other
// type refuses it at create and leaves no file behind (the last
// "Organization" deciding).
TEST_F(FileHandlerTest, TypesWithoutRelativeKeysRefuseARelativeFile) {
    const std::string name = dir_.File("r.dat");
    const std::string refused =
        "HY000 -1 Error creating file " + name +
        ", Organization=Relative: this file type has no relative files";
    for (int type : {9, 11}) {
        // In the third string Relative comes after Indexed and wins, so the create is refused. The
        // loop further down has the two the other way round, and there the file is made.
        for (const char* attributes :
             {"Organization=Relative;MaxRecLen=8", "MaxRecLen=8;Organization=Relative",
              "Organization=Indexed;Organization=Relative;MaxRecLen=8"}) {
            SCOPED_TRACE(std::to_string(type) + " " + attributes);
            EXPECT_EQ(FHCreateFileS(queue_, type, name.c_str(), "", attributes), DBC_ERROR);
            EXPECT_EQ(Messages(), Texts{refused});
            EXPECT_FALSE(std::filesystem::exists(name));
            EXPECT_EQ(FHOpenFileS(queue_, type, name.c_str(), "", attributes), nullptr);
            // Drops whatever the failed open queued, without checking it; otherwise it would turn
            // up in the comparison of the next pass.
            Messages();
        }
    }
    // Another organisation, or none, is made as before.
    for (const char* attributes : {"Organization=Sequential;MaxRecLen=8", "MaxRecLen=8",
                                   "Organization=Relative;Organization=Indexed;MaxRecLen=8"}) {
        SCOPED_TRACE(attributes);
        ASSERT_EQ(FHCreateFileS(queue_, 11, name.c_str(), "", attributes), DBC_SUCCESS);
        // Frees the name for the next attribute string, which creates the same file again.
        EXPECT_EQ(FHDeleteFileS(queue_, 11, name.c_str(), "", ""), DBC_SUCCESS);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(FileHandlerTest, BackEndsNotInThisBuildFailWithTheirOwnTexts) {
    const std::string name = dir_.File("x.dat");
    EXPECT_EQ(FHOpenFileS(queue_, 7, name.c_str(), "", ""), nullptr);
    EXPECT_EQ(FHCreateFileS(queue_, 1, name.c_str(), "", ""), DBC_ERROR);
    EXPECT_EQ(FHGetRecordCountS(queue_, 8, name.c_str(), "", ""), 0);
    // C-ISAM has no local library: its open fails with iserrio 34. The
    // missing bridge is named with the setting that names its file.
    const Texts texts = Messages();
    // Three calls but two texts: the record count of type 8 only returns 0 and queues nothing.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "HY000 -1 Error opening file " + name + ", File Status: 101, 34");
    // Only the start and the end of this text are compared; what stands between the file status
    // and the closing hint is left open.
    EXPECT_THAT(texts[1], ::testing::StartsWith("HY000 -1 Error creating file " + name +
                                                ", File Status: 9/013: "));
    EXPECT_THAT(texts[1], ::testing::EndsWith("(KESTRUM_LIBRARY_MFBRIDGE32 names the file)"));
}

// A back end that records the probes of FHGetFileInfoS and answers as told.
struct Probe {
    // Static because a back end table holds plain function pointers, which can't carry an object.
    // The list lives on from test to test, so each test clears it before counting.
    static inline std::vector<int> calls;
    // No recorder is installed for type 0, so with this value all of them answer DBC_NO_DATA.
    static inline int answer_type = 0;
    static inline DBCRETURN answer = DBC_NO_DATA;
};

// Logs its type, then gives the chosen answer if it is the chosen type and DBC_NO_DATA otherwise.
// The code is registered on the queue and read back from there, so the return value and the
// queue's state agree.
template <int Type>
DBCRETURN RecordingInfo(DBCHANDLE queue, const KSTCHAR_T*, KSTCHAR_T*, int*) {
    Probe::calls.push_back(Type);
    DBCRETURN answer = Type == Probe::answer_type ? Probe::answer : DBC_NO_DATA;
    // Only these two answers come with a message; DBC_SUCCESS and DBC_NO_DATA register a code
    // alone.
    if (answer == DBC_ERROR || answer == DBC_SUCCESS_WITH_INFO) {
        DBCRegisterMsgS(queue, answer == DBC_ERROR ? "HY000" : "01000", -1, answer, "probe");
    }
    DBCRegisterMsgCodeS(queue, answer);
    return DBCGetMsgCodeS(queue);
}

// Logs into the same list as RecordingInfo, so a first-time initialisation would mix its entries
// with those of the probes.
template <int Type>
DBCRETURN RecordingInitialize(DBCHANDLE queue) {
    Probe::calls.push_back(Type);
    return DBCGetMsgCodeS(queue);
}

// The table is filled by position: initialisation comes first and file info sixteenth of eighteen
// entries. A member added to or moved in BackEnd must be followed here. Being static, the table
// outlives the InstalledProbes object that hands out its address.
template <int Type>
struct RecordingBackEnd {
    static constexpr ks::files::BackEnd kTable = {RecordingInitialize<Type>,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  RecordingInfo<Type>,
                                                  nullptr,
                                                  nullptr};
};

// Puts recorders in place of six back ends for its own lifetime. InstallBackEnd returns the table
// that was there before, and the destructor puts each one back, so later tests meet the real back
// ends again. Type 11 keeps its own.
class InstalledProbes {
  public:
    InstalledProbes() { Install<1, 4, 5, 7, 8, 9>(); }
    ~InstalledProbes() {
        for (auto [type, backend] : saved_) {
            ks::files::InstallBackEnd(type, backend);
        }
    }

  private:
    // The fold over the comma operator runs once for each type, from left to right: install the
    // recorder, then save the type with the table it replaced.
    template <int... Types>
    void Install() {
        (saved_.push_back(
             {Types, ks::files::InstallBackEnd(Types, &RecordingBackEnd<Types>::kTable)}),
         ...);
    }
    std::vector<std::pair<int, const ks::files::BackEnd*>> saved_;
};

// One row of the probing test: what the recorders are told to answer, and what the caller must
// see. With type 4 answering DBC_ERROR, types 7 and 8 have no data, type 4 ends the search, and
// the caller's type stays 42.
struct InfoCase {
    int answer_type;
    DBCRETURN answer;
    DBCRETURN result;
    int type_after;  // starts at 42
    std::vector<int> calls;
};

// Probing goes on while the answer is DBC_NO_DATA and stops at anything else. The caller's type is
// overwritten only by DBC_SUCCESS or DBC_SUCCESS_WITH_INFO, so 42 is a start value that no back
// end could have written.
TEST_F(FileHandlerTest, FileInfoProbesInOrderAndKeepsTheTypeWithoutAnAnswer) {
    InstalledProbes probes;
    const InfoCase cases[] = {
        {0, DBC_NO_DATA, DBC_NO_DATA, 42, {7, 8, 4, 5, 1, 9}},
        {8, DBC_SUCCESS, DBC_SUCCESS, 8, {7, 8}},
        {1, DBC_SUCCESS_WITH_INFO, DBC_SUCCESS_WITH_INFO, 1, {7, 8, 4, 5, 1}},
        {4, DBC_ERROR, DBC_ERROR, 42, {7, 8, 4}},
        {9, DBC_SUCCESS, DBC_SUCCESS, 9, {7, 8, 4, 5, 1, 9}},
    };
    // The process's first file operation initialises every back end: let
    // that happen before the probes are counted.
    {
        int type = 42;
        char attributes[64] = "";
        int size = sizeof attributes;
        FHGetFileInfoS(queue_, &type, dir_.File("f").c_str(), "", attributes, &size);
        Messages();
    }
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.answer_type);
        Probe::calls.clear();
        Probe::answer_type = c.answer_type;
        Probe::answer = c.answer;
        int type = 42;
        char attributes[64] = "";
        int size = sizeof attributes;
        EXPECT_EQ(FHGetFileInfoS(queue_, &type, dir_.File("f").c_str(), "", attributes, &size),
                  c.result);
        EXPECT_EQ(type, c.type_after);
        EXPECT_EQ(Probe::calls, c.calls);
        // Clears the "probe" text that the error and info rows leave, so that every row starts
        // with no messages.
        Messages();
    }
}

TEST_F(FileHandlerTest, InitialisationCallsEveryBackEndInOrder) {
    InstalledProbes probes;
    // Clearing comes after the installation and right before the call, so the list holds nothing
    // but this initialisation.
    Probe::calls.clear();
    EXPECT_EQ(FHInitializeS(queue_), DBC_SUCCESS);
    // Not the order of probing: type 1 comes first here, but next to last when file info is asked
    // for.
    EXPECT_EQ(Probe::calls, (std::vector<int>{1, 7, 8, 4, 5, 9}));
    EXPECT_EQ(FHTerminateS(queue_), DBC_SUCCESS);
}

TEST_F(FileHandlerTest, FileInfoWithTheBackEndsOfThisBuildFindsNothing) {
    const std::string name = dir_.File("v.dat");
    ASSERT_EQ(FHCreateFileS(queue_, 9, name.c_str(), "", ""), DBC_SUCCESS);
    int type = 42;
    char attributes[64] = "";
    int size = sizeof attributes;
    // The file exists and its own back end has just made it, yet no back end claims it, and the
    // type passed in stays as it was.
    EXPECT_EQ(FHGetFileInfoS(queue_, &type, name.c_str(), "", attributes, &size), DBC_NO_DATA);
    EXPECT_EQ(type, 42);
}

TEST_F(FileHandlerTest, HandlerInfoAnswersLocallyAndLeavesTheQueueAlone) {
    for (int type = 0; type <= 12; ++type) {
        bool served = type == 1 || type == 4 || type == 5 || type == 7 || type == 8 || type == 9 ||
                      type == 11;
        // The answer is 1 or 0 here and -1 further down, not a DBC return code.
        EXPECT_EQ(FHGetFileHandlerInfoS(queue_, type, dir_.path().c_str(), ""), served ? 1 : 0)
            << type;
    }
    // KESTRUM_WINDIR names this directory, so the file is the one read for the server. Its section
    // name is the host part of //srv/data.
    ASSERT_TRUE(ks::test::WriteFileBytes(windir_.File("kestrum.ini"),
                                         "[srv]\nConnect=Protocol=TCP;Host=127.0.0.1\n"));
    // Queued beforehand to show that the calls below neither remove a message nor add one, even
    // where the server gives no answer.
    DBCRegisterMsgS(queue_, "01000", -1, DBC_SUCCESS_WITH_INFO, "earlier");
    EXPECT_EQ(FHGetFileHandlerInfoS(queue_, 9, "//srv/data", ""), 0);
    EXPECT_EQ(FHGetFileHandlerInfoS(queue_, 11, "\\\\srv\\data", ""), 0);
    // Type 7 gets -1 because its server has to be asked. Types 9 and 11 get 0 for the same server,
    // in either style of slashes.
    EXPECT_EQ(FHGetFileHandlerInfoS(queue_, 7, "//srv/data", ""), -1);
    EXPECT_EQ(Messages(), Texts{"01000 -1 earlier"}) << "earlier messages stay";
}

TEST_F(FileHandlerTest, ReadRandomFindsTheRecordWhoseKeyEqualsTheRecordsValue) {
    const char* attributes = "MaxRecLen=8;Keys={{Offset=0;Length=4}}";
    const std::string name = dir_.File("random.tmp");
    ASSERT_EQ(FHCreateFileS(queue_, 11, name.c_str(), "", attributes), DBC_SUCCESS);
    DBCHANDLE temp = FHOpenFileS(queue_, 11, name.c_str(), "", attributes);
    ASSERT_NE(temp, nullptr);
    // Written out of key order, so the later step from "aaaa1111" to "bbbb2222" can only come from
    // the key, not from the order of writing.
    for (const char* row : {"bbbb2222", "aaaa1111", "cccc3333"}) {
        ASSERT_EQ(FHWriteS(queue_, temp, 0, 8, const_cast<char*>(row)), DBC_SUCCESS);
    }
    struct Case {
        const char* wanted;  // the key's bytes, the rest of the record as the caller left it
        DBCRETURN code;
        const char* record;  // what the buffer holds afterwards
    };
    // Only bytes 0 to 3 are the key. "bbbb...." finds "bbbb2222" though the dots differ, while
    // "bbb " with a blank in the fourth place finds nothing: the match is on the full key, not on
    // a prefix. A miss leaves the caller's buffer as it was.
    for (const Case& c :
         {Case{"bbbb....", DBC_SUCCESS, "bbbb2222"}, Case{"cccc....", DBC_SUCCESS, "cccc3333"},
          Case{"bbb ....", DBC_NO_DATA, "bbb ...."}, Case{"zzzz....", DBC_NO_DATA, "zzzz...."}}) {
        SCOPED_TRACE(c.wanted);
        char record[8];
        // Copies exactly 8 bytes and no terminator, which is why the record is compared below with
        // an explicit length.
        std::copy_n(c.wanted, 8, record);
        std::uint32_t length = 0;
        EXPECT_EQ(FHReadRandomS(queue_, temp, 1, 0, &length, record), c.code);
        EXPECT_EQ(std::string(record, 8), c.record);
        EXPECT_EQ(length, c.code == DBC_SUCCESS ? 8u : 0u);
        // Takes the code of a miss off the queue before the next read.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    }
    // A read by key goes on with the next record in that key's order.
    char record[8] = {'a', 'a', 'a', 'a'};
    std::uint32_t length = 0;
    ASSERT_EQ(FHReadRandomS(queue_, temp, 1, 0, &length, record), DBC_SUCCESS);
    ASSERT_EQ(FHReadNextS(queue_, temp, 0, &length, record), DBC_SUCCESS);
    EXPECT_EQ(std::string(record, 8), "bbbb2222");
    // The file was created with one key, so number 5 names none.
    EXPECT_EQ(FHReadRandomS(queue_, temp, 5, 0, &length, record), DBC_ERROR) << "no key 5";
    EXPECT_EQ(FHReadRandomS(queue_, nullptr, 1, 0, &length, record), DBC_ERROR);
    // The refused key 5 may have left a text too, so only the last one is compared. The call also
    // empties the queue before the close.
    EXPECT_EQ(Messages().back(), kInvalidHandle);
    EXPECT_EQ(FHCloseFileS(queue_, temp), DBC_SUCCESS);
    EXPECT_EQ(FHDeleteFileS(queue_, 11, name.c_str(), "", ""), DBC_SUCCESS);
}

// The same two values are compared through two open files, and the handle alone decides the rule.
TEST_F(FileHandlerTest, TemporaryFilesCompareCharactersByCollation) {
    const char* attributes = "MaxRecLen=4;Keys={{Offset=0;Length=4}}";
    std::string name = dir_.File("collation.tmp");
    ASSERT_EQ(FHCreateFileS(queue_, 11, name.c_str(), "", attributes), DBC_SUCCESS);
    DBCHANDLE temp = FHOpenFileS(queue_, 11, name.c_str(), "", attributes);
    std::string vsam_name = dir_.File("v.dat");
    ASSERT_EQ(FHCreateFileS(queue_, 9, vsam_name.c_str(), "", ""), DBC_SUCCESS);
    DBCHANDLE vsam = FHOpenFileS(queue_, 9, vsam_name.c_str(), "", "");
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(vsam, nullptr);
    char lower[] = "a";
    char upper[] = "B";
    DBCVALUE a{};
    a.type = DBC_VALUE_CHAR;
    // Length and pointer: the value refers to the array above, which must stay alive while it is
    // compared.
    a.data.string = {1, lower};
    DBCVALUE b = a;
    b.data.string = {1, upper};
    // In bytes 'a' is 97 and 'B' is 66, hence 1 for the VSAM file; the temporary file sorts by
    // letter and gives -1.
    EXPECT_EQ(FHCompareS(queue_, vsam, &a, &b), 1) << "bytewise: 'a' after 'B'";
    EXPECT_EQ(FHCompareS(queue_, temp, &a, &b), -1) << "collation: 'a' before 'B'";
    EXPECT_EQ(FHCloseFileS(queue_, temp), DBC_SUCCESS);
    EXPECT_EQ(FHCloseFileS(queue_, vsam), DBC_SUCCESS);
    EXPECT_EQ(FHDeleteFileS(queue_, 11, name.c_str(), "", ""), DBC_SUCCESS);
}

}  // namespace
