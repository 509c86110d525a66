// Access predicates of compiled queries: the search list of each table.
#include "lib/sql/machine/machine.h"
#include "tests/planner/planner_fixture.h"

namespace ks::test {
namespace {

using SearchLists = PlannerTest;

// The search list of the plan's table `name`.
std::string SearchListOf(const DMQUERYPLAN_S* query, const std::string& name) {
    for (DMBASETABLE_S* table : Items<DMBASETABLE_S>(query->tablelist)) {
        if (table->name != nullptr && name == table->name) {
            return DumpSearchList(table->searchlist);
        }
    }
    return "no table " + name;
}

struct SearchCase {
    const char* sql;
    const char* table;
    const char* searchlist;
};

TEST_F(SearchLists, Dumps) {
    const SearchCase cases[] = {
        {"SELECT * FROM A WHERE ID = 5 OR ID = 7", "A", "(ID=) OR (ID=)"},
        // Of two single alternatives the shorter one is appended to the other,
        // the left one to the right one when they are equal.
        {"SELECT * FROM A WHERE ID = 5 AND AONLY = 7", "A", "(AONLY= AND ID=)"},
        {"SELECT * FROM A WHERE ID = 5 AND AONLY = 7 AND NAME = ?", "A",
         "(NAME= AND AONLY= AND ID=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR ID = 2) AND (AONLY = 3 OR AONLY = 4)", "A",
         "(ID= AND AONLY=) OR (ID= AND AONLY=) OR (ID= AND AONLY=) OR (ID= AND AONLY=)"},
        // Of ANDed OR terms' alternatives, those that hold a column to two
        // different integers are left out, and so is one whose rows another
        // reads (one stays), and a predicate that repeats one before it in its
        // alternative; parameters, decimals and texts are not compared.
        {"SELECT * FROM A WHERE (ID = 1 OR AONLY = 7) AND (ID = 2 OR AONLY = 7)", "A", "(AONLY=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR ID = 2) AND (ID = 2 OR ID = 3)", "A", "(ID=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR ID = 2) AND (ID = 3 OR ID = 4)", "A", "(ID= AND ID=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR AONLY = 3) AND (ID = 1 OR AONLY = 4)", "A", "(ID=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR ID = ?) AND (ID = 2 OR AONLY = 3)", "A",
         "(ID= AND AONLY=) OR (ID= AND ID=) OR (ID= AND AONLY=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR AONLY = 5) AND (ID = 1.0 OR AONLY = 6)", "A",
         "(ID= AND ID=) OR (ID= AND AONLY=) OR (AONLY= AND ID=)"},
        {"SELECT * FROM A WHERE (NAME = 'A' OR ID = 1) AND (NAME = 'B' OR ID = 2)", "A",
         "(NAME= AND NAME=) OR (NAME= AND ID=) OR (ID= AND NAME=)"},
        {"SELECT * FROM A WHERE (ID = 1 OR AONLY = 2) AND (ID < 3 OR AONLY = 3)", "A",
         "(ID= AND ID<) OR (ID= AND AONLY=) OR (AONLY= AND ID<)"},
        {"SELECT * FROM A WHERE NOT (ID = 5)", "A", "none"},
        {"SELECT * FROM A WHERE ID <> 5", "A", "none"},
        {"SELECT * FROM A WHERE NAME LIKE 'A%'", "A", "none"},
        {"SELECT * FROM A WHERE EXISTS (SELECT * FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE ID NOT IN (1, 2)", "A", "none"},
        {"SELECT * FROM A WHERE ID IS NOT NULL", "A", "none"},
        {"SELECT * FROM A WHERE ID = 5 OR NAME LIKE 'A%'", "A", "none"},
        {"SELECT * FROM A WHERE ID = 5 AND NAME LIKE 'A%'", "A", "(ID=)"},
        {"SELECT * FROM A WHERE 5 < ID", "A", "(ID>)"},
        {"SELECT * FROM A WHERE 5 >= ID", "A", "(ID<=)"},
        {"SELECT * FROM A WHERE ID BETWEEN 10 AND 1", "A", "(ID>= AND ID<=)"},
        {"SELECT * FROM A WHERE ID NOT BETWEEN 1 AND 10", "A", "(ID<) OR (ID>)"},
        {"SELECT * FROM A WHERE ID IN (1, 2, ?)", "A", "(ID IN[3])"},
        {"SELECT * FROM A WHERE ID IS NULL", "A", "(ID=)"},
        {"SELECT * FROM A WHERE ID = -(2 * ?)", "A", "(ID=)"},
        {"SELECT * FROM A WHERE ID = AONLY", "A", "none"},
        {"SELECT * FROM A, B WHERE A.ID = B.ID", "A", "(ID=<-B)"},
        {"SELECT * FROM A, B WHERE A.ID = B.ID", "B", "(ID=<-A)"},
        {"SELECT * FROM A, B WHERE A.ID = B.BONLY + 1 AND B.ID = 3", "B", "(ID=)"},
        // A table without keys gets none.
        {"SELECT * FROM C WHERE ID = 5", "C", "none"},
        // An outer join's preserved side is not restricted by its ON; the
        // null-supplying side only by its ON, never by WHERE.
        {"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = 5 AND B.ID = A.AONLY WHERE B.ID IS NULL", "A",
         "none"},
        {"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = 5 AND B.ID = A.AONLY WHERE B.ID IS NULL", "B",
         "(ID=<-A)"},
        {"SELECT * FROM A LEFT OUTER JOIN B ON B.ID = A.AONLY WHERE A.ID = 2", "A", "(ID=)"},
        // Subqueries: a value, the distinct values of the rows, the least or
        // greatest of them; not under ALL, which holds for every row when
        // the subquery has none.
        {"SELECT * FROM A WHERE ID = (SELECT MAX(BONLY) FROM B)", "A", "(ID=)"},
        {"SELECT * FROM A WHERE ID >= (SELECT MAX(BONLY) FROM B)", "A", "(ID>=)"},
        {"SELECT * FROM A WHERE ID <> (SELECT MAX(BONLY) FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE ID IN (SELECT BONLY FROM B)", "A", "(ID IN(rows))"},
        {"SELECT * FROM A WHERE ID NOT IN (SELECT BONLY FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE ID = ANY (SELECT BONLY FROM B)", "A", "(ID IN(rows))"},
        {"SELECT * FROM A WHERE ID < ANY (SELECT BONLY FROM B)", "A", "(ID<)"},
        {"SELECT * FROM A WHERE ID >= ANY (SELECT BONLY FROM B)", "A", "(ID>=)"},
        {"SELECT * FROM A WHERE ID <> ANY (SELECT BONLY FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE ID = ALL (SELECT BONLY FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE ID < ALL (SELECT BONLY FROM B)", "A", "none"},
        {"SELECT * FROM A WHERE AONLY IN (SELECT BONLY FROM B)", "A", "(AONLY IN(rows))"},
        {"SELECT * FROM A WHERE ID IN (SELECT BONLY FROM B) AND ID IN (1, 2)", "A",
         "(ID IN[2] AND ID IN(rows))"},
        // A subquery reading another table's row depends on it; one reading
        // the table's own row gives it no key.
        {"SELECT * FROM A, C WHERE A.ID IN (SELECT B.ID FROM B WHERE B.BONLY = C.CONLY)", "A",
         "(ID IN(rows)<-C)"},
        {"SELECT * FROM A, C WHERE A.ID = (SELECT MIN(B.ID) FROM B WHERE B.BONLY > C.CONLY)", "A",
         "(ID=<-C)"},
        {"SELECT * FROM A WHERE A.ID IN (SELECT B.ID FROM B WHERE B.BONLY = A.AONLY)", "A", "none"},
        {"SELECT * FROM A, C WHERE A.ID IN (SELECT B.ID FROM B WHERE B.BONLY = A.AONLY)", "A",
         "none"},
        // A value between the column and a value: the relation follows from
        // the two values at run time.
        {"SELECT * FROM A WHERE 5 BETWEEN ID AND 7", "A", "(ID?)"},
        {"SELECT * FROM A WHERE ? BETWEEN 7 AND ID", "A", "(ID?)"},
        {"SELECT * FROM A, C WHERE C.CONLY BETWEEN 3 AND A.ID", "A", "(ID?<-C)"},
        {"SELECT * FROM A WHERE 5 NOT BETWEEN ID AND 7", "A", "none"},
        {"SELECT * FROM A WHERE 5 BETWEEN ID AND AONLY", "A", "none"},
        {"SELECT * FROM A WHERE ID BETWEEN ID AND 7", "A", "none"},
        // Functions of values are values; SUBSTRING of key bytes with constant
        // bounds is a column of its own behind the table's columns.
        {"SELECT * FROM T WHERE CODE = UCASE(?)", "T", "(CODE=)"},
        {"SELECT * FROM T WHERE CODE = CONCAT('a', ?)", "T", "(CODE=)"},
        {"SELECT * FROM T WHERE CODE = CONCAT('a', CODE)", "T", "none"},
        {"SELECT * FROM T WHERE CODE = REPLACE('ab', 'a', 'b')", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 3, 2) = 'AB'", "T", "(CODE__4=)"},
        {"SELECT * FROM T WHERE 'AB' < SUBSTRING(CODE, 1 + 1, 4 / 2)", "T", "(CODE__4>)"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 1, 2) IN ('AB', 'CD')", "T", "(CODE__4 IN[2])"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 7, 3) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 0, 2) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 2, 0) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 2, 1 / 0) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, V, 2) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(W, 1, 2) = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING('ABCD', 2, 2) = CODE", "T", "(CODE=)"},
        // CONVERT of a text or binary field to a binary type is a derived
        // column over the whole field, compared with values of text or bytes.
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = 'AB'", "T", "(CODE__4=)"},
        {"SELECT * FROM T WHERE 'AB' < {fn CONVERT(CODE, SQL_VARBINARY)}", "T", "(CODE__4>)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_LONGVARBINARY)} <= UCASE('ab')", "T",
         "(CODE__4<=)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = {fn CONVERT('AB', SQL_BINARY)}",
         "T", "(CODE__4=)"},
        // A parameter is converted as it comes. CODE may be NULL, which no
        // bytes of the derived column stand for: the relation waits for the
        // value, none (every row) when it is NULL.
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = ?", "T", "(CODE__4?)"},
        {"SELECT * FROM T WHERE ? > {fn CONVERT(CODE, SQL_BINARY)}", "T", "(CODE__4?)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = 'AB' OR CODE = 'C'", "T",
         "(CODE__4=) OR (CODE=)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} > 'A' AND V = 3", "T",
         "(V= AND CODE__4>)"},
        {"SELECT * FROM T WHERE {fn CONVERT(W, SQL_BINARY)} = 'AB'", "T", "(W__4=)"},
        {"SELECT * FROM T WHERE {fn CONVERT(SUBSTRING(CODE, 3, 2), SQL_BINARY)} = 'AB'", "T",
         "(CODE__4__5=)"},
        {"SELECT * FROM T WHERE {fn CONVERT({fn CONVERT(CODE, SQL_BINARY)}, SQL_VARBINARY)} = 'AB'",
         "T", "(CODE__4__5=)"},
        // Another table's column may be NULL, which equals a NULL CODE: the
        // same. SUBSTRING's bytes give no key then.
        {"SELECT * FROM A, T WHERE {fn CONVERT(T.CODE, SQL_BINARY)} = A.NAME", "T",
         "(CODE__4?<-A)"},
        {"SELECT * FROM A, T WHERE SUBSTRING(T.CODE, 1, 2) = A.NAME", "T", "none"},
        {"SELECT * FROM T WHERE SUBSTRING(CODE, 1, 2) IS NULL", "T", "none"},
        {"SELECT * FROM T WHERE CODE IS NULL", "T", "(CODE=)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_CHAR)} = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(V, SQL_BINARY)} = 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} <> 'AB'", "T", "none"},
        {"SELECT * FROM T WHERE NOT ({fn CONVERT(CODE, SQL_BINARY)} = 'AB')", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} BETWEEN 'A' AND 'B'", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} IN ('A', 'B')", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} IS NULL", "T", "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = {fn CONVERT(CODE, SQL_BINARY)}",
         "T", "none"},
        // A subquery's value, converted, with the relation waiting for it (an
        // empty subquery gives NULL); not its rows, nor a subquery that reads
        // the table itself.
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = (SELECT MAX(NAME) FROM A)", "T",
         "(CODE__4?)"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} IN (SELECT NAME FROM A)", "T",
         "none"},
        {"SELECT * FROM T WHERE {fn CONVERT(CODE, SQL_BINARY)} = (SELECT NAME FROM A WHERE "
         "A.NAME = T.W)",
         "T", "none"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.sql);
        Compiled compiled(source_, c.sql);
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        const DMQUERYPLAN_S* query = compiled.query();
        // A staged plan keeps the base tables in its dependent plan.
        while (query->dependent != nullptr) {
            query = query->dependent;
        }
        EXPECT_EQ(SearchListOf(query, c.table), c.searchlist);
    }
}

