// The Micro Focus back end over GnuCOBOL's file handler through mfbridge32:
// indexed, sequential and line-sequential files, shared with COBOL programs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/files/fh.h"
#include "lib/mf/handler/handler.h"
#include "tests/execution/berkeleypages.h"
#include "tests/execution/watchedchild_posix.h"
#include "tests/support/queue_records.h"
#include "tests/support/scratch_files.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr const char* kIndexed =
    "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=8},"
    "{Unique=No;Components={{Offset=8;Length=4}}}}";
[[maybe_unused]] constexpr const char* kRecordsFile =
    "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=8}}";
// The key of splitkey.cbl: the code (bytes 5-6) in front of the name (1-4).
constexpr const char* kSplitKeyFile =
    "Organization=Indexed;MaxRecLen=10;"
    "Keys={{Unique=Yes;Components={{Offset=4;Length=2},{Offset=0;Length=4}}}}";

[[maybe_unused]] std::string RunProgram(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> buffer;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    return output;
}

class GnuCobolBridge : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ks::os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE); }
    void SetUp() override { be.initialize(queue); }
    void TearDown() override { be.terminate(queue); }

    std::string Messages() {
        std::string texts;
        for (const auto& record : ks::test::DrainQueue(queue)) {
            texts += record.state + ":" + record.text + "\n";
        }
        DBCFreeMsgsS(queue);
        for (DBCRETURN code : {DBC_ERROR, DBC_NO_DATA, DBC_STILL_EXECUTING}) {
            DBCResetMsgCodeS(queue, code);
        }
        return texts;
    }
    DBCRETURN Write(DBCHANDLE file, std::string record) {
        return be.write(queue, file, 0, static_cast<std::uint32_t>(record.size()), record.data());
    }
    // Makes the file `name` by `attributes`, holding `records`, and closes it.
    void Make(const std::string& name, const char* attributes,
              const std::vector<std::string>& records) {
        ASSERT_EQ(be.create_file(queue, name.c_str(), attributes), DBC_SUCCESS) << Messages();
        DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", attributes);
        ASSERT_NE(file, nullptr) << Messages();
        for (const std::string& record : records) {
            ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
        }
        ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }

    const ks::files::BackEnd& be = ks::files::kMicroFocusBackEnd;
    ks::test::ScopedQueue queue;
    ks::os::ScopedTempDirectory dir;
};

TEST_F(GnuCobolBridge, IndexedFilesThroughEveryOperation) {
    const std::string name = dir.File("idx.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    for (const char* record : {"00000003GRP1 third            ", "00000001GRP2 first            ",
                               "00000002GRP1 second           "}) {
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
    }
    EXPECT_EQ(Write(file, "00000002GRP9 duplicate        "), DBC_ERROR);
    EXPECT_THAT(Messages(), MatchesRegex("23000:.*File Status: 22\n"));

    std::string record(30, ' ');
    std::uint32_t length = 0;
    ASSERT_EQ(be.read_first(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS) << Messages();
    EXPECT_EQ(record.substr(0, 8), "00000001");
    ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record.substr(0, 8), "00000002");
    EXPECT_EQ(length, 30u);

    // By the second key (duplicates, in the order written), from GRP1 on.
    record.replace(8, 4, "GRP1");
    ASSERT_EQ(be.start(queue, file, 2, 4, 4, record.data()), DBC_SUCCESS) << Messages();
    for (const char* expected : {"00000003GRP1", "00000002GRP1", "00000001GRP2"}) {
        ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS);
        EXPECT_EQ(record.substr(0, 12), expected);
    }

    record.replace(0, 8, "00000003");
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record.substr(13, 5), "third");
    record.replace(13, 5, "THIRD");
    ASSERT_EQ(be.rewrite_current(queue, file, 30, record.data()), DBC_SUCCESS) << Messages();
    record.replace(0, 8, "00000001");
    ASSERT_EQ(be.delete_current(queue, file, 30, record.data()), DBC_SUCCESS) << Messages();
    EXPECT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_NO_DATA);
    Messages();
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    EXPECT_EQ(be.get_record_count(queue, name.c_str(), kIndexed), 2);
    file = be.open_file(queue, name.c_str(), "Mode=Input", kIndexed);
    ASSERT_NE(file, nullptr);
    record.replace(0, 8, "00000003");
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record.substr(13, 5), "THIRD");
    be.close_file(queue, file);
    // The lock file of the writers' turns goes with the file.
    EXPECT_TRUE(std::filesystem::exists(name + ".lock"));
    EXPECT_EQ(be.delete_file(queue, name.c_str(), kIndexed), DBC_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(name + ".lock"));
    EXPECT_EQ(be.open_file(queue, name.c_str(), "Mode=Input", kIndexed), nullptr);
    EXPECT_THAT(Messages(), HasSubstr("File does not exist"));
}

TEST_F(GnuCobolBridge, FileTypeOneOfTheFileHandlerLayerIsThisBackEnd) {
    const std::string name = dir.File("layer.dat");
    ASSERT_EQ(FHInitializeS(queue), DBC_SUCCESS) << Messages();
    ASSERT_EQ(FHCreateFileS(queue, 1, name.c_str(), "", kRecordsFile), DBC_SUCCESS) << Messages();
    DBCHANDLE file = FHOpenFileS(queue, 1, name.c_str(), "Mode=IO", kRecordsFile);
    ASSERT_NE(file, nullptr) << Messages();
    std::string record = "00000001THROUGH THE LAYER     ";
    ASSERT_EQ(FHWriteS(queue, file, 0, 30, record.data()), DBC_SUCCESS) << Messages();
    std::string back(30, ' ');
    std::uint32_t length = 0;
    ASSERT_EQ(FHReadFirstS(queue, file, 1, 0, &length, back.data()), DBC_SUCCESS) << Messages();
    EXPECT_EQ(back, record);
    EXPECT_EQ(FHCloseFileS(queue, file), DBC_SUCCESS);
    EXPECT_EQ(FHGetRecordCountS(queue, 1, name.c_str(), "", kRecordsFile), 1);
    EXPECT_EQ(FHDeleteFileS(queue, 1, name.c_str(), "", kRecordsFile), DBC_SUCCESS) << Messages();
    FHTerminateS(queue);
}

struct SequentialCase {
    const char* attributes;
    const char* expected_bytes;
};

TEST_F(GnuCobolBridge, SequentialAndLineSequentialFiles) {
    const SequentialCase cases[] = {
        {"Organization=Sequential;MaxRecLen=5", "aaaaabbbbbcccccddddd"},
        {"Organization=LineSequential;MaxRecLen=5", "aaaaa\nbbbbb\nccccc\nddddd\n"},
    };
    for (const SequentialCase& c : cases) {
        const std::string name = dir.File("seq.txt");
        DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=Output", c.attributes);
        ASSERT_NE(file, nullptr) << c.attributes << Messages();
        for (const char* record : {"aaaaa", "bbbbb"}) {
            ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
        }
        be.close_file(queue, file);
        // Extended by default access and by sequential access, which the
        // row layer asks for (the access mode then carries the user status
        // bit).
        const std::pair<const char*, const char*> extends[] = {
            {"Mode=Extend", "ccccc"}, {"Mode=Extend;Access=Sequential", "ddddd"}};
        for (const auto& [mode, record] : extends) {
            file = be.open_file(queue, name.c_str(), mode, c.attributes);
            ASSERT_NE(file, nullptr) << mode << Messages();
            ASSERT_EQ(Write(file, record), DBC_SUCCESS) << mode << Messages();
            be.close_file(queue, file);
        }
        EXPECT_EQ(ks::test::ReadFileBytes(name), c.expected_bytes) << c.attributes;

        file = be.open_file(queue, name.c_str(), "Mode=Input", c.attributes);
        ASSERT_NE(file, nullptr);
        char record[6] = {};
        std::uint32_t length = 0;
        ASSERT_EQ(be.read_next(queue, file, 0, &length, record), DBC_SUCCESS);
        ASSERT_EQ(be.read_next(queue, file, 0, &length, record), DBC_SUCCESS);
        ASSERT_EQ(be.read_first(queue, file, 0, 0, &length, record), DBC_SUCCESS) << Messages();
        EXPECT_STREQ(record, "aaaaa");
        be.close_file(queue, file);
        EXPECT_EQ(be.get_record_count(queue, name.c_str(), c.attributes), 4);
        EXPECT_EQ(be.delete_file(queue, name.c_str(), c.attributes), DBC_SUCCESS);
    }
}

TEST_F(GnuCobolBridge, WhatGnuCobolCannotDoIsAClearError) {
    const std::string name = dir.File("rel.dat");
    EXPECT_EQ(be.open_file(queue, name.c_str(), "Mode=Output", "Organization=Relative;MaxRecLen=4"),
              nullptr);
    EXPECT_THAT(Messages(), HasSubstr("File Status: 9/100"));
    ASSERT_EQ(be.create_file(queue, dir.File("q.dat").c_str(), kIndexed), DBC_SUCCESS);
    // A lock on a file open for input would keep no writer out.
    DBCHANDLE file = be.open_file(queue, dir.File("q.dat").c_str(), "Mode=Input", kIndexed);
    ASSERT_NE(file, nullptr);
    std::string record(30, '0');
    std::uint32_t length = 0;
    EXPECT_EQ(be.read_random(queue, file, 1, 1, &length, record.data()), DBC_ERROR);
    EXPECT_THAT(Messages(), HasSubstr("File Status: 9/100"));
    be.close_file(queue, file);
}

// The file query answers from GnuCOBOL's files: the record lengths, every
// key with its duplicates, and where each key lies as far as the records
// tell (a key they place at no offset or at several has no components).
struct QueryCase {
    const char* what;
    std::vector<std::string> records;
    const char* attributes;  // null: no indexed file of GnuCOBOL's
};

const QueryCase kQueryCases[] = {
    {"records place both keys",
     {"00000003GRP1 third            ", "00000001GRP2 first            ",
      "00000002GRP1 second           "},
     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=30;MinRecLen=30;Format=Default;"
     "Keys={{Unique=Yes;Components={{Offset=0;Length=8}}},"
     "{Unique=No;Components={{Offset=8;Length=4}}}}"},
    {"an empty file places no key",
     {},
     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=0;MinRecLen=0;Format=Default;"
     "Keys={{Unique=Yes;Components={}},{Unique=No;Components={}}}"},
    {"the alternate key's bytes stand twice in every record",
     {"00000001ABCDABCD              ", "00000002WXYZWXYZ              "},
     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=30;MinRecLen=30;Format=Default;"
     "Keys={{Unique=Yes;Components={{Offset=0;Length=8}}},{Unique=No;Components={}}}"},
    {"one record: the primary key's digits stand once, the alternate's blanks often",
     {"12345678    x                 "},
     "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=30;MinRecLen=30;Format=Default;"
     "Keys={{Unique=Yes;Components={{Offset=0;Length=8}}},{Unique=No;Components={}}}"},
};

