// The canonical one-line text dump of a parse tree.
#include "lib/sqlparser/treedump.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "lib/dbc/datatypes/value_decimal.h"

namespace ks::sql {

namespace {

class Dumper {
  public:
    // The only state of the dump; DumpParseTree moves it out once Tree has returned.
    std::string text;

    // A char pointer passed here is read up to its NUL and must not be null, which is why callers
    // test optional names first.
    void Put(std::string_view part) { text += part; }
    // Adds no space after the head. A caller either ends the head with one, as in "neg ", or lets
    // Space or List write it.
    void Open(std::string_view head) {
        text += '(';
        text += head;
    }
    void Close() { text += ')'; }
    void Space() { text += ' '; }

    // Null marks a part as missing. With null, "S", "T" the first part is skipped before started
    // is set, and the result is "S.T".
    void Parts(std::initializer_list<const char*> parts) {
        // The leading parts a name leaves out are dropped; inner empty ones
        // stay as empty parts (C..T).
        bool started = false;
        for (const char* part : parts) {
            if (!started && part == nullptr) {
                continue;
            }
            if (started) {
                text += '.';
            }
            started = true;
            if (part != nullptr) {
                text += part;
            }
        }
        // Reached with started still false only when no part was given, so that a nameless record
        // remains visible in the text.
        if (!started) {
            text += "<none>";
        }
    }

    // Takes any record with catalog, schema and name members, so the statement trees and table
    // references can share it.
    template <typename Name>
    void Table(const Name* name) {
        if (name == nullptr) {
            Put("<none>");
            return;
        }
        Parts({name->catalog, name->schema, name->name});
    }

    void Column(const DMCOLUMNNAME_S* name) {
        if (name == nullptr) {
            Put("<none>");
            return;
        }
        Parts({name->catalog, name->schema, name->tablename, name->columnid});
    }

    // The value must not be null, as its type is read at once. The buffer serves the short fixed
    // formats; decimal and character text go straight to the string, and binary passes through it
    // one byte at a time.
    void Value(const DBCVALUE* value) {
        char buffer[96];
        switch (value->type) {
            case DBC_VALUE_INTEGER:
                std::snprintf(buffer, sizeof buffer, "(int %" PRId32 ")", value->data.i);
                Put(buffer);
                break;
            case DBC_VALUE_DOUBLE:
                // Seventeen significant digits are enough to tell any two IEEE doubles apart, at
                // the price of long forms: 0.1 is written as 0.10000000000000001.
                std::snprintf(buffer, sizeof buffer, "(double %.17g)", value->data.f);
                Put(buffer);
                break;
            case DBC_VALUE_DECIMAL:
                Put("(decimal " + ks::dbc::ExactText(ks::dbc::ExactOf(*value)) + ")");
                break;
            case DBC_VALUE_CHAR:
                Put("(char '");
                // Read up to the terminating NUL; no length is consulted.
                Put(static_cast<const char*>(value->data.string.data));
                Put("')");
                break;
            case DBC_VALUE_BINARY:
                Put("(binary ");
                // Two hex digits per byte without separators: bytes 1 and 10 give "(binary 010A)",
                // and a length of zero gives "(binary )".
                for (DBCLEN i = 0; i < value->data.binary.length; ++i) {
                    std::snprintf(buffer, sizeof buffer, "%02X", value->data.binary.data[i]);
                    Put(buffer);
                }
                Close();
                break;
            case DBC_VALUE_DATE:
                std::snprintf(buffer, sizeof buffer, "(date %04d-%02u-%02u)", value->data.d.year,
                              value->data.d.month, value->data.d.day);
                Put(buffer);
                break;
            case DBC_VALUE_TIME:
                std::snprintf(buffer, sizeof buffer, "(time %02u:%02u:%02u)", value->data.t.hour,
                              value->data.t.minute, value->data.t.second);
                Put(buffer);
                break;
            case DBC_VALUE_TIMESTAMP: {
                const DBCTIMESTAMP& ts = value->data.ts;
                // The fraction is padded to nine digits so that its place value is kept: 5 is
                // written as ".000000005".
                std::snprintf(buffer, sizeof buffer,
                              "(timestamp %04d-%02u-%02u %02u:%02u:%02u.%09" PRIu32 ")", ts.year,
                              ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction);
                Put(buffer);
                break;
            }
            default:
                std::snprintf(buffer, sizeof buffer, "(value-type %d)", value->type);
                Put(buffer);
                break;
        }
    }

