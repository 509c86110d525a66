// Compiles expressions and conditions of small SELECT statements over two
// tables made from CREATE TABLE text, without executing anything.
//
// The query scope is a stand-in for query compilation: a plan of one table
// that resolves unqualified names in its own table and qualified names
// there or in an enclosing plan (which makes it correlated); a subquery is
// a plan of its FROM table whose WHERE and first select-list expression are
// compiled in place.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/containers/table.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/compiler/resultcolumn.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/machine/codelisting.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/statement.h"
#include "lib/sql/sqlservice.h"
#include "tests/parser/parser_fixture.h"
#include "tests/support/queue_records.h"

namespace ks::test {

// Every type a column can have, and a second table for subqueries.
inline constexpr const char* kTableT =
    "CREATE TABLE T (I INTEGER NOT NULL, S SMALLINT, TI TINYINT, BT BIT, D DECIMAL(10,2), "
    "N NUMERIC(8,3), R REAL, F FLOAT, DB DOUBLE, C CHAR(10), V VARCHAR(40), "
    "LV LONGVARCHAR(1000), B BINARY(4), VB VARBINARY(20), LB LONGVARBINARY(500), DT DATE, "
    "TM TIME, TS TIMESTAMP)";
// The table for subqueries shares no column name with T, so an unqualified name of T used inside a
// subquery over U cannot resolve there by accident.
inline constexpr const char* kTableU = "CREATE TABLE U (UK INTEGER NOT NULL, UW VARCHAR(300))";

// What a case compiles: a WHERE condition or a select-list expression.
enum Kind { kCondition, kExpression };

// Stands where the compiler expects a query plan. Only its address is handed over, cast by AsPlan,
// and the hooks below cast it back with AsFake. Nothing may read it as a real DMQUERYPLAN_S,
// because the two types are unrelated.
struct FakePlan {
    PDSTABLE_S table = nullptr;
    // The qualifier that column names are matched against: the correlation name if the FROM table
    // has one, else the table name.
    std::string name;
    FakePlan* outer = nullptr;
    // Set to 1 by ColumnHook on the plan where a lookup began, once the column is found in an
    // enclosing plan.
    int correlated = 0;
    // Null unless a test sets it through top(); DependentHook hands it out unchanged.
    FakePlan* dependent = nullptr;
    // Set functions in the order AppendHook received them; the plan does not free them.
    std::vector<RESULTFUNCTION*> functions;
};

inline DMQUERYPLAN_S* AsPlan(FakePlan* plan) {
    return reinterpret_cast<DMQUERYPLAN_S*>(plan);
}
inline FakePlan* AsFake(DMQUERYPLAN_S* plan) {
    return reinterpret_cast<FakePlan*>(plan);
}

class Compilation {
  public:
    // Relies on the member order: queue_ is declared before statement_, so it exists when the
    // statement context is made from it.
    Compilation() : statement_(SQLGetStatementContextS(queue_)) {
        tables_["T"] = Define(kTableT);
        tables_["U"] = Define(kTableU);
        top_.table = tables_["T"];
        top_.name = "T";
        // SubqueryHook is static and finds the tables through this pointer, so only one
        // Compilation may be in use at a time: a second one would take the pointer over, and its
        // destructor would leave it null.
        current_ = this;
        // Must be set before anything is compiled, since names and subqueries are resolved through
        // the scope. The statement keeps the address of a member, one reason why the fixture
        // cannot be copied.
        statement_->scope = &scope_;
    }
    // Releases the statement and the tables by hand while queue_ and the parse trees in requests_
    // are still alive; those are members and go only after this body.
    ~Compilation() {
        current_ = nullptr;
        SQLDestroyStatementS(queue_, statement_);
        for (auto& [name, table] : tables_) {
            DSFreeTableS(queue_, table);
        }
    }
    Compilation(const Compilation&) = delete;
    Compilation& operator=(const Compilation&) = delete;

    DBCHANDLE queue() const { return queue_; }
    SQLSTATEMENT_S* statement() const { return statement_; }
    PEXECOBJECT exec() const { return static_cast<PEXECOBJECT>(statement_->hexecobj); }
    FakePlan& top() { return top_; }
    // The code size so far. Taken before a compilation, it is the offset to give to Listing so
    // that earlier code is left out.
    DBCLEN here() const { return DBCExecObjectGetCodeSizeS(queue_, exec()); }

    // The select list's first expression of "SELECT <expression> FROM T".
    DMEXPRESSION_S* SelectExpression(const std::string& expression) {
        // The text is pasted in unchanged, so "I, S" would parse as two columns and only the first
        // be returned. The node belongs to the Request kept by Query and stays valid as long as
        // the fixture.
        DMQUERY_S* query = Query("SELECT " + expression + " FROM T");
        return query != nullptr && query->selectlist != nullptr
                   ? (*query->selectlist)[0]->expression
                   : nullptr;
    }
    // The WHERE condition of "SELECT I FROM T WHERE <condition>".
    DMBOOLEXPR_S* Condition(const std::string& condition) {
        DMQUERY_S* query = Query("SELECT I FROM T WHERE " + condition);
        return query != nullptr ? query->where : nullptr;
    }