TEST_F(GnuCobolBridge, TheFileQueryReadsRecordLengthsAndKeysFromTheFiles) {
    int number = 0;
    for (const QueryCase& c : kQueryCases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File("query" + std::to_string(++number) + ".dat");
        DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=Output", kIndexed);
        ASSERT_NE(file, nullptr) << Messages();
        for (const std::string& record : c.records) {
            ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
        }
        be.close_file(queue, file);
        char attributes[512] = "";
        int size = sizeof attributes;
        ASSERT_EQ(be.get_file_info(queue, name.c_str(), attributes, &size), DBC_SUCCESS)
            << Messages();
        EXPECT_STREQ(attributes, c.attributes);
        EXPECT_EQ(size, static_cast<int>(std::string(c.attributes).size()));
        EXPECT_EQ(Messages(), "");
    }
}

// A file made with a key its table's description lacks opens for writing
// with the file's keys: the key block changes between the refused open and
// the next, and starts and key-only reads by that key find its components.
TEST_F(GnuCobolBridge, AKeyTheDescriptionLacksIsTakenFromTheFileAndReadBy) {
    constexpr const char* kThreeKeys =
        "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=8},"
        "{Unique=No;Components={{Offset=8;Length=4}}},{Unique=No;Offset=12;Length=4}}";
    const std::string name = dir.File("morekeys.dat");
    ASSERT_NO_FATAL_FAILURE(
        Make(name, kThreeKeys,
             {"00000001GRP2ZZZZ first        ", "00000002GRP1AAAA second       ",
              "00000003GRP1MMMM third        "}));

    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    const auto& taken = static_cast<ks::files::mf::MfFile*>(file)->KeyDefinitions();
    ASSERT_EQ(taken.size(), 3u);
    ASSERT_EQ(taken[2].components.size(), 1u);
    EXPECT_EQ(taken[2].components[0].offset, 12u);
    EXPECT_EQ(taken[2].components[0].length, 4u);
    // A start on the key's first two bytes fills the rest by its components.
    std::string record(30, ' ');
    record.replace(12, 2, "MA");
    ASSERT_EQ(be.start(queue, file, 3, 2, FH_GREATER_OR_EQUAL, record.data()), DBC_SUCCESS)
        << Messages();
    std::uint32_t length = 0;
    for (const char* expected : {"00000003GRP1MMMM", "00000001GRP2ZZZZ"}) {
        ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS) << Messages();
        EXPECT_EQ(record.substr(0, 16), expected);
    }
    // Reads by the key only give its bytes and the record key's (the bridge
    // reads such a file open for writing through the handler).
    EXPECT_FALSE(ks::files::mf::MFReadKeysOnly(file, 3));
    record.assign(30, '.');
    ASSERT_EQ(be.read_first(queue, file, 3, 0, &length, record.data()), DBC_SUCCESS) << Messages();
    EXPECT_EQ(record.substr(0, 16), "00000002....AAAA");
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
}

TEST_F(GnuCobolBridge, TheFileQueryFindsNothingWhereNoIndexedFileIs) {
    const std::string sequential = dir.File("seq.dat");
    DBCHANDLE file = be.open_file(queue, sequential.c_str(), "Mode=Output",
                                  "Organization=Sequential;MaxRecLen=4");
    ASSERT_NE(file, nullptr) << Messages();
    ASSERT_EQ(Write(file, "abcd"), DBC_SUCCESS);
    be.close_file(queue, file);
    for (const std::string& name : {sequential, dir.File("missing.dat")}) {
        char attributes[256] = "unchanged";
        int size = sizeof attributes;
        EXPECT_EQ(be.get_file_info(queue, name.c_str(), attributes, &size), DBC_NO_DATA) << name;
        EXPECT_STREQ(attributes, "unchanged");
        Messages();
    }
}

// GnuCOBOL's handler reads a file cut short as one with fewer records (an
// indexed file over Berkeley DB as an empty one) and says nothing: what is
// certainly cut is refused at open with 9/041, the reason in the debug log.
// A cut that leaves a whole file's shape cannot be told and still opens.
struct CutCase {
    const char* what;
    const char* attributes;
    const char* suffix;  // of the file that is cut
    std::size_t (*kept)(std::size_t size);
    bool refused;
};

constexpr const char* kFixedSequential = "Organization=Sequential;MaxRecLen=5";

const CutCase kCutCases[] = {
    {"indexed, cut in half", kIndexed, "", [](std::size_t n) { return n / 2; }, true},
    {"indexed, one byte short", kIndexed, "", [](std::size_t n) { return n - 1; }, true},
    {"indexed, its first page alone", kIndexed, "", [](std::size_t) { return std::size_t{4096}; },
     true},
    {"indexed, the alternate key's file cut in half", kIndexed, ".1",
     [](std::size_t n) { return n / 2; }, true},
    {"fixed records, two bytes short", kFixedSequential, "", [](std::size_t n) { return n - 2; },
     true},
    {"fixed records, a whole record short", kFixedSequential, "",
     [](std::size_t n) { return n - 5; }, false},
    {"line sequential, cut inside a line", "Organization=LineSequential;MaxRecLen=5", "",
     [](std::size_t n) { return n - 2; }, false},
};

TEST_F(GnuCobolBridge, AFileCertainlyCutShortIsRefusedAtOpen) {
    int number = 0;
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File("cut" + std::to_string(++number) + ".dat");
        DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=Output", c.attributes);
        ASSERT_NE(file, nullptr) << Messages();
        for (int i = 0; i < 300; ++i) {
            char record[31];
            std::snprintf(record, sizeof record, "%08dGRP%d %-17s", i, i % 3, "name");
            const bool indexed = c.attributes == kIndexed;
            ASSERT_EQ(Write(file, indexed ? std::string(record) : std::string(record, 5)),
                      DBC_SUCCESS)
                << Messages();
        }
        be.close_file(queue, file);
        // The whole file opens.
        file = be.open_file(queue, name.c_str(), "Mode=Input", c.attributes);
        ASSERT_NE(file, nullptr) << Messages();
        be.close_file(queue, file);

        const std::string cut = name + c.suffix;
        const std::string whole = ks::test::ReadFileBytes(cut);
        ASSERT_FALSE(whole.empty()) << cut;
        ASSERT_TRUE(ks::test::WriteFileBytes(cut, whole.substr(0, c.kept(whole.size()))));
        // Line-sequential files open for input, output or extend only.
        const bool lines = std::string(c.attributes).find("LineSequential") != std::string::npos;
        for (const char* mode : {"Mode=Input", lines ? "Mode=Extend" : "Mode=IO"}) {
            file = be.open_file(queue, name.c_str(), mode, c.attributes);
            if (c.refused) {
                EXPECT_EQ(file, nullptr) << mode;
                EXPECT_THAT(Messages(),
                            HasSubstr("Error opening file " + name + ", File Status: 9/041"));
            } else {
                EXPECT_NE(file, nullptr) << mode << Messages();
            }
            if (file != nullptr) {
                be.close_file(queue, file);
            }
        }
        // Opening for output makes the file anew.
        file = be.open_file(queue, name.c_str(), "Mode=Output", c.attributes);
        EXPECT_NE(file, nullptr) << Messages();
        if (file != nullptr) {
            be.close_file(queue, file);
        }
    }
}

TEST_F(GnuCobolBridge, WritersOfAFileTakeTurnsAndTheOneKeptWaitingTimesOut) {
    const std::string name = dir.File("turns.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE writer = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(writer, nullptr) << Messages();
    ASSERT_EQ(Write(writer, "00000001GRP1 first            "), DBC_SUCCESS) << Messages();

    // Locked reads work on the file held for writing, and so does REWRITE.
    std::string record = "00000001" + std::string(22, ' ');
    std::uint32_t length = 0;
    for (int lock : {1, 2}) {
        ASSERT_EQ(be.read_random(queue, writer, 1, lock, &length, record.data()), DBC_SUCCESS)
            << lock << Messages();
    }
    record.replace(13, 5, "FIRST");
    ASSERT_EQ(be.rewrite_current(queue, writer, 30, record.data()), DBC_SUCCESS) << Messages();

    // Another writer, here a second handle, waits its time-out, then gives up.
    EXPECT_EQ(be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic;Timeout=1", kIndexed),
              nullptr);
    EXPECT_THAT(Messages(), HasSubstr("HYT00:Timeout expired when accessing the file"));
    EXPECT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_ERROR);
    EXPECT_THAT(Messages(), HasSubstr("File Status: 9/068"));
    // Readers do not wait.
    DBCHANDLE reader = be.open_file(queue, name.c_str(), "Mode=Input", kIndexed);
    ASSERT_NE(reader, nullptr) << Messages();
    be.close_file(queue, reader);

    ASSERT_EQ(be.close_file(queue, writer), DBC_SUCCESS) << Messages();
    writer = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic;Timeout=1", kIndexed);
    ASSERT_NE(writer, nullptr) << Messages();
    record.replace(0, 8, "00000001");
    ASSERT_EQ(be.read_random(queue, writer, 1, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record.substr(13, 5), "FIRST");
    be.close_file(queue, writer);
}

#ifdef KS_RECORDS_PROGRAM
TEST_F(GnuCobolBridge, ACobolProgramReadsWhatTheBackEndWroteAndTheOtherWayRound) {
    const std::string ours = dir.File("ours.dat");
    DBCHANDLE file = be.open_file(queue, ours.c_str(), "Mode=Output", kRecordsFile);
    ASSERT_NE(file, nullptr) << Messages();
    ASSERT_EQ(Write(file, "00000002WRITTEN BY KESTRUM    "), DBC_SUCCESS);
    ASSERT_EQ(Write(file, "00000001WRITTEN BY KESTRUM    "), DBC_SUCCESS);
    be.close_file(queue, file);
    EXPECT_EQ(RunProgram(std::string(KS_RECORDS_PROGRAM) + " D " + ours + " 0"),
              "00000001WRITTEN BY KESTRUM    \n00000002WRITTEN BY KESTRUM    \n");

    const std::string theirs = dir.File("theirs.dat");
    EXPECT_EQ(RunProgram(std::string(KS_RECORDS_PROGRAM) + " W " + theirs + " 5"), "");
    EXPECT_EQ(be.get_record_count(queue, theirs.c_str(), kRecordsFile), 5);
    file = be.open_file(queue, theirs.c_str(), "Mode=Input", kRecordsFile);
    ASSERT_NE(file, nullptr) << Messages();
    std::string record = "00000004" + std::string(22, ' ');
    std::uint32_t length = 0;
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record, "00000004WRITTEN BY COBOL      ");
    be.close_file(queue, file);
}
#endif

