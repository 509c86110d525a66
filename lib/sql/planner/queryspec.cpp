// Query specifications: the plan of one SELECT (or subquery, or the one-table
// query of a searched DELETE or UPDATE), the conditions each table's key
// access is derived from, and the planner's finishing stages.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/planner/keys/temptable.h"
#include "lib/sql/planner/queryspec.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::planner {

namespace {

// Whether the ON condition of `group` may restrict the rows read from
// `table`. An outer join keeps the rows of its preserved side whatever its
// ON says, so only the null-supplying table of a LEFT join is restricted by
// it; an inner join's ON restricts its own table, and, unless the join
// lies on the null-supplying side of an outer join, every table that is not
// null-supplying. A RIGHT or FULL join's ON restricts its own table in the
// pass that joins it to the rows before it; the pass of its unmatched rows
// reads the table whole. The ON condition of a unit tests its complete
// rows only: restricting its first table would change what the RIGHT or
// FULL joins inside it find unmatched.
bool OnRestricts(const DMJOIN_S* group, const DMBASETABLE_S* table) {
    if (group->boolexpr == nullptr || group->unit >= 0) {
        return false;
    }
    if (group->type == DM_JOIN_LEFT || group->type == DM_JOIN_RIGHT ||
        group->type == DM_JOIN_FULL) {
        return compiler::Holds(group->tablelist, table);
    }
    if (group->type == DM_JOIN_INNER) {
        const DMBASETABLE_S* own = compiler::FirstOf<DMBASETABLE_S>(group->tablelist);
        return compiler::Holds(group->tablelist, table) ||
               (own != nullptr && own->nullable == 0 && table->nullable == 0);
    }
    return false;
}

// Key predicates of every table: from the ON conditions that may restrict it,
// then from WHERE, which never restricts a null-supplying table (its
// predicates there test the null row, after the join).
void AccessPredicates(const Compile& c, DMQUERYPLAN_S* plan, KSLIST enclosing,
                      DMBOOLEXPR_S* where) {
    KSLIST own = plan->correlationlist;
    plan->correlationlist = enclosing;
    // The names of the query, looked up by the analysis of every table.
    ColumnNames names;
    compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* table) {
        compiler::ForEach<DMJOIN_S>(plan->leftjoinlist, [&](DMJOIN_S* group) {
            if (OnRestricts(group, table)) {
                GetAccessPredicates(c, plan, table, group->boolexpr, names);
            }
        });
        if (where != nullptr && table->nullable == 0) {
            GetAccessPredicates(c, plan, table, where, names);
        }
        SplitRangesAtZero(c, plan, table);
    });
    plan->correlationlist = own;
}

// The tables of this FROM list an AND-ed term of WHERE reads, gathered in
// `tables`. False when the term cannot be tested early: it reads a table of
// an enclosing query or a null-supplying one, holds a subquery, a
// parameter, a set function or a CASE, or names a column this walk does not
// resolve as the compiler does.
struct TermTables {
    DMQUERYPLAN_S* plan;
    std::vector<DMBASETABLE_S*> tables;

