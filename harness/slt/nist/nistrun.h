// Running a NIST module through the engine: the schemas it needs (its own
// authorization's, the basic one, and those it names) created in a new
// catalog, their data loaded by the suite's data-load modules, and each
// test block run on the data the blocks before it committed: the dialect
// has no transactions (COMMIT WORK and ROLLBACK WORK are left out), so the
// tables a block changed after its last COMMIT WORK are emptied and loaded
// again before the next block, as the block's closing ROLLBACK WORK would
// have left them. A table a schema names like an earlier schema's table is
// created as SCHEMA_TABLE. Each PASS comment is
// judged: passed, failed, not in dialect (the list of intended
// differences), or not interpreted (a phrasing not read).
//
// The schema files lie in "../schema" beside the module's folder, with the
// run list "runsch.all"; the data-load modules and "runsql.all" beside the
// module.
#pragma once

#include <ostream>
#include <string_view>

#include "harness/slt/sltrun.h"

namespace ks::slt {

SltCounts RunNistText(std::string_view file, std::string_view text, const SltOptions& options,
                      std::ostream& report);

}  // namespace ks::slt
