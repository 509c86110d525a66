/*
 * Checks the VSAM file calls: creating, opening, releasing and closing work on a real file, while
 * the record operations and deletion only report that they are unsupported. The fixture gives each
 * test a temporary directory and a message queue, and the calls under test put their errors into
 * that queue. Messages turns the queued records into strings and empties the queue, so each
 * comparison covers just the calls made since the one before.
 */
#include "lib/files/backends/vsam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"
#include "tests/support/scratch_files.h"

namespace {

class VsamTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test's body, so no test runs without its directory; TearDown
    // still runs and destroys the queue.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    // "<state> <native> <code> <text>" of every record; the queue is emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const ks::test::QueueRecord& r : ks::test::DrainQueue(queue_)) {
            texts.push_back(r.state + " " + std::to_string(r.native) + " " +
                            std::to_string(r.code) + " " + r.text);
        }
        DBCFreeMsgsS(queue_);
        return texts;
    }

    ks::os::ScopedTempDirectory dir_;
    // Made with the fixture object, before SetUp, and GoogleTest builds a new object for each
    // test, so no record passes from one test to another.
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

TEST_F(VsamTest, CreateLeavesAFileThatOpenFindsAndKeepsItsContent) {
    const std::string name = dir_.File("v.dat");
    EXPECT_EQ(VSAMCreateFileS(queue_, name.c_str(), ""), DBC_SUCCESS);
    // Gives the file content between the two creations; an empty file could not show whether the
    // second one truncated it.
    ASSERT_TRUE(ks::test::WriteFileBytes(name, "kept"));
    EXPECT_EQ(VSAMCreateFileS(queue_, name.c_str(), ""), DBC_SUCCESS);
    EXPECT_EQ(ks::test::ReadFileBytes(name), "kept") << "create never empties a file";
    DBCHANDLE file = VSAMOpenFileS(queue_, name.c_str(), "Mode=Input", "");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(VSAMReleaseS(queue_, file), DBC_SUCCESS);
    EXPECT_EQ(VSAMCloseFileS(queue_, file), DBC_SUCCESS);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(VsamTest, MessagesAreTheGermanTextsInCp1252) {
    const std::string missing = dir_.File("missing.dat");
    // The directories no and such do not exist in the new temporary directory, so the file cannot
    // be created there.
    const std::string unwritable = dir_.File("no/such/dir.dat");
    EXPECT_EQ(VSAMOpenFileS(queue_, missing.c_str(), "", ""), nullptr);
    // The literal is split after \xD6 because a hex escape takes in every hex digit that follows,
    // here the two letters f. The text ends after "Datei Status: " with no status behind it.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"HY000 -1 -1 Fehler beim \xD6"
                                                    "ffnen der Datei " +
                                                    missing + ", Datei Status: "}));
    EXPECT_EQ(VSAMCreateFileS(queue_, unwritable.c_str(), ""), DBC_ERROR);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"HY000 -1 -1 Fehler beim Anlegen der Datei " +
                                                    unwritable + ", Datei Status: "}));
}

TEST_F(VsamTest, RecordOperationsReportWhatTheyCannotDo) {
    const std::string name = dir_.File("v.dat");
    ASSERT_EQ(VSAMCreateFileS(queue_, name.c_str(), ""), DBC_SUCCESS);
    DBCHANDLE file = VSAMOpenFileS(queue_, name.c_str(), "", "");
    ASSERT_NE(file, nullptr);
    char record[8] = {};
    // An arbitrary start value: the two reads get its address, and it must come back unchanged.
    std::uint32_t length = 77;
    const std::string unsupported = "HY000 -1 -1 Unsupported operation for this file type ";
    const std::string not_open =
        "HY000 -1 -1 Die Datei ist nicht ge\xF6"
        "ffnet.";
    // Runs the six record operations on one handle. A braced list is evaluated from left to right,
    // so results and queued messages follow the order written here.
    auto each = [&](DBCHANDLE h) {
        std::vector<DBCRETURN> results = {
            VSAMReadNextS(queue_, h, 0, &length, record),
            VSAMStartS(queue_, h, 1, 0, 0, record),
            VSAMReadRandomS(queue_, h, 1, 0, &length, record),
            VSAMWriteS(queue_, h, 0, 8, record),
            VSAMRewriteCurrentS(queue_, h, 8, record),
            VSAMDeleteCurrentS(queue_, h, 8, record),
        };
        return results;
    };
    EXPECT_EQ(each(file), std::vector<DBCRETURN>(6, DBC_ERROR));
    EXPECT_EQ(Messages(), std::vector<std::string>(6, unsupported));
    EXPECT_EQ(length, 77u) << "nothing is transferred";
    // Deletion takes a name, not a handle, and is refused while the file is open with the same
    // text as the record operations.
    EXPECT_EQ(VSAMDeleteFileS(queue_, name.c_str(), ""), DBC_ERROR);
    EXPECT_EQ(Messages(), std::vector<std::string>{unsupported});
    EXPECT_EQ(ks::test::ReadFileBytes(name), "") << "the file is still there";
    EXPECT_EQ(VSAMCloseFileS(queue_, file), DBC_SUCCESS);
    // After the close the handle names no file.
    EXPECT_EQ(each(file), std::vector<DBCRETURN>(6, DBC_ERROR));
    EXPECT_EQ(VSAMReleaseS(queue_, file), DBC_ERROR);
    // Seven messages: six from the record operations and one from the release, which succeeds only
    // while the file is open.
    EXPECT_EQ(Messages(), std::vector<std::string>(7, not_open));
}

TEST_F(VsamTest, CountsNothingAndRecognisesNoFile) {
    const std::string name = dir_.File("v.dat");
    ASSERT_EQ(VSAMCreateFileS(queue_, name.c_str(), ""), DBC_SUCCESS);
    // The file exists, so the 0 is the answer for a present file and not for a missing one.
    EXPECT_EQ(VSAMGetRecordCountS(queue_, name.c_str(), ""), 0);
    // Filled beforehand, so the check below can tell an untouched buffer from one that was
    // emptied.
    char attributes[64] = "unchanged";
    int size = sizeof attributes;
    EXPECT_EQ(VSAMGetFileInfoS(queue_, name.c_str(), attributes, &size), DBC_NO_DATA);
    EXPECT_STREQ(attributes, "unchanged");
    EXPECT_EQ(VSAMInitializeS(queue_), DBC_NO_DATA) << "the queue's code";
}

}  // namespace