    bool Add(DMBASETABLE_S* table) {
        if (table == nullptr || table->nullable != 0) {
            return false;
        }
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
            tables.push_back(table);
        }
        return true;
    }

    bool Column(const DMCOLUMNNAME_S* name) {
        DMBASETABLE_S* found = nullptr;
        int holders = 0;
        compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* table) {
            const bool named = compiler::Given(name->tablename)
                                   ? compiler::SameName(table->name, name->tablename) &&
                                         (!compiler::Given(name->catalog) ||
                                          compiler::SameName(table->catalog, name->catalog))
                                   : true;
            if (named && table->table != nullptr &&
                DSGetColumnByNameS(nullptr, table->table, name->columnid, DBC_NTS) != nullptr) {
                found = holders++ == 0 ? table : found;
            }
        });
        return holders == 1 && Add(found);
    }

    bool Value(const DMEXPRESSION_S* expression) {
        if (expression == nullptr) {
            return true;
        }
        switch (expression->type) {
            case DM_EXPR_ADD:
            case DM_EXPR_SUBTRACT:
            case DM_EXPR_MULTIPLY:
            case DM_EXPR_DIVIDE:
            case DM_EXPR_NEGATE:
                return Value(expression->data.operation.left) &&
                       Value(expression->data.operation.right);
            case DM_EXPR_NULL:
            case DM_EXPR_USER:
            case DM_EXPR_LITERAL:
            case DM_EXPR_DATATYPE:
            case DM_EXPR_INTERVAL:
                return true;
            case DM_EXPR_COLUMN:
                return Column(expression->data.columnname);
            case DM_EXPR_FUNCTION: {
                const DMFUNCTION_S* function = expression->data.function;
                if (function != nullptr && function->argumentlist != nullptr) {
                    for (const DMEXPRESSION_S* argument : *function->argumentlist) {
                        if (!Value(argument)) {
                            return false;
                        }
                    }
                }
                return true;
            }
            default:
                return false;
        }
    }

    bool Predicate(const DMPREDICATE_S* predicate) {
        switch (predicate->type) {
            case DM_PRED_BETWEEN: {
                const DMBETWEEN_S& between = predicate->data.between;
                return Value(between.expression1) && Value(between.expression2) &&
                       Value(between.expression3);
            }
            case DM_PRED_COMPARISON: {
                const DMCOMPARISON_S& comparison = predicate->data.comparison;
                return comparison.subquery == nullptr && Value(comparison.left) &&
                       Value(comparison.right);
            }
            case DM_PRED_IN: {
                const DMIN_S& in = predicate->data.in;
                if (in.subquery != nullptr || !Value(in.expression)) {
                    return false;
                }
                if (in.valuelist != nullptr) {
                    for (const DMEXPRESSION_S* value : *in.valuelist) {
                        if (!Value(value)) {
                            return false;
                        }
                    }
                }
                return true;
            }
            case DM_PRED_LIKE:
                return Value(predicate->data.like.expression) &&
                       Value(predicate->data.like.pattern);
            case DM_PRED_NULL:
                return Value(predicate->data.null.expression);
            default:
                return false;
        }
    }

    bool Condition(const DMBOOLEXPR_S* condition) {
        if (condition == nullptr) {
            return false;
        }
        switch (condition->type) {
            case DM_BOOL_NOT:
                return Condition(condition->data.not_.operand);
            case DM_BOOL_OR:
                return Condition(condition->data.or_.left) && Condition(condition->data.or_.right);
            case DM_BOOL_AND:
                return Condition(condition->data.and_.left) &&
                       Condition(condition->data.and_.right);
            case DM_BOOL_PREDICATE:
                return condition->data.predicate != nullptr && Predicate(condition->data.predicate);
            default:
                return false;
        }
    }
};

// A block that calls each of `blocks` in order and ANDs their truth
// values, the code of the nested AND of their conditions; -1 for none.
DBCLEN CallsAnded(const Compile& c, const std::vector<DBCLEN>& blocks) {
    if (blocks.empty()) {
        return -1;
    }
    const DBCLEN start = DBCExecObjectGetCodeSizeS(c.queue, c.code());
    for (const DBCLEN block : blocks) {
        const DBCEXECINTPTR call{.i = kOpCall};
        const DBCEXECINTPTR target{.i = block};
        DBCExecObjectAddCodeS(c.queue, c.code(), &call);
        DBCExecObjectAddCodeS(c.queue, c.code(), &target);
    }
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteAndS);
    }
    SQLGenerateStopS(c.queue, c.code());
    return start;
}

