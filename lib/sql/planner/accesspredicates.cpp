// Access predicates from a condition: which comparisons restrict a column
// of the table to a value known before the table is read, with the code
// that pushes the value and the code that re-checks the predicate.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbclist.h"
#include "lib/sql/compiler/codegen/subquery.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/subquery.h"
#include "lib/sql/planner/searchlist.h"

namespace ks::sql::planner {

namespace {

// Classes of an expression relative to the table.
constexpr int kNone = 0;
// A column of the analysed table itself, so its content is known only once a row has been read. It
// can be the restricted side of a predicate, but not the value it is compared with.
constexpr int kColumn = 1;
// Computable without a row of the analysed table. It may still need the current rows of other
// tables of the query, and those are then listed in Operand::dependencies.
constexpr int kValue = 2;

// Results of the analysis of a condition.
constexpr int kUnrestricted = 1;
// The one result after which a caller may use the list it passed in. After kUnrestricted that list
// can be null or untouched, so the result has to be tested first.
constexpr int kSearchList = 2;

// Analyses one condition for one table. The methods are const only toward these members: they
// append blocks to the statement's code and may add pseudo-columns to the table's definition. A
// block is named by the position where it starts and ends with a stop. Where an allocation for a
// predicate fails, the term is reported as kUnrestricted.
struct Analysis {
    const Compile& c;
    DMQUERYPLAN_S* plan;
    DMBASETABLE_S* table;

    // The class of an expression with what belongs to it: the column for kColumn, the tables for
    // kValue. The same table may appear several times in dependencies; AllocAccessPredicate drops
    // the repeats.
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

