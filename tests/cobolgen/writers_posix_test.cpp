// The writers over the fixture schema of each source database: the COBOL
// file-I/O program in both variants, the record-definition files and the
// SQL script, each against its expected text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generator/cobol/esqlprogram.h"
#include "generator/cobol/fileprogram.h"
#include "generator/cobol/rdffile.h"
#include "generator/cobol/sqlscript.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/golden.h"
#include "tests/cobolgen/source_fixture.h"

namespace {

using namespace ks::cobolgen;
using ks::test::cobolgen::ExpectGolden;
using ks::test::cobolgen::QueueText;

class WritersTest : public ks::test::cobolgen::SourceTest {
  protected:
    // The two tables of the fixture, selected.
    std::vector<ObjectRow> SelectTables() {
        const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg%", "TABLE");
        for (const ObjectRow& row : objects) {
            InsertSelectedObject(queue_, work_, row);
        }
        return objects;
    }
    GeneratorSettings Settings() {
        GeneratorSettings settings = ProgramSettings("program.cbl");
        settings.ConnectString = "DSN=qg_source;UID=kestrum;PWD={se;cret};Password=x";
        settings.IncludeDriverInfo = 0;
        return settings;
    }
    std::string Golden(const std::string& name) { return std::string(GetParam()) + "/" + name; }
};

TEST_P(WritersTest, FileIoProgramsAndRecordDefinitions) {
    const std::vector<ObjectRow> objects = SelectTables();
    ASSERT_EQ(objects.size(), 2u);
    GeneratorSettings settings = Settings();
    settings.TargetCompiler = kMicroFocusCompiler;
    const std::string micro_focus = WriteFileIoProgram(queue_, source_, settings, objects);
    EXPECT_EQ(QueueText(queue_), "");
    ExpectGolden(micro_focus, Golden("program_mf.cbl"));
    for (const char* rdf : {"QG-CUST.rdf", "QG-ORDERS.rdf"}) {
        ExpectGolden(ks::test::ReadFileBytes(scratch_.File(rdf)), Golden(rdf));
    }
    settings.TargetCompiler = 0;
    const std::string calling = CallingProgramText(queue_, source_, settings, objects);
    EXPECT_EQ(QueueText(queue_), "");
    ExpectGolden(calling, Golden("program_calls.cbl"));
    for (const std::string& text : {micro_focus, calling}) {
        EXPECT_EQ(text.find("se;cret"), std::string::npos);
        EXPECT_EQ(text.find("PWD"), std::string::npos);
    }
}

TEST_P(WritersTest, ScriptsToTheBuiltInTypes) {
    const std::vector<ObjectRow> objects = SelectTables();
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = Settings();
    settings.GenerateDeclare = 1;
    settings.GenerateCreate = 1;
    settings.GenerateCreateIndex = 1;
    settings.GenerateConstraints = 1;
    settings.PrefixIndexNames = 1;
    const std::string script = SqlScriptText(queue_, source_, settings, "\"", objects);
    EXPECT_EQ(QueueText(queue_), "");
    ExpectGolden(script, Golden("script.sql"));
}

TEST_P(WritersTest, EmbeddedSqlProgramWithSampleStatements) {
    const std::vector<ObjectRow> objects = SelectTables();
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = Settings();
    settings.ConnectString = "DSN=qg's source;PWD=secret";
    settings.TargetCompiler = kMicroFocusCompiler;
    settings.IncludeSqlStatements = 1;
    const std::string program = EsqlProgramText(queue_, source_, settings, "\"", objects);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_NE(program.find("             TO 'DSN=qg''s source'\n"), std::string::npos);
    // One cursor per table, each declared once and used only in its section.
    std::set<std::string> cursors;
    const std::string declare = "EXEC SQL DECLARE ";
    for (std::size_t at = program.find(declare); at != std::string::npos;
         at = program.find(declare, at + 1)) {
        const std::size_t from = at + declare.size();
        const std::string cursor = program.substr(from, program.find(' ', from) - from);
        if (program.compare(from + cursor.size(), 8, " CURSOR ") != 0) {
            continue;  // a DECLARE TABLE
        }
        EXPECT_TRUE(cursors.insert(cursor).second) << cursor << " declared twice";
        const std::size_t end = program.find(" SECTION.", from);
        for (const char* use : {"OPEN ", "FETCH ", "CLOSE "}) {
            EXPECT_LT(program.find(std::string("EXEC SQL ") + use + cursor + " ", from), end)
                << use << cursor;
        }
    }
    EXPECT_EQ(cursors.size(), objects.size());
    ExpectGolden(program, Golden("program_esql.cbl"));
}

// A view has no unique key: its sample UPDATE and DELETE carry a condition
// the user must write before any precompiler takes them, never none.
TEST_P(WritersTest, SamplesOfAnObjectWithoutAKeyNeedTheirCondition) {
    const std::vector<ObjectRow> objects = AvailableObjects(source_, "qg_names", "VIEW");
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = Settings();
    settings.IncludeSqlStatements = 1;
    const std::string program = EsqlProgramText(queue_, source_, settings, "\"", objects);
    EXPECT_EQ(QueueText(queue_), "");
    for (const char* section : {"UPDATE-QG-NAMES SECTION.", "DELETE-QG-NAMES SECTION."}) {
        const std::size_t at = program.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        const std::string statement = program.substr(at, program.find("END-EXEC.", at) - at);
        EXPECT_TRUE(statement.ends_with("\n             WHERE <Your Conditions>\n           "))
            << statement;
    }
}

// The lines of `text` from the one after the first that holds `from` up to
// the first after it that does not begin with `indent`.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& from,
                                    const std::string& indent) {
    std::vector<std::string> lines;
    std::size_t at = text.find(from);
    if (at == std::string::npos) {
        return lines;
    }
    for (at = text.find('\n', at) + 1; text.compare(at, indent.size(), indent) == 0;) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at + indent.size(), end - at - indent.size()));
        at = end + 1;
    }
    return lines;
}