// Whether a WHERE term is an equality, a bound or an IN a key's lookups
// may stand for (Analysis::ExactTerm decides).
bool MayBeKeyed(const DMBOOLEXPR_S* term) {
    const DMPREDICATE_S* p = term->type == DM_BOOL_PREDICATE ? term->data.predicate : nullptr;
    if (p == nullptr) {
        return false;
    }
    return (p->type == DM_PRED_IN && p->data.in.not_ == 0) ||
           (p->type == DM_PRED_COMPARISON && p->data.comparison.operator_ != DM_OP_NOT_EQUAL);
}

// The AND-ed terms of a WHERE one after the other (`each` of each), the
// chain walked without recursion.
template <typename Each>
void ForEachTerm(DMBOOLEXPR_S* where, Each each) {
    for (DMBOOLEXPR_S* rest = where; rest != nullptr;) {
        const bool chain = rest->type == DM_BOOL_AND;
        each(chain ? rest->data.and_.left : rest);
        rest = chain ? rest->data.and_.right : nullptr;
    }
}

// The WHERE of a lone table whose terms hold an equality, a bound or an IN: each
// term compiled on its own, so that those its key plan guarantees can be
// left out (`DMKEYEDWHERE_S`); the whole condition otherwise.
DBCLEN CompileKeyedWhere(const Compile& c, DMQUERYPLAN_S* plan, DMBOOLEXPR_S* where) {
    std::size_t count = 0;
    bool keyed_term = false;
    ForEachTerm(where, [&](const DMBOOLEXPR_S* term) {
        ++count;
        keyed_term = keyed_term || MayBeKeyed(term);
    });
    if (!keyed_term) {
        return CompileCondition(c, plan, where);
    }
    // One record holds the terms behind the header: a statement makes it
    // once, and a lookup by key is mostly the making of its statement.
    auto* keyed = static_cast<DMKEYEDWHERE_S*>(
        c.Allocate(sizeof(DMKEYEDWHERE_S) + count * sizeof(DMWHERETERM_S)));
    if (keyed == nullptr) {
        return -1;
    }
    keyed->terms = reinterpret_cast<DMWHERETERM_S*>(keyed + 1);
    keyed->count = static_cast<int>(count);
    const std::span<DMWHERETERM_S> compiled(keyed->terms, count);
    auto next = compiled.begin();
    ForEachTerm(where, [&](DMBOOLEXPR_S* term) {
        if (!c.failed()) {
            next->code = CompileCondition(c, plan, term);
            next->predicate = term->type == DM_BOOL_PREDICATE ? term->data.predicate : nullptr;
            ++next;
        }
    });
    if (c.failed()) {
        return -1;
    }
    if (count == 1) {
        keyed->whole = compiled.front().code;
    } else {
        std::vector<DBCLEN> blocks;
        for (const DMWHERETERM_S& term : compiled) {
            blocks.push_back(term.code);
        }
        keyed->whole = CallsAnded(c, blocks);
    }
    plan->keyedwhere = keyed;
    return keyed->whole;
}