    void Number(long number) { text += std::to_string(number); }

    // The space goes before each item, so callers open the list with a head that has no trailing
    // space. A null list and an empty one both write nothing; a caller that must tell them apart
    // tests the pointer itself.
    template <typename T, typename Each>
    void List(const NodeList<T>* list, Each each) {
        if (list == nullptr) {
            return;
        }
        for (const T& item : *list) {
            Space();
            each(item);
        }
    }

    // Null is handled here, so callers pass operands without testing them. Nested operands
    // recurse, except the left side of arithmetic chains, which Arithmetic walks in a loop.
    void Expression(const DMEXPRESSION_S* e) {
        if (e == nullptr) {
            Put("<none>");
            return;
        }
        switch (e->type) {
            case DM_EXPR_ADD:
            case DM_EXPR_SUBTRACT:
            case DM_EXPR_MULTIPLY:
            case DM_EXPR_DIVIDE:
                Arithmetic(e);
                break;
            case DM_EXPR_NEGATE:
                Open("neg ");
                Expression(e->data.operation.left);
                Close();
                break;
            case DM_EXPR_MARKER:
                // Markers are numbered across the whole request, so the first one of a later
                // statement need not be "?1".
                Put("?");
                Number(e->data.marker->number);
                break;
            case DM_EXPR_NULL:
                Put("NULL");
                break;
            case DM_EXPR_USER:
                Put("USER");
                break;
            case DM_EXPR_LITERAL:
                Value(e->data.value);
                break;
            case DM_EXPR_COLUMN:
                Column(e->data.columnname);
                break;
            case DM_EXPR_FUNCTION: {
                const DMFUNCTION_S* f = e->data.function;
                // The function is written by its numeric code, followed by its arguments in order;
                // without arguments only the code remains.
                Open("fn ");
                Number(f->type);
                List(f->argumentlist, [&](const DMEXPRESSION_S* a) { Expression(a); });
                Close();
                break;
            }
            case DM_EXPR_SET_FUNCTION: {
                static constexpr std::string_view kNames[] = {"avg", "count", "max", "min", "sum"};
                const DMSETFUNCTION_S* s = e->data.setfunction;
                // Types count from 1 and index the names from 0, so type 2 gives "count"; the
                // range test keeps other codes out of the array.
                Open(s->type >= 1 && s->type <= 5 ? kNames[s->type - 1] : "setfn?");
                Space();
                // A set columnname stands for the DISTINCT form and is tested first. With neither
                // a column nor an expression the argument is "*", as in "(count *)".
                if (s->columnname != nullptr) {
                    Put("distinct ");
                    Column(s->columnname);
                } else if (s->expression != nullptr) {
                    Expression(s->expression);
                } else {
                    Put("*");
                }
                Close();
                break;
            }
            case DM_EXPR_DATATYPE:
                Open("type ");
                Number(e->data.datatype);
                Close();
                break;
            case DM_EXPR_INTERVAL:
                Open("interval ");
                Number(e->data.interval);
                Close();
                break;
            case DM_EXPR_CASE:
                Case(e->data.caseexpr);
                break;
            default:
                Put("<expression?>");
                break;
        }
    }

    // Relies on the four operator codes being consecutive from DM_EXPR_ADD to DM_EXPR_DIVIDE. A
    // null operand is not arithmetic, which also ends the walk down a chain.
    static bool IsArithmetic(const DMEXPRESSION_S* e) {
        return e != nullptr && e->type >= DM_EXPR_ADD && e->type <= DM_EXPR_DIVIDE;
    }

    // Chains group from the left and may be thousands long: the left spine
    // is walked by a loop.
    void Arithmetic(const DMEXPRESSION_S* top) {
        // The order must match the operator codes, as the offset from DM_EXPR_ADD is the index.
        static constexpr std::string_view kOperators[] = {"+", "-", "*", "/"};
        std::vector<const DMEXPRESSION_S*> spine;
        // Collects the chain from the outermost operator down to the innermost. The caller has
        // already checked the type of top, so the spine has at least one entry and back() is
        // valid.
        for (const DMEXPRESSION_S* e = top; IsArithmetic(e); e = e->data.operation.left) {
            spine.push_back(e);
        }
        // The heads are written outermost first, before any operand, because the outer operators
        // enclose the inner ones.
        for (const DMEXPRESSION_S* e : spine) {
            Open(kOperators[e->type - DM_EXPR_ADD]);
            Space();
        }
        Expression(spine.back()->data.operation.left);
        // Right operands come back innermost first. For a - b - c the heads give "(- (- ", then a,
        // then " b)" and " c)", which makes "(- (- a b) c)". A right operand that is itself
        // arithmetic goes through Expression again.
        for (auto e = spine.rbegin(); e != spine.rend(); ++e) {
            Space();
            Expression((*e)->data.operation.right);
            Close();
        }
    }

