// The COBOL file-I/O program of the selected objects: with `TargetCompiler`
// 1 ordinary file statements with sqlrecio32 as the external file handler,
// else calls of "KSCOBFH" with a descriptor per table; and beside it one
// record-definition file per table. The text is a fragment without
// IDENTIFICATION DIVISION, for the user to complete.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// The program text of `objects`; their record-definition files are
// written into the directory of `CobolFunctionsOuputFileName`. Failures are
// reported in `queue`; what could be written stays.
std::string WriteFileIoProgram(DBCHANDLE queue, PDBSCONNECTION_S source,
                               const GeneratorSettings& settings,
                               const std::vector<ObjectRow>& objects);

// The two variants' texts alone.
std::string MicroFocusProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                                  const GeneratorSettings& settings,
                                  const std::vector<ObjectRow>& objects);
std::string CallingProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                               const GeneratorSettings& settings,
                               const std::vector<ObjectRow>& objects);

}  // namespace ks::cobolgen
