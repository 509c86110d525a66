// The program generated for other compilers, compiled with GnuCOBOL and run
// against a stand-in "KSCOBFH" (fixtures/kscobfh_stub.c): the operations
// come in order, and every descriptor field matches the table's layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generator/cobol/fileprogram.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/source_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::cobolgen;
using ks::test::ReadFileBytes;
using ks::test::WriteFileBytes;
using ks::test::cobolgen::QueueText;

// What the stand-in prints for one table: open, three reads (the third
// ends them), close.
std::string ExpectedCalls(const ObjectLayout& layout, const std::string& specification) {
    // The record length is printed twice, and both numbers are expected to be the same. The
    // organization follows from the keys: 1 for a table without a key, 2 as soon as there is one.
    // A layout of 20 bytes with three keys gives "RECLEN 20/20 ORG 2 KEYS 3".
    const std::string header =
        " VERSION 2 RECLEN " + std::to_string(layout.record_length) + "/" +
        std::to_string(layout.record_length) + " ORG " + (layout.keys.empty() ? "1" : "2") +
        " KEYS " + std::to_string(layout.keys.size()) +
        " LOCK 0 MODE F ACCESS 2 WAIT Y LANGUAGE 0 FILE ";
    std::string keys;
    // One line per key, in the layout's order. `at` throws where a key's sequence has no entry in
    // key_data_names, so an inconsistent layout ends the test instead of counting as a key of no
    // components.
    for (const KeyRow& key : layout.keys) {
        keys += "  KEY " + std::to_string(key.sequence) + " COMPONENTS " +
                std::to_string(layout.key_data_names.at(key.sequence).size()) + " UNIQUE " +
                (key.unique != 0 ? "Y" : "N") + "\n";
    }
    // The component number runs on across the keys and does not restart at each: keys of two, two
    // and one components give COMPONENT 1 to 5. All component lines follow all key lines.
    int n = 0;
    for (const ColumnLayout& column : layout.key_columns) {
        keys += "  COMPONENT " + std::to_string(++n) + " OFFSET " + std::to_string(column.offset) +
                " LENGTH " + std::to_string(column.length) + " TYPE 0\n";
    }
    std::string calls;
    // Each call repeats the whole descriptor, so a field that changes between the open and the
    // close makes the texts differ.
    for (const char* op : {"1", "18", "18", "18", "5"}) {
        calls += std::string("OP ") + op + header + specification + "\n" + keys;
    }
    return calls;
}

using CobolCallsTest = ks::test::cobolgen::SourceTest;

// Generates one program for both tables and compares all it prints with a text built from layouts
// read separately through ReadObjectLayout.
TEST_P(CobolCallsTest, DescriptorsMatchTheLayouts) {
    if (!ks::test::cobolgen::HaveCobc()) {
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
    }
    // The pattern also matches the view qg_names; the type "TABLE" leaves qg_cust and qg_orders.
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg%", "TABLE");
    ASSERT_EQ(objects.size(), 2u);
    // TargetCompiler stays as ProgramSettings leaves it. The tests that run against the real file
    // handler set kMicroFocusCompiler here instead.
    const GeneratorSettings settings = ProgramSettings("calls.cbl");
    const std::string text = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. QGCALLS.\n"
                             "       DATA DIVISION.\n" +
                             WriteFileIoProgram(queue_, source_, settings, objects);
    ASSERT_EQ(QueueText(queue_), "");
    std::string expected;
    // The expected text follows the order of `objects`, so the program must work through its
    // tables in the order they were passed.
    for (const ObjectRow& object : objects) {
        expected += ExpectedCalls(ReadObjectLayout(queue_, source_, object, settings, true),
                                  FileSpecification(object, settings.ConnectString, true));
    }
    // With -fstatic-call cobc binds the program's calls at link time, so KSCOBFH resolves to the
    // function in the C file compiled along with it, not to a module searched for at run time.
    const std::string executable = CompileProgram(
        "calls", text, "-fstatic-call '" KS_COBOLGEN_FIXTURES_DIR "/kscobfh_stub.c'");
    EXPECT_EQ(RunProgram(executable, ""), expected);
}

// Columns named like the descriptor's own names (QG-CLASH-DESC,
// QG-CLASH-KEY-1, KSCOBFH-STATUS, QG-CLASH-STATUS ...): the program still
// compiles, and its calls still match the layout.
TEST_P(CobolCallsTest, ColumnsNamedLikeTheDescriptorsNames) {
    if (!ks::test::cobolgen::HaveCobc()) {
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
    }
    for (const std::string& sql : ks::test::cobolgen::ClashTable()) {
        const ks::test::repostore::Outcome outcome = session_->Run(sql);
        ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.states;
    }
    // Without a "%" the pattern leaves out qg_clash_status, which ClashTable creates too.
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_clash", "TABLE");
    ASSERT_EQ(objects.size(), 1u);
    const GeneratorSettings settings = ProgramSettings("clash.cbl");
    const std::string program = WriteFileIoProgram(queue_, source_, settings, objects);
    ASSERT_EQ(QueueText(queue_), "");
    // The blanks around each name make it match as a whole word: " QG-CLASH-KEY-1-2 " is not found
    // inside a longer name.
    for (const char* declared :
         {" QG-CLASH-DESC-2 ", " QG-CLASH-KEY-1-2 ", " KSCOBFH-STATUS-2 ", " QG-CLASH-STATUS-2 "}) {
        EXPECT_NE(program.find(declared), std::string::npos) << declared << "\n" << program;
    }
    const std::string text = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. QGCALLS.\n"
                             "       DATA DIVISION.\n" +
                             program;
    // ExpectedCalls takes offsets, lengths and counts from the layout but no column names, so the
    // renaming must not show in the output.
    const std::string expected =
        ExpectedCalls(ReadObjectLayout(queue_, source_, objects[0], settings, true),
                      FileSpecification(objects[0], settings.ConnectString, true));
    const std::string executable = CompileProgram(
        "clash", text, "-fstatic-call '" KS_COBOLGEN_FIXTURES_DIR "/kscobfh_stub.c'");
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(RunProgram(executable, ""), expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, CobolCallsTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
