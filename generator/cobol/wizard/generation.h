// One generation run without its windows: whether its options let it
// write anything, the text of the chosen kind for the selected objects
// (written into the output file the Output page opened); the steps each
// object advances the progress bar by.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/wizard/optiontable.h"
#include "generator/cobol/wizard/outputfile.h"
#include "generator/cobol/worktables/records.h"

namespace ks::quickwiz {

// Whether the settings of `kind` let a run write anything: a script needs
// one of its statement kinds, a program long columns' field lengths a
// COBOL field can have. What stands in the way is an error in `queue`.
bool RunOptionsFit(DBCHANDLE queue, OutputKind kind, const WizardSettings& settings);

// Progress steps reserved for each object of a run of `kind`.
int StepsPerObject(OutputKind kind, const WizardSettings& settings);

// The text of `kind` for `objects`; the record-definition files of kind 1
// go to `files` (the output file, which puts them in place with the text),
// or without it are written beside the output file at once. Failures are
// reported in `queue`. `steps` (may be null) is told of each step and may
// stop the run: the text then ends after the step in hand.
std::string GeneratedText(DBCHANDLE queue, PDBSCONNECTION_S source, PDBSCONNECTION_S target,
                          OutputKind kind, const WizardSettings& settings,
                          const std::vector<cobolgen::ObjectRow>& objects,
                          cobolgen::RunSteps* steps = nullptr, cobolgen::FileSink* files = nullptr);

// The output file setting of `kind`.
const std::string& OutputFileSetting(OutputKind kind, const WizardSettings& settings);
std::string& OutputFileSetting(OutputKind kind, WizardSettings& settings);
// The editor setting of `kind`.
const std::string& EditorSetting(OutputKind kind, const WizardSettings& settings);

// The editor's command line: the editor, a blank and the file name in
// double quotes; empty when it would pass 1000 characters or the name
// holds a double quote (it could not arrive as one argument).
std::string EditorCommandLine(const std::string& editor, const std::string& file_name);

}  // namespace ks::quickwiz
