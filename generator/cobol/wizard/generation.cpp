// One generation run without windows: its options checked, the text of its kind, steps and labels.
#include "generator/cobol/wizard/generation.h"

#include <cstdint>

#include "generator/cobol/esqlprogram.h"
#include "generator/cobol/fileprogram.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/sqlscript.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::quickwiz {

namespace {

// Runs one generation from the wizard's settings and supplies the file and editor settings around
// it. GeneratedText first lets RunOptionsFit refuse settings that cannot work, then copies them
// into generator settings, adds the step and file receivers, and hands over to the writer of the
// chosen kind. Problems travel as messages in the queue, so an empty text has to be read together
// with it.
constexpr std::size_t kCommandLineMax = 1000;

// The lengths of long columns' fields must be lengths a COBOL field can
// have: from 1 to the largest the writers take. A length that is not is an
// error naming it, never a field of another length.
bool LongFieldLengthsFit(DBCHANDLE queue, const WizardSettings& settings) {
    bool fit = true;
    // Both lengths are checked before returning, so one run reports both errors.
    for (const auto& [name, length] : {std::pair{"LONGVARCHAR", settings.LongVarCharLength},
                                       std::pair{"LONGVARBINARY", settings.LongVarBinaryLength}}) {
        // The settings are unsigned, so 2147483648 gets this far and is refused here, as is 0.
        if (length == 0 || length > static_cast<std::uint32_t>(INT32_MAX)) {
            const std::string reason =
                std::string("The ") + name + " field length " + std::to_string(length) +
                " is not a length a COBOL field can have (1 to " + std::to_string(INT32_MAX) + ").";
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
            fit = false;
        }
    }
    return fit;
}

// A script with none of its statement kinds switched on would be an empty
// file: the run says why instead of starting.
bool ScriptHasStatements(DBCHANDLE queue, const WizardSettings& settings) {
    // Uses the step count as the test, so a new statement kind has to be counted in StepsPerObject
    // or a script of that kind alone is refused.
    if (StepsPerObject(OutputKind::kSqlScript, settings) != 0) {
        return true;
    }
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                    "A script needs one of \"Generate DECLARE statements\", \"Generate "
                    "CREATE statements\" and \"Generate CREATE INDEX statements\" set to "
                    "\"Yes\" on the Target page: nothing would be written.");
    return false;
}

}  // namespace

bool RunOptionsFit(DBCHANDLE queue, OutputKind kind, const WizardSettings& settings) {
    return kind == OutputKind::kSqlScript ? ScriptHasStatements(queue, settings)
                                          : LongFieldLengthsFit(queue, settings);
}

int StepsPerObject(OutputKind kind, const WizardSettings& settings) {
    switch (kind) {
        case OutputKind::kFileIo:
            return 8;
        case OutputKind::kEmbeddedSql:
            return settings.IncludeSqlStatements != 0 ? 3 : 2;
        case OutputKind::kSqlScript:
            // One step for each statement kind switched on, matching the Step calls SqlScriptText
            // makes per object: DECLARE and CREATE INDEX alone give 2. Constraints are written
            // inside a table statement and take no step.
            return (settings.GenerateDeclare != 0) + (settings.GenerateCreate != 0) +
                   (settings.GenerateCreateIndex != 0);
    }
    return 0;
}

std::string GeneratedText(DBCHANDLE queue, PDBSCONNECTION_S source, PDBSCONNECTION_S target,
                          OutputKind kind, const WizardSettings& settings,
                          const std::vector<cobolgen::ObjectRow>& objects,
                          cobolgen::RunSteps* steps, cobolgen::FileSink* files) {
    // Nothing is connected or written before this check; the reason for the empty result is
    // already in the queue.
    if (!RunOptionsFit(queue, kind, settings)) {
        return {};
    }
    cobolgen::GeneratorSettings run = GeneratorSettingsOf(settings);
    // Set on this run's own copy; the caller keeps ownership of both objects, which must last
    // until the writer returns.
    run.steps = steps;
    run.files = files;
    std::string text;
    switch (kind) {
        case OutputKind::kFileIo:
            text = cobolgen::WriteFileIoProgram(queue, source, run, objects);
            break;
        case OutputKind::kEmbeddedSql:
            text = cobolgen::EsqlProgramText(queue, source, run,
                                             cobolgen::TargetQuote(queue, target), objects);
            break;
        case OutputKind::kSqlScript:
            text = cobolgen::SqlScriptText(queue, source, run, cobolgen::TargetQuote(queue, target),
                                           objects);
            break;
    }
    // An empty output is never a finished run, whatever made it empty.
    if (text.empty() && !cobolgen::Stopped(run) && DBCGetMsgCodeS(queue) >= 0) {
        // Reached only without a stop and without an earlier error, so neither gets a second,
        // misleading message.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "Nothing was written: the selected objects gave no text.");
    }
    return text;
}

const std::string& OutputFileSetting(OutputKind kind, const WizardSettings& settings) {
    switch (kind) {
        case OutputKind::kEmbeddedSql:
            return settings.CobolEsqlOutputFileName;
        case OutputKind::kSqlScript:
            return settings.SqlOutputFileName;
        case OutputKind::kFileIo:
            break;
    }
    return settings.CobolFunctionsOuputFileName;
}

std::string& OutputFileSetting(OutputKind kind, WizardSettings& settings) {
    // The cast to const selects the other overload; without it this function would call itself
    // forever. Removing const from the result is allowed because the caller's settings are not
    // const.
    return const_cast<std::string&>(
        OutputFileSetting(kind, static_cast<const WizardSettings&>(settings)));
}

const std::string& EditorSetting(OutputKind kind, const WizardSettings& settings) {
    return kind == OutputKind::kSqlScript ? settings.SqlEditor : settings.CobolEditor;
}

std::string EditorCommandLine(const std::string& editor, const std::string& file_name) {
    // Only the file name is quoted, so the editor setting may carry arguments of its own.
    std::string line = editor + " \"" + file_name + "\"";
    // The blank and two quotes count too: a 20-character editor leaves room for a name of 977
    // characters, and 978 gives an empty line.
    if (line.size() > kCommandLineMax || file_name.find('"') != std::string::npos) {
        return {};
    }
    return line;
}

}  // namespace ks::quickwiz