    // Changes the letters a to z only and leaves every other byte as it is. Filling and searching
    // the name map must both go through it, or equal names would not meet.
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
                // ForEach visits every table, so the test of `found` keeps the first match and
                // stops later tables from overwriting *column.
                if (found == nullptr && t->table != nullptr &&
                    compiler::SameName(t->name, name->tablename)) {
                    *column = DSGetColumnByNameS(nullptr, t->table, name->columnid, DBC_NTS);
                    // A table of the right name that lacks the column does not end the search; a
                    // later one of the same name may still hold it.
                    found = *column != nullptr ? t : nullptr;
                }
            });
            return found;
        }
        // Filled once per analysis, so a pseudo-column that DeriveColumn adds afterwards is not
        // found through this map.
        if (names.empty()) {
            compiler::ForEach<DMBASETABLE_S>(plan->tablelist, [&](DMBASETABLE_S* t) {
                for (int i = 1; t->table != nullptr && i <= t->table->columns; ++i) {
                    PDSCOLUMN_S c = DSColumnAt(t->table, i);
                    // try_emplace leaves an existing entry alone, which is what makes the first
                    // table win: with ID in the first and third table of the list, ID means the
                    // first one's.
                    names.try_emplace(Upper(c->name != nullptr ? c->name : ""), Found{t, c});
                }
            });
        }
        const auto at = names.find(Upper(name->columnid != nullptr ? name->columnid : ""));
        if (at == names.end()) {
            // Not an error: Expression takes a name without a table here as a column of an
            // enclosing query, hence as a value.
            return nullptr;
        }
        *column = at->second.column;
        return at->second.table;
    }

    // ---- scalar functions ----

    // An integer known at compile time: literals and arithmetic over them, a
    // double literal truncated, division only by a value that is not 0.
    static bool GetIntegerValue(const DMEXPRESSION_S* e, long long* value) {
        if (e == nullptr) {
            return false;
        }
        if (e->type == DM_EXPR_LITERAL && e->data.value != nullptr) {
            const DBCVALUE& v = *e->data.value;
            if (v.type == DBC_VALUE_INTEGER) {
                *value = v.data.i;
                return true;
            }
            // The range keeps the cast defined, and a NaN fails both comparisons. The cast
            // truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
            if (v.type == DBC_VALUE_DOUBLE && v.data.f > -1e15 && v.data.f < 1e15) {
                *value = static_cast<long long>(v.data.f);
                return true;
            }
            return false;
        }
        long long left = 0;
        long long right = 0;
        if (e->type == DM_EXPR_NEGATE) {
            if (!GetIntegerValue(e->data.operation.left, &left)) {
                return false;
            }
            *value = -left;
            return true;
        }
        // Relies on the binary operators lying together between DM_EXPR_ADD and DM_EXPR_DIVIDE;
        // the switch below takes whatever is not one of its three named cases as a division.
        if (e->type < DM_EXPR_ADD || e->type > DM_EXPR_DIVIDE ||
            !GetIntegerValue(e->data.operation.left, &left) ||
            !GetIntegerValue(e->data.operation.right, &right)) {
            return false;
        }
        // Operands stay far below the limits of the type: key offsets.
        constexpr long long kLimit = 1LL << 31;
        // With both operands inside plus or minus 2^31 a product stays within 2^62, so none of the
        // operations below can overflow. A larger result may be returned, but it is refused as an
        // operand of the next operation up.
        if (left <= -kLimit || left >= kLimit || right <= -kLimit || right >= kLimit) {
            return false;
        }
        switch (e->type) {
            case DM_EXPR_ADD:
                *value = left + right;
                return true;
            case DM_EXPR_SUBTRACT:
                *value = left - right;
                return true;
            case DM_EXPR_MULTIPLY:
                *value = left * right;
                return true;
            default:
                if (right == 0) {
                    return false;
                }
                *value = left / right;
                return true;
        }
    }

    // Accepts only text without an indicator and at a known offset, so that the n-th byte of the
    // text is the n-th byte from the column's offset in the record. The arithmetic of Substring
    // and DeriveColumn rests on that.
    static bool IsFixedText(const DSCOLUMN_S& column) {
        return (column.sqltype == 1 || column.sqltype == 12 || column.sqltype == -1) &&
               column.nativetype == DS_NATIVE_TEXT && column.indicator == 0 && column.offset >= 0;
    }

    // Whether the record byte at `offset` lies in a component of a key.
    bool InKey(DBCLEN offset) const {
        // Looks at every component of every key, not just the leading ones. Ranges are half open:
        // a component at offset 10 of length 5 holds the bytes 10 to 14.
        for (int k = 1; k <= table->table->keys; ++k) {
            const DSKEY_S* key = DSKeyAt(table->table, k);
            for (int i = 1; key != nullptr && i <= key->components; ++i) {
                const DSCOMPONENT* part = DSComponentAt(key, i);
                if (part != nullptr && offset >= part->offset &&
                    offset < part->offset + part->length) {
                    return true;
                }
            }
        }
        return false;
    }

    // A pseudo-column over `length` bytes of `column` from `displacement`,
    // added behind the table's columns under a name no column has.
    PDSCOLUMN_S DeriveColumn(const DSCOLUMN_S& column, DBCLEN displacement, DBCLEN length) const {
        // The column is added to the definition the plan uses for this table, whose column count
        // therefore grows with each call that succeeds.
        PDSTABLE_S definition = table->table;
        PDSCOLUMN_S derived = DSCopyColumnS(c.queue, definition->heap, &column);
        if (derived == nullptr) {
            return nullptr;
        }
        // Long names are cut to 200 characters before the suffix is added, which keeps the new
        // name bounded.
        const std::string base =
            std::string(column.name != nullptr ? column.name : "").substr(0, 200);
        std::string name;
        // Ends at the first free name, since a table has finitely many columns. In a table of 7
        // columns CODE gives CODE__8, or CODE__9 if the former is taken.
        for (int n = definition->columns + 1;; ++n) {
            name = base + "__" + std::to_string(n);
            if (DSGetColumnByNameS(nullptr, definition, name.c_str(), DBC_NTS) == nullptr) {
                break;
            }
        }
        // The name goes on the definition's heap because the column outlives this function and the
        // local string does not. The extra byte is for the terminating NUL.
        auto* text = static_cast<KSTCHAR_T*>(DBCAllocS(c.queue, definition->heap, name.size() + 1));
        if (text == nullptr) {
            DSFreeColumnS(c.queue, derived);
            return nullptr;
        }
        std::memcpy(text, name.c_str(), name.size() + 1);
        DBCFreeS(derived->name);
        derived->name = text;
        // Relative to the source column: one at offset 20 with displacement 2 and length 3 yields
        // the record bytes 22 to 24.
        derived->offset = column.offset + displacement;
        derived->length = length;
        derived->precision = length;
        // Blank bytes within the column are text, not the column's null.
        derived->nullable = 0;
        derived->nulldefault = 0;
        // Until the insertion succeeds the column belongs to this function, so each failure path
        // after the copy has to free it.
        if (DSInsertColumnS(c.queue, definition, definition->columns + 1, derived) < 0) {
            DSFreeColumnS(c.queue, derived);
            return nullptr;
        }
        return derived;
    }

    // SUBSTRING(column, start, length) over bytes of a key: the column of
    // those bytes, when it holds text byte for byte.
    Operand Substring(const DMFUNCTION_S& f, const Operand& text) const {
        Operand result;
        long long start = 0;
        long long length = 0;
        const auto& args = *f.argumentlist;
        // Start and length must be known now, because the pseudo-column gets a fixed place in the
        // record. A start given by a marker or by another column leaves the result at kNone, and
        // the comparison then restricts nothing.
        if (f.arguments != 3 || text.column == nullptr || !IsFixedText(*text.column) ||
            !GetIntegerValue(args[1], &start) || !GetIntegerValue(args[2], &length)) {
            return result;
        }
        // start counts from 1. For a column of length 10, start 3 and length 4 cover the bytes at
        // 2 to 5 and pass, while start 8 and length 4 would end at 11 and are refused. Only the
        // first byte is looked up in the keys; the substring may run past the component it starts
        // in.
        if (start < 1 || length < 1 || start - 1 + length > text.column->length ||
            !InKey(text.column->offset + static_cast<DBCLEN>(start) - 1)) {
            return result;
        }
        PDSCOLUMN_S derived =
            DeriveColumn(*text.column, static_cast<DBCLEN>(start - 1), static_cast<DBCLEN>(length));
        if (derived != nullptr) {
            // Set whatever accepted type the source column had. The result still satisfies
            // IsFixedText, so a SUBSTRING of a SUBSTRING comes through here again and the
            // displacements add up.
            derived->sqltype = 1;
            result.kind = kColumn;
            result.column = derived;
        }
        return result;
    }

    // A function of values is a value, but for those whose value may change
    // between two evaluations or that the key cannot use; SUBSTRING of a key
    // column is a column of its own.
    Operand Function(const DMFUNCTION_S& f) const {
        // The functions listed give kNone, even when all their arguments are values, so a
        // comparison with one of them never becomes an access predicate.
        switch (f.type) {
            case DM_FN_INSERT:
            case DM_FN_LOCATE:
            case DM_FN_REPLACE:
            case DM_FN_RAND:
            case DM_FN_CURRENT_DATE:
            case DM_FN_CURRENT_TIME:
            case DM_FN_CURRENT_TIMESTAMP:
            case DM_FN_AS_CHAR:
            case DM_FN_OCCURRENCES:
                return {};
            default:
                break;
        }
        Operand result;
        result.kind = kValue;
        if (f.argumentlist == nullptr || f.arguments < 1) {
            return result;
        }
        bool first = true;
        for (const DMEXPRESSION_S* argument : *f.argumentlist) {
            Operand o = Expression(argument);
            // Only the first argument may be the table's column, and only for SUBSTRING. Substring
            // then judges the remaining arguments itself, so the loop is left at once.
            if (first && o.kind == kColumn && f.type == DM_FN_SUBSTRING) {
                return Substring(f, o);
            }
            first = false;
            // Any other use of the table's own column, such as a function wrapped around it,
            // depends on the row being looked for and cannot supply a value for the key.
            if (o.kind != kValue) {
                return {};
            }
            Join(result.dependencies, o.dependencies);
        }
        return result;
    }

    // Classifies an expression by walking it, without generating code for it. Null and unhandled
    // nodes come back as kNone, on which no caller builds a predicate. Calling it on a SUBSTRING
    // can add a pseudo-column to the table.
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
                    // Only tables of this plan become dependencies. A name found in none of them
                    // leaves the list empty.
                    if (owner != nullptr) {
                        result.dependencies.push_back(owner);
                    }
                }
                return result;
            }
            // A marker counts as a value although its content is unknown at compile time: the
            // predicate stores code that pushes the value, not the value itself.
            case DM_EXPR_LITERAL:
            case DM_EXPR_MARKER:
            case DM_EXPR_NULL:
            case DM_EXPR_USER:
            case DM_EXPR_DATATYPE:
            case DM_EXPR_INTERVAL:
                result.kind = kValue;
                return result;
            case DM_EXPR_FUNCTION:
                return e->data.function != nullptr ? Function(*e->data.function) : result;
            case DM_EXPR_ADD:
            case DM_EXPR_SUBTRACT:
            case DM_EXPR_MULTIPLY:
            case DM_EXPR_DIVIDE:
            case DM_EXPR_NEGATE: {
                result.kind = kValue;
                for (const DMEXPRESSION_S* operand :
                     {e->data.operation.left, e->data.operation.right}) {
                    // A negation uses only its left operand, as in GetIntegerValue, so an absent
                    // one is passed over.
                    if (operand == nullptr) {
                        continue;
                    }
                    Operand o = Expression(operand);
                    // Arithmetic over the table's column is not solved for the column: c + 1 = 5
                    // gives no restriction c = 4.
                    if (o.kind != kValue) {
                        return {};
                    }
                    result.dependencies.insert(result.dependencies.end(), o.dependencies.begin(),
                                               o.dependencies.end());
                }
                return result;
            }
            default:
                // Set functions and CASE restrict nothing.
                return result;
        }
    }

    DBCLEN Stop() const { return SQLGenerateStopS(c.queue, c.code()); }

    // Compiles the expression as a block of its own and returns its start. The stop must follow
    // directly, or running the block would go on into whatever code is generated next.
    DBCLEN ValueBlock(DMEXPRESSION_S* value) const {
        const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, value);
        Stop();
        return start;
    }

    // The tables a subquery compiled here registers by name are those of
    // one more copy of a subquery already compiled: they are forgotten
    // after it, so that the next copy does not find them taken.
    class OwnCorrelations {
      public:
        OwnCorrelations(const Compile& c, DMQUERYPLAN_S* plan)
            : plan_(plan), saved_(plan->correlationlist) {
            // The compilation works on a copy of the list, so names registered meanwhile never
            // reach the saved one. Putting the old pointer back is then enough to forget them.
            plan_->correlationlist = c.List();
            DBCCopyListS(c.queue, plan_->correlationlist, saved_);
        }
        // Restores on every way out of the scope, so an object of this class has to be declared
        // before the compilation it guards and live until that is done.
        ~OwnCorrelations() { plan_->correlationlist = saved_; }
        OwnCorrelations(const OwnCorrelations&) = delete;
        OwnCorrelations& operator=(const OwnCorrelations&) = delete;

      private:
        DMQUERYPLAN_S* plan_;
        KSLIST saved_;
    };

    // Compiles the whole predicate into a block of its own. The preparation gets a copy of the
    // node, so what it writes into the node's own fields does not reach the condition; the
    // expressions below are still shared. Returns -1, meaning no block, if the copy cannot be
    // allocated.
    DBCLEN Recheck(const DMPREDICATE_S* predicate) const {
        auto* copy = c.New<DMPREDICATE_S>();
        if (copy == nullptr) {
            return -1;
        }
        *copy = *predicate;
        const OwnCorrelations scope(c, plan);
        const DBCLEN start = DMPreparePredicateS(c.queue, c.catalog, c.statement, plan, copy);
        Stop();
        return start;
    }

    // Makes a predicate with no code yet: the block positions stay at -1 until the caller fills
    // them in. Each predicate gets a cell of its own for the value in use.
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
            // Joined operand lists can name a table more than once: a value b.x + b.y arrives with
            // b twice and is stored with b once.
            if (!compiler::Holds(p->dependencies, d)) {
                c.Append(p->dependencies, d);
            }
        }
        p->current = c.Cell();
        // data is a union, so this holds for the types that keep a code position; InList replaces
        // it with its list of positions.
        p->data.code = -1;
        return p;
    }

    // Builds a search list of one alternative in which all the given predicates must hold. One
    // null among them makes the whole result null, so callers can pass allocation results straight
    // in and a BETWEEN never survives with just one of its bounds.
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

    // Computes a and b into the cells and pushes their comparison (-1, 0,
    // 1); the start of the code.
    DBCLEN GenerateCompare(DMEXPRESSION_S* a, DMEXPRESSION_S* b, DBCLEN cellA, DBCLEN cellB) const {
        // Generates no stop, so the caller can go on with the result on the stack. The values are
        // kept in cells because GeneratePushComparedValue needs one of them again after the
        // comparison has used them up.
        const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, a);
        SQLGeneratePopDataS(c.queue, c.code(), cellA);
        DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, b);
        SQLGeneratePopDataS(c.queue, c.code(), cellB);
        SQLGeneratePushDataS(c.queue, c.code(), cellA);
        SQLGeneratePushDataS(c.queue, c.code(), cellB);
        SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteCompareS);
        return start;
    }

    // Pushes the smaller (sign -1) or larger (sign 1) of two values.
    DBCLEN GeneratePushComparedValue(DMEXPRESSION_S* a, DMEXPRESSION_S* b, int sign) const {
        const DBCLEN cellA = c.Cell();
        const DBCLEN cellB = c.Cell();
        const DBCLEN start = GenerateCompare(a, b, cellA, cellB);
        // The sign is compared with the result of comparing a with b. For a = 9 and b = 4 the
        // result is 1: sign 1 jumps to the push of a and gives 9, sign -1 falls through to b and
        // gives 4. For equal values the result 0 matches neither sign and b is pushed, which is
        // the same value.
        const DBCEXECINTPTR value{.i = sign};
        SQLGeneratePushS(c.queue, c.code(), &value);
        const DBCLEN toA = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
        SQLGeneratePushDataS(c.queue, c.code(), cellB);
        // Without this jump the path that pushed b would run on and push a as well, leaving two
        // values on the stack.
        const DBCLEN toEnd = SQLGenerateJumpS(c.queue, c.code(), 0);
        Target(toA);
        SQLGeneratePushDataS(c.queue, c.code(), cellA);
        Target(toEnd);
        return start;
    }

    // Points an earlier forward jump, generated with 0 as its destination, at the next instruction
    // to be generated. The destination is the cell after the jump instruction, hence jump + 1. It
    // must be called just before the code to land on is generated. A negative position stands for
    // no jump and is passed over.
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
        // Each bound re-checks only its own half of the BETWEEN, so the block is built by hand
        // instead of with Recheck. The comparison expects the tested expression, the bound and the
        // relation on the stack in that order.
        p->predicate =
            DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, between.expression1);
        GeneratePushComparedValue(between.expression2, between.expression3, sign);
        const DBCEXECINTPTR op{.i = relation};
        SQLGeneratePushS(c.queue, c.code(), &op);
        SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteComparisonS);
        Stop();
        // The bound is generated a second time because this block and the re-check run
        // independently and neither can rely on the other's cells.
        p->data.code = GeneratePushComparedValue(between.expression2, between.expression3, sign);
        Stop();
        return p;
    }

    // Turns value op column into column op value: 5 < c becomes c > 5. Equality reads the same
    // both ways, and Comparison has sorted out not-equal before calling this.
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
        // Not-equal excludes a single value and gives neither a value to look up nor one bound to
        // start or stop at.
        if (cmp.operator_ == DM_OP_NOT_EQUAL) {
            return kUnrestricted;
        }
        if (cmp.subquery != nullptr) {
            return WithSubquery(node, cmp.left, cmp.operator_, cmp.subquery, kScalar, list);
        }
        const Operand left = Expression(cmp.left);
        const Operand right = Expression(cmp.right);
        int relation = 0;
        const Operand* column = nullptr;
        const Operand* value = nullptr;
        DMEXPRESSION_S* valuenode = nullptr;
        // One side must be the table's column and the other a value. Two columns of the same
        // table, or two values, say nothing about where in a key to look.
        if (left.kind == kColumn && right.kind == kValue) {
            // The operator is stored as the relation unchanged, so the DM_OP_* and DM_REL_*
            // numbers of the ordering comparisons and of equality have to agree. WithSubquery
            // depends on this too.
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
        if (between.not_ == 0 && tested.kind == kValue && low.kind != high.kind &&
            (low.kind == kColumn || high.kind == kColumn) &&
            (low.kind == kValue || high.kind == kValue)) {
            return BoundBetween(node, tested, low.kind == kColumn ? low : high,
                                low.kind == kColumn ? between.expression3 : between.expression2,
                                low.kind == kColumn ? high : low, list);
        }
        if (tested.kind != kColumn || low.kind != kValue || high.kind != kValue) {
            return kUnrestricted;
        }
        // Each bound is the smaller or larger of both expressions, so each needs the rows of both,
        // even though it ends up with the value of one.
        std::vector<DMBASETABLE_S*> dependencies = low.dependencies;
        Join(dependencies, high.dependencies);
        // The bounds may come in either order: c BETWEEN 9 AND 4 gives c >= 4 and c <= 9 in one
        // alternative. The negated form gives c < 4 or c > 9, which needs two alternatives.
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
        if (in.not_ == 0 && in.subquery != nullptr) {
            return WithSubquery(node, in.expression, DM_OP_EQUAL, in.subquery, kRows, list);
        }
        const Operand tested = Expression(in.expression);
        if (in.not_ != 0 || in.subquery != nullptr || in.valuelist == nullptr ||
            tested.kind != kColumn) {
            return kUnrestricted;
        }
        std::vector<DMBASETABLE_S*> dependencies;
        // All values are classified before any block is generated, so a list with one unusable
        // value is given up without leaving code for the others. Skipping just that value would
        // lose the rows that match it.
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
        // One block per value in the order written; equal values are not merged here. The list
        // holds pointers, so each position needs an allocated cell of its own.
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
        // IS NULL is treated as equality with a null value: the block is a single call that
        // supplies the null, and there are no dependencies.
        p->data.code = SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteNullS);
        Stop();
        *list = One({p});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    // ---- subqueries ----

    // What a subquery gives the key: its first row's value, the distinct
    // values of its rows, or the least or greatest of them.
    enum SubqueryUse { kScalar, kRows, kLeast, kGreatest };

    // The tables of this query whose current rows the compiled subquery
    // reads; false when it reads the table itself, whose key it cannot give.
    bool SubqueryDependencies(const DMSUBQUERY_S& sq, std::vector<DMBASETABLE_S*>* into) const {
        // Without a plan there is no telling which rows the subquery reads, so it is refused.
        if (sq.plan == nullptr) {
            return false;
        }
        bool usable = true;
        compiler::ForEach<DMBASETABLE_S>(sq.plan->outerreferences, [&](DMBASETABLE_S* t) {
            // Such a subquery needs the current row of the very table whose rows its value is
            // meant to find.
            if (t == table) {
                usable = false;
            } else if (compiler::Holds(plan->tablelist, t)) {
                // References to tables of enclosing queries are left out, since the dependencies
                // of a predicate name tables of this plan only.
                into->push_back(t);
            }
        });
        return usable;
    }

    // The block that leaves the subquery's value (kScalar, kLeast,
    // kGreatest) or its plan with its rows ready (kRows): once per
    // execution unless the subquery refers to rows of enclosing queries or
    // of other tables of this one, then at every evaluation. -1 when the
    // subquery cannot give the key its value.
    DBCLEN SubqueryBlock(DMQUERY_S* query, SubqueryUse use,
                         std::vector<DMBASETABLE_S*>* dependencies) const {
        compiler::Context ctx(c.queue, c.catalog, c.statement, plan);
        const OwnCorrelations scope(c, plan);
        const DBCLEN start = ctx.Here();
        DMSUBQUERY_S sq{};
        bool compiled = false;
        if (use == kScalar) {
            DESCRIPTOR first{};
            compiled = compiler::SubqueryValue(ctx, query, DMExecuteSubQueryValueS, &first, &sq);
        } else if (use == kRows) {
            compiled = compiler::MaterialisedSubquery(ctx, query, 0, &sq);
            if (compiled) {
                ctx.PushPointer(sq.operand);
            }
        } else {
            compiled = compiler::CompileSubquery(ctx, query, 0, &sq);
            if (compiled) {
                const DBCLEN slot = ctx.Slot();
                const DBCLEN flag = ctx.Cells();
                DBCLEN done = -1;
                // For an uncorrelated subquery the flag marks the slot as filled. The first
                // evaluation finds 0, runs the subquery and sets 1; later ones jump to the landing
                // point. A correlated one gets no flag, because its value changes with the outer
                // row.
                if (sq.correlated == 0) {
                    ctx.PushData(flag);
                    done = ctx.JumpNotZero();
                }
                compiler::PushSubquery(ctx, sq);
                ctx.PushAddress(slot);
                ctx.Call(use == kLeast ? DMExecuteSubQueryValueMinS : DMExecuteSubQueryValueMaxS);
                if (sq.correlated == 0) {
                    ctx.PushInt(1);
                    ctx.PopData(flag);
                    ctx.Land(done);
                }
                // Both paths meet here, so the value comes from the slot whether it was computed
                // just now or earlier.
                ctx.PushAddress(slot);
            }
        }
        ctx.Stop();
        // Dependencies are known only after compiling. Code generated for a refused subquery stays
        // where it is, closed by its stop, but no predicate refers to it.
        if (!compiled || !SubqueryDependencies(sq, dependencies)) {
            return -1;
        }
        return start;
    }

    // tested op (subquery), tested IN (subquery), tested op ANY (subquery).
    int WithSubquery(const DMPREDICATE_S* node, const DMEXPRESSION_S* testednode, int op,
                     DMQUERY_S* query, SubqueryUse use, KSLIST* list) const {
        const Operand tested = Expression(testednode);
        // Tested before SubqueryBlock, so that a subquery which cannot help is not compiled here
        // at all.
        if (tested.kind != kColumn || query == nullptr) {
            return kUnrestricted;
        }
        std::vector<DMBASETABLE_S*> dependencies;
        const DBCLEN data = SubqueryBlock(query, use, &dependencies);
        if (data < 0) {
            return kUnrestricted;
        }
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(use == kRows ? DM_PREDICATE_SUBQUERY : DM_PREDICATE_VALUE,
                                 tested.column, use == kRows ? DM_REL_EQ : op, dependencies);
        if (p == nullptr) {
            return kUnrestricted;
        }
        // Compiles the subquery a second time, as part of the predicate. That works because
        // SubqueryBlock and Recheck each forget the table names they registered.
        p->predicate = Recheck(node);
        p->data.code = data;
        *list = One({p});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }

    // Only ANY gives a key: ALL over no rows holds for every row.
    int Quantified(const DMPREDICATE_S* node, KSLIST* list) const {
        const DMQUANTIFIED_S& q = node->data.quantified;
        if (q.all != 0 || q.operator_ == DM_OP_NOT_EQUAL) {
            return kUnrestricted;
        }
        // One extreme decides an ordering ANY: c < ANY (2, 7, 5) holds exactly when c < 7, the
        // greatest, and c > ANY (2, 7, 5) when c > 2, the least. For = ANY each row is a value to
        // look up, as with IN.
        SubqueryUse use = kRows;
        if (q.operator_ == DM_OP_LESS || q.operator_ == DM_OP_LESS_EQUAL) {
            use = kGreatest;
        } else if (q.operator_ == DM_OP_GREATER || q.operator_ == DM_OP_GREATER_EQUAL) {
            use = kLeast;
        }
        return WithSubquery(node, q.expression, q.operator_, q.subquery, use, list);
    }

    // ---- v BETWEEN column AND b, v BETWEEN b AND column ----

    // BETWEEN takes the range between its bounds in either order, so the
    // column holds v's side of b: column <= v when v is below b, column >= v
    // when above; when v equals b (or cannot be compared) every row may
    // hold, and the relation computed is 0: no restriction. The re-check
    // decides.
    int BoundBetween(const DMPREDICATE_S* node, const Operand& tested, const Operand& column,
                     DMEXPRESSION_S* othernode, const Operand& other, KSLIST* list) const {
        std::vector<DMBASETABLE_S*> dependencies = tested.dependencies;
        Join(dependencies, other.dependencies);
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_VALUE, column.column, DM_REL_GENERIC, dependencies);
        if (p == nullptr) {
            return kUnrestricted;
        }
        DMEXPRESSION_S* value = node->data.between.expression1;
        p->predicate = Recheck(node);
        const DBCLEN cellV = c.Cell();
        const DBCLEN cellB = c.Cell();
        const DBCLEN cellR = c.Cell();
        // The relation block starts with this comparison and runs to the Stop below. With v = 5
        // and b = 8 it pushes DM_REL_LE, so column <= 5; with v = 9 and b = 8 it pushes DM_REL_GE,
        // so column >= 9.
        p->genericrel = GenerateCompare(value, othernode, cellV, cellB);
        // Kept in a cell because the result is tested twice and each conditional jump takes its
        // operands off the stack.
        SQLGeneratePopDataS(c.queue, c.code(), cellR);
        auto push = [&](int number) {
            const DBCEXECINTPTR cell{.i = number};
            SQLGeneratePushS(c.queue, c.code(), &cell);
        };
        SQLGeneratePushDataS(c.queue, c.code(), cellR);
        push(-1);
        const DBCLEN below = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
        SQLGeneratePushDataS(c.queue, c.code(), cellR);
        push(1);
        const DBCLEN above = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
        push(DM_REL_GENERIC);
        const DBCLEN toEnd = SQLGenerateJumpS(c.queue, c.code(), 0);
        Target(below);
        push(DM_REL_LE);
        const DBCLEN toEnd2 = SQLGenerateJumpS(c.queue, c.code(), 0);
        Target(above);
        push(DM_REL_GE);
        // Both exits land on the stop, so exactly one relation is left on the stack. The branch
        // for DM_REL_GE comes last and reaches it without a jump.
        Target(toEnd);
        Target(toEnd2);
        Stop();
        // The column is compared with v in either direction; b only decides the relation.
        p->data.code = ValueBlock(value);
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
            case DM_PRED_QUANTIFIED:
                return Quantified(node, list);
            default:
                // LIKE and EXISTS restrict nothing.
                return kUnrestricted;
        }
    }

    // Chains of AND and OR are right-nested and may be long: they are
    // walked with a loop, each term analysed on its own.
    int BooleanExpression(const DMBOOLEXPR_S* node, KSLIST* list) const {
        // A query without a condition, or an absent operand, restricts nothing.
        if (node == nullptr) {
            return kUnrestricted;
        }
        switch (node->type) {
            case DM_BOOL_PREDICATE:
                return node->data.predicate != nullptr ? Predicate(node->data.predicate, list)
                                                       : kUnrestricted;
            // A list for the operand describes rows that may pass it, which says nothing usable
            // about the rows that fail it. No search list therefore comes out of a NOT.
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
                    // Every term has to restrict the table, as one that does not could be met by
                    // any row: c = 1 OR d LIKE 'x%' must read them all. For p OR (q OR r) the loop
                    // takes p, then q, then r itself as the last term.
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
                    // Unlike in an OR, a term without a list is just left out. The remaining terms
                    // then admit more rows than the condition does, but none that passes it is
                    // lost.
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
                // Starts from the last list and works forward: for x, y, z it combines y with z,
                // then x with that result.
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
    // Without a key there is nothing to search by, so no code is generated for the table's
    // predicates. The tests run in this order because each guards the pointer used in the next.
    if (plan == nullptr || table == nullptr || table->table == nullptr || table->table->keys < 1) {
        return;
    }
    KSLIST list = nullptr;
    if (Analysis{c, plan, table, {}}.BooleanExpression(condition, &list) != kSearchList) {
        return;
    }
    // Calls for the same table add up: a new list is combined with the one already there, so rows
    // must meet both conditions. A condition that yields no list has returned above and leaves the
    // earlier one in place.
    table->searchlist =
        ks_lscount(table->searchlist) > 0 ? SearchListAnd(c, table->searchlist, list) : list;
}

}  // namespace ks::sql::planner