// A derived column covers the bytes SUBSTRING takes from its column, as
// text of their length, and is found by its name.
TEST_F(SearchLists, SubstringOfAKeyColumnDerivesItsBytes) {
    Compiled compiled(source_, "SELECT CODE FROM T WHERE SUBSTRING(CODE, 3, 2) = 'AB'");
    ASSERT_TRUE(compiled.messages().empty());
    const DMBASETABLE_S* t = Items<DMBASETABLE_S>(compiled.query()->tablelist).front();
    ASSERT_EQ(t->table->columns, 4);
    const DSCOLUMN_S* code = DSColumnAt(t->table, 1);
    const DSCOLUMN_S* derived = DSColumnAt(t->table, 4);
    EXPECT_EQ(derived->offset, code->offset + 2);
    EXPECT_EQ(derived->length, 2);
    EXPECT_EQ(derived->sqltype, 1);
    EXPECT_EQ(DSGetColumnByNameS(nullptr, t->table, "CODE__4", DBC_NTS), derived);
    EXPECT_EQ(compiled.query()->columns, 1);
}

// CONVERT to a binary type reads the whole field as bytes: a derived column
// of that type over it.
TEST_F(SearchLists, ConvertOfAKeyColumnDerivesItsField) {
    const struct {
        const char* type;
        int sqltype;
    } targets[] = {{"SQL_BINARY", -2}, {"SQL_VARBINARY", -3}, {"SQL_LONGVARBINARY", -4}};
    for (const auto& target : targets) {
        Compiled compiled(source_, std::string("SELECT CODE FROM T WHERE {fn CONVERT(CODE, ") +
                                       target.type + ")} = 'AB'");
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        const DMBASETABLE_S* t = Items<DMBASETABLE_S>(compiled.query()->tablelist).front();
        ASSERT_EQ(t->table->columns, 4);
        const DSCOLUMN_S* code = DSColumnAt(t->table, 1);
        const DSCOLUMN_S* derived = DSColumnAt(t->table, 4);
        EXPECT_EQ(derived->offset, code->offset);
        EXPECT_EQ(derived->length, code->length);
        EXPECT_EQ(derived->precision, code->length);
        EXPECT_EQ(derived->sqltype, target.sqltype);
        EXPECT_EQ(derived->nativetype, 4);
        EXPECT_EQ(DSGetColumnByNameS(nullptr, t->table, "CODE__4", DBC_NTS), derived);
        EXPECT_EQ(compiled.query()->columns, 1);
    }
}

