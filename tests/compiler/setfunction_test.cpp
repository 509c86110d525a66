// Set functions as the group stage receives them, their reuse after the
// group stage is built, and converted columns.
#include <gmock/gmock.h>

#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::test::AsPlan;
using ks::test::Compilation;
using ks::test::FakePlan;

// Compiles one already parsed node into the plan of the compilation and returns the address where
// its code starts; `d` receives the type of the result. Taking the node rather than a text lets a
// test compile the same node twice, which reuse of a set function depends on, and lets the syntax
// error test hand in a null node.
DBCLEN CompileNode(Compilation& c, DMEXPRESSION_S* node, DESCRIPTOR* d) {
    return ks::sql::compiler::Expression(c.queue(), nullptr, c.statement(), AsPlan(&c.top()), node,
                                         d);
}

TEST(SetFunctions, DistinctFormRecordsItsColumnTable) {
    Compilation c;
    DESCRIPTOR d;
    c.Compile("COUNT(DISTINCT V)", &d);
    EXPECT_THAT(c.Messages(), ::testing::IsEmpty());
    // Asserted rather than expected, because the next line indexes the vector.
    ASSERT_EQ(c.top().functions.size(), 1u);
    const RESULTFUNCTION& f = *c.top().functions[0];
    EXPECT_EQ(f.base.type, DM_SETFN_COUNT);
    EXPECT_EQ(f.base.distinct, 1);
    EXPECT_EQ(f.base.columns, 1);
    EXPECT_STREQ(f.base.name, "V");
    EXPECT_EQ(f.base.expression, 2);  // behind the Jump that skips it
    EXPECT_EQ(f.base.handle, -1);
    EXPECT_EQ(f.base.distincthandle, -1);
    // The column table is read at 1, the number of its single column, and its entry is a
    // RESULTCOLUMN behind an untyped pointer.
    auto* column = static_cast<const RESULTCOLUMN*>(ks_tbget(f.base.columntable, 1));
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(column->base.desc.name, "V");
    // 12 is SQL_VARCHAR, so the recorded column keeps the SQL type of V.
    EXPECT_EQ(column->base.desc.type.sqltype, 12);
    EXPECT_EQ(f.descriptor.type, DM_DESC_INTEGER);
    EXPECT_EQ(f.descriptor.flags, DM_DESC_SET_FUNCTION);
    // The flag must stand on the descriptor handed back to the caller as well as on the function's
    // own.
    EXPECT_EQ(d.flags, DM_DESC_SET_FUNCTION);
}

TEST(SetFunctions, ExpressionArgumentAndCountStar) {
    Compilation c;
    DESCRIPTOR d;
    c.Compile("SUM(I * 2) + COUNT(*)", &d);
    EXPECT_THAT(c.Messages(), ::testing::IsEmpty());
    ASSERT_EQ(c.top().functions.size(), 2u);
    // Functions are recorded in the order they are compiled, so the left operand of the addition
    // comes first.
    const RESULTFUNCTION& sum = *c.top().functions[0];
    const RESULTFUNCTION& count = *c.top().functions[1];
    EXPECT_EQ(sum.base.type, DM_SETFN_SUM);
    EXPECT_EQ(sum.base.distinct, 0);
    EXPECT_EQ(sum.base.name, nullptr);  // not a column
    // Each function needs a result of its own, or the addition would read one value twice.
    EXPECT_NE(sum.base.result, count.base.result);
    EXPECT_EQ(count.base.type, DM_SETFN_COUNT);
    // An instruction takes two cells, the operand in the second. COUNT(*) has no argument to
    // evaluate, so its expression begins with a call and the cell after the start holds
    // DMExecuteNullS.
    EXPECT_EQ(c.exec()->code[static_cast<std::size_t>(count.base.expression) + 1].proc,
              &DMExecuteNullS);
    EXPECT_EQ(d.type, DM_DESC_DOUBLE);
}