// The text after the first `from` of `text` up to the end of its line.
std::string RestOfLine(const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        return "<no " + from + ">";
    }
    const std::size_t begin = at + from.size();
    return text.substr(begin, text.find('\n', begin) - begin);
}

// A table whose primary key is not its first unique index in the catalog's
// order (the catalogs list a unique index over email first): every writer
// takes the primary key, name alone, as the table's key: the program's
// RECORD KEY, the descriptor's first key, the sample statements' condition
// and the script's PRIMARY KEY.
TEST_P(WritersTest, EveryWriterTakesThePrimaryKey) {
    for (const std::string& sql : ks::test::cobolgen::PrimaryKeyTable()) {
        ASSERT_TRUE(session_->Run(sql).ok()) << sql;
    }
    const std::vector<ObjectRow> tables = AvailableObjects(source_, "kq_keys", "TABLE");
    ASSERT_EQ(tables.size(), 1u) << QueueText(queue_);
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    GeneratorSettings settings = Settings();
    settings.TargetCompiler = kMicroFocusCompiler;
    const std::string micro_focus = WriteFileIoProgram(queue_, source_, settings, tables);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(LinesAfter(micro_focus, "RECORD KEY ", std::string(22, ' ')),
              std::vector<std::string>{"NAME OF KQ-KEYS-RECORD"})
        << micro_focus;
    settings.TargetCompiler = 0;
    const std::string calling = CallingProgramText(queue_, source_, settings, tables);
    EXPECT_EQ(QueueText(queue_), "");
    // name is the record's first field: key 1 has one component at offset 0.
    EXPECT_EQ(RestOfLine(calling, "KSCOBFH-COMPONENTS PIC 9(2) VALUE "), "1.") << calling;
    EXPECT_EQ(RestOfLine(calling, "KSCOBFH-OFFSET   PIC 9(4) VALUE "), "0.") << calling;
    settings.IncludeSqlStatements = 1;
    const std::string esql = EsqlProgramText(queue_, source_, settings, "\"", tables);
    EXPECT_EQ(QueueText(queue_), "");
    // The sample DELETE (the table qualified by its schema where it has one).
    EXPECT_NE(esql.find("\"kq_keys\"\n             WHERE \"name\" = :NAME\n           END-EXEC."),
              std::string::npos)
        << esql;
    settings.GenerateCreate = 1;
    settings.GenerateConstraints = 1;
    const std::string script = SqlScriptText(queue_, source_, settings, "\"", tables);
    EXPECT_EQ(QueueText(queue_), "");
    ks::test::cobolgen::ExpectPrimaryKeyTableScript(script, "\"");
    session_->Run("DROP TABLE kq_keys");
}

TEST(RecordDefinition, UnwritableFileIsAnErrorNamingIt) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    GeneratorSettings settings;
    settings.CobolFunctionsOuputFileName = "/nonexistent-directory/program.cbl";
    PDBSCONNECTION_S work = OpenWorkDataSource(queue);
    ASSERT_NE(work, nullptr) << QueueText(queue);
    EXPECT_EQ(WriteRdfFile(queue, nullptr, {"", "cust", "TABLE", ""}, settings), DBC_ERROR);
    const std::string messages = QueueText(queue);
    EXPECT_NE(messages.find("HY000 /nonexistent-directory/CUST.rdf:  No such file"),
              std::string::npos)
        << messages;
    DropWorkTables(queue, work);
    DBCDestroyMsgQueueS(queue);
}

INSTANTIATE_TEST_SUITE_P(Sources, WritersTest, ::testing::ValuesIn(ks::test::cobolgen::kSources),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