// The WHERE of a query. In a join, each AND-ed term that reads only its own
// tables also becomes a conjunct for the row fetcher's early tests: then
// every term is compiled once into a block of its own, and WHERE calls them
// in order (`DMWHERETERMS_S`).
DBCLEN CompileWhere(const Compile& c, DMQUERYPLAN_S* plan, DMBOOLEXPR_S* where) {
    const DMBASETABLE_S* first = compiler::FirstOf<DMBASETABLE_S>(plan->tablelist);
    if (where != nullptr && first != nullptr && ks_lscount(plan->tablelist) == 1) {
        return CompileKeyedWhere(c, plan, where);
    }
    if (where == nullptr || first == nullptr || first->name == nullptr ||
        ks_lscount(plan->tablelist) < 2) {
        return CompileCondition(c, plan, where);
    }
    // Each term with the tables it reads; none when it cannot be tested early.
    std::vector<std::pair<DMBOOLEXPR_S*, std::vector<DMBASETABLE_S*>>> terms;
    for (DMBOOLEXPR_S* rest = where; rest != nullptr;) {
        DMBOOLEXPR_S* term = rest;
        rest = nullptr;
        if (term->type == DM_BOOL_AND) {
            rest = term->data.and_.right;
            term = term->data.and_.left;
        }
        TermTables read{plan, {}};
        if (!read.Condition(term)) {
            read.tables.clear();
        }
        terms.emplace_back(term, std::move(read.tables));
    }
    if (std::all_of(terms.begin(), terms.end(), [](const auto& t) { return t.second.empty(); })) {
        return CompileCondition(c, plan, where);
    }
    std::vector<DBCLEN> all;
    std::vector<DBCLEN> unplaced;
    for (const auto& [term, tables] : terms) {
        const DBCLEN code = CompileCondition(c, plan, term);
        if (c.failed()) {
            return -1;
        }
        all.push_back(code);
        if (tables.empty()) {
            unplaced.push_back(code);
            continue;
        }
        auto* conjunct = c.New<DMCONJUNCT_S>();
        if (conjunct == nullptr || (conjunct->tables = c.List()) == nullptr) {
            return -1;
        }
        for (DMBASETABLE_S* table : tables) {
            c.Append(conjunct->tables, table);
        }
        conjunct->code = code;
        conjunct->term = term;
        if (plan->conjunctlist == nullptr) {
            plan->conjunctlist = c.List();
        }
        c.Append(plan->conjunctlist, conjunct);
    }
    auto* split = c.New<DMWHERETERMS_S>();
    if (split == nullptr) {
        return -1;
    }
    split->whole = CallsAnded(c, all);
    split->unplaced = CallsAnded(c, unplaced);
    split->choice = c.Cell();
    plan->whereterms = split;
    return split->whole;
}

// The key that delivers the ORDER BY (0 for none), where it can: a key that
// sorts the first ordered column's negative values last is read in two
// halves of it, negative values first.
int ReadInKeyOrder(const Compile& c, DMQUERYPLAN_S* plan, int key) {
    auto* table = compiler::FirstOf<DMBASETABLE_S>(plan->tablelist);
    const auto* sort = compiler::FirstOf<DMSORTCOLUMN_S>(plan->order);
    const RESULTCOLUMN* column = sort != nullptr ? DMQueryColumnAt(plan, sort->icolumn) : nullptr;
    const DSKEY_S* ordering = table != nullptr && table->table != nullptr
                                  ? DSKeyAt(table->table, key)
                                  : nullptr;
    if (key == 0 || ordering == nullptr || column == nullptr || column->base.column == nullptr ||
        !compiler::KeySortsNegativesLast(*table->table, *ordering, *column->base.column)) {
        return key;
    }
    return SplitOrderAtZero(c, plan, table, column->base.column) ? key : 0;
}

}  // namespace

DMQUERYPLAN_S* AllocQueryPlan(const Compile& c, DMQUERYPLAN_S* outer) {
    auto* plan = c.New<DMQUERYPLAN_S>();
    if (plan == nullptr) {
        return nullptr;
    }
    plan->executed = c.Cell();
    plan->heap = c.statement->heap;
    plan->all = 1;
    plan->where = -1;
    plan->having = -1;
    plan->correlationlist = outer != nullptr ? outer->correlationlist : c.List();
    plan->tablelist = c.List();
    plan->leftjoinlist = c.List();
    plan->setfunctionlist = c.List();
    plan->referencelist = c.List();
    plan->columntable = c.Table(compiler::kColumnTableSize);
    plan->outer = outer;
    return plan;
}

