// Record-definition files: where each column lies in the COBOL record, as
// sqlrecio32 reads them.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// The text of the file: "[Fields]" and one line per column.
std::string RdfText(const std::vector<ColumnLayout>& columns);

// The directory part of `output_file`: up to and including its last path
// separator, else its last ":", else empty.
std::string OutputDirectory(const std::string& output_file);

// Writes <directory of CobolFunctionsOuputFileName><R>.rdf for `object`,
// replacing a file that exists, or hands it to the settings' `files`; a
// file that cannot be written is an error in `queue` naming the file and
// the reason. With `program`, R and the data
// names are those of the program beside it (ProgramNames); without, those
// of the table alone.
DBCRETURN WriteRdfFile(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                       const GeneratorSettings& settings, const ProgramNames* program = nullptr);

}  // namespace ks::cobolgen
