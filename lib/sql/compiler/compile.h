// Compilation of value expressions and search conditions into code for the
// statement virtual machine (lib/sql/machine), with their compile-time type.
//
// Every compile function takes the caller's queue, the catalog, the
// statement (whose exec object receives the code and whose parameter table
// receives the dynamic parameters), the query plan the expression belongs to
// (null outside a query: VALUES, SET of a positioned UPDATE) and the parse
// node. It returns the code position of the first instruction it emitted
// (-1 when it emitted none, or when the node cannot be compiled: then the
// descriptor is undefined) and leaves the result on the stack: the address
// of a DBCVALUE for a value expression, a truth value for a predicate.
// Messages go to the queue ("42000", code -1); compilation goes on so that
// several may collect, and the caller fails the statement.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sqlparser/parsetree.h"

struct SQLSTATEMENT_S;
struct DMQUERYPLAN_S;

namespace ks::sql::compiler {

// ---- value expressions ----

DBCLEN Expression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                  DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node, DESCRIPTOR* Descriptor);
DBCLEN Function(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                DMQUERYPLAN_S* Plan, DMFUNCTION_S* Node, DESCRIPTOR* Descriptor);
DBCLEN SetFunction(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                   DMQUERYPLAN_S* Plan, DMSETFUNCTION_S* Node, DESCRIPTOR* Descriptor);
DBCLEN Marker(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
              DMQUERYPLAN_S* Plan, DMMARKER_S* Node, DESCRIPTOR* Descriptor);
DBCLEN ColumnName(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                  DMQUERYPLAN_S* Plan, DMCOLUMNNAME_S* Node, DESCRIPTOR* Descriptor);
DBCLEN CaseExpression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                      DMQUERYPLAN_S* Plan, DMCASEEXPR_S* Node, DESCRIPTOR* Descriptor);
DBCLEN CaseAbbrevation(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                       DMQUERYPLAN_S* Plan, DMCASEABBR_S* Node, DESCRIPTOR* Descriptor);
DBCLEN CaseSpecification(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                         DMQUERYPLAN_S* Plan, DMCASESPEC_S* Node, DESCRIPTOR* Descriptor);

// ---- search conditions ----

DBCLEN BooleanExpression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                         DMQUERYPLAN_S* Plan, DMBOOLEXPR_S* Node);
DBCLEN Predicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                 DMQUERYPLAN_S* Plan, DMPREDICATE_S* Node);
DBCLEN BetweenPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                        DMQUERYPLAN_S* Plan, DMBETWEEN_S* Node);
DBCLEN ComparisonPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMCOMPARISON_S* Node);
DBCLEN ExistsPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                       DMQUERYPLAN_S* Plan, DMEXISTS_S* Node);
DBCLEN InPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                   DMQUERYPLAN_S* Plan, DMIN_S* Node);
DBCLEN LikePredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                     DMQUERYPLAN_S* Plan, DMLIKE_S* Node);
DBCLEN NullPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                     DMQUERYPLAN_S* Plan, DMNULL_S* Node);
DBCLEN QuantifiedPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMQUANTIFIED_S* Node);

}  // namespace ks::sql::compiler

// ---- entries for query compilation and the planner (nothing throws) ----

// One predicate (Predicate).
DBCLEN DMPreparePredicateS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMPREDICATE_S* Node);
// A value expression whose type the caller does not need.
DBCLEN DMPrepareExpressionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                            DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node);
// A value expression converted to `SqlType`: character and binary values
// only; for any other the result is -1 and nothing more is emitted.
DBCLEN DMPrepareConvertedColumnS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMEXPRESSION_S* Node, int SqlType);
