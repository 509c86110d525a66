// Choosing rows by a condition, as a searched DELETE or UPDATE does: only
// TRUE selects a row, so an UNKNOWN condition (a comparison with an empty
// subquery, an undefined function result) touches nothing.
#include <functional>
#include <string>
#include <vector>

#include "lib/sql/machine/filter.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/subquery.h"
#include "lib/sqloperators/predicate.h"
#include "lib/sqloperators/scalarfn.h"
#include "tests/machine/fake_subquery.h"
#include "tests/machine/program.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

struct Row {
    DBCVALUE id;
    DBCVALUE name;
};

const std::vector<Row> kTable = {
    {Int(1), Chars("Ann")},
    {Int(2), Chars("")},
    {Null(), Chars("Bob")},
    {Int(3), Chars("Al")},
};

// A condition over the columns: `write` emits its code given the data
// offsets of the two column values.
using Condition = std::function<void(Program&, DBCLEN id, DBCLEN name)>;

class ConditionTest : public MachineTest {
  protected:
    // The ids of the rows the condition selects ("null" for a null id).
    std::string Selected(const Condition& condition) {
        Program p(queue_);
        DBCLEN id = p.Result();
        DBCLEN name = p.Result();
        condition(p, id, name);
        p.Stop();
        std::string ids;
        for (const Row& row : kTable) {
            *static_cast<DBCVALUE*>(DBCGetDataAddressS(queue_, p.unit(), id)) = row.id;
            *static_cast<DBCVALUE*>(DBCGetDataAddressS(queue_, p.unit(), name)) = row.name;
            bool accepted = true;
            DBCExecConditionS(queue_, p.unit(), 0, &accepted);
            if (accepted) {
                ids += ids.empty() ? "" : " ";
                ids += row.id.type == DBC_VALUE_NULL ? "null" : std::to_string(row.id.data.i);
            }
        }
        if (DBCGetMsgCodeS(queue_) >= 0) {
            EXPECT_EQ(p.unit()->stackptr, 0);
        }
        return ids;
    }

    // Pushes the value of a scalar subquery without rows.
    void EmptyScalar(Program& p) {
        p.PushPointer(&empty_);
        p.PushPointer(nullptr);
        p.Call(DMExecuteSubQueryValueS);
    }

    ListSubquery empty_{{}};
};

// Compares the two values on the stack by `op`.
void Compare(Program& p, int op) {
    p.PushInt(op);
    p.Call(DMExecuteComparisonS);
}

TEST_F(ConditionTest, AComparisonWithAnEmptySubquerySelectsNoRow) {
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  p.PushAddress(id);
                  EmptyScalar(p);
                  Compare(p, ks::sql::kCompareEqual);
              }),
              "");
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  p.PushAddress(id);
                  EmptyScalar(p);
                  Compare(p, ks::sql::kCompareEqual);
                  p.Call(DMExecuteNotS);
              }),
              "");
    EXPECT_EQ(States(), "");
}

TEST_F(ConditionTest, NullIsAValueInComparisons) {
    DBCVALUE two = Int(2);
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  p.PushAddress(id);
                  p.PushAddress(p.Value(two));
                  Compare(p, ks::sql::kCompareNotEqual);
              }),
              "1 null 3");
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  p.PushAddress(id);
                  p.PushAddress(p.Value(two));
                  Compare(p, ks::sql::kCompareLess);
              }),
              "1 null");
}

TEST_F(ConditionTest, AllOverAnEmptySubqueryIsTrueAndAnyFalse) {
    auto quantified = [&](int op, bool all) {
        return [&, op, all](Program& p, DBCLEN id, DBCLEN) {
            p.PushAddress(id);
            p.PushPointer(&empty_);
            p.PushPointer(nullptr);
            p.PushInt(op);
            p.PushInt(all ? 1 : 0);
            p.Call(DMExecuteSubQueryQuantifiedS);
        };
    };
    EXPECT_EQ(Selected(quantified(ks::sql::kCompareLess, true)), "1 2 null 3");
    EXPECT_EQ(Selected(quantified(ks::sql::kCompareGreater, false)), "");
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  p.PushAddress(id);
                  p.PushPointer(&empty_);
                  p.PushPointer(nullptr);
                  p.Call(DMExecuteSubQueryEqualS);
              }),
              "1 2 null 3");
}