    // Compiles the expression in the scope of T; its type in `descriptor`.
    DBCLEN Compile(const std::string& expression, DESCRIPTOR* descriptor) {
        // Every call compiles into the same statement, so code, data cells and messages of several
        // calls add up within one Compilation.
        DMEXPRESSION_S* node = SelectExpression(expression);
        EXPECT_NE(node, nullptr) << expression;
        return ks::sql::compiler::Expression(queue_, nullptr, statement_, AsPlan(&top_), node,
                                             descriptor);
    }
    // The result-column description of the expression.
    RESULTCOLUMN Describe(const std::string& expression) {
        // Goes through the descriptor of the whole expression, so a plain column and a computed
        // value are described the same way. Messages raised on the way stay in the queue for the
        // caller to check.
        DESCRIPTOR d;
        Compile(expression, &d);
        RESULTCOLUMN column{};
        SetResultColumnType(&column, &d);
        return column;
    }
    DBCLEN CompileCondition(const std::string& condition) {
        DMBOOLEXPR_S* node = Condition(condition);
        EXPECT_NE(node, nullptr) << condition;
        return ks::sql::compiler::BooleanExpression(queue_, nullptr, statement_, AsPlan(&top_),
                                                    node);
    }

    // Lets one list of cases mix conditions and expressions; the descriptor of an expression is
    // dropped.
    DBCLEN CompileAs(Kind kind, const std::string& text) {
        DESCRIPTOR d;
        return kind == kCondition ? CompileCondition(text) : Compile(text, &d);
    }

