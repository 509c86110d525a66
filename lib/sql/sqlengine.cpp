// Putting the engine's layers together once per process.
#include "lib/sql/compiler/statement/accessplan.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/sqlservice.h"

void SQLInitializeEngineS() {
    static const bool initialized = [] {
        DMUsePlannerS();
        SQL_STATEMENT_PLANNER_S planner = DMGetStatementPlannerS();
        planner.get_access_plan = SQLGetAccessPlanS;
        planner.num_plan_cols = SQLNumAccessPlanColsS;
        planner.describe_plan_col = SQLDescribeAccessPlanColS;
        SQLSetStatementPlannerS(&planner);
        return true;
    }();
    (void)initialized;
}
