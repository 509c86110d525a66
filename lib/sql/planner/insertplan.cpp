// INSERT: one value (or the null value) per column of the target table, from
// a VALUES list or the result columns of a query.
#include <vector>

#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/queryspec.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::planner {

namespace {

constexpr int kValueTableSize = 300;

// Works on the value entries that CreateInsertPlan has already put in the value table, one per
// column. Named or Numbered marks a column as given, Set stores its expression, and Sequence comes
// last, because it treats each column still unmarked as omitted.
class InsertValues {
  public:
    // Column numbers start at 1, so `given_` has one slot more than the table has columns and slot
    // 0 stays unused. Its size is read through `table_`, which must therefore stay declared before
    // `given_`.
    InsertValues(const Compile& c, DMINSERTPLAN_S& plan)
        : c_(c), plan_(plan), table_(plan.basetable->table), given_(table_->columns + 1, false) {}

    // The column a list names, marked as given; null (with the message)
    // when it is missing or named twice.
    PDSCOLUMN_S Named(const char* name) {
        PDSCOLUMN_S column = DSGetColumnByNameS(nullptr, table_, name, DBC_NTS);
        if (column == nullptr) {
            c_.Error(compiler::kColumnNotFound, compiler::QuotedName(nullptr, nullptr, name),
                     "42S22");
            return nullptr;
        }
        if (given_[column->sequence]) {
            c_.Error(compiler::kInsertMismatch, name, "21S01");
            return nullptr;
        }
        given_[column->sequence] = true;
        return column;
    }
    // Neither the range nor a repeated number is tested: callers count up from 1 and stop at the
    // table's column count.
    PDSCOLUMN_S Numbered(int number) {
        given_[number] = true;
        return DSColumnAt(table_, number);
    }
    void Set(const DSCOLUMN_S* column, DBCLEN expression) {
        Value(column->sequence)->expression = expression;
    }
    // Columns without a value get the null value, and are filled first.
    void Sequence() {
        // With columns A, B, C, D and only C given, A goes to the head, then B before it, C to the
        // end and D to the head: the list reads D, B, A, C. Omitted columns thus stand in reverse
        // order, given ones in table order.
        for (int i = 1; i <= table_->columns; ++i) {
            DMINSERTVALUE_S* value = Value(i);
            if (!given_[i]) {
                value->expression = SQLGenerateCallExternalS(c_.queue, c_.code(), DMExecuteNullS);
                value->omitted = 1;
                // Each omitted column has its own short piece of code, the call that yields null
                // and this stop, so nothing else may be generated between the two.
                SQLGenerateStopS(c_.queue, c_.code());
                DBCInsertListS(c_.queue, plan_.sequencelist, KS_LS_HEAD, value);
            } else {
                c_.Append(plan_.sequencelist, value);
            }
        }
    }
    int columns() const { return table_->columns; }

  private:
    DMINSERTVALUE_S* Value(int number) {
        return static_cast<DMINSERTVALUE_S*>(ks_tbget(plan_.valuetable, number));
    }

