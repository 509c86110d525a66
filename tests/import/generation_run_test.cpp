// The generation run over the selected tables: the files it writes, the
// overwrite answers, cancelling, and names that must not leave the output
// directory.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "generator/library/tlmgen.h"
#include "generator/schema/defgen/defgen.h"
#include "generator/schema/defgen/generation.h"
#include "tests/import/generation_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using ks::defgen::GenerationResult;
using ks::defgen::HeadlessSink;
using ks::defgen::OverwriteAnswer;
using ks::test::ReadFileBytes;
using ks::test::import::FixturePath;
using ks::test::import::GenerationTest;
using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;

// The text without its "-- Generated" time line.
std::string Masked(std::string text) {
    // Only the words of the line go; its line feed stays and is counted in kHeader. With no line
    // feed after it, the count runs past the end and erase stops at the end of the text.
    const std::size_t at = text.find("-- Generated  ");
    if (at != std::string::npos) {
        text.erase(at, text.find('\n', at) - at);
    }
    return text;
}

// One of the three line feeds is what Masked leaves of the time line.
const std::string kHeader = "-- KESTRUM Brackenfold, Version 3.00.0059\n\n\n";

// Gives each test a repository with two imported and selected tables, CUST_REC and ITEM_REC, and
// an empty output directory. Tests change attributes, call Run and compare Files() and Out() with
// the fixtures.
class GenerationRunTest : public ks::test::import::DefaultTargetTest {
  protected:
    void SetUp() override {
        DefaultTargetTest::SetUp();
        // A skip or fatal failure in the base returns only from the base's SetUp, so it has to be
        // asked for here before the repository is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        fs::create_directories(out_);
        SetAttribute("OutputDirectory", out_.string());
        Import(FixturePath("cust.cbl"));
        SetAttribute("CopybookPaths", FixturePath(""));
        Import(FixturePath("itemsfd.cbl"));
        Select("CUST_REC");
        Select("ITEM_REC");
    }
    void Select(const std::string& table) {
        TLMDB_TABLE_S record{};
        Put(record.TABLE_NAME, table);
        ASSERT_EQ(TLMDBInsertSelectedTable(queue_, repository_, &record), DBC_SUCCESS)
            << QueueText(queue_);
    }

    // Each run assigns messages_ anew, so a test has to look at the messages of one run before it
    // starts the next.
    GenerationResult Run(HeadlessSink& sink) {
        GenerationResult result = ks::defgen::GenerateSelectedTables(queue_, repository_, sink);
        messages_ = QueueText(queue_);
        return result;
    }

