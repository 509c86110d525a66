// The embedded-SQL program of the selected objects: DECLARE TABLE
// statements, host variables with null indicators, a procedure that
// connects to the source and disconnects, and optional sample sections of
// each statement kind. A fragment for a precompiler, for the user to
// complete.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// `q` quotes the names of the DECLARE TABLE statements (the target's quote
// string, a double quote without one); the column types come from TYPES.
std::string EsqlProgramText(DBCHANDLE queue, PDBSCONNECTION_S source,
                            const GeneratorSettings& settings, const std::string& q,
                            const std::vector<ObjectRow>& objects);

}  // namespace ks::cobolgen