// ASCII(name) = 65: undefined for the empty name, which no row passes.
TEST_F(ConditionTest, AnUndefinedFunctionResultSelectsNoRow) {
    static const DBCTIMESTAMP now{};
    DBCVALUE sixty_five = Int(65);
    EXPECT_EQ(Selected([&](Program& p, DBCLEN, DBCLEN name) {
                  p.PushAddress(name);
                  p.PushInt(1);
                  p.PushAddress(p.Result());
                  p.PushPointer(&now);
                  p.PushInt(ks::sql::kFnAscii);
                  p.Call(DMExecuteFunctionS);
                  p.PushAddress(p.Value(sixty_five));
                  Compare(p, ks::sql::kCompareEqual);
              }),
              "1 3");
}

// With the truth of a WHEN on the stack: THEN 1 ELSE 0 END = 1.
void ThenOneElseZeroIsOne(Program& p, DBCLEN one_at, DBCLEN zero_at) {
    DBCLEN when = SQLGenerateJumpNotTrueS(p.queue(), p.exec(), 0);
    p.PushAddress(one_at);
    DBCLEN done = SQLGenerateJumpS(p.queue(), p.exec(), 0);
    p.Patch(when, p.here());
    p.PushAddress(zero_at);
    p.Patch(done, p.here());
    p.PushAddress(one_at);
    Compare(p, ks::sql::kCompareEqual);
}

// CASE WHEN id = (SELECT ... empty) THEN 1 ELSE 0 END = 1, branching with
// JumpNotTrue: UNKNOWN takes the ELSE branch.
TEST_F(ConditionTest, CaseWhenTakesTheElseBranchOnUnknown) {
    DBCVALUE one = Int(1);
    DBCVALUE zero = Int(0);
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  DBCLEN one_at = p.Value(one);
                  DBCLEN zero_at = p.Value(zero);
                  p.PushAddress(id);
                  EmptyScalar(p);
                  Compare(p, ks::sql::kCompareEqual);
                  ThenOneElseZeroIsOne(p, one_at, zero_at);
              }),
              "");
    // The same CASE with a condition that holds for some rows.
    DBCVALUE two = Int(2);
    EXPECT_EQ(Selected([&](Program& p, DBCLEN id, DBCLEN) {
                  DBCLEN one_at = p.Value(one);
                  DBCLEN zero_at = p.Value(zero);
                  p.PushAddress(id);
                  p.PushAddress(p.Value(two));
                  Compare(p, ks::sql::kCompareGreaterOrEqual);
                  ThenOneElseZeroIsOne(p, one_at, zero_at);
              }),
              "2 3");
}

TEST_F(ConditionTest, NoConditionSelectsEveryRowAndAnErrorNone) {
    Program p(queue_);
    p.Stop();
    bool accepted = false;
    EXPECT_EQ(DBCExecConditionS(queue_, p.unit(), -1, &accepted), DBC_SUCCESS);
    EXPECT_TRUE(accepted);
    DBCVALUE zero = Int(0);
    EXPECT_EQ(Selected([&](Program& q, DBCLEN id, DBCLEN) {
                  q.PushAddress(id);
                  q.PushAddress(q.Value(zero));
                  q.PushAddress(q.Result());
                  q.Call(DMExecuteDivideS);
                  q.PushAddress(q.Value(zero));
                  Compare(q, ks::sql::kCompareEqual);
              }),
              "");
    EXPECT_EQ(States(), "22012");
}

}  // namespace
