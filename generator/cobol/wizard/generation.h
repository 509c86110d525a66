// One generation run without its windows: the text of the chosen kind for
// the selected objects, written into the output file the Output page
// opened; the steps each object advances the progress bar by; the label of
// the object in hand.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/wizard/optiontable.h"
#include "generator/cobol/worktables/records.h"

namespace ks::quickwiz {

// The output file of a run: opened on leaving the Output page, closed when
// the run ends or the page is left again.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `name` for writing as text, replacing what it holds; on failure
    // the run-time library's text for the error.
    bool Open(const std::string& name, std::string& error);
    // Writes all of `text`; a short write or a failed close is an error in
    // `queue` naming the file and the reason.
    DBCRETURN Write(DBCHANDLE queue, const std::string& text);
    // Closes the file; false (with the reason in `queue` when one is given)
    // when what was written did not reach the file.
    bool Close(DBCHANDLE queue = nullptr);
    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

  private:
    std::FILE* file_ = nullptr;
    std::string name_;
};

// Progress steps reserved for each object of a run of `kind`.
int StepsPerObject(OutputKind kind, const WizardSettings& settings);

// "schema"."name", or "name" for an object without a schema.
std::string ObjectLabel(const cobolgen::ObjectRow& object);

// The text of `kind` for `objects`; the record-definition files of kind 1
// are written beside the output file. Failures are reported in `queue`.
// `steps` (may be null) is told of each step and may stop the run: the text
// then ends after the step in hand.
std::string GeneratedText(DBCHANDLE queue, PDBSCONNECTION_S source, PDBSCONNECTION_S target,
                          OutputKind kind, const WizardSettings& settings,
                          const std::vector<cobolgen::ObjectRow>& objects,
                          cobolgen::RunSteps* steps = nullptr);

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