    void Case(const DMCASEEXPR_S* c) {
        // Type 1 is the abbreviated form, NULLIF or COALESCE with a plain argument list; other
        // types are read as a full CASE specification.
        if (c->type == 1) {
            const DMCASEABBR_S* a = c->data.abbrevation;
            Open(a->type == 1 ? "nullif" : "coalesce");
            List(a->argumentlist, [&](const DMEXPRESSION_S* x) { Expression(x); });
            Close();
            return;
        }
        const DMCASESPEC_S* s = c->data.specification;
        Open("case");
        // Type 1 is the simple CASE, whose operand comes before the branches; a searched CASE has
        // none to write.
        if (s->type == 1) {
            Space();
            Expression(s->operand);
        }
        // The items arrive untyped, and the type of the specification is what picks the cast. It
        // must agree with the records in the list: a simple WHEN holds an expression, a searched
        // one a condition.
        List(s->whenlist, [&](void* item) {
            Open("when ");
            if (s->type == 1) {
                const auto* when = static_cast<const DMSIMPLEWHEN_S*>(item);
                Expression(when->when);
                Space();
                Expression(when->result);
            } else {
                const auto* when = static_cast<const DMSEARCHEDWHEN_S*>(item);
                Condition(when->when);
                Space();
                Expression(when->result);
            }
            Close();
        });
        // A CASE without ELSE gets no else part at all. With A as operand, one branch 1 to 2 and
        // ELSE 3, the text is "(case A (when (int 1) (int 2)) (else (int 3)))".
        if (s->elsecase != nullptr) {
            Space();
            Open("else ");
            Expression(s->elsecase);
            Close();
        }
        Close();
    }

    // Codes run from 1 to 6 in the order of the array: 4 gives "<=". Other codes are written as
    // "op?".
    void Operator(int code) {
        static constexpr std::string_view kOperators[] = {"=", "<>", "<", "<=", ">", ">="};
        Put(code >= 1 && code <= 6 ? kOperators[code - 1] : "op?");
    }

    // Written directly after the head of a predicate with no space: an equality with pos 12 begins
    // "(=@12 ".
    void Position(int pos) {
        Put("@");
        Number(pos);
    }

    void Predicate(const DMPREDICATE_S* p) {
        switch (p->type) {
            case DM_PRED_COMPARISON: {
                const DMCOMPARISON_S& c = p->data.comparison;
                Put("(");
                Operator(c.operator_);
                Position(p->pos);
                Space();
                Expression(c.left);
                Space();
                if (c.subquery != nullptr) {
                    Query(c.subquery);
                } else {
                    Expression(c.right);
                }
                Close();
                break;
            }
            case DM_PRED_BETWEEN: {
                const DMBETWEEN_S& b = p->data.between;
                Open(b.not_ ? "not-between" : "between");
                Position(p->pos);
                Space();
                Expression(b.expression1);
                Space();
                Expression(b.expression2);
                Space();
                Expression(b.expression3);
                Close();
                break;
            }
            case DM_PRED_EXISTS:
                Open("exists");
                Position(p->pos);
                Space();
                Query(p->data.exists.subquery);
                Close();
                break;
            case DM_PRED_IN: {
                const DMIN_S& in = p->data.in;
                Open(in.not_ ? "not-in" : "in");
                Position(p->pos);
                Space();
                Expression(in.expression);
                Space();
                if (in.subquery != nullptr) {
                    Query(in.subquery);
                } else {
                    // The values get parentheses of their own, and the first flag avoids the
                    // leading space that List would write. A IN (1, 2) at pos 5 gives "(in@5 A
                    // ((int 1) (int 2)))"; a null list gives "()".
                    Put("(");
                    bool first = true;
                    if (in.valuelist != nullptr) {
                        for (const DMEXPRESSION_S* v : *in.valuelist) {
                            if (!first) {
                                Space();
                            }
                            first = false;
                            Expression(v);
                        }
                    }
                    Close();
                }
                Close();
                break;
            }
            case DM_PRED_LIKE: {
                const DMLIKE_S& like = p->data.like;
                Open(like.not_ ? "not-like" : "like");
                Position(p->pos);
                Space();
                Expression(like.expression);
                Space();
                Expression(like.pattern);
                // The quotes are written even without an escape character, so such a LIKE ends in
                // '' while an escape of ! gives '!'.
                Put(" '");
                if (like.escape != 0) {
                    text += like.escape;
                }
                Put("'");
                Close();
                break;
            }
            case DM_PRED_NULL:
                Open(p->data.null.not_ ? "is-not-null" : "is-null");
                Position(p->pos);
                Space();
                Expression(p->data.null.expression);
                Close();
                break;
            case DM_PRED_QUANTIFIED: {
                const DMQUANTIFIED_S& q = p->data.quantified;
                // The quantifier stands between the operator and the position, as in "(= all@7 A
                // (query ...))".
                Put("(");
                Operator(q.operator_);
                Put(q.all ? " all" : " any");
                Position(p->pos);
                Space();
                Expression(q.expression);
                Space();
                Query(q.subquery);
                Close();
                break;
            }
            default:
                Put("<predicate?>");
                break;
        }
    }