#ifdef KS_RECORDS_PROGRAM
// A file a GnuCOBOL program wrote, with a page of zeros in its tree as a
// writer killed after it wrote a later page leaves one: opens, the count
// and the file query end, each with the file's name and the page; the whole
// file reads as it is.
TEST_F(GnuCobolBridge, AFileWithAPageOfZerosIsRefusedBeforeAnyRead) {
    const std::string name = dir.File("zeroed.dat");
    EXPECT_EQ(RunProgram(std::string(KS_RECORDS_PROGRAM) + " W " + name + " 3000"), "");
    const std::string whole = ks::test::ReadFileBytes(name);
    for (const auto page : {ks::test::ZeroedPage::kRoot, ks::test::ZeroedPage::kMiddleLeaf,
                            ks::test::ZeroedPage::kLast}) {
        ASSERT_TRUE(ks::test::WriteFileBytes(name, whole));
        const std::uint32_t zeroed = ks::test::ZeroPage(name, page);
        ASSERT_NE(zeroed, 0u);
        SCOPED_TRACE("page " + std::to_string(zeroed));
        ks::test::WatchedChild reader([&](int channel) {
            std::string report;
            for (const char* mode : {"Mode=Input", "Mode=IO"}) {
                DBCHANDLE file = be.open_file(queue, name.c_str(), mode, kRecordsFile);
                report += (file == nullptr ? "refused: " : "opened: ") + Messages();
            }
            const std::int32_t count = be.get_record_count(queue, name.c_str(), kRecordsFile);
            report += "counted " + std::to_string(count) + ": " + Messages();
            char attributes[256] = "";
            int size = sizeof attributes;
            const DBCRETURN queried = be.get_file_info(queue, name.c_str(), attributes, &size);
            report += "queried " + std::to_string(queried) + ": " + Messages();
            return write(channel, report.data(), report.size()) ==
                           static_cast<ssize_t>(report.size())
                       ? 0
                       : 1;
        });
        const std::string report = reader.ReadAll();
        EXPECT_EQ(reader.Wait(), 0) << report;
        const std::string damage = ", File Status: 9/041: the file is damaged: \"" + name +
                                   "\" has a page of zeros: page " + std::to_string(zeroed);
        const std::string refused = "refused: HY000:Error opening file " + name + damage + "\n";
        EXPECT_EQ(report, refused + refused + "counted 0: HY000:Error reading a record from file " +
                              name + damage + "\nqueried " + std::to_string(DBC_ERROR) +
                              ": HY000:The file to describe is damaged: " + name + damage +
                              ". Check every key of it as \"A writer killed mid-write\" in "
                              "docs/sql-over-cobol-files.md shows\n");
    }
    ASSERT_TRUE(ks::test::WriteFileBytes(name, whole));
    EXPECT_EQ(be.get_record_count(queue, name.c_str(), kRecordsFile), 3000) << Messages();
}
#endif

// Every record (of `longest` bytes at most) in the order of key `key`, read
// from the first on, each of the length read.
std::vector<std::string> AllRecords(const ks::files::BackEnd& be, DBCHANDLE queue, DBCHANDLE file,
                                    int key = 1, std::size_t longest = 10) {
    std::vector<std::string> records;
    std::string record(longest, ' ');
    std::uint32_t length = 0;
    for (DBCRETURN rc = be.read_first(queue, file, key, 0, &length, record.data());
         rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
        records.push_back(record.substr(0, length));
    }
    return records;
}

TEST_F(GnuCobolBridge, RecordsThatDifferOnlyInTheSecondPartOfASplitKeyAreBothKept) {
    const std::string name = dir.File("split.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kSplitKeyFile), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kSplitKeyFile);
    ASSERT_NE(file, nullptr) << Messages();
    for (const char* record : {"AAAA01ours", "AAAA02ours", "BBBB01ours"}) {
        EXPECT_EQ(Write(file, record), DBC_SUCCESS) << record << Messages();
    }
    EXPECT_EQ(Write(file, "AAAA02dupl"), DBC_ERROR);
    EXPECT_THAT(Messages(), MatchesRegex("23000:.*File Status: 22\n"));
    EXPECT_EQ(AllRecords(be, queue, file),
              (std::vector<std::string>{"AAAA01ours", "BBBB01ours", "AAAA02ours"}));
    Messages();
    // GnuCOBOL's handler alone would look up the code only: 02 would give
    // AAAA02 for BBBB02, and 01 BBBB01 never.
    const struct {
        const char* key;
        DBCRETURN rc;
        const char* record;
    } reads[] = {
        {"AAAA02    ", DBC_SUCCESS, "AAAA02ours"}, {"BBBB01    ", DBC_SUCCESS, "BBBB01ours"},
        {"AAAA01    ", DBC_SUCCESS, "AAAA01ours"}, {"BBBB02    ", DBC_NO_DATA, "BBBB02    "},
        {"CCCC01    ", DBC_NO_DATA, "CCCC01    "}, {"AAAA03    ", DBC_NO_DATA, "AAAA03    "}};
    std::string record;
    std::uint32_t length = 0;
    for (const auto& read : reads) {
        record = read.key;
        EXPECT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), read.rc) << read.key;
        EXPECT_EQ(record, read.record);
        EXPECT_EQ(Messages(), "") << read.key;
    }
    // After a keyed read the next record follows the one read.
    record = "BBBB01    ";
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS);
    EXPECT_EQ(record, "AAAA02ours");
    // Its starts position at the group of the code: the record they position
    // at is read ahead, and reading goes on after it.
    const struct {
        int relation;
        const char* key;
        std::uint32_t length;
        std::vector<std::string> next;
    } starts[] = {{FH_EQUAL, "BBBB01    ", 0, {"BBBB01ours", "AAAA02ours"}},
                  {FH_EQUAL, "CCCC01    ", 0, {}},
                  {FH_EQUAL, "ZZZZ02    ", 2, {"AAAA02ours"}},
                  {FH_GREATER_OR_EQUAL, "AZZZ01    ", 0, {"BBBB01ours", "AAAA02ours"}},
                  {FH_GREATER, "BBBB01    ", 0, {"AAAA02ours"}},
                  {FH_GREATER, "AAAA01    ", 6, {"BBBB01ours", "AAAA02ours"}},
                  {FH_GREATER_OR_EQUAL, "CCCC02    ", 0, {}},
                  // Less starts position at the last record before the key:
                  // within the code's group, or before it where none is.
                  {FH_LESS, "AAAA02    ", 0, {"BBBB01ours", "AAAA02ours"}},
                  {FH_LESS, "CCCC01    ", 0, {"BBBB01ours", "AAAA02ours"}},
                  {FH_LESS_OR_EQUAL, "AAAA01    ", 0, {"AAAA01ours", "BBBB01ours", "AAAA02ours"}},
                  {FH_LESS_OR_EQUAL, "BBBB01    ", 0, {"BBBB01ours", "AAAA02ours"}},
                  {FH_LESS_OR_EQUAL, "ZZZZ01    ", 2, {"BBBB01ours", "AAAA02ours"}},
                  {FH_LESS, "BBBB02    ", 0, {"AAAA02ours"}},
                  {FH_LESS, "AAAA01    ", 0, {}}};
    for (const auto& start : starts) {
        record = start.key;
        std::vector<std::string> next;
        if (be.start(queue, file, 1, start.length, start.relation, record.data()) == DBC_SUCCESS) {
            while (be.read_next(queue, file, 0, &length, record.data()) == DBC_SUCCESS) {
                next.push_back(record);
            }
        }
        EXPECT_EQ(next, start.next) << start.key << start.relation;
        EXPECT_EQ(Messages(), "") << start.key;
    }
    be.close_file(queue, file);

#ifdef KS_SPLITKEY_PROGRAM
    const std::string program = std::string(KS_SPLITKEY_PROGRAM) + " ";
    EXPECT_EQ(RunProgram(program + "D " + name), "AAAA01ours\nBBBB01ours\nAAAA02ours\n");
    EXPECT_EQ(RunProgram(program + "K " + name + " AAAA02"), "00 AAAA02ours\n");

    const std::string theirs = dir.File("theirs.dat");
    EXPECT_EQ(RunProgram(program + "W " + theirs), "");
    file = be.open_file(queue, theirs.c_str(), "Mode=Input", kSplitKeyFile);
    ASSERT_NE(file, nullptr) << Messages();
    EXPECT_EQ(AllRecords(be, queue, file),
              (std::vector<std::string>{"AAAA01COBL", "BBBB01COBL", "AAAA02COBL"}));
    Messages();
    be.close_file(queue, file);
#endif
}

// The records read by `key` (1 the record key, 2 the duplicate key) from
// `from` on (the whole key, `relation`), each as its two keys (12 bytes); reading
// is interrupted by a keyed read of record key `aside` after the `after`th
// record, and goes on from there.
struct KeyRead {
    int key;
    int relation;
    const char* from;  // null: from the first record
    int after;         // 0: not interrupted
    const char* aside;
};

std::vector<std::string> ReadAll(const ks::files::BackEnd& be, DBCHANDLE queue, DBCHANDLE file,
                                 const KeyRead& read) {
    std::vector<std::string> keys;
    std::string record(30, ' ');
    std::uint32_t length = 0;
    DBCRETURN rc = DBC_SUCCESS;
    if (read.from == nullptr) {
        rc = be.read_first(queue, file, read.key, 0, &length, record.data());
    } else {
        record.replace(read.key == 1 ? 0 : 8, std::strlen(read.from), read.from);
        rc = be.start(queue, file, static_cast<std::uint32_t>(read.key), 0, read.relation,
                      record.data());
        if (rc == DBC_SUCCESS) {
            rc = be.read_next(queue, file, 0, &length, record.data());
        }
    }
    for (; rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
        keys.push_back(record.substr(0, 12));
        if (static_cast<int>(keys.size()) == read.after) {
            record.replace(0, 8, read.aside);
            if (be.read_random(queue, file, 1, 0, &length, record.data()) != DBC_SUCCESS) {
                return {"keyed read failed"};
            }
            keys.push_back(record.substr(0, 12));
        }
    }
    // Past the end the file says no more, again.
    if (rc == DBC_NO_DATA && !keys.empty() &&
        be.read_next(queue, file, 0, &length, record.data()) != DBC_NO_DATA) {
        keys.push_back("read past the end");
    }
    return keys;
}