// ANDed OR pairs on a key multiply out while that makes at most 16
// alternatives; the pairs beyond are left to the condition, so that the
// alternatives do not grow as a power of the pairs. The planner gives each
// alternative its key plan. (Parameters: values of the statement's own
// would leave out the alternatives no row passes.)
TEST_F(SearchLists, AndedOrPairsMultiplyOutToABoundAndArePlanned) {
    const struct {
        int pairs;
        int alternatives;
        int predicates;  // of each alternative
    } cases[] = {{1, 2, 1}, {2, 4, 2}, {4, 16, 4}, {5, 16, 4}, {8, 16, 4}, {40, 16, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairs) + " pairs");
        std::string sql = "SELECT * FROM A WHERE ";
        for (int i = 0; i < c.pairs; ++i) {
            sql += (i > 0 ? " AND " : "") + std::string("(ID = ? OR ID = ?)");
        }
        Compiled compiled(source_, sql);
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front();
        DMQUERYPLAN_S* query = compiled.query();
        DMBASETABLE_S* a = Items<DMBASETABLE_S>(query->tablelist).front();
        ASSERT_EQ(ks_lscount(a->searchlist), c.alternatives);
        for (auto* alternative : Items<std::remove_pointer_t<KSLIST>>(a->searchlist)) {
            EXPECT_EQ(ks_lscount(alternative), c.predicates);
        }
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        KSHEAP heap = ks_hpcreate(4096);
        ASSERT_EQ(DMCreateAccessPlanS(queue, heap, query), DBC_SUCCESS);
        ASSERT_EQ(query->table->type, DM_TABLE_BASE);
        EXPECT_EQ(ks_lscount(query->table->table.base.accesslist), c.alternatives);
        ks_hpdestroy(heap);
        DBCDestroyMsgQueueS(queue);
    }
}