    // Recurses for NOT and for left operands, while the right side of AND and OR chains is
    // followed by the loop below.
    void Condition(const DMBOOLEXPR_S* c) {
        if (c == nullptr) {
            Put("<none>");
            return;
        }
        switch (c->type) {
            case DM_BOOL_NOT:
                Open("not ");
                Condition(c->data.not_.operand);
                Close();
                break;
            case DM_BOOL_OR:
            case DM_BOOL_AND: {
                // Chains are right-nested and may be thousands long: the
                // right spine is walked by a loop.
                int opened = 0;
                // Both kinds are read through or_, so AND and OR nodes must share that layout. For
                // a AND b AND c the loop writes "(and a (and b ", stops at c, and the result is
                // "(and a (and b c))".
                for (; c->type == DM_BOOL_OR || c->type == DM_BOOL_AND; c = c->data.or_.right) {
                    Open(c->type == DM_BOOL_OR ? "or " : "and ");
                    Condition(c->data.or_.left);
                    Space();
                    ++opened;
                    // Leaves before the step to the right operand, since the loop test would
                    // otherwise read the type of a null node.
                    if (c->data.or_.right == nullptr) {
                        break;
                    }
                }
                // The node is still an AND or OR only if the loop broke off at a missing right
                // operand; otherwise it is the last operand of the chain.
                if (c->type == DM_BOOL_OR || c->type == DM_BOOL_AND) {
                    Put("<none>");
                } else {
                    Condition(c);
                }
                // Everything on the right spine nests to the end of the text, so the closing
                // parentheses come together, one for each head opened in the loop.
                text.append(static_cast<std::size_t>(opened), ')');
                break;
            }
            case DM_BOOL_PREDICATE:
                Predicate(c->data.predicate);
                break;
            default:
                Put("<condition?>");
                break;
        }
    }

    void SortKeys(const NodeList<DMSORTSPEC_S*>* keys) {
        Open("order");
        List(keys, [&](const DMSORTSPEC_S* key) {
            // OrderBy fills either the column or the number, and a null column selects the number.
            // ORDER BY 2 DESC, A gives "(order 2 desc A asc)".
            if (key->columnname != nullptr) {
                Column(key->columnname);
            } else {
                Number(key->columnno);
            }
            Put(key->asc ? " asc" : " desc");
        });
        Close();
    }

    // Adds no parentheses of its own, so it fits both inside "(table ...)" and as the first part
    // of a join.
    void TableCorr(const DMTABLECORR_S* t) {
        if (t == nullptr) {
            Put("<none>");
            return;
        }
        Table(t->qualifiedname);
        if (t->corrname != nullptr) {
            Space();
            Put(t->corrname);
        }
    }

    // The node must not be null; Query tests the top one and the inner calls are guarded here. A
    // LEFT OUTER JOIN B ON c gives "(join left A (join single B) (on c))".
    void Join(const DMOUTERJOIN_S* j) {
        // Type codes count from 1, and the last name belongs to the leaf that holds a lone table
        // on the right side of a join.
        static constexpr std::string_view kTypes[] = {"left", "right", "full", "inner", "single"};
        Open("join ");
        Put(j->type >= 1 && j->type <= 5 ? kTypes[j->type - 1] : "type?");
        Space();
        // The left member is set when a whole parenthesised chain is the left side; otherwise the
        // left side is the node's own table.
        if (j->left != nullptr) {
            Join(j->left);
        } else {
            TableCorr(j->table);
        }
        // A leaf has neither a joined part nor a condition, so both are optional and the recursion
        // ends there.
        if (j->join != nullptr) {
            Space();
            Join(j->join);
        }
        if (j->on != nullptr) {
            Put(" (on ");
            Condition(j->on);
            Close();
        }
        Close();
    }

