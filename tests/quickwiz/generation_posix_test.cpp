// The generation run the Generate page starts, without its windows: the
// wizard's settings of each kind written through the output file equal the
// expected texts of the headless writers (tests/cobolgen/golden) for the
// same inputs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/cobol/wizard/generation.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/cobolgen/golden.h"
#include "tests/cobolgen/source_fixture.h"

namespace ks::quickwiz {
namespace {

using ks::test::cobolgen::ExpectGolden;
using ks::test::cobolgen::QueueText;

class WizardRunTest : public ks::test::cobolgen::SourceTest {
  protected:
    std::vector<cobolgen::ObjectRow> SelectTables() {
        const std::vector<cobolgen::ObjectRow> objects = AvailableObjects(source_, "qg%", "TABLE");
        for (const cobolgen::ObjectRow& row : objects) {
            cobolgen::InsertSelectedObject(queue_, work_, row);
        }
        return objects;
    }
    // What a run of `kind` writes into `file` of the test's directory.
    std::string Run(OutputKind kind, WizardSettings& settings, const std::string& file) {
        OutputFileSetting(kind, settings) = scratch_.File(file);
        EXPECT_TRUE(RunInto(kind, settings, SelectTables()));
        EXPECT_EQ(QueueText(queue_), "");
        return ks::test::ReadFileBytes(scratch_.File(file));
    }
    // A run as the Output and Generate pages make it: the options checked,
    // the output file opened, the text written and the file finished.
    bool RunInto(OutputKind kind, const WizardSettings& settings,
                 const std::vector<cobolgen::ObjectRow>& objects) {
        if (!RunOptionsFit(queue_, kind, settings)) {
            return false;
        }
        OutputFile output;
        std::string error;
        EXPECT_TRUE(output.Open(OutputFileSetting(kind, settings), error)) << error;
        output.Write(queue_, GeneratedText(queue_, source_, nullptr, kind, settings, objects,
                                           nullptr, &output));
        return output.Finish(queue_);
    }
    std::string Golden(const std::string& name) { return std::string(GetParam()) + "/" + name; }

