// The registered planners and executors, for the statement service's files.
#pragma once

#include "lib/dbc/types.h"
#include "lib/sql/sqlservice.h"

namespace ks::sql {

const SQL_ENGINE_SERVICES_S& EngineServices();

// "HYC00" for a step whose service is not registered, naming the step.
void ReportMissingService(DBCHANDLE queue, const char* step);

// The query of a SELECT, SELECT FOR UPDATE or UNION plan, else null.
SQL_QUERY_PLAN_S* QueryOf(const SQL_ACCESS_PLAN_S* plan);

}  // namespace ks::sql
