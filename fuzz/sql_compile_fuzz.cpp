// Feeds arbitrary text to the SQL parse entry and compiles every value
// expression and search condition of the trees that come out (select lists,
// WHERE, HAVING, SET and VALUES, subqueries in place), with every column an
// integer column. A crash, a hang, unbounded recursion or a leak is a
// finding; messages are expected.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/statement.h"
#include "lib/sql/sqlservice.h"
#include "lib/sqlparser/sqlparse.h"

namespace {

using namespace ks::sql::compiler;

// Stands for every query plan: the compiler only passes it on.
DMQUERYPLAN_S* const kPlan = reinterpret_cast<DMQUERYPLAN_S*>(static_cast<std::uintptr_t>(16));

// Declared ahead because the two call each other: Query compiles expressions, the compiler hands a
// nested subquery to the scope, and FuzzScope::Subquery comes back to Query.
void Query(DBCHANDLE q, SQLSTATEMENT_S* s, DMQUERY_S* query, DESCRIPTOR* first);

// Every column an integer column, every subquery compiled in place, every
// set function taken.
class FuzzScope final : public QueryScope {
  public:
    // The name is not looked up, so an unknown or ambiguous column cannot stop compilation here.
    // Data is reserved in the statement's exec object and a push of it is generated, which gives
    // the surrounding expression an operand.
    DBCLEN ColumnName(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S* statement, DMQUERYPLAN_S*,
                      const DMCOLUMNNAME_S*, DESCRIPTOR* descriptor, RESULTCOLUMN*) override {
        auto* exec = static_cast<PEXECOBJECT>(statement->hexecobj);
        *descriptor = GetColumnType(4, 10, 0, 1);
        return SQLGeneratePushDataS(q, exec, DBCExecObjectAddDataS(q, exec, 8, 8));
    }
    DBCRETURN Subquery(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S* s, DMQUERYPLAN_S*, DMQUERY_S* query,
                       int, DMSUBQUERY_S* out) override {
        // The subquery takes the type of its first select-list item; without a select list the
        // descriptor is left as it came.
        Query(q, s, query, &out->descriptor);
        out->plan = kPlan;
        out->operand = kPlan;
        // Returns the queue's current code, so that an error posted while compiling the nested
        // query reaches the outer expression.
        return DBCGetMsgCodeS(q);
    }
    DBCRETURN AppendSetFunction(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S*,
                                RESULTFUNCTION*) override {
        return DBCGetMsgCodeS(q);
    }
};

// `first`, if not null, receives the descriptor of the first select-list item; only Subquery asks
// for it.
void Query(DBCHANDLE q, SQLSTATEMENT_S* s, DMQUERY_S* query, DESCRIPTOR* first) {
    if (query == nullptr) {
        return;
    }
    if (query->selectlist != nullptr) {
        for (DMSUBLIST_S* item : *query->selectlist) {
            DESCRIPTOR d;
            Expression(q, nullptr, s, kPlan, item->expression, &d);
            if (item == (*query->selectlist)[0] && first != nullptr) {
                *first = d;
            }
        }
    }
    BooleanExpression(q, nullptr, s, kPlan, query->where);
    BooleanExpression(q, nullptr, s, kPlan, query->having);
}

void Tree(DBCHANDLE q, SQLSTATEMENT_S* s, SQL_PARSE_TREE_S* tree) {
    if (tree == nullptr) {
        return;
    }
    switch (tree->type) {
        case SQL_TREE_SELECT:
        case SQL_TREE_SELECT_FOR_UPDATE:
            Query(q, s, tree->data.select->query, nullptr);
            // Members are compiled one by one after the leading query; their columns are not
            // compared with each other.
            if (tree->data.select->unionlist != nullptr) {
                for (DMUNION_S* member : *tree->data.select->unionlist) {
                    Query(q, s, member->query, nullptr);
                }
            }
            break;
        case SQL_TREE_DELETE:
            BooleanExpression(q, nullptr, s, kPlan, tree->data.delete_->where);
            break;
        case SQL_TREE_UPDATE:
            if (tree->data.update->setlist != nullptr) {
                for (DMUPDATECOLUMN_S* set : *tree->data.update->setlist) {
                    DMPrepareExpressionS(q, nullptr, s, nullptr, set->expression);
                }
            }
            BooleanExpression(q, nullptr, s, kPlan, tree->data.update->where);
            break;
        case SQL_TREE_INSERT:
            if (tree->data.insert->valuelist != nullptr) {
                for (DMEXPRESSION_S* value : *tree->data.insert->valuelist) {
                    DMPrepareExpressionS(q, nullptr, s, nullptr, value);
                }
            }
            // Reached with or without a value list; Query returns at once when there is no query.
            Query(q, s, tree->data.insert->query, nullptr);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One scope can serve every input because it holds no state; being static, it outlives each
    // statement that points to it.
    static FuzzScope scope;
    std::string text(reinterpret_cast<const char*>(data), size);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(16380);
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    KSLIST trees = SQLParseS(queue, heap, stream, "IgnoreCRLF=No");
    // Parser messages must go before compiling: the scope's methods return the queue's code, and a
    // leftover parse error would look like their own failure.
    DBCFreeMsgsS(queue);
    SQLSTATEMENT_S* statement = SQLGetStatementContextS(queue);
    statement->scope = &scope;
    // No list counts as zero trees, so the loop is skipped and the cleanup below still runs.
    const int count = trees != nullptr ? ks_lscount(trees) : 0;
    for (int i = 0; i < count; ++i) {
        // The list keeps its own position: three trees are reached by FIRST, NEXT, NEXT.
        Tree(queue, statement,
             static_cast<SQL_PARSE_TREE_S*>(
                 ks_lssetpos(trees, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr)));
        // Keeps one tree's errors from being returned while the next is compiled.
        DBCFreeMsgsS(queue);
    }
    // The statement goes first, while queue and heap still exist; the stream was made on the heap
    // and is closed before it, and the queue goes last because destroying the statement needs it.
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