    WizardSettings settings_ = [] {
        WizardSettings settings;
        settings.ConnectString = "DSN=qg_source;UID=kestrum;PWD={se;cret};Password=x";
        settings.IncludeDriverInfo = 0;
        return settings;
    }();
};

TEST_P(WizardRunTest, FileIoProgramAndRecordDefinitions) {
    settings_.TargetCompiler = 1;
    ExpectGolden(Run(OutputKind::kFileIo, settings_, "program.cbl"), Golden("program_mf.cbl"));
    for (const char* rdf : {"QG-CUST.rdf", "QG-ORDERS.rdf"}) {
        ExpectGolden(ks::test::ReadFileBytes(scratch_.File(rdf)), Golden(rdf));
    }
}

TEST_P(WizardRunTest, EmbeddedSqlProgram) {
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    settings_.ConnectString = "DSN=qg's source;PWD=secret";
    settings_.TargetCompiler = 1;
    settings_.IncludeSqlStatements = 1;
    ExpectGolden(Run(OutputKind::kEmbeddedSql, settings_, "esql.cbl"), Golden("program_esql.cbl"));
}

TEST_P(WizardRunTest, ScriptToTheBuiltInTypes) {
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    settings_.GenerateDeclare = 1;
    settings_.GenerateCreate = 1;
    settings_.GenerateCreateIndex = 1;
    settings_.GenerateConstraints = 1;
    settings_.PrefixIndexNames = 1;
    ExpectGolden(Run(OutputKind::kSqlScript, settings_, "script.sql"), Golden("script.sql"));
}

// A run that fails or writes nothing leaves the output file and the
// record-definition files of their names as they were, byte for byte, and
// leaves no file of its own beside them; one that ends well replaces them
// all. A table dropped since it was picked is an error naming it.
TEST_P(WizardRunTest, OnlyARunThatEndsWellReplacesTheOutputFiles) {
    const std::vector<cobolgen::ObjectRow> tables = SelectTables();
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    const std::string kept = "-- the user's own script, as it was before the run started.\n";
    const std::string kept_rdf = "[Fields]\nUSER-OWN = 'Offset=0;Length=1;Type=0;Scale=0;'\n";
    ASSERT_EQ(kept.size(), 60u);
    // A table picked beside the others and dropped before the run.
    cobolgen::ObjectRow gone = tables.front();
    gone.object_name = "qg_gone";
    const std::vector<cobolgen::ObjectRow> with_gone = {tables.front(), gone, tables.back()};
    struct Case {
        const char* what;
        OutputKind kind;
        std::function<void(WizardSettings&)> options;
        std::vector<cobolgen::ObjectRow> objects;
        const char* said;  // a text of the queue's; empty: the run replaces the files
    };
    const auto script = [](WizardSettings& s) { s.GenerateCreate = 1; };
    const auto program = [](WizardSettings& s) { s.TargetCompiler = 1; };
    const char* const vanished = "\"qg_gone\" has no columns in the source's catalog";
    for (const Case& c : {
             Case{"no statement kind", OutputKind::kSqlScript, [](WizardSettings&) {}, tables,
                  "A script needs one of"},
             Case{"a long field of no length", OutputKind::kFileIo,
                  [](WizardSettings& s) { s.LongVarCharLength = 0; }, tables,
                  "LONGVARCHAR field length 0"},
             Case{"no text",
                  OutputKind::kSqlScript,
                  script,
                  {},
                  "the selected objects gave no text"},
             Case{"a record definition not written", OutputKind::kFileIo, program, tables,
                  "QG-CUST.rdf"},
             Case{"a dropped table in a script", OutputKind::kSqlScript, script, with_gone,
                  vanished},
             Case{"a dropped table in a program", OutputKind::kFileIo, program, with_gone,
                  vanished},
             Case{"a dropped table in the other program", OutputKind::kFileIo,
                  [](WizardSettings&) {}, with_gone, vanished},
             Case{"a dropped table in an embedded-SQL program", OutputKind::kEmbeddedSql,
                  [](WizardSettings&) {}, with_gone, vanished},
             Case{"a script that ends well", OutputKind::kSqlScript, script, tables, ""},
             Case{"a program that ends well", OutputKind::kFileIo, program, tables, ""},
         }) {
        SCOPED_TRACE(c.what);
        const std::string file = scratch_.File("shop.out");
        ASSERT_TRUE(ks::test::WriteFileBytes(file, kept));
        ASSERT_TRUE(ks::test::WriteFileBytes(scratch_.File("QG-ORDERS.rdf"), kept_rdf));
        const bool blocked = std::string(c.said) == "QG-CUST.rdf";
        if (blocked) {
            ASSERT_EQ(mkdir(scratch_.File("QG-CUST.rdf").c_str(), 0700), 0);
        }
        WizardSettings settings = settings_;
        OutputFileSetting(c.kind, settings) = file;
        settings.CobolFunctionsOuputFileName = file;
        c.options(settings);
        const bool replaced = RunInto(c.kind, settings, c.objects);
        const std::string said = QueueText(queue_);
        DBCResetMsgCodeS(queue_, DBC_SUCCESS);
        EXPECT_EQ(replaced, std::string(c.said).empty()) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        const std::string now = ks::test::ReadFileBytes(file);
        const std::string rdf = ks::test::ReadFileBytes(scratch_.File("QG-ORDERS.rdf"));
        if (replaced) {
            EXPECT_NE(now, kept);
            EXPECT_EQ(rdf == kept_rdf, c.kind != OutputKind::kFileIo) << rdf;
        } else {
            EXPECT_EQ(now, kept);
            EXPECT_EQ(rdf, kept_rdf);
        }
        if (blocked) {
            ASSERT_EQ(rmdir(scratch_.File("QG-CUST.rdf").c_str()), 0);
        }
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
            beside.push_back(entry.path().filename().string());
        }
        std::erase_if(beside, [](const std::string& name) { return name.ends_with(".db"); });
        std::sort(beside.begin(), beside.end());
        // No new file stays beside the user's; a good file-I/O run put the
        // record-definition files in place.
        std::vector<std::string> expected = {"QG-ORDERS.rdf", "shop.out"};
        if (replaced && c.kind == OutputKind::kFileIo) {
            expected = {"QG-CUST.rdf", "QG-ORDERS.rdf", "shop.out"};
        }
        EXPECT_EQ(beside, expected);
        std::remove(scratch_.File("QG-CUST.rdf").c_str());
    }
}

// A script with its default options (no statement kind switched on) would
// be an empty file: the run writes nothing and ends with an error saying
// why, so the page never reports it as finished.
TEST_P(WizardRunTest, ScriptWithNoStatementKindIsAnErrorNotAnEmptyFile) {
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    const std::vector<cobolgen::ObjectRow> objects = SelectTables();
    const WizardSettings defaults;
    const std::string text =
        GeneratedText(queue_, source_, nullptr, OutputKind::kSqlScript, defaults, objects);
    EXPECT_EQ(text, "");
    EXPECT_LT(DBCGetMsgCodeS(queue_), 0);
    EXPECT_NE(QueueText(queue_).find("nothing would be written"), std::string::npos);
    DBCResetMsgCodeS(queue_, DBC_SUCCESS);
    // One kind switched on is enough for a script.
    WizardSettings one = defaults;
    one.GenerateCreate = 1;
    EXPECT_NE(GeneratedText(queue_, source_, nullptr, OutputKind::kSqlScript, one, objects)
                  .find("CREATE TABLE"),
              std::string::npos);
    EXPECT_EQ(QueueText(queue_), "");
}

// Steps told by the writers, and a stop after a number of them.
class RecordedSteps final : public cobolgen::RunSteps {
  public:
    explicit RecordedSteps(int stop_after = -1) : stop_after_(stop_after) {}
    void Begin(const cobolgen::ObjectRow& object, bool show) override {
        shown += show ? object.object_name + " " : "(" + object.object_name + ") ";
    }
    std::string shown;
    int ended = 0;

