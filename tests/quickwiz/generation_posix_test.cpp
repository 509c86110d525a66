// The generation run the Generate page starts, without its windows: the
// wizard's settings of each kind written through the output file equal the
// expected texts of the headless writers (tests/cobolgen/golden) for the
// same inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/cobol/wizard/generation.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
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
        OutputFile output;
        std::string error;
        EXPECT_TRUE(output.Open(OutputFileSetting(kind, settings), error)) << error;
        output.Write(queue_, GeneratedText(queue_, source_, nullptr, kind, settings, SelectTables()));
        EXPECT_TRUE(output.Close(queue_));
        EXPECT_EQ(QueueText(queue_), "");
        return ks::test::ReadFileBytes(scratch_.File(file));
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

TEST(OutputFileOf, UnwritableFileAnswersTheReason) {
    OutputFile output;
    std::string error;
    EXPECT_FALSE(output.Open("/nonexistent-directory/p.cbl", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(output.is_open());
}

INSTANTIATE_TEST_SUITE_P(Sources, WizardRunTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ks::quickwiz