    void Query(const DMQUERY_S* q) {
        if (q == nullptr) {
            Put("<none>");
            return;
        }
        Open(q->all ? "query" : "query distinct");
        Put(" (select");
        // QuerySpecification leaves the list null for a bare "*". With a plain table T the whole
        // query is then "(query (select *) (from (table T)))".
        if (q->selectlist == nullptr) {
            Put(" *");
        }
        List(q->selectlist, [&](const DMSUBLIST_S* item) {
            if (item == nullptr) {
                Put("<none>");
            } else if (item->qualifiedname != nullptr) {
                Table(item->qualifiedname);
                Put(".*");
            } else {
                Expression(item->expression);
                if (item->columnalias != nullptr) {
                    Put(" AS ");
                    Put(item->columnalias);
                }
            }
        });
        Put(") (from");
        List(q->from, [&](const DMTABLEREF_S* ref) {
            // Type 1 holds a table with its correlation name; TableReference gives type 2 to
            // joins, including those in an outer-join escape, and data must be read to match.
            if (ref->type == 1) {
                Open("table ");
                TableCorr(ref->data.tablecorr);
                Close();
            } else if (ref->data.outerjoin != nullptr) {
                Join(ref->data.outerjoin);
            } else {
                Put("<none>");
            }
        });
        Close();
        // From here on a null clause is left out entirely, so the text shows which clauses the
        // query had.
        if (q->where != nullptr) {
            Put(" (where ");
            Condition(q->where);
            Close();
        }
        if (q->group != nullptr) {
            Put(" (group");
            List(q->group, [&](const DMGROUPCOLUMN_S* g) { Column(g->columnname); });
            Close();
        }
        if (q->having != nullptr) {
            Put(" (having ");
            Condition(q->having);
            Close();
        }
        // This is the ORDER BY read inside the query's parentheses; that of the statement is
        // written by Tree.
        if (q->orderlist != nullptr) {
            Space();
            SortKeys(q->orderlist);
        }
        Close();
    }

    // A cursor name takes precedence over a condition. With neither, nothing is written and the
    // statement applies to the whole table.
    void WhereOrCursor(const char* cursor, const DMBOOLEXPR_S* where) {
        if (cursor != nullptr) {
            Put(" (current-of ");
            Put(cursor);
            Close();
        } else if (where != nullptr) {
            Put(" (where ");
            Condition(where);
            Close();
        }
    }

    void Names(const NodeList<const char*>* names) {
        // The test for null is needed because Put would otherwise build its view from a null
        // pointer.
        List(names, [&](const char* name) { Put(name != nullptr ? name : "<none>"); });
    }

    void Element(const DDCOLELEMENT_S* e) {
        if (e == nullptr) {
            Put("<none>");
            return;
        }
        // Type 1 is a column definition; other elements are read as table constraints.
        if (e->type == 1) {
            const DDCOLDEFINITION_S* c = e->data.coldef;
            Open("column ");
            Put(c->name != nullptr ? c->name : "<none>");
            Put(" (type ");
            // The data type must be present, as it is read without a test. Its three numbers are
            // type code, precision and scale: "(type 12 20 0)".
            Number(c->datatype->sqltype);
            Space();
            Number(c->datatype->precision);
            Space();
            Number(c->datatype->scale);
            Close();
            // Only the exception is written: a column that accepts nulls has no mark.
            if (c->nullable == 0) {
                Put(" not-null");
            }
            // The compression is shown only together with a key, so a column without one says
            // nothing about it.
            if (c->keytype != DD_KEY_NONE) {
                Put(" (key ");
                Number(c->keytype);
                Space();
                Number(c->compression);
                Close();
            }
            Close();
            return;
        }
        const DDTABLECONSTRAINT_S* t = e->data.tableconst;
        switch (t->type) {
            case DD_CONSTRAINT_DATA:
                Open("data-compression ");
                Number(t->compression);
                break;
            case DD_CONSTRAINT_KEY:
                Open("key ");
                Number(t->keytype);
                Space();
                Number(t->compression);
                // Names puts a space before each column, so the list follows the two numbers
                // directly.
                Names(t->colidlist);
                break;
            case DD_CONSTRAINT_FILENAME:
                Open("filename '");
                Put(t->filename != nullptr ? t->filename : "");
                Put("'");
                break;
            // Anything not named above is taken to hold a file type, so a new kind of constraint
            // needs its own case before this one.
            default:
                Open("filetype ");
                Number(t->filetype);
                break;
        }
        // Closes whichever head the switch opened; a new case must open exactly one parenthesis
        // and leave it open.
        Close();
    }