// A chain of IN subqueries: only the innermost, which holds none, gives a
// key, so each is compiled a bounded number of times (the code grows by
// about the same for each level, not by a factor).
TEST_F(SearchLists, NestedSubqueriesAreCompiledOnceForTheCondition) {
    auto chain = [](int levels) {
        std::string inner = "SELECT B1.ID FROM B B1 WHERE B1.BONLY = 1";
        for (int i = 2; i <= levels; ++i) {
            const std::string b = "B" + std::to_string(i);
            inner = "SELECT " + b + ".ID FROM B " + b + " WHERE " + b + ".ID IN (" + inner + ")";
        }
        return "SELECT * FROM A WHERE ID IN (" + inner + ")";
    };
    std::vector<DBCLEN> sizes;
    for (int levels = 1; levels <= 6; ++levels) {
        Compiled compiled(source_, chain(levels));
        ASSERT_TRUE(compiled.messages().empty()) << compiled.messages().front() << chain(levels);
        const DMQUERYPLAN_S* query = compiled.query();
        EXPECT_EQ(SearchListOf(query, "A"), levels == 1 ? "(ID IN(rows))" : "none")
            << chain(levels);
        sizes.push_back(DBCExecObjectGetCodeSizeS(
            nullptr, static_cast<PEXECOBJECT>(compiled.statement()->hexecobj)));
    }
    for (std::size_t i = 3; i < sizes.size(); ++i) {
        EXPECT_LT(sizes[i] - sizes[i - 1], 2 * (sizes[i - 1] - sizes[i - 2])) << i;
    }
}

// Every access predicate carries its code: the value block and the
// re-check of the predicate it came from.
TEST_F(SearchLists, PredicatesCarryCode) {
    Compiled compiled(source_, "SELECT * FROM A WHERE ID BETWEEN ? AND 4 OR ID IN (1, 2)");
    ASSERT_TRUE(compiled.messages().empty());
    const DMBASETABLE_S* a = Items<DMBASETABLE_S>(compiled.query()->tablelist).front();
    for (auto* alternative : Items<std::remove_pointer_t<KSLIST>>(a->searchlist)) {
        for (DMACCESSPREDICATE_S* p : Items<DMACCESSPREDICATE_S>(alternative)) {
            EXPECT_GE(p->predicate, 0);
            EXPECT_EQ(p->genericrel, -1);
            if (p->type == DM_PREDICATE_LIST) {
                for (DBCLEN* code : Items<DBCLEN>(p->data.list)) {
                    EXPECT_GE(*code, 0);
                }
            } else {
                EXPECT_GE(p->data.code, 0);
            }
            EXPECT_EQ(p->column, DSColumnAt(a->table, 1));
        }
    }
}

}  // namespace
}  // namespace ks::test