// Handles of one file open for input at once, as two statements of a
// connection hold them: reads on each in turn, one by the record key and
// two by the duplicate key (one started within it), a handle closed and
// opened again between them, each give what the handle gives read alone.
TEST_F(GnuCobolBridge, HandlesOfOneFileReadInTurnGiveWhatEachGivesAlone) {
    const std::string name = dir.File("turns.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    for (int i = 0; i < 600; ++i) {
        char text[31];
        std::snprintf(text, sizeof text, "%08dG%03d record %-8d ", (i * 7919) % 600, i % 37, i);
        ASSERT_EQ(Write(file, std::string(text, 30)), DBC_SUCCESS) << i << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    const KeyRead reads[] = {{1, 0, nullptr, 0, nullptr},
                             {2, 0, nullptr, 0, nullptr},
                             {2, FH_GREATER_OR_EQUAL, "G020", 0, nullptr}};
    std::vector<std::vector<std::string>> alone;
    for (const KeyRead& read : reads) {
        DBCHANDLE one = be.open_file(queue, name.c_str(), "Mode=Input", kIndexed);
        ASSERT_NE(one, nullptr) << Messages();
        alone.push_back(ReadAll(be, queue, one, read));
        Messages();
        ASSERT_EQ(be.close_file(queue, one), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(alone[0].size(), 600u);
    ASSERT_TRUE(std::is_sorted(alone[0].begin(), alone[0].end()));
    ASSERT_EQ(alone[1].size(), 600u);
    ASSERT_LT(alone[2].size(), 600u);

    // Each handle's reads in turn: the first record as ReadAll takes it,
    // then one read of the next record per handle and turn.
    struct Turn {
        DBCHANDLE handle = nullptr;
        std::vector<std::string> keys;
        bool ended = false;
    };
    std::vector<Turn> turns(std::size(reads));
    auto start = [&](std::size_t t) {
        Turn& turn = turns[t];
        turn = Turn{be.open_file(queue, name.c_str(), "Mode=Input", kIndexed), {}, false};
        ASSERT_NE(turn.handle, nullptr) << Messages();
        const KeyRead& read = reads[t];
        std::string record(30, ' ');
        std::uint32_t length = 0;
        DBCRETURN rc;
        if (read.from == nullptr) {
            rc = be.read_first(queue, turn.handle, read.key, 0, &length, record.data());
        } else {
            record.replace(8, std::strlen(read.from), read.from);
            rc = be.start(queue, turn.handle, 2, 0, read.relation, record.data());
            if (rc == DBC_SUCCESS) {
                rc = be.read_next(queue, turn.handle, 0, &length, record.data());
            }
        }
        ASSERT_EQ(rc, DBC_SUCCESS) << Messages();
        turn.keys.push_back(record.substr(0, 12));
    };
    for (std::size_t t = 0; t < turns.size(); ++t) {
        start(t);
    }
    bool reopened = false;
    for (bool any = true; any;) {
        any = false;
        for (Turn& turn : turns) {
            if (turn.ended) {
                continue;
            }
            std::string record(30, ' ');
            std::uint32_t length = 0;
            const DBCRETURN rc = be.read_next(queue, turn.handle, 0, &length, record.data());
            ASSERT_TRUE(rc == DBC_SUCCESS || rc == DBC_NO_DATA) << Messages();
            turn.ended = rc == DBC_NO_DATA;
            if (turn.ended) {
                Messages();  // the queue's "no data" is not the next handle's
            }
            if (!turn.ended) {
                turn.keys.push_back(record.substr(0, 12));
                any = true;
            }
        }
        if (!reopened && turns[1].keys.size() == 250) {
            // The second handle closed and opened again reads from its first record.
            ASSERT_EQ(turns[1].keys,
                      std::vector<std::string>(alone[1].begin(), alone[1].begin() + 250));
            ASSERT_EQ(be.close_file(queue, turns[1].handle), DBC_SUCCESS) << Messages();
            start(1);
            reopened = true;
            any = true;
        }
    }
    EXPECT_TRUE(reopened);
    for (std::size_t t = 0; t < turns.size(); ++t) {
        EXPECT_EQ(turns[t].keys, alone[t]) << "handle " << t;
        EXPECT_EQ(be.close_file(queue, turns[t].handle), DBC_SUCCESS) << Messages();
    }
}

// Reads of the next record of a file open for input are made ahead of the
// ones the back end hands out (the handler's place lies past the last one
// handed out), each as it would be made alone: a start then reads from its
// key, and reading on ends once, with the record after the last handed out
// first, whatever was read ahead.
TEST_F(GnuCobolBridge, ReadsOnThroughAFileOpenForInputAreMadeAheadAndAStartDropsThem) {
    const std::string name = dir.File("ahead.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    constexpr int kRecords = 600;
    for (int i = 0; i < kRecords; ++i) {
        char text[31];
        std::snprintf(text, sizeof text, "%08dG%03d record %-8d ", (i * 7919) % kRecords, i % 37,
                      i);
        ASSERT_EQ(Write(file, std::string(text, 30)), DBC_SUCCESS) << i << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    file = be.open_file(queue, name.c_str(), "Mode=Input", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    const auto& mf = *static_cast<ks::files::mf::MfFile*>(file);
    const auto key = [](int id) {
        char text[9];
        std::snprintf(text, sizeof text, "%08d", id);
        return std::string(text, 8);
    };
    std::string record(30, ' ');
    std::uint32_t length = 0;
    ASSERT_EQ(be.read_first(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    for (int id = 1; id < 100; ++id) {
        ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS) << id;
        ASSERT_EQ(record.substr(0, 8), key(id));
        ASSERT_EQ(length, 30u);
    }
    const std::string place(mf.block->record.begin(), mf.block->record.begin() + 8);
    EXPECT_GT(place, key(100)) << "the handler's place is the last record handed out";

    record.replace(0, 8, key(50));
    ASSERT_EQ(be.start(queue, file, 1, 0, FH_GREATER_OR_EQUAL, record.data()), DBC_SUCCESS)
        << Messages();
    std::vector<std::string> rest;
    DBCRETURN rc = DBC_SUCCESS;
    while ((rc = be.read_next(queue, file, 0, &length, record.data())) == DBC_SUCCESS) {
        rest.push_back(record.substr(0, 8));
    }
    EXPECT_EQ(rc, DBC_NO_DATA) << Messages();
    Messages();
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(kRecords - 50));
    for (int id = 50; id < kRecords; ++id) {
        ASSERT_EQ(rest[static_cast<std::size_t>(id - 50)], key(id));
    }
    EXPECT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_NO_DATA);
    Messages();
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
}

TEST_F(GnuCobolBridge, ReadsByADuplicateKeyReturnEachRecordOnceInKeyOrder) {
    const std::string name = dir.File("dups.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    // Runs of 1, 2 and 2,000 records (more than a page of the key's tree
    // holds), their record keys out of order; a group whose records were
    // rewritten into it and out of it.
    const auto put = [&](int id, const char* group) {
        char text[31];
        std::snprintf(text, sizeof text, "%08d%-4s record %-8d ", id, group, id);
        return Write(file, std::string(text, 30));
    };
    ASSERT_EQ(put(5, "ONE "), DBC_SUCCESS) << Messages();
    ASSERT_EQ(put(9, "TWO "), DBC_SUCCESS);
    ASSERT_EQ(put(2, "TWO "), DBC_SUCCESS);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(put(10 + (i * 7919) % 2000, "MANY"), DBC_SUCCESS) << i << Messages();
    }
    ASSERT_EQ(put(3000, "MOVE"), DBC_SUCCESS);
    ASSERT_EQ(put(3001, "MOVE"), DBC_SUCCESS);
    std::string record(30, ' ');
    std::uint32_t length = 0;
    record.replace(0, 8, "00000009");
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    record.replace(8, 4, "MOVE");
    ASSERT_EQ(be.rewrite_current(queue, file, 30, record.data()), DBC_SUCCESS) << Messages();
    record.replace(0, 12, "00003000ONE ");
    ASSERT_EQ(be.rewrite_current(queue, file, 30, record.data()), DBC_SUCCESS) << Messages();
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    // What the file holds, by either key.
    // Equal values in the order written.
    std::vector<std::string> by_group;
    for (int i = 0; i < 2000; ++i) {
        char text[13];
        std::snprintf(text, sizeof text, "%08dMANY", 10 + (i * 7919) % 2000);
        by_group.emplace_back(text);
    }
    for (const char* key :
         {"00003001MOVE", "00000009MOVE", "00000005ONE ", "00003000ONE ", "00000002TWO "}) {
        by_group.emplace_back(key);
    }
    const auto from = [](std::vector<std::string> keys, std::size_t first) {
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(first));
        return keys;
    };
    const auto interrupted = [](std::vector<std::string> keys, std::size_t after,
                                std::vector<std::string> then) {
        keys.resize(after);
        keys.insert(keys.end(), then.begin(), then.end());
        return keys;
    };
    std::vector<std::string> by_id = by_group;
    std::sort(by_id.begin(), by_id.end());
    const struct {
        KeyRead read;
        std::vector<std::string> keys;
    } cases[] = {
        {{2, FH_EQUAL, nullptr, 0, nullptr}, by_group},
        {{2, FH_GREATER_OR_EQUAL, "MANY", 0, nullptr}, by_group},
        {{2, FH_EQUAL, "MOVE", 0, nullptr}, from(by_group, 2000)},
        {{2, FH_GREATER, "MANY", 0, nullptr}, from(by_group, 2000)},
        {{2, FH_GREATER_OR_EQUAL, "N", 0, nullptr}, from(by_group, 2002)},
        {{2, FH_EQUAL, "TWO ", 0, nullptr}, from(by_group, 2004)},
        {{2, FH_GREATER, "TWO ", 0, nullptr}, {}},
        // A keyed read by the record key in the middle of a run: reading goes
        // on by the record key from there.
        {{2, FH_EQUAL, "MANY", 1500, "00000005"},
         interrupted(by_group, 1500, {"00000005ONE ", "00000009MOVE", "00000010MANY"})},
        {{1, FH_EQUAL, nullptr, 0, nullptr}, by_id},
    };
    // Open for input the walk of the key's tree reads; open for input-output
    // GnuCOBOL's handler alone. Both read the same.
    for (const char* mode : {"Mode=Input", "Mode=IO;Access=Dynamic"}) {
        file = be.open_file(queue, name.c_str(), mode, kIndexed);
        ASSERT_NE(file, nullptr) << Messages();
        for (const auto& c : cases) {
            std::vector<std::string> keys = ReadAll(be, queue, file, c.read);
            if (c.read.after > 0) {
                keys.resize(std::min<std::size_t>(keys.size(), c.keys.size()));
            }
            EXPECT_EQ(keys, c.keys)
                << mode << " key " << c.read.key << " from "
                << (c.read.from ? c.read.from : "first") << " after " << c.read.after;
            EXPECT_EQ(Messages(), "") << mode;
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
}

// Records of 10 to 30 bytes: the record key (8 bytes) and a group of two
// bytes with duplicates.
constexpr const char* kVariableGroups =
    "Organization=Indexed;RecordingMode=Variable;MinRecLen=10;MaxRecLen=30;"
    "Keys={{Offset=0;Length=8},{Unique=No;Components={{Offset=8;Length=2}}}}";

TEST_F(GnuCobolBridge, VariableRecordsReadOnByEitherKeyKeepTheirLengths) {
    const std::string name = dir.File("variable.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kVariableGroups), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariableGroups);
    ASSERT_NE(file, nullptr) << Messages();
    // The shortest and the longest records, and one between, in both orders.
    const std::vector<std::string> written = {"00000004BB", "00000001AAlongest record here",
                                              "00000003AAmiddle", "00000002BBxx", "00000005AA"};
    for (const std::string& record : written) {
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << record << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    const struct {
        int key;
        std::vector<std::string> records;
    } orders[] = {
        {1,
         {"00000001AAlongest record here", "00000002BBxx", "00000003AAmiddle", "00000004BB",
          "00000005AA"}},
        {2,
         {"00000001AAlongest record here", "00000003AAmiddle", "00000005AA", "00000004BB",
          "00000002BBxx"}},
    };
    for (const char* mode : {"Mode=Input", "Mode=IO;Access=Dynamic"}) {
        file = be.open_file(queue, name.c_str(), mode, kVariableGroups);
        ASSERT_NE(file, nullptr) << Messages();
        for (const auto& order : orders) {
            std::vector<std::string> records;
            // A long record before a short one: only the short one's length
            // counts.
            std::string record(30, '#');
            std::uint32_t length = 0;
            for (DBCRETURN rc = be.read_first(queue, file, order.key, 0, &length, record.data());
                 rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
                records.push_back(record.substr(0, length));
            }
            EXPECT_EQ(records, order.records) << mode << " key " << order.key;
            EXPECT_EQ(Messages(), "") << mode;
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
}

// Reads on past the first few are handed out of blocks read ahead: a
// variable file's records of every length keep their lengths and bytes up
// to the last one, after which reading on ends and stays ended; records
// rewritten or added between two passes read as they are now.
TEST_F(GnuCobolBridge, VariableRecordsReadAheadKeepTheirLengthsToTheLastOne) {
    const std::string name = dir.File("aheadvariable.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kVariableGroups), DBC_SUCCESS) << Messages();
    constexpr int kRecords = 400;
    // Record `id`, `length` bytes long (10 to 30), of group `group`.
    const auto make = [](int id, int length, char group) {
        char head[11];
        std::snprintf(head, sizeof head, "%08d%c%c", id, group, group);
        std::string record(head, 10);
        for (int i = 10; i < length; ++i) {
            record.push_back(static_cast<char>('a' + (id + i) % 26));
        }
        return record;
    };
    std::vector<std::string> written;
    for (int i = 0; i < kRecords; ++i) {
        const int id = (i * 7919) % kRecords;
        written.push_back(make(id, 10 + (i * 7) % 21, static_cast<char>('A' + i % 3)));
    }
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariableGroups);
    ASSERT_NE(file, nullptr) << Messages();
    for (const std::string& record : written) {
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << record << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    // Records in the order of key 1 (the record key) or 2 (the group; a
    // rewrite may move a record within its group's run, so runs are taken
    // in record key order).
    const auto ordered = [](std::vector<std::string> records, int key) {
        std::sort(records.begin(), records.end(),
                  [key](const std::string& a, const std::string& b) {
                      const int group = key == 2 ? a.compare(8, 2, b, 8, 2) : 0;
                      return group != 0 ? group < 0 : a.compare(0, 8, b, 0, 8) < 0;
                  });
        return records;
    };
    const auto check_passes = [&](const std::vector<std::string>& records) {
        for (const char* mode : {"Mode=Input", "Mode=IO;Access=Dynamic"}) {
            for (const int key : {1, 2}) {
                DBCHANDLE reader = be.open_file(queue, name.c_str(), mode, kVariableGroups);
                ASSERT_NE(reader, nullptr) << Messages();
                std::vector<std::string> read;
                std::string record(30, '#');
                std::uint32_t length = 0;
                DBCRETURN rc = be.read_first(queue, reader, key, 0, &length, record.data());
                for (; rc == DBC_SUCCESS;
                     rc = be.read_next(queue, reader, 0, &length, record.data())) {
                    ASSERT_LE(length, 30u);
                    read.push_back(record.substr(0, length));
                }
                EXPECT_EQ(rc, DBC_NO_DATA) << mode << " key " << key << Messages();
                EXPECT_EQ(be.read_next(queue, reader, 0, &length, record.data()), DBC_NO_DATA)
                    << mode << " key " << key;
                EXPECT_TRUE(std::is_sorted(read.begin(), read.end(),
                                           [key](const std::string& a, const std::string& b) {
                                               return key == 1 ? a.compare(0, 8, b, 0, 8) < 0
                                                               : a.compare(8, 2, b, 8, 2) < 0;
                                           }))
                    << mode << " key " << key;
                EXPECT_EQ(ordered(read, key), ordered(records, key)) << mode << " key " << key;
                // Open for input, the bridge read them ahead.
                auto& mf = *static_cast<ks::files::mf::MfFile*>(reader);
                EXPECT_EQ(mf.ahead_room > 0, mf.view().openmode() == ks::mf::kOpenModeInput)
                    << mode << " key " << key;
                Messages();
                EXPECT_EQ(be.close_file(queue, reader), DBC_SUCCESS) << Messages();
            }
        }
    };
    check_passes(written);

    // Every fifth record rewritten (its bytes after the group in capitals),
    // and records of every length added at the end of the record key's order.
    file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariableGroups);
    ASSERT_NE(file, nullptr) << Messages();
    for (std::size_t i = 0; i < written.size(); i += 5) {
        std::string& record = written[i];
        for (std::size_t c = 10; c < record.size(); ++c) {
            record[c] = static_cast<char>(record[c] - 'a' + 'A');
        }
        std::string buffer = record;
        std::uint32_t length = 0;
        buffer.resize(30, ' ');
        ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, buffer.data()), DBC_SUCCESS)
            << Messages();
        ASSERT_EQ(be.rewrite_current(queue, file, static_cast<std::uint32_t>(record.size()),
                                     record.data()),
                  DBC_SUCCESS)
            << Messages();
    }
    for (int length = 10; length <= 30; ++length) {
        written.push_back(make(kRecords + length, length, 'B'));
        ASSERT_EQ(Write(file, written.back()), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    check_passes(written);
}

// A variable file of 10 to 30 bytes, and its record `number` of `length`
// bytes: its key, a code in the other order than the keys, then `fill`.
constexpr const char* kVariableFile =
    "Organization=Indexed;RecordingMode=Variable;MinRecLen=10;MaxRecLen=30;"
    "Keys={{Offset=0;Length=8},{Unique=No;Components={{Offset=8;Length=2}}}}";

std::string VariableRecord(int number, std::uint32_t length, char fill) {
    char key[9];
    std::snprintf(key, sizeof key, "%08d", number);
    std::string record = std::string(key) + std::string(2, static_cast<char>('Z' - number));
    record.resize(length, fill);
    return record;
}

// A rewrite gives a variable record the length asked for, within the file's
// shortest and longest records; a length outside them is refused and leaves
// the record as it was. Reads by either key after the rewrites see what was
// written.
TEST_F(GnuCobolBridge, ARewriteGivesAVariableRecordTheLengthAskedFor) {
    const struct {
        std::uint32_t before;
        std::uint32_t after;
        const char* error;  // the message of a refused rewrite
    } cases[] = {
        {24, 16, nullptr},  // shorter
        {10, 30, nullptr},  // longer, from the shortest to the longest
        {16, 16, nullptr},  // the same length
        {24, 10, nullptr},  // down to the shortest
        {12, 30, nullptr},  // up to the longest
        {30, 29, nullptr},
        {20, 9,
         "HY000:Error writing a record to file .*rewritten.dat, File Status: 44: a record of 9 "
         "bytes, where the file's records are of 10 to 30 bytes\n"},
        {20, 31, "22001:Record longer than the records of file .*rewritten.dat\n"},
    };
    for (const char* mode : {"Mode=IO;Access=Dynamic", "Mode=IO;Access=Random"}) {
        const std::string name = dir.File("rewritten.dat");
        ASSERT_EQ(be.create_file(queue, name.c_str(), kVariableFile), DBC_SUCCESS) << Messages();
        DBCHANDLE file = be.open_file(queue, name.c_str(), mode, kVariableFile);
        ASSERT_NE(file, nullptr) << Messages();
        std::vector<std::string> expected;
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            expected.push_back(VariableRecord(i, cases[i].before, 'a'));
            ASSERT_EQ(Write(file, expected.back()), DBC_SUCCESS) << Messages();
        }
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            const auto& c = cases[i];
            std::string record = expected[i].substr(0, 8) + std::string(22, '#');
            std::uint32_t length = 0;
            ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS)
                << Messages();
            ASSERT_EQ(length, c.before) << mode;
            std::string rewritten = VariableRecord(i, c.after, 'b');
            rewritten.resize(31, '#');
            const DBCRETURN rc = be.rewrite_current(queue, file, c.after, rewritten.data());
            if (c.error == nullptr) {
                EXPECT_EQ(rc, DBC_SUCCESS)
                    << mode << " " << c.before << " to " << c.after << Messages();
                expected[i] = rewritten.substr(0, c.after);
            } else {
                EXPECT_EQ(rc, DBC_ERROR) << mode << " " << c.before << " to " << c.after;
                EXPECT_THAT(Messages(), MatchesRegex(c.error)) << c.before << " to " << c.after;
            }
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
        file = be.open_file(queue, name.c_str(), "Mode=Input", kVariableFile);
        ASSERT_NE(file, nullptr) << Messages();
        for (const std::string& record : expected) {
            std::string read = record.substr(0, 8) + std::string(22, '#');
            std::uint32_t length = 0;
            ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, read.data()), DBC_SUCCESS);
            EXPECT_EQ(read.substr(0, length), record) << mode;
        }
        for (int key : {1, 2}) {
            const std::vector<std::string> records = AllRecords(be, queue, file, key, 30);
            EXPECT_EQ(Messages(), "");
            EXPECT_EQ(records, key == 1
                                   ? expected
                                   : std::vector<std::string>(expected.rbegin(), expected.rend()))
                << mode << " key " << key;
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
        EXPECT_EQ(be.delete_file(queue, name.c_str(), kVariableFile), DBC_SUCCESS) << Messages();
    }
}

// Reads on by either key after rewrites at other lengths, in dynamic access,
// go on from the rewritten record; in sequential access a rewrite keeps the
// length of the record read just before, and is refused at another. A rewrite of a
// record no record's key names is answered as not found and adds nothing.
TEST_F(GnuCobolBridge, RewritesAtOtherLengthsKeepTheFilesPlaceAndItsRecords) {
    const std::string name = dir.File("reread.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kVariableFile), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariableFile);
    ASSERT_NE(file, nullptr) << Messages();
    for (int i = 1; i <= 6; ++i) {
        ASSERT_EQ(Write(file, VariableRecord(i, 10 + 3 * static_cast<std::uint32_t>(i), 'a')),
                  DBC_SUCCESS)
            << Messages();
    }
    std::string missing = VariableRecord(9, 20, 'm');
    EXPECT_EQ(be.rewrite_current(queue, file, 20, missing.data()), DBC_ERROR);
    EXPECT_THAT(Messages(), MatchesRegex("HY000:.*File Status: 23\n"));
    for (int key : {1, 2}) {
        std::vector<std::string> keys;
        std::string record(30, '#');
        std::uint32_t length = 0;
        for (DBCRETURN rc = be.read_first(queue, file, key, 0, &length, record.data());
             rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
            keys.push_back(record.substr(0, 8));
            // Every record longer by one, then shorter again.
            std::string rewritten = record.substr(0, length) + "+";
            if (key == 2) {
                rewritten = record.substr(0, length - 2);
            }
            ASSERT_EQ(be.rewrite_current(queue, file, static_cast<std::uint32_t>(rewritten.size()),
                                         rewritten.data()),
                      DBC_SUCCESS)
                << Messages();
        }
        Messages();
        const std::vector<std::string> in_order = {"00000001", "00000002", "00000003",
                                                   "00000004", "00000005", "00000006"};
        EXPECT_EQ(keys, key == 1 ? in_order
                                 : std::vector<std::string>(in_order.rbegin(), in_order.rend()))
            << "key " << key;
    }
    // Rewrites of records not read: one of the length of the record read
    // before, one of another.
    std::string record = VariableRecord(1, 30, '#');
    std::uint32_t length = 0;
    ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
    for (const std::string& unread : {VariableRecord(2, length, 'c'), VariableRecord(3, 14, 'c')}) {
        record = unread;
        EXPECT_EQ(be.rewrite_current(queue, file, static_cast<std::uint32_t>(record.size()),
                                     record.data()),
                  DBC_SUCCESS)
            << Messages();
    }
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Sequential", kVariableFile);
    ASSERT_NE(file, nullptr) << Messages();
    record = VariableRecord(1, 31, '#');
    EXPECT_EQ(be.rewrite_current(queue, file, 16, record.data()), DBC_ERROR);
    EXPECT_THAT(Messages(), MatchesRegex("HY000:.*File Status: 43\n"));  // nothing read
    ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS) << Messages();
    ASSERT_EQ(length, 12u);
    record.replace(10, 2, "ss");
    EXPECT_EQ(be.rewrite_current(queue, file, 12, record.data()), DBC_SUCCESS) << Messages();
    ASSERT_EQ(be.read_next(queue, file, 0, &length, record.data()), DBC_SUCCESS) << Messages();
    EXPECT_EQ(be.rewrite_current(queue, file, 16, record.data()), DBC_ERROR);
    EXPECT_THAT(Messages(), MatchesRegex("HY000:Error writing a record to file .*reread.dat, File "
                                         "Status: 44: a record of 16 bytes, another length than "
                                         "the record read\n"));
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    file = be.open_file(queue, name.c_str(), "Mode=Input", kVariableFile);
    ASSERT_NE(file, nullptr) << Messages();
    const std::vector<std::string> records = AllRecords(be, queue, file, 1, 30);
    Messages();
    EXPECT_EQ(records,
              (std::vector<std::string>{"00000001YYss", "00000002XXcc", "00000003WWcccc",
                                        "00000004VVaaaaaaaaaaa", "00000005UUaaaaaaaaaaaaaa",
                                        "00000006TTaaaaaaaaaaaaaaaaa"}));
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
}

#ifdef KS_VARRECS_PROGRAM
// Records rewritten here at other lengths are what a GnuCOBOL program reads,
// and records its REWRITE gives other lengths are what is read here.
TEST_F(GnuCobolBridge, VariableRecordsRewrittenHereAndByACobolProgramAgree) {
    const std::string name = dir.File("shared.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kVariableFile), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariableFile);
    ASSERT_NE(file, nullptr) << Messages();
    const std::uint32_t lengths[][2] = {{10, 30}, {24, 16}, {16, 12}, {30, 10}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Write(file, VariableRecord(i + 1, lengths[i][0], 'a')), DBC_SUCCESS)
            << Messages();
    }
    for (int i = 0; i < 4; ++i) {
        std::string record = VariableRecord(i + 1, 30, '#');
        std::uint32_t length = 0;
        ASSERT_EQ(be.read_random(queue, file, 1, 0, &length, record.data()), DBC_SUCCESS);
        record = VariableRecord(i + 1, lengths[i][1], 'b');
        ASSERT_EQ(be.rewrite_current(queue, file, lengths[i][1], record.data()), DBC_SUCCESS)
            << Messages();
    }
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    const std::string program = std::string(KS_VARRECS_PROGRAM) + " ";
    EXPECT_EQ(RunProgram(program + "SHOW " + name),
              "00000001 30 00000001YYbbbbbbbbbbbbbbbbbbbb\n"
              "00000002 16 00000002XXbbbbbb\n"
              "00000003 12 00000003WWbb\n"
              "00000004 10 00000004VV\n");
    // Its rewrite gives each record 40 bytes less its length.
    const std::vector<std::string> rewritten = {"00000001YY", "00000002XXrrrrrrrrrrrrrr",
                                                "00000003WWrrrrrrrrrrrrrrrrrr",
                                                "00000004VVrrrrrrrrrrrrrrrrrrrr"};
    std::string listed;
    for (const std::string& record : rewritten) {
        listed += record.substr(0, 8) + " " + std::to_string(record.size()) + " " + record + "\n";
    }
    EXPECT_EQ(RunProgram(program + "REWRITE " + name), listed);
    file = be.open_file(queue, name.c_str(), "Mode=Input", kVariableFile);
    ASSERT_NE(file, nullptr) << Messages();
    EXPECT_EQ(AllRecords(be, queue, file, 1, 30), rewritten);
    Messages();
    EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
}
#endif

TEST_F(GnuCobolBridge, AReadOfThePreviousRecordStepsBackFromTheLastOneRead) {
    const std::string name = dir.File("back.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kIndexed), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kIndexed);
    ASSERT_NE(file, nullptr) << Messages();
    for (const char* record : {"00000005GRP1 a                ", "00000001GRP1 b                ",
                               "00000004GRP1 c                ", "00000002GRP2 d                ",
                               "00000003GRP1 e                "}) {
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    // Four reads on from the first record, one back, one on again; then back
    // until the first record and before it. The back end has no read of the
    // previous record: it goes to the handler entry as a program's would.
    const struct {
        int key;
        std::vector<std::string> keys;
    } orders[] = {
        {1,
         {"00000001", "00000002", "00000003", "00000004", "00000003", "00000004", "00000003",
          "00000002", "00000001", "10"}},
        {2,
         {"00000005", "00000001", "00000004", "00000003", "00000004", "00000003", "00000004",
          "00000001", "00000005", "10"}},
    };
    for (const char* mode : {"Mode=Input", "Mode=IO;Access=Dynamic"}) {
        file = be.open_file(queue, name.c_str(), mode, kIndexed);
        ASSERT_NE(file, nullptr) << Messages();
        auto& mf = *static_cast<ks::files::mf::MfFile*>(file);
        for (const auto& order : orders) {
            std::vector<std::string> keys;
            std::string record(30, ' ');
            std::uint32_t length = 0;
            ASSERT_EQ(be.read_first(queue, file, order.key, 0, &length, record.data()),
                      DBC_SUCCESS);
            keys.push_back(record.substr(0, 8));
            const auto step = [&](bool back) {
                const KSBYTE_T opcode[2] = {0xFA, static_cast<KSBYTE_T>(back ? 0x8C : 0x8D)};
                ks_mfextfh(opcode, mf.fcd());
                const ks::mf::FileStatus status = mf.view().status();
                keys.push_back(
                    status.first == '0'
                        ? std::string(reinterpret_cast<const char*>(mf.block->record.data()), 8)
                        : std::string{static_cast<char>(status.first),
                                      static_cast<char>(status.second)});
            };
            for (bool back : {false, false, false, true, false, true, true, true, true}) {
                step(back);
            }
            EXPECT_EQ(keys, order.keys) << mode << " key " << order.key;
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
}

// One step of a run of calls on a file: a start by `key` (1 the record
// key, 2 the duplicate key) in `relation` to `probe` (its first `length`
// bytes, all of it for 0), a keyed read by `key`, or a read of the next or
// previous record.
struct FileStep {
    FileStep(char read) : call(read) {}
    FileStep(char by, int key_number, std::string value, int how = FH_EQUAL,
             std::uint32_t first = 0)
        : call(by), key(key_number), probe(std::move(value)), relation(how), length(first) {}
    char call;  // 'S' start, 'R' keyed read, 'N' next, 'P' previous
    int key = 0;
    std::string probe;
    int relation = FH_EQUAL;
    std::uint32_t length = 0;
};

// Where the files of these steps hold key 1, 2 and 3.
constexpr std::size_t kStepKeyOffsets[] = {0, 0, 8, 12};

// What each step answered: the status, and the record after "00" (as long as
// the handler says it is).
std::vector<std::string> Steps(const ks::files::BackEnd& be, DBCHANDLE queue, DBCHANDLE file,
                               const std::vector<FileStep>& steps) {
    auto& mf = *static_cast<ks::files::mf::MfFile*>(file);
    std::vector<std::string> answers;
    std::string record(30, '#');
    for (const FileStep& step : steps) {
        std::uint32_t length = 30;
        if (step.call == 'S' || step.call == 'R') {
            record.replace(kStepKeyOffsets[step.key], step.probe.size(), step.probe);
        }
        if (step.call == 'S') {
            be.start(queue, file, static_cast<std::uint32_t>(step.key), step.length, step.relation,
                     record.data());
        } else if (step.call == 'R') {
            be.read_random(queue, file, static_cast<std::uint32_t>(step.key), 0, &length,
                           record.data());
        } else {
            const KSBYTE_T opcode[2] = {0xFA,
                                        static_cast<KSBYTE_T>(step.call == 'P' ? 0x8C : 0x8D)};
            ks_mfextfh(opcode, mf.fcd());
            std::memcpy(record.data(), mf.block->record.data(),
                        std::min<std::size_t>(record.size(), mf.block->record.size()));
        }
        const ks::mf::FileStatus status = mf.view().status();
        std::string answer{static_cast<char>(status.first), static_cast<char>(status.second)};
        if (status.first == '0' && step.call != 'S') {
            answer += " " + record.substr(0, mf.view().currentreclen());
        }
        answers.push_back(answer);
        ks::test::DrainQueue(queue);
        DBCFreeMsgsS(queue);
        DBCResetMsgCodeS(queue, DBC_ERROR);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    return answers;
}

TEST_F(GnuCobolBridge, StartsAndKeyedReadsOpenForInputAnswerAsTheHandlerAloneDoes) {
    constexpr const char* kVariable =
        "Organization=Indexed;RecordingMode=Variable;MinRecLen=12;MaxRecLen=30;"
        "Keys={{Offset=0;Length=8},{Unique=No;Components={{Offset=8;Length=4}}}}";
    const std::string name = dir.File("starts.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kVariable), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kVariable);
    ASSERT_NE(file, nullptr) << Messages();
    const std::string low(8, '\0');
    const std::string high(8, '\xFF');
    // Record keys at both edges and between; duplicate values at both edges,
    // one of a single record, one of three and one of 600 (more than a page
    // of the key's tree holds), their record keys out of order; records of
    // every length.
    std::vector<std::string> records = {low + std::string(4, '\0'),
                                        high + std::string(4, '\xFF'),
                                        "00000500AAAA the only one",
                                        "00000300MID 1",
                                        "00000100MID 22",
                                        "00000200MID 333"};
    for (int i = 0; i < 600; ++i) {
        char text[31];
        std::snprintf(text, sizeof text, "%08dMANY%.*s", 1000 + (i * 7919) % 600, i % 19, "record");
        records.emplace_back(text);
    }
    for (const std::string& record : records) {
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    const std::vector<std::string> probes[] = {
        {},
        {low, std::string(7, '\0') + "\x01", "00000000", "00000100", "00000150", "00001300",
         "00001599", "99999999", high},
        {std::string(4, '\0'), std::string(3, '\0') + "\x01", "AAAA", "B   ", "MANY", "MID ",
         "MIE ", "ZZZZ", std::string(4, '\xFF')},
    };
    std::vector<std::vector<FileStep>> runs;
    for (int key : {1, 2}) {
        for (const std::string& probe : probes[key]) {
            for (int relation :
                 {FH_EQUAL, FH_LESS, FH_LESS_OR_EQUAL, FH_GREATER, FH_GREATER_OR_EQUAL}) {
                runs.push_back({{'S', key, probe, relation}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}});
                runs.push_back({{'S', key, probe, relation}, {'P'}, {'P'}, {'N'}});
            }
            runs.push_back({{'R', key, probe}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}});
            runs.push_back({{'R', key, probe}, {'P'}, {'N'}});
        }
    }
    // Starts on the first bytes of a key; a start and a keyed read between
    // reads on by the other key; reads past either end and on; a start that
    // finds nothing between reads.
    runs.push_back({{'S', 1, "000010", FH_GREATER_OR_EQUAL, 6}, {'N'}, {'N'}});
    runs.push_back({{'S', 1, "000010", FH_LESS, 6}, {'N'}, {'P'}, {'P'}});
    runs.push_back({{'S', 1, "000010", FH_GREATER, 6}, {'N'}, {'P'}});
    runs.push_back({{'S', 1, "000010", FH_LESS_OR_EQUAL, 6}, {'N'}, {'N'}});
    runs.push_back({{'S', 2, "MA", FH_GREATER_OR_EQUAL, 2}, {'N'}, {'N'}});
    runs.push_back({{'S', 2, "MI", FH_LESS_OR_EQUAL, 2}, {'P'}, {'N'}});
    runs.push_back({{'S', 2, "MANY", FH_EQUAL},
                    {'N'},
                    {'R', 1, "00000300"},
                    {'N'},
                    {'N'},
                    {'S', 2, "MID ", FH_LESS},
                    {'N'},
                    {'P'},
                    {'R', 2, "AAAA"},
                    {'P'},
                    {'N'}});
    runs.push_back({{'S', 1, "99999999", FH_GREATER}, {'N'}, {'N'}, {'N'}, {'P'}});
    runs.push_back({{'S', 2, "ZZZZ", FH_GREATER}, {'N'}, {'N'}, {'P'}, {'P'}});
    runs.push_back({{'S', 1, low, FH_LESS_OR_EQUAL}, {'P'}, {'P'}, {'N'}});
    runs.push_back({{'S', 2, "MANY", FH_GREATER_OR_EQUAL},
                    {'N'},
                    {'N'},
                    {'S', 2, "B   ", FH_EQUAL},
                    {'N'},
                    {'P'}});
    runs.push_back({{'S', 1, "00000100", FH_GREATER_OR_EQUAL},
                    {'N'},
                    {'N'},
                    {'S', 1, high, FH_GREATER},
                    {'N'},
                    {'P'}});
    // The record a start found is read by the first read after it only:
    // not after a keyed read or another start between them (by either key,
    // found or not); records of other lengths follow.
    runs.push_back({{'S', 2, "MANY", FH_GREATER_OR_EQUAL}, {'R', 1, "00000300"}, {'N'}, {'P'}});
    runs.push_back({{'S', 2, "MANY", FH_GREATER}, {'R', 2, "AAAA"}, {'P'}, {'N'}});
    runs.push_back({{'S', 1, "00000100", FH_GREATER_OR_EQUAL},
                    {'S', 2, "MID ", FH_EQUAL},
                    {'N'},
                    {'N'},
                    {'P'}});
    runs.push_back(
        {{'S', 2, "MID ", FH_LESS_OR_EQUAL}, {'S', 1, "00000200", FH_EQUAL}, {'N'}, {'P'}, {'P'}});
    runs.push_back({{'S', 1, "00000500", FH_EQUAL}, {'N'}, {'S', 1, "00000500", FH_EQUAL}, {'P'}});
    runs.push_back({{'S', 2, "AAAA", FH_EQUAL}, {'S', 2, "MANY", FH_LESS}, {'P'}, {'N'}, {'N'}});

    std::vector<std::vector<std::string>> answers[2];
    const char* const modes[] = {"Mode=IO;Access=Dynamic", "Mode=Input"};
    for (int mode = 0; mode < 2; ++mode) {
        file = be.open_file(queue, name.c_str(), modes[mode], kVariable);
        ASSERT_NE(file, nullptr) << Messages();
        for (const auto& run : runs) {
            answers[mode].push_back(Steps(be, queue, file, run));
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
    // Open for input the bridge's walk answers; open for input-output
    // GnuCOBOL's handler alone. Both answer the same, call by call.
    ASSERT_EQ(answers[0].size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(answers[1][i], answers[0][i])
            << "run " << i << ": " << runs[i].front().call << " key " << runs[i].front().key
            << " relation " << runs[i].front().relation << " probe "
            << ::testing::PrintToString(runs[i].front().probe);
    }
    // And what they answer is so.
    const auto answered = [&](const std::vector<FileStep>& run) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].size() == run.size() && runs[i].front().call == run.front().call &&
                runs[i].front().key == run.front().key &&
                runs[i].front().probe == run.front().probe &&
                runs[i].front().relation == run.front().relation &&
                runs[i].front().length == run.front().length && runs[i][1].call == run[1].call) {
                return answers[1][i];
            }
        }
        return std::vector<std::string>{"no such run"};
    };
    EXPECT_EQ(answered({{'S', 1, "00000150", FH_LESS_OR_EQUAL}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}}),
              (std::vector<std::string>{"00", "00 00000100MID 22", "00 00000200MID 333",
                                        "00 00000100MID 22", "00 " + records[0], "10"}));
    EXPECT_EQ(answered({{'S', 2, "MANY", FH_GREATER}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}})[1],
              "00 00000300MID 1");
    EXPECT_EQ(answered({{'S', 2, "MANY", FH_LESS_OR_EQUAL}, {'P'}, {'P'}, {'N'}})[1],
              "00 " + records.back());
    EXPECT_EQ(answered({{'R', 1, "00000150"}, {'P'}, {'N'}}).front(), "23");
    EXPECT_EQ(answered({{'S', 1, high, FH_GREATER}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}}).front(),
              "23");
    EXPECT_EQ(
        answered({{'S', 1, "00000500", FH_EQUAL}, {'N'}, {'S', 1, "00000500", FH_EQUAL}, {'P'}}),
        (std::vector<std::string>{"00", "00 00000500AAAA the only one", "00",
                                  "00 00000500AAAA the only one"}));
    EXPECT_EQ(
        answered({{'R', 2, "MID "}, {'P'}, {'N'}}),
        (std::vector<std::string>{"00 00000300MID 1", "00 " + records.back(), "00 00000300MID 1"}));
}

TEST_F(GnuCobolBridge, StartsAndReadsSwitchingBetweenAlternateKeysAnswerAsTheHandlerAloneDoes) {
    constexpr const char* kThreeKeys =
        "Organization=Indexed;MaxRecLen=20;Keys={{Offset=0;Length=8},"
        "{Unique=No;Components={{Offset=8;Length=4}}},"
        "{Unique=Yes;Components={{Offset=12;Length=4}}}}";
    const std::string name = dir.File("threekeys.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kThreeKeys), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kThreeKeys);
    ASSERT_NE(file, nullptr) << Messages();
    for (const char* record : {"00000003GRPBCCCCthree", "00000001GRPAAAAAone  ",
                               "00000002GRPBBBBBtwo  ", "00000004GRPAZZZZfour "}) {
        ASSERT_EQ(Write(file, std::string(record, 20)), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    // Each key's tree in turn, back and forth, with keys found and not.
    const std::vector<FileStep> run = {{'S', 2, "GRPB", FH_EQUAL},
                                       {'N'},
                                       {'S', 3, "BBBB", FH_GREATER},
                                       {'N'},
                                       {'P'},
                                       {'R', 2, "GRPA"},
                                       {'N'},
                                       {'N'},
                                       {'R', 3, "ZZZZ"},
                                       {'P'},
                                       {'N'},
                                       {'N'},
                                       {'S', 2, "GRPC", FH_LESS},
                                       {'P'},
                                       {'S', 3, "A", FH_EQUAL},
                                       {'P'},
                                       {'N'},
                                       {'R', 1, "00000002"},
                                       {'N'},
                                       {'S', 3, "CCCC", FH_LESS_OR_EQUAL},
                                       {'N'}};
    std::vector<std::string> answers[2];
    const char* const modes[] = {"Mode=IO;Access=Dynamic", "Mode=Input"};
    for (int mode = 0; mode < 2; ++mode) {
        file = be.open_file(queue, name.c_str(), modes[mode], kThreeKeys);
        ASSERT_NE(file, nullptr) << Messages();
        answers[mode] = Steps(be, queue, file, run);
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[0][1], "00 00000003GRPBCCCCthre");
    EXPECT_EQ(answers[0][3], "00 00000003GRPBCCCCthre");
    EXPECT_EQ(answers[0][14], "23");
}

// Reads on past either end of each key's tree, then back and on again: the
// first and the last value of the duplicate key each hold a run longer than
// a page of its tree holds, so the reads end inside such a run.
TEST_F(GnuCobolBridge, ReadsPastEitherEndOfLongRunsStepBackToTheRecordAtTheEnd) {
    constexpr const char* kTwoKeys =
        "Organization=Indexed;MaxRecLen=20;Keys={{Offset=0;Length=8},"
        "{Unique=No;Components={{Offset=8;Length=4}}}}";
    const std::string name = dir.File("ends.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kTwoKeys), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kTwoKeys);
    ASSERT_NE(file, nullptr) << Messages();
    constexpr int kRun = 400;
    for (int i = 0; i < 2 * kRun + 1; ++i) {
        char record[21];
        // Record keys out of the duplicate key's order: the first run, one
        // value between, the last run.
        std::snprintf(record, sizeof record, "%08d%s%08d", (i * 7919) % (2 * kRun + 1) + 10,
                      i < kRun    ? "AAAA"
                      : i == kRun ? "MMMM"
                                  : "ZZZZ",
                      i);
        ASSERT_EQ(Write(file, std::string(record, 20)), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    const std::vector<FileStep> tail = {{'N'}, {'N'}, {'P'}, {'P'}, {'N'}, {'N'}, {'N'}, {'P'}};
    const std::vector<FileStep> head = {{'P'}, {'P'}, {'N'}, {'N'}, {'P'}, {'P'}, {'P'}, {'N'}};
    std::vector<std::vector<FileStep>> runs;
    for (int key : {1, 2}) {
        const std::string high = key == 1 ? "99999999" : "ZZZZ";
        const std::string low = key == 1 ? "00000000" : "AAAA";
        std::vector<FileStep> to_end = {{'S', key, high, FH_LESS_OR_EQUAL}};
        to_end.insert(to_end.end(), tail.begin(), tail.end());
        runs.push_back(to_end);
        std::vector<FileStep> to_start = {{'S', key, low, FH_GREATER_OR_EQUAL}};
        to_start.insert(to_start.end(), head.begin(), head.end());
        runs.push_back(to_start);
    }
    // The whole last run from its first record, and past the end.
    std::vector<FileStep> whole = {{'S', 2, "ZZZZ", FH_EQUAL}};
    whole.insert(whole.end(), kRun + 1, FileStep('N'));
    whole.insert(whole.end(), {{'P'}, {'N'}, {'P'}, {'P'}});
    runs.push_back(whole);
    std::vector<std::vector<std::string>> answers[2];
    const char* const modes[] = {"Mode=IO;Access=Dynamic", "Mode=Input"};
    for (int mode = 0; mode < 2; ++mode) {
        file = be.open_file(queue, name.c_str(), modes[mode], kTwoKeys);
        ASSERT_NE(file, nullptr) << Messages();
        for (const auto& run : runs) {
            answers[mode].push_back(Steps(be, queue, file, run));
        }
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
    // Open for input the bridge's walk answers; open for input-output
    // GnuCOBOL's handler alone.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(answers[1][i], answers[0][i]) << "run " << i;
    }
    // By the duplicate key the reads past the end meet "10" and then "46";
    // the read back reads the last record of the last run again.
    const std::vector<std::string>& by_duplicate = answers[1][2];
    ASSERT_EQ(by_duplicate.size(), 9U);
    EXPECT_EQ(by_duplicate[2], "10");
    EXPECT_EQ(by_duplicate[3].substr(0, 3), "00 ");
    EXPECT_EQ(by_duplicate[3], by_duplicate[1]);
    EXPECT_EQ(by_duplicate[3].substr(11, 4), "ZZZZ");
    const std::vector<std::string>& all_of_last = answers[1].back();
    ASSERT_EQ(all_of_last.size(), static_cast<std::size_t>(kRun + 6));
    EXPECT_EQ(all_of_last[kRun].substr(0, 3), "00 ");
    EXPECT_EQ(all_of_last[kRun + 1], "10");
    EXPECT_EQ(all_of_last[kRun + 2], all_of_last[kRun]);
}

// Reads on through thousands of records, by either key, with records longer
// than a page of the tree among them (40,000 bytes among 12 to 61), and a
// turn back after a thousand reads: open for input (the walk, which reads
// the entries that follow a page or more at a time) every record comes
// whole, once, in key order, as GnuCOBOL's handler alone reads it.
TEST_F(GnuCobolBridge, LongReadsOnWithRecordsLargerThanAPageAnswerAsTheHandlerAloneDoes) {
    constexpr const char* kLarge =
        "Organization=Indexed;RecordingMode=Variable;MinRecLen=12;MaxRecLen=40000;"
        "Keys={{Offset=0;Length=8},{Unique=No;Components={{Offset=8;Length=4}}}}";
    constexpr int kRecords = 3000;
    constexpr std::size_t kLongest = 40000;
    const std::string name = dir.File("large.dat");
    ASSERT_EQ(be.create_file(queue, name.c_str(), kLarge), DBC_SUCCESS) << Messages();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=IO;Access=Dynamic", kLarge);
    ASSERT_NE(file, nullptr) << Messages();
    for (int i = 0; i < kRecords; ++i) {
        char key[13];
        std::snprintf(key, sizeof key, "%08d%s", (i * 7919) % kRecords,
                      i % 3 == 0   ? "AAAA"
                      : i % 3 == 1 ? "MMMM"
                                   : "ZZZZ");
        // Long records: two right after the reads that step one entry
        // each (by the record key), where the room for the entries ahead is
        // still smaller than they are, and more further on.
        const int value = (i * 7919) % kRecords;
        const std::size_t length = value % 500 == 1 || value == 17 || value == 18
                                       ? kLongest
                                       : 12 + static_cast<std::size_t>(i % 50);
        std::string record(key, 12);
        for (std::size_t at = 12; at < length; ++at) {
            record.push_back(static_cast<char>('a' + (at * 31 + static_cast<std::size_t>(i)) % 26));
        }
        ASSERT_EQ(Write(file, record), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();

    std::vector<std::string> answers[2];
    const char* const modes[] = {"Mode=IO;Access=Dynamic", "Mode=Input"};
    for (int mode = 0; mode < 2; ++mode) {
        file = be.open_file(queue, name.c_str(), modes[mode], kLarge);
        ASSERT_NE(file, nullptr) << Messages();
        std::string record(kLongest, '#');
        for (int key : {1, 2}) {
            int count = 0;
            std::uint32_t length = 0;
            for (DBCRETURN rc = be.read_first(queue, file, key, 0, &length, record.data());
                 rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
                answers[mode].push_back(record.substr(0, length));
                ++count;
            }
            EXPECT_EQ(count, kRecords) << modes[mode] << " key " << key;
            // The end of the key read (100 left in the queue) is taken.
            EXPECT_EQ(Messages(), "") << modes[mode];
        }
        // A turn back and on again after a thousand reads by the duplicate key,
        // all made by the handler entry: the back end reads ahead of what it
        // hands out, and has no read of the previous record.
        std::uint32_t length = 0;
        ASSERT_EQ(be.read_first(queue, file, 2, 0, &length, record.data()), DBC_SUCCESS);
        auto& mf = *static_cast<ks::files::mf::MfFile*>(file);
        const auto call = [&](char step) {
            const KSBYTE_T opcode[2] = {0xFA, static_cast<KSBYTE_T>(step == 'P' ? 0x8C : 0x8D)};
            ks_mfextfh(opcode, mf.fcd());
        };
        for (int i = 0; i < 1000; ++i) {
            call('N');
            ASSERT_EQ(mf.view().status(), ks::mf::FileStatus::Of("00")) << i;
        }
        for (char step : {'P', 'P', 'P', 'N', 'N', 'N', 'N', 'P'}) {
            call(step);
            const ks::mf::FileStatus status = mf.view().status();
            answers[mode].push_back(
                std::string{static_cast<char>(status.first), static_cast<char>(status.second)} +
                " " + std::string(mf.block->record.begin(), mf.block->record.begin() + 12));
        }
        EXPECT_EQ(Messages(), "") << modes[mode];
        EXPECT_EQ(be.close_file(queue, file), DBC_SUCCESS) << Messages();
    }
    ASSERT_EQ(answers[1].size(), answers[0].size());
    for (std::size_t i = 0; i < answers[0].size(); ++i) {
        ASSERT_EQ(answers[1][i], answers[0][i]) << "answer " << i;
    }
    // In key order, the long records whole.
    EXPECT_EQ(answers[1][0].substr(0, 8), "00000000");
    EXPECT_EQ(answers[1][kRecords - 1].substr(0, 8), "00002999");
    EXPECT_EQ(std::count_if(answers[1].begin(), answers[1].begin() + kRecords,
                            [&](const std::string& r) { return r.size() == kLongest; }),
              kRecords / 500 + 2);
}

#ifdef KS_READBACK_PROGRAM
// The statements of one of two writers: each turn adds one to the counter
// and inserts an item of its own, with signs and packed values that differ
// from item to item; the alternate key's order mixes the two writers.
std::string WriterScript(int writer, int items) {
    std::string script;
    for (int i = 1; i <= items; ++i) {
        char code[5];
        std::snprintf(code, sizeof code, "%c%dXX", 'Z' - i, writer);
        const double amount = ((i + writer) % 2 == 1 ? -1 : 1) * i * 100.25;
        const double balance = (writer == 2 ? -1 : 1) * i * 3.5;
        char insert[160];
        std::snprintf(insert, sizeof insert, "INSERT INTO ITEMS VALUES (%d, '%s', %.2f, %.2f);\n",
                      writer * 100 + i, code, amount, balance);
        script += "UPDATE COUNTER SET QTY = QTY + 1 WHERE ID = 1;\n";
        script += insert;
    }
    return script;
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Two sqlshell processes write the same two GnuCOBOL files at once, through
// the engine: no update and no row either was told of is lost, and
// GnuCOBOL's own handler then reads every record by both keys, with valid
// packed and signed numbers, after updates at the edges of each picture, a
// changed alternate key and deletes.
TEST_F(GnuCobolBridge, TwoProcessesWritingOneFileLoseNothingAndCobolReadsItAllBack) {
    ks::os::SetEnv("KESTRUM_LIBRARY_WRAP32", KS_WRAP32);
    const std::string shell =
        std::string(KS_SQLSHELL) + " --type mf --catalog-type isam --dir " + dir.path() + " ";
    ASSERT_TRUE(ks::test::WriteFileBytes(
        dir.File("setup.sql"),
        "CREATE TABLE COUNTER (ID INTEGER, QTY INTEGER, PRIMARY KEY (ID), "
        "FILENAME 'counter.dat', FILETYPE 'MF');\n"
        "INSERT INTO COUNTER VALUES (1, 0);\n"
        "CREATE TABLE ITEMS (ID DECIMAL(6,0), CODE CHAR(4), AMOUNT NUMERIC(9,2), "
        "BAL DECIMAL(7,2), PRIMARY KEY (ID), UNIQUE (CODE), FILENAME 'items.dat', "
        "FILETYPE 'MF');\n"));
    ASSERT_EQ(RunProgram(shell + "--create " + dir.File("setup.sql") + " 2>&1"), "OK\n1 row\nOK\n");

    constexpr int kItems = 15;
    std::vector<std::unique_ptr<FILE, int (*)(FILE*)>> writers;
    for (int writer : {1, 2}) {
        const std::string script = dir.File("writer" + std::to_string(writer) + ".sql");
        ASSERT_TRUE(ks::test::WriteFileBytes(script, WriterScript(writer, kItems)));
        writers.emplace_back(popen((shell + script + " 2>&1").c_str(), "r"), pclose);
        ASSERT_NE(writers.back(), nullptr);
    }
    for (auto& writer : writers) {
        std::string output;
        std::array<char, 256> buffer;
        while (fgets(buffer.data(), buffer.size(), writer.get()) != nullptr) {
            output += buffer.data();
        }
        EXPECT_EQ(output, Repeated("1 row\n", 2 * kItems));
    }
    writers.clear();

    ASSERT_TRUE(ks::test::WriteFileBytes(
        dir.File("edges.sql"),
        "UPDATE ITEMS SET AMOUNT = -9999999.99, BAL = 99999.99 WHERE ID = 101;\n"
        "UPDATE ITEMS SET AMOUNT = 9999999.99, BAL = -99999.99 WHERE ID = 215;\n"
        "UPDATE ITEMS SET CODE = 'AAAA', AMOUNT = 0 WHERE ID = 207;\n"
        "UPDATE ITEMS SET AMOUNT = -0.01 WHERE CODE = 'Y2XX';\n"
        "DELETE FROM ITEMS WHERE ID = 110;\n"
        "DELETE FROM ITEMS WHERE CODE = 'R1XX';\n"
        "SELECT QTY FROM COUNTER;\n"
        "SELECT COUNT(*) FROM ITEMS;\n"));
    EXPECT_EQ(RunProgram(shell + dir.File("edges.sql") + " 2>&1"),
              Repeated("1 row\n", 6) + "30\n(1 row)\n28\n(1 row)\n");
    EXPECT_EQ(RunProgram(std::string(KS_READBACK_PROGRAM) + " " + dir.File("items.dat")),
              ks::test::ReadFileBytes(KS_READBACK_EXPECTED));
}
#endif

#ifdef KS_CALLENTRIES_PROGRAM
TEST(BridgeEntriesFromCobol, ArgumentsByReferenceComeBack) {
    ks::os::ScopedTempDirectory dir;
    const std::string path = dir.File("patch.dat");
    ASSERT_TRUE(ks::test::WriteFileBytes(path, std::string(40, '.')));
    EXPECT_EQ(
        RunProgram(std::string(KS_CALLENTRIES_PROGRAM) + " " + path),
        "LOCATE [PLAIN       ]\nOPEN 0 +00001\nREAD 0 HELLO\nCLOSE 0\nPATCH 00 +0000000000\n");
    EXPECT_EQ(ks::test::ReadFileBytes(path), std::string(39, '.') + "#");
}
#endif

}  // namespace
