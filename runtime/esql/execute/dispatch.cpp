// Runs a classified statement by its kind: each kind to its executor.
#include "runtime/esql/execute/executors.h"

namespace ks::esql {

// Sends a classified statement to the one executor for its kind and returns nothing, since the
// executors leave their outcome in the run. COMMIT and ROLLBACK share an executor and differ by
// the completion code. The kind alone decides; the other parts of the classification are read by
// the executors.
void RunStatement(Run& run, const Classification& statement) {
    switch (statement.kind) {
        case StatementKind::kClose:
            ExecuteClose(run, statement);
            break;
        case StatementKind::kCommit:
            EndTransaction(run, SQL_COMMIT);
            break;
        case StatementKind::kRollback:
            EndTransaction(run, SQL_ROLLBACK);
            break;
        case StatementKind::kConnect:
            ExecuteConnect(run, statement);
            break;
        case StatementKind::kDescribe:
            ExecuteDescribe(run, statement);
            break;
        case StatementKind::kDisconnect:
            ExecuteDisconnect(run, statement);
            break;
        case StatementKind::kExecute:
            ExecutePrepared(run, statement);
            break;
        case StatementKind::kExecuteImmediate:
            ExecuteImmediate(run, statement);
            break;
        case StatementKind::kPrepare:
            ExecutePrepare(run, statement);
            break;
        case StatementKind::kSelectInto:
            ExecuteSelectInto(run, statement);
            break;
        // Kinds without a case above, kOpen among them, are run from the text in the block.
        default:
            ExecuteOther(run, statement);
            break;
    }
}

}  // namespace ks::esql