    Lines Files() const {
        Lines names;
        for (const auto& entry : fs::directory_iterator(out_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order. The sort goes by character code, so expected
        // lists put "CUST_REC.rdf" before "CreateAll.sql": 'U' comes before 'r'.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Out(const std::string& name) const {
        return ks::test::import::TextFileBytes((out_ / name).string());
    }

    // One level below the scratch directory, so a file written to "../" would land where a test
    // can look for it and still be removed with the scratch files.
    fs::path out_ = fs::path(scratch_.path()) / "out";
    std::string messages_;
};

TEST_P(GenerationRunTest, WritesOneCreateAndDropFileAndARecordDefinitionPerTable) {
    HeadlessSink sink(OverwriteAnswer::kNo);
    const GenerationResult result = Run(sink);
    EXPECT_EQ(result.status, "Successfully finished") << messages_;
    EXPECT_EQ(messages_, "");
    EXPECT_EQ(Files(), Lines({"CUST_REC.rdf", "CreateAll.sql", "DropAll.sql", "ITEM_REC.rdf"}));
    const std::string create = Masked(Out("CreateAll.sql"));
    // Compares only as many characters as the header and the customer fixture have, since the
    // statements for ITEM_REC follow in the same file. A file that is too short fails the
    // comparison, as substr stops at its end.
    EXPECT_EQ(
        create.substr(0, kHeader.size() + ReadFileBytes(FixturePath("cust.create.sql")).size()),
        kHeader + ReadFileBytes(FixturePath("cust.create.sql")));
    EXPECT_EQ(Masked(Out("DropAll.sql")), kHeader + ReadFileBytes(FixturePath("cust.drop.sql")) +
                                              "\n\nDROP TABLE \"ITEM_REC\";\n");
    EXPECT_EQ(Out("CUST_REC.rdf"), ReadFileBytes(FixturePath("cust.rdf")));
    // Nothing stood in the directory before the run, so there was nothing to ask about.
    EXPECT_TRUE(sink.asked().empty());
    EXPECT_EQ(sink.progress().front(), "Creating Table Definition...|CUST_REC");
}

// Each answer to "overwrite?" on a second run, files written per table.
TEST_P(GenerationRunTest, OverwriteAnswersDecideFilePerFile) {
    // CREATE statements now go to one file per table while DROP stays in one file: two CREATE
    // files, one DROP file and two record definitions make the five files that the counts below
    // rest on.
    SetAttribute("CreateFile", "TABLE");
    SetAttribute("CreateFileNamePrefix", "Create");
    HeadlessSink first(OverwriteAnswer::kNo);
    ASSERT_EQ(Run(first).status, "Successfully finished") << messages_;
    EXPECT_EQ(Files(), Lines({"CUST_REC.rdf", "CreateCUST_REC.sql", "CreateITEM_REC.sql",
                              "DropAll.sql", "ITEM_REC.rdf"}));
    struct Case {
        OverwriteAnswer answer;
        const char* status;
        std::size_t asked;
    };
    // A plain yes or no is asked again for each of the five files. Yes to all settles the rest
    // with the first question, and cancel ends the run at it.
    const Case cases[] = {
        {OverwriteAnswer::kNo, "Successfully finished, 5 existing file(s) kept", 5},
        {OverwriteAnswer::kYes, "Successfully finished", 5},
        {OverwriteAnswer::kYesToAll, "Successfully finished", 1},
        {OverwriteAnswer::kCancel, "Operation cancelled", 1},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because a case that replaces the file would otherwise leave
        // no "kept" for the next one: the cancel case runs right after two that replace it.
        ks::test::WriteFileBytes((out_ / "CUST_REC.rdf").string(), "kept");
        HeadlessSink sink(c.answer);
        EXPECT_EQ(Run(sink).status, c.status) << messages_;
        EXPECT_EQ(sink.asked().size(), c.asked);
        const bool replaced =
            c.answer == OverwriteAnswer::kYes || c.answer == OverwriteAnswer::kYesToAll;
        EXPECT_EQ(Out("CUST_REC.rdf") == "kept", !replaced);
    }
}

// With the table-name prefix in force for CUST_REC's file, its files carry
// the name the table is generated under, per table as in one file; a
// prefix that would lead out of the directory writes nothing there.
TEST_P(GenerationRunTest, PrefixedTablesNameTheirFiles) {
    // Only CUST_REC gets the switch, so ITEM_REC shows in the same run that the prefix leaves
    // other tables alone.
    ASSERT_EQ(Query("UPDATE \"TLM_FILES\" SET \"PREFIX_TABLE_NAME\" = 'YES' "
                    "WHERE \"TABLE_NAME\" = 'CUST_REC'"),
              "");
    SetAttribute("CreateFile", "TABLE");
    SetAttribute("DropFile", "TABLE");
    SetAttribute("CreateFileNamePrefix", "Create");
    SetAttribute("DropFileNamePrefix", "Drop");
    SetAttribute("TableNamePrefix", "T_");
    HeadlessSink sink(OverwriteAnswer::kNo);
    ASSERT_EQ(Run(sink).status, "Successfully finished") << messages_;
    EXPECT_EQ(Files(), Lines({"CreateITEM_REC.sql", "CreateT_CUST_REC.sql", "DropITEM_REC.sql",
                              "DropT_CUST_REC.sql", "ITEM_REC.rdf", "T_CUST_REC.rdf"}));
    EXPECT_EQ(Masked(Out("DropT_CUST_REC.sql")), kHeader + "\n\nDROP TABLE \"T_CUST_REC\";\n");
    EXPECT_EQ(Masked(Out("DropITEM_REC.sql")), kHeader + "\n\nDROP TABLE \"ITEM_REC\";\n");
    std::string create = ReadFileBytes(FixturePath("cust.create.sql"));
    // The table's and its indexes' names, all prefixed.
    for (std::size_t at = create.find("\"CUST_REC"); at != std::string::npos;
         at = create.find("\"CUST_REC", at + 3)) {
        create.insert(at + 1, "T_");
    }
    EXPECT_EQ(Masked(Out("CreateT_CUST_REC.sql")), kHeader + create);
    // The prefix changes the name of the record definition file, not its content.
    EXPECT_EQ(Out("T_CUST_REC.rdf"), ReadFileBytes(FixturePath("cust.rdf")));

    // One CREATE file: the per-table DROP and record-definition files still
    // carry the generated name.
    fs::remove_all(out_);
    // The run has to start from an empty directory: files left from the run before would show up
    // in Files(), and the sink's kNo would keep them.
    fs::create_directories(out_);
    SetAttribute("CreateFile", "ONE");
    ASSERT_EQ(Run(sink).status, "Successfully finished") << messages_;
    EXPECT_EQ(Files(), Lines({"CreateAll.sql", "DropITEM_REC.sql", "DropT_CUST_REC.sql",
                              "ITEM_REC.rdf", "T_CUST_REC.rdf"}));

    fs::remove_all(out_);
    fs::create_directories(out_);
    // The prefix lands in the middle of the name, which makes "Create" + "../" + "CUST_REC" +
    // ".sql" the name in the message.
    SetAttribute("TableNamePrefix", "../");
    SetAttribute("CreateFile", "TABLE");
    EXPECT_EQ(Run(sink).status, "Finished with errors");
    EXPECT_NE(messages_.find("\"Create../CUST_REC.sql\" is not written"), std::string::npos)
        << messages_;
    EXPECT_FALSE(fs::exists(out_.parent_path() / "CUST_REC.sql"));
    // The names for ITEM_REC are plain, yet its files are missing too: one refused name keeps the
    // whole run from writing.
    EXPECT_EQ(Files(), Lines());
}

TEST_P(GenerationRunTest, NamesThatWouldLeaveTheDirectoryAreRefused) {
    SetAttribute("CreateFileName", "../escape.sql");
    HeadlessSink sink(OverwriteAnswer::kNo);
    EXPECT_EQ(Run(sink).status, "Finished with errors");
    EXPECT_NE(messages_.find("no plain file name"), std::string::npos) << messages_;
    EXPECT_FALSE(fs::exists(out_.parent_path() / "escape.sql"));
    // The DROP and record definition files have plain names and are still not written.
    EXPECT_EQ(Files(), Lines());
}

// A selected table without a file description does not keep the others
// from being written: the run goes on, names the table and ends with
// errors. With no sound table selected it writes nothing at all.
TEST_P(GenerationRunTest, SelectedTableWithoutFileDescriptionIsLeftOutAndNamed) {
    Select("NO_SUCH");
    HeadlessSink sink(OverwriteAnswer::kNo);
    EXPECT_EQ(Run(sink).status, "Finished with errors");
    EXPECT_NE(messages_.find("no file description stands for the table NO_SUCH: it is left out"),
              std::string::npos)
        << messages_;
    EXPECT_EQ(Files(), Lines({"CUST_REC.rdf", "CreateAll.sql", "DropAll.sql", "ITEM_REC.rdf"}));
    EXPECT_EQ(Masked(Out("DropAll.sql")), kHeader + ReadFileBytes(FixturePath("cust.drop.sql")) +
                                              "\n\nDROP TABLE \"ITEM_REC\";\n");
    EXPECT_EQ(Out("CUST_REC.rdf"), ReadFileBytes(FixturePath("cust.rdf")));
    EXPECT_EQ(Masked(Out("CreateAll.sql")).find("NO_SUCH"), std::string::npos);

    fs::remove_all(out_);
    fs::create_directories(out_);
    // Takes out CUST_REC and ITEM_REC, selected in SetUp, so that only tables without a file
    // description remain.
    ASSERT_EQ(TLMDBDeleteSelectedTablesAll(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    Select("NO_SUCH");
    Select("NOR_THIS");
    EXPECT_EQ(Run(sink).status, "Finished with errors");
    EXPECT_NE(messages_.find("the table NO_SUCH: it is left out"), std::string::npos) << messages_;
    EXPECT_NE(messages_.find("the table NOR_THIS: it is left out"), std::string::npos)
        << messages_;
    EXPECT_EQ(Files(), Lines());
}

// Holds the run at its first step until the test lets it go on.
class GatedSink : public HeadlessSink {
  public:
    GatedSink() : HeadlessSink(OverwriteAnswer::kNo) {}
    void Progress(std::string_view file, std::string_view table) override {
        // Recorded before the gate, so the step at which the run is held already counts in
        // progress().
        HeadlessSink::Progress(file, table);
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        // Waiting gives up the mutex, which lets WaitReached and Release take it. released_ is not
        // set back, so later steps pass without stopping.
        changed_.wait(lock, [&] { return released_; });
    }
    void WaitReached() {
        std::unique_lock lock(mutex_);
        // The condition covers a worker that got there first: its notification is gone, but
        // reached_ is set and the wait ends at once.
        changed_.wait(lock, [&] { return reached_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the change cannot fall between the worker's check of released_
        // and its going to sleep.
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

TEST_P(GenerationRunTest, RunOnAWorkerThreadWritesTheSameFilesAndCancels) {
    {
        // Lives in a scope of its own, so this thread object and its sink are gone before the
        // directory is emptied for the second run.
        ks::defgen::GenerationThread thread;
        HeadlessSink sink(OverwriteAnswer::kNo);
        ASSERT_TRUE(ks::defgen::DefGenStartGeneration(thread, repository_, sink));
        const GenerationResult result = thread.Wait(queue_);
        EXPECT_FALSE(thread.running());
        EXPECT_EQ(result.status, "Successfully finished") << QueueText(queue_);
        EXPECT_EQ(Files(), Lines({"CUST_REC.rdf", "CreateAll.sql", "DropAll.sql", "ITEM_REC.rdf"}));
        EXPECT_EQ(Out("CUST_REC.rdf"), ReadFileBytes(FixturePath("cust.rdf")));
    }
    fs::remove_all(out_);
    fs::create_directories(out_);
    ks::defgen::GenerationThread thread;
    GatedSink sink;
    ASSERT_TRUE(ks::defgen::DefGenStartGeneration(thread, repository_, sink));
    // From here to Wait the checks must be EXPECT, not ASSERT: an early return would destroy the
    // sink, declared after the thread, while the worker is still held in it.
    sink.WaitReached();
    EXPECT_TRUE(thread.running());
    // The gate guarantees that the first run is still going, so this refusal does not depend on
    // timing.
    EXPECT_FALSE(ks::defgen::DefGenStartGeneration(thread, repository_, sink))
        << "one run at a time";
    // The request has to come before Release, so that the worker finds it as soon as it leaves the
    // gate. The other way round it could get through further steps first.
    thread.RequestCancel();
    sink.Release();
    const GenerationResult result = thread.Wait(queue_);
    EXPECT_EQ(result.status, "Operation cancelled");
    EXPECT_EQ(sink.progress(), Lines({"Creating Table Definition...|CUST_REC"}));
    EXPECT_EQ(Files(), Lines());
    EXPECT_EQ(QueueText(queue_), "");
}

TEST(GenerationFileNames, OnlyPlainNamesInTheOutputDirectory) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Besides path separators and drive letters, device names are refused in either case and with
    // an extension, even with a space before the dot. COM10 passes because the device names have a
    // single digit. A trailing dot, control characters and wild cards are refused as well.
    const Case cases[] = {
        {"CUST_REC.rdf", true}, {"CreateAll.sql", true}, {"a b.sql", true},   {"", false},
        {".", false},           {"..", false},           {"../x.sql", false}, {"..x", false},
        {"a/b.sql", false},     {"a\\b.sql", false},     {"C:x.sql", false},  {"CON", false},
        {"con.sql", false},     {"LPT1.rdf", false},     {"COM9", false},     {"COM10.rdf", true},
        {"NUL .sql", false},    {"x.sql.", false},       {"x\n.sql", false},  {"x*.sql", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::defgen::IsSafeFileName(c.name), c.safe) << c.name;
    }
}

// Every TEST_P above runs once per store. The store's name becomes the end of the test name, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, GenerationRunTest, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