// After the group stage is built (HAVING, ORDER BY), the same parse node
// reads the value already computed, and a new set function reads the base
// tables through the dependent plan.
TEST(SetFunctions, ReusedOnceTheGroupStageExists) {
    Compilation c;
    // The node is kept, since finding the value again hangs on compiling this very node and not an
    // equal text.
    DMEXPRESSION_S* sum = c.SelectExpression("SUM(I)");
    DESCRIPTOR first;
    CompileNode(c, sum, &first);
    FakePlan dependent;
    dependent.table = c.top().table;
    dependent.name = "BASE";
    // From here on the plan reads from another plan, which is the state after the group stage is
    // built.
    c.top().dependent = &dependent;
    DBCLEN again_at = c.here();
    DESCRIPTOR again;
    EXPECT_EQ(CompileNode(c, sum, &again), again_at);
    EXPECT_EQ(c.top().functions.size(), 1u);
    EXPECT_EQ(again.type, first.type);
    // The argument is not compiled again, so the Jump has nothing to skip. With again_at 10 the
    // listing is 10 Jump 12, 12 PushAddress 0, 14 Push @, 16 CallExternal.
    EXPECT_EQ(c.Listing(again_at),
              std::to_string(again_at) + " Jump " + std::to_string(again_at + 2) + "\n" +
                  std::to_string(again_at + 2) + " PushAddress 0\n" + std::to_string(again_at + 4) +
                  " Push @\n" + std::to_string(again_at + 6) +
                  " CallExternal DMExecuteSetFunctionS\n");
    DESCRIPTOR max;
    c.Compile("MAX(BASE.S)", &max);
    EXPECT_THAT(c.Messages(), ::testing::IsEmpty());
    // MAX is a new node and adds a second entry, while the repeated SUM above added none.
    EXPECT_EQ(c.top().functions.size(), 2u);
    EXPECT_EQ(max.type, DM_DESC_SMALLINT);
}

TEST(ConvertedColumns, CharacterAndBinaryOnly) {
    Compilation c;
    DMEXPRESSION_S* text = c.SelectExpression("V");
    DBCLEN at = DMPrepareConvertedColumnS(c.queue(), nullptr, c.statement(), AsPlan(&c.top()), text,
                                          DBC_SQL_BINARY);
    // Address 0 is a valid start in an empty program, which is why refusal is reported as -1.
    EXPECT_EQ(at, 0);
    // The column's value comes first, then the wanted type (-2 is SQL_BINARY), an address, and the
    // call that converts.
    EXPECT_EQ(c.Listing(0),
              "0 PushData 0\n"
              "2 Push -2\n"
              "4 PushAddress 8\n"
              "6 CallExternal DMExecuteConvertValueS\n");
    DMEXPRESSION_S* number = c.SelectExpression("I");
    DBCLEN before = c.here();
    EXPECT_EQ(DMPrepareConvertedColumnS(c.queue(), nullptr, c.statement(), AsPlan(&c.top()), number,
                                        DBC_SQL_BINARY),
              -1);
    // The refused column still leaves its one instruction of two cells behind and no message, so a
    // caller has just the -1 to go by.
    EXPECT_EQ(c.here(), before + 2);  // the expression only
    EXPECT_THAT(c.Messages(), ::testing::IsEmpty());
}

TEST(Entries, PredicateAndExpression) {
    Compilation c;
    DMBOOLEXPR_S* condition = c.Condition("I = 1");
    EXPECT_EQ(DMPreparePredicateS(c.queue(), nullptr, c.statement(), AsPlan(&c.top()),
                                  condition->data.predicate),
              0);
    // Read before the second entry point runs: its code must start where the predicate's code
    // ended.
    DBCLEN next = c.here();
    EXPECT_EQ(DMPrepareExpressionS(c.queue(), nullptr, c.statement(), AsPlan(&c.top()),
                                   c.SelectExpression("I + 1")),
              next);
    EXPECT_THAT(c.Messages(), ::testing::IsEmpty());
}

}  // namespace

namespace {

// A statement with a syntax error leaves holes in its tree (an argument, a
// WHEN); compiling what is there must not read through them.
TEST(SyntaxErrorLeftovers, HolesInTheTreeAreSkipped) {
    // A lone < stands where an operand belongs: in CONVERT, in a WHEN and as the lower bound of
    // BETWEEN.
    for (const char* text :
         {"SELECT CONVERT(I, <) FROM T", "SELECT CASE I WHEN < THEN 1 END FROM T",
          "SELECT I FROM T WHERE I BETWEEN < AND 3"}) {
        Compilation c;
        ks::test::Request request(text);
        EXPECT_FALSE(request.parsed().messages.empty()) << text;
        for (SQL_PARSE_TREE_S* tree : request.trees()) {
            if (tree == nullptr || tree->type != SQL_TREE_SELECT) {
                continue;
            }
            DMQUERY_S* query = tree->data.select->query;
            if (query->selectlist != nullptr) {
                for (DMSUBLIST_S* item : *query->selectlist) {
                    DESCRIPTOR d;
                    // A null item is passed on as a null node on purpose; skipping it here would
                    // leave that case untested.
                    CompileNode(c, item != nullptr ? item->expression : nullptr, &d);
                }
            }
            ks::sql::compiler::BooleanExpression(c.queue(), nullptr, c.statement(),
                                                 AsPlan(&c.top()), query->where);
        }
        // What is reported for a broken statement is not compared. The test passes when the
        // compiler gets through each tree.
        c.Messages();
    }
}

}  // namespace