    const Compile& c_;
    DMINSERTPLAN_S& plan_;
    const DSTABLE_S* table_;
    std::vector<bool> given_;
};

void Mismatch(const Compile& c) {
    c.Error(compiler::kInsertMismatch, {}, "21S01");
}

// Values and columns pair up in step; a list longer than the other leaves a
// value without a column or a named column without a value.
void ValueList(const Compile& c, DMINSERTTREE_S* tree, InsertValues& values) {
    const int count = tree->valuelist->size();
    const int targets =
        tree->columnidlist != nullptr ? tree->columnidlist->size() : values.columns();
    // Stops at the shorter list, so neither index runs past its end. For two columns and three
    // values, two pairs are compiled and can report their own errors before the mismatch is added
    // below.
    for (int i = 0; i < count && i < targets; ++i) {
        PDSCOLUMN_S column = tree->columnidlist != nullptr ? values.Named((*tree->columnidlist)[i])
                                                           : values.Numbered(i + 1);
        // Null means that Named has already reported the column; its value is left uncompiled and
        // the loop goes on to the next pair.
        if (column != nullptr) {
            values.Set(column, CompileColumnValue(c, nullptr, (*tree->valuelist)[i], column));
        }
    }
    if (count != targets) {
        Mismatch(c);
    }
}

void QueryColumns(const Compile& c, DMINSERTTREE_S* tree, DMQUERYPLAN_S* query,
                  InsertValues& values) {
    const int targets =
        tree->columnidlist != nullptr ? tree->columnidlist->size() : values.columns();
    // Unlike ValueList, a differing count ends the work before any column is looked up or marked.
    if (targets != query->columns) {
        Mismatch(c);
        return;
    }
    for (int i = 0; i < targets; ++i) {
        PDSCOLUMN_S column = tree->columnidlist != nullptr ? values.Named((*tree->columnidlist)[i])
                                                           : values.Numbered(i + 1);
        const RESULTCOLUMN* result = DMQueryColumnAt(query, i + 1);
        if (column == nullptr || result == nullptr) {
            continue;
        }
        // The query's result expression is used as it is; no further code is generated for the
        // column here.
        values.Set(column, result->base.expression);
        const DESCRIPTOR type = GetResultColumnType(result);
        const DESCRIPTOR target =
            GetColumnType(column->sqltype, column->precision, column->scale, column->nullable);
        CheckTypes(c.queue, &target, &type);
    }
}

SQL_ACCESS_PLAN_S* CreateInsertPlan(const Compile& c, DMINSERTTREE_S* tree) {
    UseQueryScope(c.statement);
    auto* plan = c.New<SQL_ACCESS_PLAN_S>();
    if (plan == nullptr || tree == nullptr || tree->qualifiedname == nullptr) {
        return nullptr;
    }
    plan->type = SQL_PLAN_INSERT;
    DMINSERTPLAN_S& insert = plan->data.insert;
    insert.valuetable = c.Table(kValueTableSize);
    insert.sequencelist = c.List();
    insert.basetable = LoadTargetTable(c, tree->qualifiedname, compiler::kModeInsert);
    if (insert.basetable == nullptr) {
        return nullptr;
    }
    AppendStatementTable(c, insert.basetable);
    // Value() hands out table entries without a null test, so every column number needs its entry
    // before InsertValues is used. The expression stays -1 until Set or Sequence replaces it.
    for (int i = 1; i <= insert.basetable->table->columns; ++i) {
        auto* value = c.New<DMINSERTVALUE_S>();
        if (value == nullptr) {
            return nullptr;
        }
        value->icolumn = i;
        value->expression = -1;
        ks_tbput(insert.valuetable, i, value);
    }
    InsertValues values(c, insert);
    if (tree->query != nullptr) {
        insert.query = QuerySpecification(c, nullptr, tree->query, compiler::kModeSelect, nullptr);
        DMPrepareQueryS(c.queue, c.catalog, c.statement, insert.query, tree->query);
        // QueryColumns reads the query's column count without a test, so a null query must end
        // here.
        if (insert.query == nullptr || c.failed()) {
            return nullptr;
        }
        QueryColumns(c, tree, insert.query, values);
        // The query reads the target: all its rows first, or it would
        // meet its own inserts.
        insert.materialize = ReadsTargetElsewhere(c, insert.basetable) ? 1 : 0;
    } else if (tree->valuelist != nullptr) {
        ValueList(c, tree, values);
    }
    // With neither a query nor a value list no column has been marked, and the sequence becomes a
    // whole row of null values.
    values.Sequence();
    // Errors in single columns do not stop the steps above, so one call can report several of
    // them; the plan is withheld only here.
    return c.failed() ? nullptr : plan;
}

}  // namespace

}  // namespace ks::sql::planner

SQL_ACCESS_PLAN_S* DMCreateInsertPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMINSERTTREE_S* Tree) {
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, Tree,
                                          ks::sql::planner::CreateInsertPlan);
}