namespace {

// Plans a SELECT of one level; with `columns` false its select list is
// left out (the rows are read for their table's handle alone).
DMQUERYPLAN_S* PlanSelect(const Compile& c, DMQUERYPLAN_S* outer, DMQUERY_S* query,
                          const char* mode, DESCRIPTOR* descriptor, int all, bool columns) {
    UseQueryScope(c.statement);
    DMQUERYPLAN_S* plan = AllocQueryPlan(c, outer);
    if (plan == nullptr || query == nullptr) {
        return nullptr;
    }
    plan->all = static_cast<KSBYTE_T>(all >= 0 ? all : query->all != 0);
    plan->mode = c.Copy(mode);
    KSLIST enclosing = c.List();
    DBCCopyListS(c.queue, enclosing, plan->correlationlist);

    TableReferenceList(c, plan, query);
    if (c.failed()) {
        return nullptr;
    }
    if (compiler::HasSetFunction(query->where)) {
        c.Error(compiler::kAggregatePosition);
    } else {
        plan->where = CompileWhere(c, plan, query->where);
    }
    if (c.failed()) {
        return nullptr;
    }
    if (columns) {
        SelectList(c, plan, query);
    }
    if (c.failed()) {
        return nullptr;
    }
    plan->group = GroupByClause(c, plan, query);
    plan->order = OrderByClause(c, plan, query->orderlist);
    VerifyQueryPlanConformance(c, plan);
    if (c.failed()) {
        return nullptr;
    }
    if (descriptor != nullptr && plan->columns > 0) {
        *descriptor = GetResultColumnType(DMQueryColumnAt(plan, 1));
    }
    AccessPredicates(c, plan, enclosing, query->where);
    return c.failed() ? nullptr : plan;
}

}  // namespace

DMQUERYPLAN_S* QuerySpecification(const Compile& c, DMQUERYPLAN_S* outer, DMQUERY_S* query,
                                  const char* mode, DESCRIPTOR* descriptor, int all) {
    return PlanSelect(c, outer, query, mode, descriptor, all, true);
}

DMQUERYPLAN_S* RowsToChange(const Compile& c, DMQUERY_S* query, const char* mode) {
    return PlanSelect(c, nullptr, query, mode, nullptr, -1, false);
}

}  // namespace ks::sql::planner

using ks::sql::compiler::Compile;

DMQUERYPLAN_S* DMCreateQueryPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                  SQLSTATEMENT_S* Statement, DMQUERYPLAN_S* Outer,
                                  DMQUERY_S* Query) {
    return ks::GuardEntry(
        static_cast<DMQUERYPLAN_S*>(nullptr),
        [&] {
            return ks::sql::planner::QuerySpecification(Compile{hMsgQueue, hCatalog, Statement},
                                                        Outer, Query,
                                                        ks::sql::compiler::kModeSelect, nullptr);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DMPrepareQueryS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                          DMQUERYPLAN_S* Plan, DMQUERY_S* Query) {
    using namespace ks::sql::planner;
    const Compile c{hMsgQueue, hCatalog, Statement};
    if (Plan == nullptr || Query == nullptr || c.failed()) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            // HAVING makes a query grouped too: without GROUP BY its rows
            // form one group.
            const bool grouped = Plan->group != nullptr || ks_lscount(Plan->setfunctionlist) > 0 ||
                                 Query->having != nullptr;
            if (grouped) {
                Plan->temporary = 1;
                ks::sql::planner::SetFunctionGroupTempTable(c, Plan);
            }
            if (Query->having != nullptr) {
                // With a group stage the WHERE code belongs to the dependent
                // plan, and the HAVING code takes its place.
                const DBCLEN having = CompileCondition(c, Plan, Query->having);
                (Plan->dependent != nullptr ? Plan->where : Plan->having) = having;
                if (c.failed()) {
                    return DBCGetMsgCodeS(hMsgQueue);
                }
            }
            bool staged = Plan->all == 0;
            if (Plan->order != nullptr) {
                Plan->orderkey = ks::sql::compiler::IndexSort(Plan, Query);
                Plan->orderkey = ReadInKeyOrder(c, Plan, Plan->orderkey);
                staged = staged || Plan->orderkey == 0;
            }
            if (staged) {
                Plan->temporary = 1;
                ks::sql::planner::DistinctOrderTempTable(c, Plan);
            }
            ks::sql::planner::CreateQueryResult(c, Plan);
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
