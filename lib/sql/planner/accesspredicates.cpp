// Access predicates from a condition: which comparisons restrict a column
// of the table to a value known before the table is read, with the code
// that pushes the value and the code that re-checks the predicate.
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/planner/searchlist.h"

namespace ks::sql::planner {

namespace {

// Classes of an expression relative to the table.
constexpr int kNone = 0;
constexpr int kColumn = 1;
constexpr int kValue = 2;

// Results of the analysis of a condition.
constexpr int kUnrestricted = 1;
constexpr int kSearchList = 2;

struct Analysis {
    const Compile& c;
    DMQUERYPLAN_S* plan;
    DMBASETABLE_S* table;

    struct Operand {
        int kind = kNone;
        PDSCOLUMN_S column = nullptr;  // kColumn
        std::vector<DMBASETABLE_S*> dependencies;
    };

    struct Found {
        DMBASETABLE_S* table = nullptr;
        PDSCOLUMN_S column = nullptr;
    };
    // Unqualified names of the query's columns (upper case), each with the
    // first table holding it; made at the first lookup.
    mutable std::unordered_map<std::string, Found> names;

    static std::string Upper(std::string_view name) {
        std::string upper(name);
        for (char& ch : upper) {
            ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        }
        return upper;
    }

    // The table a column name belongs to: a qualified one by its table's
    // name, an unqualified one as the first table of the query holding it.
    DMBASETABLE_S* GetColumnTable(const DMCOLUMNNAME_S* name, PDSCOLUMN_S* column) const {
        if (compiler::Given(name->tablename)) {
            DMBASETABLE_S* found = nullptr;
            compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
                if (found == nullptr && t->table != nullptr &&
                    compiler::SameName(t->name, name->tablename)) {
                    *column = DSGetColumnByNameS(nullptr, t->table, name->columnid, DBC_NTS);
                    found = *column != nullptr ? t : nullptr;
                }
            });
            return found;
        }
        if (names.empty()) {
            compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
                for (int i = 1; t->table != nullptr && i <= t->table->columns; ++i) {
                    PDSCOLUMN_S c = DSColumnAt(t->table, i);
                    names.try_emplace(Upper(c->name != nullptr ? c->name : ""), Found{t, c});
                }
            });
        }
        const auto at = names.find(Upper(name->columnid != nullptr ? name->columnid : ""));
        if (at == names.end()) {
            return nullptr;
        }
        *column = at->second.column;
        return at->second.table;
    }

    Operand Expression(const DMEXPRESSION_S* e) const {
        Operand result;
        if (e == nullptr) {
            return result;
        }
        switch (e->type) {
            case DM_EXPR_COLUMN: {
                PDSCOLUMN_S column = nullptr;
                DMBASETABLE_S* owner = GetColumnTable(e->data.columnname, &column);
                if (owner == table) {
                    result.kind = kColumn;
                    result.column = column;
                } else {
                    // Another table's column, or one of an enclosing query.
                    result.kind = kValue;
                    if (owner != nullptr) {
                        result.dependencies.push_back(owner);
                    }
                }
                return result;
            }
            case DM_EXPR_LITERAL:
            case DM_EXPR_MARKER:
            case DM_EXPR_NULL:
            case DM_EXPR_USER:
                result.kind = kValue;
                return result;
            case DM_EXPR_ADD:
            case DM_EXPR_SUBTRACT:
            case DM_EXPR_MULTIPLY:
            case DM_EXPR_DIVIDE:
            case DM_EXPR_NEGATE: {
                result.kind = kValue;
                for (const DMEXPRESSION_S* operand :
                     {e->data.operation.left, e->data.operation.right}) {
                    if (operand == nullptr) {
                        continue;
                    }
                    Operand o = Expression(operand);
                    if (o.kind != kValue) {
                        return {};
                    }
                    result.dependencies.insert(result.dependencies.end(), o.dependencies.begin(),
                                               o.dependencies.end());
                }
                return result;
            }
            default:
                // Functions, set functions and CASE restrict nothing.
                return result;
        }
    }

    DBCLEN Stop() const { return SQLGenerateStopS(c.queue, c.code()); }

    DBCLEN ValueBlock(DMEXPRESSION_S* value) const {
        const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, value);
        Stop();
        return start;
    }

    DBCLEN Recheck(const DMPREDICATE_S* predicate) const {
        auto* copy = c.New<DMPREDICATE_S>();
        if (copy == nullptr) {
            return -1;
        }
        *copy = *predicate;
        const DBCLEN start = DMPreparePredicateS(c.queue, c.catalog, c.statement, plan, copy);
        Stop();
        return start;
    }

    DMACCESSPREDICATE_S* AllocAccessPredicate(
        int type, PDSCOLUMN_S column, int relation,
        const std::vector<DMBASETABLE_S*>& dependencies) const {
        auto* p = c.New<DMACCESSPREDICATE_S>();
        if (p == nullptr) {
            return nullptr;
        }
        p->type = type;
        p->column = column;
        p->relation = relation;
        p->genericrel = -1;
        p->predicate = -1;
        p->dependencies = c.List();
        for (DMBASETABLE_S* d : dependencies) {
            if (!compiler::Holds(p->dependencies, d)) {
                c.Append(p->dependencies, d);
            }
        }
        p->current = c.Cell();
        p->data.code = -1;
        return p;
    }

    KSLIST One(std::initializer_list<DMACCESSPREDICATE_S*> predicates) const {
        KSLIST alternative = c.List();
        for (DMACCESSPREDICATE_S* p : predicates) {
            if (p == nullptr) {
                return nullptr;
            }
            c.Append(alternative, p);
        }
        KSLIST list = c.List();
        c.Append(list, alternative);
        return list;
    }

    // Pushes the smaller (sign -1) or larger (sign 1) of two values.
    DBCLEN GeneratePushComparedValue(DMEXPRESSION_S* a, DMEXPRESSION_S* b, int sign) const {
        const DBCLEN cellA = c.Cell();
        const DBCLEN cellB = c.Cell();
        const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, a);
        SQLGeneratePopDataS(c.queue, c.code(), cellA);
        DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, b);
        SQLGeneratePopDataS(c.queue, c.code(), cellB);
        SQLGeneratePushDataS(c.queue, c.code(), cellA);
        SQLGeneratePushDataS(c.queue, c.code(), cellB);
        SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteCompareS);
        const DBCEXECINTPTR value{.i = sign};
        SQLGeneratePushS(c.queue, c.code(), &value);
        const DBCLEN toA = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
        SQLGeneratePushDataS(c.queue, c.code(), cellB);
        const DBCLEN toEnd = SQLGenerateJumpS(c.queue, c.code(), 0);
        Target(toA);
        SQLGeneratePushDataS(c.queue, c.code(), cellA);
        Target(toEnd);
        return start;
    }

    void Target(DBCLEN jump) const {
        const DBCEXECINTPTR here{.i = DBCExecObjectGetCodeSizeS(c.queue, c.code())};
        if (jump >= 0) {
            DBCExecObjectInsertCodeS(c.queue, c.code(), jump + 1, &here);
        }
    }

    // One BETWEEN bound: column op bound, the bound the smaller or larger value.
    DMACCESSPREDICATE_S* Bound(PDSCOLUMN_S column, const DMBETWEEN_S& between, int relation,
                               int sign, const std::vector<DMBASETABLE_S*>& dependencies) const {
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_VALUE, column, relation, dependencies);
        if (p == nullptr) {
            return nullptr;
        }
        p->predicate =
            DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, between.expression1);
        GeneratePushComparedValue(between.expression2, between.expression3, sign);
        const DBCEXECINTPTR op{.i = relation};
        SQLGeneratePushS(c.queue, c.code(), &op);
        SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteComparisonS);
        Stop();
        p->data.code = GeneratePushComparedValue(between.expression2, between.expression3, sign);
        Stop();
        return p;
    }

    static int Mirrored(int op) {
        switch (op) {
            case DM_OP_LESS:
                return DM_REL_GT;
            case DM_OP_LESS_EQUAL:
                return DM_REL_GE;
            case DM_OP_GREATER:
                return DM_REL_LT;
            case DM_OP_GREATER_EQUAL:
                return DM_REL_LE;
            default:
                return DM_REL_EQ;
        }
    }

    static void Join(std::vector<DMBASETABLE_S*>& into, const std::vector<DMBASETABLE_S*>& from) {
        into.insert(into.end(), from.begin(), from.end());
    }

    int Comparison(const DMPREDICATE_S* node, KSLIST* list) const {
        const DMCOMPARISON_S& cmp = node->data.comparison;
        if (cmp.operator_ == DM_OP_NOT_EQUAL || cmp.subquery != nullptr) {
            return kUnrestricted;
        }
        const Operand left = Expression(cmp.left);
        const Operand right = Expression(cmp.right);
        int relation = 0;
        const Operand* column = nullptr;
        const Operand* value = nullptr;
        DMEXPRESSION_S* valuenode = nullptr;
        if (left.kind == kColumn && right.kind == kValue) {
            relation = cmp.operator_;
            column = &left;
            value = &right;
            valuenode = cmp.right;
        } else if (left.kind == kValue && right.kind == kColumn) {
            relation = Mirrored(cmp.operator_);
            column = &right;
            value = &left;
            valuenode = cmp.left;
        } else {
            return kUnrestricted;
        }
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_VALUE, column->column, relation, value->dependencies);
        if (p == nullptr) {
            return kUnrestricted;
        }
        p->predicate = Recheck(node);
        p->data.code = ValueBlock(valuenode);
        *list = One({p});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    int Between(const DMPREDICATE_S* node, KSLIST* list) const {
        const DMBETWEEN_S& between = node->data.between;
        const Operand tested = Expression(between.expression1);
        const Operand low = Expression(between.expression2);
        const Operand high = Expression(between.expression3);
        // The forms with the column as a bound give no key range here.
        if (tested.kind != kColumn || low.kind != kValue || high.kind != kValue) {
            return kUnrestricted;
        }
        std::vector<DMBASETABLE_S*> dependencies = low.dependencies;
        Join(dependencies, high.dependencies);
        if (between.not_ == 0) {
            *list = One({Bound(tested.column, between, DM_REL_GE, -1, dependencies),
                         Bound(tested.column, between, DM_REL_LE, 1, dependencies)});
        } else {
            *list =
                SearchListOr(c, One({Bound(tested.column, between, DM_REL_LT, -1, dependencies)}),
                             One({Bound(tested.column, between, DM_REL_GT, 1, dependencies)}));
        }
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    int InList(const DMPREDICATE_S* node, KSLIST* list) const {
        const DMIN_S& in = node->data.in;
        const Operand tested = Expression(in.expression);
        if (in.not_ != 0 || in.subquery != nullptr || in.valuelist == nullptr ||
            tested.kind != kColumn) {
            return kUnrestricted;
        }
        std::vector<DMBASETABLE_S*> dependencies;
        for (const DMEXPRESSION_S* value : *in.valuelist) {
            const Operand o = Expression(value);
            if (o.kind != kValue) {
                return kUnrestricted;
            }
            Join(dependencies, o.dependencies);
        }
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_LIST, tested.column, DM_REL_EQ, dependencies);
        if (p == nullptr) {
            return kUnrestricted;
        }
        p->predicate = Recheck(node);
        p->data.list = c.List();
        for (DMEXPRESSION_S* value : *in.valuelist) {
            auto* code = c.New<DBCLEN>();
            if (code == nullptr) {
                return kUnrestricted;
            }
            *code = ValueBlock(value);
            c.Append(p->data.list, code);
        }
        *list = One({p});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    int IsNull(const DMPREDICATE_S* node, KSLIST* list) const {
        const Operand tested = Expression(node->data.null.expression);
        if (node->data.null.not_ != 0 || tested.kind != kColumn) {
            return kUnrestricted;
        }
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_VALUE, tested.column, DM_REL_EQ, {});
        if (p == nullptr) {
            return kUnrestricted;
        }
        p->predicate = Recheck(node);
        p->data.code = SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteNullS);
        Stop();
        *list = One({p});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    int Predicate(const DMPREDICATE_S* node, KSLIST* list) const {
        switch (node->type) {
            case DM_PRED_COMPARISON:
                return Comparison(node, list);
            case DM_PRED_BETWEEN:
                return Between(node, list);
            case DM_PRED_IN:
                return InList(node, list);
            case DM_PRED_NULL:
                return IsNull(node, list);
            default:
                // LIKE, EXISTS and the quantified subqueries restrict nothing.
                return kUnrestricted;
        }
    }

    // Chains of AND and OR are right-nested and may be long: they are
    // walked with a loop, each term analysed on its own.
    int BooleanExpression(const DMBOOLEXPR_S* node, KSLIST* list) const {
        if (node == nullptr) {
            return kUnrestricted;
        }
        switch (node->type) {
            case DM_BOOL_PREDICATE:
                return node->data.predicate != nullptr ? Predicate(node->data.predicate, list)
                                                       : kUnrestricted;
            case DM_BOOL_NOT: {
                KSLIST ignored = nullptr;
                return BooleanExpression(node->data.not_.operand, &ignored) == kNone
                           ? kNone
                           : kUnrestricted;
            }
            case DM_BOOL_OR: {
                KSLIST result = nullptr;
                for (const DMBOOLEXPR_S* term = node; term != nullptr;) {
                    const bool chain = term->type == DM_BOOL_OR;
                    KSLIST part = nullptr;
                    if (BooleanExpression(chain ? term->data.or_.left : term, &part) !=
                        kSearchList) {
                        return kUnrestricted;
                    }
                    result = result == nullptr ? part : SearchListOr(c, result, part);
                    term = chain ? term->data.or_.right : nullptr;
                }
                *list = result;
                return kSearchList;
            }
            case DM_BOOL_AND: {
                // x AND (y AND z): the terms' lists combined from the right.
                std::vector<KSLIST> parts;
                for (const DMBOOLEXPR_S* term = node; term != nullptr;) {
                    const bool chain = term->type == DM_BOOL_AND;
                    KSLIST part = nullptr;
                    if (BooleanExpression(chain ? term->data.and_.left : term, &part) ==
                        kSearchList) {
                        parts.push_back(part);
                    }
                    term = chain ? term->data.and_.right : nullptr;
                }
                if (parts.empty()) {
                    return kUnrestricted;
                }
                KSLIST result = parts.back();
                for (auto part = parts.rbegin() + 1; part != parts.rend(); ++part) {
                    result = SearchListAnd(c, *part, result);
                }
                *list = result;
                return kSearchList;
            }
            default:
                return kUnrestricted;
        }
    }
};

}  // namespace

void GetAccessPredicates(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                         DMBOOLEXPR_S* condition) {
    if (plan == nullptr || table == nullptr || table->table == nullptr || table->table->keys < 1) {
        return;
    }
    KSLIST list = nullptr;
    if (Analysis{c, plan, table, {}}.BooleanExpression(condition, &list) != kSearchList) {
        return;
    }
    table->searchlist =
        ks_lscount(table->searchlist) > 0 ? SearchListAnd(c, table->searchlist, list) : list;
}

}  // namespace ks::sql::planner