    void Tree(const SQL_PARSE_TREE_S* tree) {
        if (tree == nullptr) {
            Put("<none>");
            return;
        }
        switch (tree->type) {
            // Both kinds use the same select record; the type only decides whether the for-update
            // part appears. That part is written even with no columns, as "(for-update)".
            case SQL_TREE_SELECT:
            case SQL_TREE_SELECT_FOR_UPDATE: {
                const DMSELECTTREE_S* s = tree->data.select;
                Open("select ");
                Query(s->query);
                if (tree->type == SQL_TREE_SELECT_FOR_UPDATE) {
                    Put(" (for-update");
                    List(s->updatecolumnlist, [&](const DMCOLUMNNAME_S* c) { Column(c); });
                    Close();
                }
                // The members follow the first query in list order and at the same depth, not
                // nested in one another.
                List(s->unionlist, [&](const DMUNION_S* u) {
                    Open(u->all ? "union all " : "union ");
                    Query(u->query);
                    Close();
                });
                // Comes after the union members because it orders their combined result, whereas
                // an order inside a member was already written by Query.
                if (s->orderlist != nullptr) {
                    Space();
                    SortKeys(s->orderlist);
                }
                Close();
                break;
            }
            case SQL_TREE_INSERT: {
                const DMINSERTTREE_S* i = tree->data.insert;
                Open("insert ");
                Table(i->qualifiedname);
                // A null list means that the statement named no columns, and the part is left out.
                if (i->columnidlist != nullptr) {
                    Put(" (columns");
                    Names(i->columnidlist);
                    Close();
                }
                // The rows come from a query or from a value list; the query is tested first, and
                // with neither nothing is written.
                if (i->query != nullptr) {
                    Space();
                    Query(i->query);
                } else if (i->valuelist != nullptr) {
                    Put(" (values");
                    List(i->valuelist, [&](const DMEXPRESSION_S* v) { Expression(v); });
                    Close();
                }
                Close();
                break;
            }
            case SQL_TREE_UPDATE: {
                const DMUPDATETREE_S* u = tree->data.update;
                Open("update ");
                Table(u->qualifiedname);
                Put(" (set");
                List(u->setlist, [&](const DMUPDATECOLUMN_S* c) {
                    Put("(");
                    Put(c->columnid != nullptr ? c->columnid : "<none>");
                    Space();
                    if (c->expression == nullptr) {
                        Put("NULL");
                    } else {
                        Expression(c->expression);
                    }
                    Close();
                });
                Close();
                // The set list is closed first, so the condition stands beside it and not inside
                // it.
                WhereOrCursor(u->cursorname, u->where);
                Close();
                break;
            }
            case SQL_TREE_DELETE: {
                const DMDELETETREE_S* d = tree->data.delete_;
                Open("delete ");
                Table(d->qualifiedname);
                WhereOrCursor(d->cursorname, d->where);
                Close();
                break;
            }
            case SQL_TREE_CREATE_TABLE: {
                const DDCREATETABLETREE_S* c = tree->data.createtable;
                Open("create-table ");
                Table(c->qualifiedname);
                List(c->colelements, [&](const DDCOLELEMENT_S* e) { Element(e); });
                if (c->existing != 0) {
                    Put(" on-existing-file");
                }
                Close();
                break;
            }
            case SQL_TREE_DROP_TABLE:
                Open("drop-table ");
                Table(tree->data.droptable->qualifiedname);
                Close();
                break;
            default:
                Put("<tree?>");
                break;
        }
    }
};

}  // namespace

std::string DumpParseTree(const SQL_PARSE_TREE_S* tree) {
    Dumper dumper;
    dumper.Tree(tree);
    // A member of a local object is not moved implicitly on return, so without std::move the text
    // would be copied.
    return std::move(dumper.text);
}

}  // namespace ks::sql