  protected:
    bool Advance() override { return ++ended != stop_after_; }

  private:
    int stop_after_;
};

// Each object advances the progress by the steps the Generate page reserves
// for it (the other-compiler variant by three of its eight).
TEST_P(WizardRunTest, EachKindTakesItsStepsPerObject) {
    const std::vector<cobolgen::ObjectRow> objects = SelectTables();
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    settings_.CobolFunctionsOuputFileName = scratch_.File("program.cbl");
    struct Case {
        OutputKind kind;
        std::uint32_t compiler, statements, declare, create, index;
        int steps;
        std::string shown;
    };
    const std::string mf =
        "qg_cust qg_orders qg_cust qg_orders qg_cust qg_orders qg_cust qg_orders "
        "(qg_cust) (qg_orders) (qg_cust) (qg_orders) (qg_cust) (qg_orders) "
        "qg_cust qg_orders ";
    for (const Case& c :
         {Case{OutputKind::kFileIo, 1, 0, 0, 0, 0, 8, mf},
          Case{OutputKind::kFileIo, 0, 0, 0, 0, 0, 3, ""},
          Case{OutputKind::kEmbeddedSql, 1, 0, 0, 0, 0, 2, ""},
          Case{OutputKind::kEmbeddedSql, 1, 1, 0, 0, 0, 3, ""},
          Case{OutputKind::kSqlScript, 0, 0, 1, 0, 1, 2, "qg_cust qg_cust qg_orders qg_orders "},
          Case{OutputKind::kSqlScript, 0, 0, 1, 1, 1, 3, ""}}) {
        WizardSettings settings = settings_;
        settings.TargetCompiler = c.compiler;
        settings.IncludeSqlStatements = c.statements;
        settings.GenerateDeclare = c.declare;
        settings.GenerateCreate = c.create;
        settings.GenerateCreateIndex = c.index;
        RecordedSteps steps;
        GeneratedText(queue_, source_, nullptr, c.kind, settings, objects, &steps);
        EXPECT_EQ(QueueText(queue_), "");
        const int reserved = StepsPerObject(c.kind, settings);
        EXPECT_EQ(steps.ended, c.steps * 2) << static_cast<int>(c.kind) << " " << c.compiler;
        EXPECT_EQ(reserved, c.kind == OutputKind::kFileIo ? 8 : c.steps);
        if (!c.shown.empty()) {
            EXPECT_EQ(steps.shown, c.shown);
        }
    }
}

// A run stopped after a step keeps what was written up to there and writes
// nothing more: no later object, no record-definition file.
TEST_P(WizardRunTest, StoppedRunKeepsWhatWasWritten) {
    const std::vector<cobolgen::ObjectRow> objects = SelectTables();
    settings_.TargetCompiler = 1;
    settings_.CobolFunctionsOuputFileName = scratch_.File("stopped.cbl");
    RecordedSteps steps(1);
    const std::string text =
        GeneratedText(queue_, source_, nullptr, OutputKind::kFileIo, settings_, objects, &steps);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_TRUE(steps.stopped());
    EXPECT_EQ(steps.ended, 1);
    const std::string whole =
        ks::test::ReadFileBytes(ks::test::cobolgen::GoldenPath(Golden("program_mf.cbl")));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(whole.compare(0, text.size(), text), 0) << text;
    EXPECT_NE(text.find("SELECT QG-CUST"), std::string::npos);
    EXPECT_EQ(text.find("QG-ORDERS"), std::string::npos);
    EXPECT_TRUE(ks::test::ReadFileBytes(scratch_.File("QG-CUST.rdf")).empty());
}

// A run cancelled after its record-definition files were written (the
// last step of a file-I/O run): the output file and those files stay as
// they were, and no new file is left beside them.
TEST_P(WizardRunTest, CancelledRunLeavesTheFilesAsTheyWere) {
    const std::vector<cobolgen::ObjectRow> objects = SelectTables();
    settings_.TargetCompiler = 1;
    const std::string file = scratch_.File("shop.cbl");
    settings_.CobolFunctionsOuputFileName = file;
    const std::string kept = "      * the user's own program\n";
    ASSERT_TRUE(ks::test::WriteFileBytes(file, kept));
    ASSERT_TRUE(ks::test::WriteFileBytes(scratch_.File("QG-CUST.rdf"), kept));
    // 8 steps per table: the last stops the run after both .rdf files.
    RecordedSteps steps(static_cast<int>(objects.size()) * 8);
    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.Open(file, error)) << error;
    output.Write(queue_, GeneratedText(queue_, source_, nullptr, OutputKind::kFileIo, settings_,
                                       objects, &steps, &output));
    EXPECT_TRUE(steps.stopped());
    EXPECT_FALSE(output.Finish(queue_, true));
    EXPECT_EQ(QueueText(queue_), "01000 " + file +
                                     " was not written, nor the 2 files beside it: the run was "
                                     "cancelled.\n");
    EXPECT_EQ(ks::test::ReadFileBytes(file), kept);
    EXPECT_EQ(ks::test::ReadFileBytes(scratch_.File("QG-CUST.rdf")), kept);
    EXPECT_FALSE(std::filesystem::exists(scratch_.File("QG-ORDERS.rdf")));
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".new")) << entry.path();
    }
}