    // "STATE native text" of every message, the queue emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            texts.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
        }
        return texts;
    }
    std::string Listing(DBCLEN from) const { return ks::sql::machine::ListCode(*exec(), from); }
    const SQLPARAM* Parameter(int number) const {
        return static_cast<const SQLPARAM*>(ks_tbget(statement_->paramtable, number));
    }

  private:
    PDSTABLE_S Define(const char* text) {
        // The Request owns the parse tree and has to outlive the use of its nodes. Holding it by
        // pointer keeps its address fixed when the vector grows.
        requests_.push_back(std::make_unique<Request>(text));
        PDSTABLE_S table =
            DSGetTableFromParseTreeS(queue_, nullptr, 1, 0, requests_.back()->trees().at(0));
        EXPECT_NE(table, nullptr) << text;
        return table;
    }

    // Parses one statement and returns its query, or null if it is not a SELECT. Parser messages
    // fail the test here and are not part of Messages(), which reads only queue_.
    DMQUERY_S* Query(const std::string& text) {
        requests_.push_back(std::make_unique<Request>(text));
        const Request& request = *requests_.back();
        EXPECT_TRUE(request.parsed().messages.empty())
            << text << ": " << ::testing::PrintToString(request.parsed().messages);
        // The type is checked before data.select is read, as that member is meaningful only for a
        // SELECT tree.
        if (request.trees().empty() || request.trees()[0] == nullptr ||
            request.trees()[0]->type != SQL_TREE_SELECT) {
            return nullptr;
        }
        return request.trees()[0]->data.select->query;
    }

    // Compares names without regard to case. A null name matches nothing, not even another null.
    static bool SameName(const char* a, const char* b) {
        if (a == nullptr || b == nullptr) {
            return false;
        }
        // The casts are needed because toupper is undefined for negative char values.
        for (; *a != '\0' && *b != '\0'; ++a, ++b) {
            if (std::toupper(static_cast<unsigned char>(*a)) !=
                std::toupper(static_cast<unsigned char>(*b))) {
                return false;
            }
        }
        // The loop stops at the end of the shorter name, so the names are equal only if both end
        // here: for "T" and "TI" this compares the terminator with 'I' and gives false.
        return *a == *b;
    }

    static DSCOLUMN_S* FindColumn(PDSTABLE_S table, const char* name) {
        // Columns are numbered from 1 in the column table. A null table skips the loop and finds
        // nothing.
        for (int i = 1; table != nullptr && i <= table->columns; ++i) {
            auto* column = static_cast<DSCOLUMN_S*>(ks_tbget(table->columntable, i));
            if (SameName(column->name, name)) {
                return column;
            }
        }
        return nullptr;
    }

    // Resolves a column, reserves a cell for its value and generates the push of that cell. For a
    // name that is not found it registers a message, returns -1 and leaves the descriptor alone.
    static DBCLEN ColumnHook(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S* statement, DMQUERYPLAN_S* plan,
                             const DMCOLUMNNAME_S* name, DESCRIPTOR* descriptor,
                             RESULTCOLUMN* result) {
        FakePlan* scope = AsFake(plan);
        DSCOLUMN_S* column = nullptr;
        for (FakePlan* p = scope; p != nullptr && column == nullptr;
             p = name->tablename != nullptr ? p->outer : nullptr) {
            if (name->tablename == nullptr || SameName(name->tablename, p->name.c_str())) {
                column = FindColumn(p->table, name->columnid);
                if (column != nullptr && p != scope) {
                    scope->correlated = 1;
                }
            }
        }
        if (column == nullptr) {
            DBCRegisterMsgS(q, "42S22", -1, DBC_ERROR, "Column not found  ", name->columnid);
            return -1;
        }
        auto* exec = static_cast<PEXECOBJECT>(statement->hexecobj);
        DBCLEN cell = DBCExecObjectAddDataS(q, exec, sizeof(void*), alignof(void*));
        *descriptor =
            GetColumnType(column->sqltype, column->precision, column->scale, column->nullable);
        // A caller that needs only the type passes null. The column pointer stored here leads into
        // the table, which lives until the fixture is destroyed.
        if (result != nullptr) {
            result->base.desc.name = column->name;
            result->base.column = column;
            SetResultColumnType(result, descriptor);
        }
        return SQLGeneratePushDataS(q, exec, cell);
    }

    // Compiles the WHERE and then the first select-list expression straight into the current
    // statement, with a new plan whose outer is the enclosing one. The type of the select-list
    // expression becomes the type of the subquery.
    static DBCRETURN SubqueryHook(DBCHANDLE q, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                                  DMQUERYPLAN_S* outer, DMQUERY_S* query, int /*all*/,
                                  DMSUBQUERY_S* out) {
        auto plan = std::make_unique<FakePlan>();
        plan->outer = AsFake(outer);
        DMTABLECORR_S* from = (*query->from)[0]->data.tablecorr;
        // A correlation name replaces the table name: after FROM U X, X.UK resolves in this plan
        // and U.UK does not.
        plan->name = from->corrname != nullptr ? from->corrname : from->qualifiedname->name;
        // The map is searched with exact case, unlike column names. A name it lacks yields a null
        // table, in which FindColumn finds no column.
        plan->table = current_->tables_[from->qualifiedname->name];
        if (query->where != nullptr) {
            ks::sql::compiler::BooleanExpression(q, catalog, statement, AsPlan(plan.get()),
                                                 query->where);
        }
        ks::sql::compiler::Expression(q, catalog, statement, AsPlan(plan.get()),
                                      (*query->selectlist)[0]->expression, &out->descriptor);
        out->plan = AsPlan(plan.get());
        out->operand = plan.get();
        // Read only now, because ColumnHook sets the flag while the two parts above are compiled.
        out->correlated = plan->correlated;
        // The result holds raw pointers to the plan, so the fixture keeps it alive; moving the
        // unique_ptr does not change the plan's address.
        current_->subplans_.push_back(std::move(plan));
        return DBCGetMsgCodeS(q);
    }

    static DMQUERYPLAN_S* DependentHook(DMQUERYPLAN_S* plan) {
        return AsPlan(AsFake(plan)->dependent);
    }

    // Matches by the address of the parse node, not by its text. Null means that no function for
    // this node has been appended to the plan.
    static RESULTFUNCTION* FindHook(DMQUERYPLAN_S* plan, const DMSETFUNCTION_S* node) {
        for (RESULTFUNCTION* f : AsFake(plan)->functions) {
            if (f->base.id == node) {
                return f;
            }
        }
        return nullptr;
    }

    static DBCRETURN AppendHook(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S* plan,
                                RESULTFUNCTION* function) {
        AsFake(plan)->functions.push_back(function);
        return DBCGetMsgCodeS(q);
    }

    // The scope the statement's expressions compile in: the fake plans.
    class Scope final : public ks::sql::compiler::QueryScope {
      public:
        // The overrides only forward to the static hooks. This object holds no pointer to its
        // Compilation, which is why SubqueryHook needs current_.
        DBCLEN ColumnName(DBCHANDLE q, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                          DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name, DESCRIPTOR* descriptor,
                          RESULTCOLUMN* result) override {
            return ColumnHook(q, catalog, statement, plan, name, descriptor, result);
        }
        DBCRETURN Subquery(DBCHANDLE q, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                           DMQUERYPLAN_S* outer, DMQUERY_S* query, int all,
                           DMSUBQUERY_S* out) override {
            return SubqueryHook(q, catalog, statement, outer, query, all, out);
        }
        DMQUERYPLAN_S* DependentPlan(DMQUERYPLAN_S* plan) override { return DependentHook(plan); }
        RESULTFUNCTION* FindSetFunction(DMQUERYPLAN_S* plan, const DMSETFUNCTION_S* node) override {
            return FindHook(plan, node);
        }
        DBCRETURN AppendSetFunction(DBCHANDLE q, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                                    DMQUERYPLAN_S* plan, RESULTFUNCTION* function) override {
            return AppendHook(q, catalog, statement, plan, function);
        }
    };

    static inline Compilation* current_ = nullptr;
    Scope scope_;
    ScopedQueue queue_;
    SQLSTATEMENT_S* statement_;
    std::vector<std::unique_ptr<Request>> requests_;
    std::map<std::string, PDSTABLE_S> tables_;
    FakePlan top_;
    std::vector<std::unique_ptr<FakePlan>> subplans_;
};

}  // namespace ks::test