// A long column's field length that no COBOL field can have stops the run
// with an error naming it, never a field of another length.
TEST_P(WizardRunTest, LongFieldLengthsAtTheEdges) {
    const std::vector<cobolgen::ObjectRow> objects = SelectTables();
    ASSERT_EQ(cobolgen::LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    settings_.CobolFunctionsOuputFileName = scratch_.File("edges.cbl");
    struct Case {
        std::uint32_t char_length, binary_length;
        const char* error;  // empty: the run goes through
    };
    for (const Case& c :
         {Case{2147483647u, 1, ""},
          Case{2147483648u, 1024,
               "HY000 The LONGVARCHAR field length 2147483648 is not a length a COBOL field can "
               "have (1 to 2147483647).\n"},
          Case{1024, 0,
               "HY000 The LONGVARBINARY field length 0 is not a length a COBOL field can have (1 "
               "to 2147483647).\n"},
          Case{4294967295u, 0, "LONGVARCHAR field length 4294967295"}}) {
        settings_.LongVarCharLength = c.char_length;
        settings_.LongVarBinaryLength = c.binary_length;
        for (OutputKind kind : {OutputKind::kFileIo, OutputKind::kEmbeddedSql}) {
            const std::string text =
                GeneratedText(queue_, source_, nullptr, kind, settings_, objects);
            const std::string said = QueueText(queue_);
            if (std::string(c.error).empty()) {
                EXPECT_EQ(said, "") << c.char_length;
                EXPECT_FALSE(text.empty());
            } else {
                EXPECT_NE(said.find(c.error), std::string::npos) << said;
                EXPECT_EQ(text, "");
            }
        }
        // Scripts have no such fields.
        settings_.GenerateCreate = 1;
        EXPECT_FALSE(
            GeneratedText(queue_, source_, nullptr, OutputKind::kSqlScript, settings_, objects)
                .empty());
        EXPECT_EQ(QueueText(queue_), "");
    }
}

TEST(OutputFileOf, UnwritableFileAnswersTheReason) {
    OutputFile output;
    std::string error;
    EXPECT_FALSE(output.Open("/nonexistent-directory/p.cbl", error));
    // The reason, the file and the directory where its new text was to go.
    EXPECT_EQ(error.rfind("No such file or directory: \"/nonexistent-directory/p.cbl\"", 0), 0u)
        << error;
    EXPECT_NE(error.find("\"/nonexistent-directory/p.cbl."), std::string::npos) << error;
    EXPECT_FALSE(output.is_open());
}

INSTANTIATE_TEST_SUITE_P(Sources, WizardRunTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace ks::quickwiz
