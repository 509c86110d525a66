// The exec object, run units and the execute loop.
#include <gmock/gmock.h>

#include <array>
#include <cstring>

#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"
#include "tests/machine/program.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;
using ::testing::ElementsAre;
using ::testing::EndsWith;

// A native operator that counts its calls and fails.
int failing_calls = 0;
DBCRETURN FailingOperator(DBCHANDLE queue, PRUNUNIT) {
    ++failing_calls;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "operator failed");
    return DBC_ERROR;
}

class ExecTest : public MachineTest {};

TEST_F(ExecTest, ABlockThatStartsWithStopDoesNothing) {
    Program p(queue_);
    p.Stop();
    EXPECT_EQ(p.Run(0), DBC_SUCCESS);
    EXPECT_EQ(p.unit()->stackptr, 0);
    EXPECT_EQ(States(), "");
}

TEST_F(ExecTest, CallingOutsideTheCodeRunsNothing) {
    Program p(queue_);
    p.PushInt(1);
    p.Stop();
    for (DBCLEN position : {p.here(), DBCLEN{-1}}) {
        EXPECT_EQ(p.Run(position), DBC_ERROR);
        std::vector<QueueRecord> records = Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, "HY000");
        EXPECT_THAT(records[0].text, EndsWith("Instruction pointer outside code segment limits"));
    }
    EXPECT_EQ(p.unit()->stackptr, 0);
}

TEST_F(ExecTest, UnresolvedReferencesAreNamedOnceEachAndNothingRuns) {
    Program p(queue_);
    DBCLEN first = p.PushInt(0);
    DBCLEN second = p.PushInt(0);
    p.Stop();
    DBCExecObjectAddReferenceS(queue_, p.exec(), ks::sql::machine::kExecutionTimeReference,
                               first + 1);
    DBCExecObjectAddReferenceS(queue_, p.exec(), ks::sql::machine::kSessionContextReference,
                               second + 1);
    EXPECT_EQ(p.Run(0), DBC_ERROR);
    std::vector<QueueRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_THAT(records[0].text, EndsWith(std::string("Unresolved reference:  ") +
                                          ks::sql::machine::kSessionContextReference));
    EXPECT_THAT(records[1].text, EndsWith(std::string("Unresolved reference:  ") +
                                          ks::sql::machine::kExecutionTimeReference));
    EXPECT_EQ(p.unit()->stackptr, 0);
}

TEST_F(ExecTest, EmptyNamesAndNegativePositionsRecordNoReference) {
    Program p(queue_);
    p.PushInt(0);
    p.Stop();
    DBCExecObjectAddReferenceS(queue_, p.exec(), "", 1);
    DBCExecObjectAddReferenceS(queue_, p.exec(), "/x", -1);
    DBCExecObjectAddReferenceS(queue_, p.exec(), nullptr, 1);
    EXPECT_TRUE(p.exec()->references.empty());
    EXPECT_EQ(p.Run(0), DBC_SUCCESS);
}

TEST_F(ExecTest, TheSixtyFifthPushGrowsTheStackAndKeepsWhatIsOnIt) {
    Program p(queue_);
    p.Stop();
    PRUNUNIT unit = p.unit();
    EXPECT_EQ(unit->stacksize, 64);
    for (std::intptr_t i = 0; i < 65; ++i) {
        DBCEXECINTPTR c = ks::sql::machine::IntCell(i);
        DBCExecPushS(queue_, unit, &c);
    }
    EXPECT_EQ(unit->stacksize, 128);
    EXPECT_EQ(unit->stackptr, 65);
    for (std::intptr_t i = 64; i >= 0; --i) {
        DBCEXECINTPTR c{};
        DBCExecPopS(queue_, unit, &c);
        EXPECT_EQ(c.i, i);
    }
    EXPECT_EQ(States(), "");
    DBCExecPopS(queue_, unit, nullptr);
    std::vector<QueueRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THAT(records[0].text, EndsWith("Stack underflow"));
}

// Pushes `a` and `b`, jumps by `opcode` to a block that pushes 1; else
// pushes 2.
std::intptr_t Branch(DBCHANDLE queue, std::intptr_t opcode, std::intptr_t a, std::intptr_t b) {
    Program p(queue);
    p.PushInt(a);
    if (opcode == kOpJumpEqual || opcode == kOpJumpNotEqual) {
        p.PushInt(b);
    }
    DBCLEN jump = p.Raw(opcode);
    p.Raw(0);
    p.PushInt(2);
    p.Stop();
    p.Patch(jump, p.here());
    p.PushInt(1);
    p.Stop();
    return p.RunForCell(0).i;
}

TEST_F(ExecTest, ConditionalJumpsTestTheirCells) {
    const struct {
        std::intptr_t opcode;
        std::intptr_t a;
        std::intptr_t b;
        std::intptr_t expected;
    } cases[] = {
        {kOpJumpEqual, 5, 5, 1},    {kOpJumpEqual, 5, 6, 2},    {kOpJumpNotEqual, 5, 6, 1},
        {kOpJumpNotEqual, 5, 5, 2}, {kOpJumpZero, 0, 0, 1},     {kOpJumpZero, 100, 0, 2},
        {kOpJumpZero, -1, 0, 2},    {kOpJumpNotZero, -1, 0, 1}, {kOpJumpNotZero, 0, 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Branch(queue_, c.opcode, c.a, c.b), c.expected)
            << "opcode " << c.opcode << " with " << c.a << ", " << c.b;
    }
    EXPECT_EQ(States(), "");
}

TEST_F(ExecTest, TheDataAreaEndsAtItsSize) {
    Program p(queue_);
    DBCLEN offset = DBCExecObjectAddDataS(queue_, p.exec(), 10, 4);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(DBCExecObjectAddDataS(queue_, p.exec(), 4, 8), 16);
    EXPECT_EQ(DBCExecObjectAddDataS(queue_, p.exec(), 1, 1), 20);
    p.Stop();
    PRUNUNIT unit = p.unit();
    auto* base = static_cast<std::byte*>(DBCGetDataAddressS(queue_, unit, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(DBCGetDataAddressS(queue_, unit, 21), base + 21);
    EXPECT_EQ(DBCGetDataAddressS(queue_, unit, 22), nullptr);
    EXPECT_EQ(DBCGetDataAddressS(queue_, unit, -1), nullptr);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(base[i], std::byte{0});
    }
}

TEST_F(ExecTest, AnUnknownOpcodeIsNamed) {
    Program p(queue_);
    p.Raw(7);
    p.Stop();
    EXPECT_EQ(p.Run(0), DBC_ERROR);
    std::vector<QueueRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THAT(records[0].text, EndsWith("Illegal instruction code:  7"));
}

TEST_F(ExecTest, AnOperatorThatFailsStopsTheBlock) {
    failing_calls = 0;
    Program p(queue_);
    p.Call(FailingOperator);
    p.PushInt(1);
    p.Call(FailingOperator);
    p.Stop();
    EXPECT_EQ(p.Run(0), DBC_ERROR);
    EXPECT_EQ(failing_calls, 1);
    EXPECT_EQ(p.unit()->stackptr, 0);
    // The first error of a statement stops every later call.
    Records();
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "earlier");
    EXPECT_EQ(p.Run(0), DBC_ERROR);
    EXPECT_EQ(failing_calls, 1);
}

// A value the code reaches as compiled code reaches a column, through a
// data cell that holds its address (PushData), or as a literal, by its
// address in the code (Push).
struct Operand {
    const DBCVALUE* value;
    bool in_data;
    DBCLEN cell = -1;
};

Operand AddOperand(Program& p, const DBCVALUE& value, bool in_data) {
    return {&value, in_data, DBCExecObjectAddDataS(p.queue(), p.exec(), sizeof(DBCEXECINTPTR), 8)};
}

void PushOperand(Program& p, const Operand& o) {
    if (o.in_data) {
        SQLGeneratePushDataS(p.queue(), p.exec(), o.cell);
    } else {
        p.PushPointer(o.value);
    }
}

// Fills the operand's data cell in the run unit.
void PlaceOperand(Program& p, const Operand& o) {
    DBCEXECINTPTR cell = ks::sql::machine::PointerCell(o.value);
    std::memcpy(DBCGetDataAddressS(p.queue(), p.unit(), o.cell), &cell, sizeof cell);
}

// Two values pushed, the operator pushed and DMExecuteComparisonS called, as
// compiled conditions do, answer as the operator does when it is reached
// through a Call of its own (which the loop cannot take in at once), and so
// does a Call of such a block (which the loop runs in place): for every pair
// of values at the edges of their types, every operator and every way of
// pushing the values, with the same messages.
TEST_F(ExecTest, AComparisonOfPushedValuesAnswersAsItsOperatorDoes) {
    const std::vector<DBCVALUE> values = EdgeValues();
    const bool forms[][2] = {{true, false}, {false, true}, {true, true}, {false, false}};
    int compared = 0;
    for (const DBCVALUE& left : values) {
        for (const DBCVALUE& right : values) {
            for (const auto& form : forms) {
                Program p(queue_);
                Operand l = AddOperand(p, left, form[0]);
                Operand r = AddOperand(p, right, form[1]);
                // In one go, through a Call, and the first by a Call.
                std::vector<std::array<DBCLEN, 3>> blocks;
                for (int op = 1; op <= 6; ++op) {
                    DBCLEN whole = p.here();
                    PushOperand(p, l);
                    PushOperand(p, r);
                    p.PushInt(op);
                    p.Call(DMExecuteComparisonS);
                    p.Stop();
                    DBCLEN caller = p.here();
                    DBCLEN call_whole = p.Raw(kOpCall);
                    p.Raw(0);
                    p.Stop();
                    p.Patch(call_whole, whole);
                    DBCLEN called = p.here();
                    PushOperand(p, l);
                    PushOperand(p, r);
                    DBCLEN call = p.Raw(kOpCall);
                    p.Raw(0);
                    p.Stop();
                    p.Patch(call, p.here());
                    p.PushInt(op);
                    p.Call(DMExecuteComparisonS);
                    p.Stop();
                    blocks.push_back({whole, called, caller});
                }
                PlaceOperand(p, l);
                PlaceOperand(p, r);
                int op = 0;
                for (const auto& [whole, called, caller] : blocks) {
                    ++op;
                    const DBCRETURN whole_code = p.Run(whole);
                    const std::intptr_t whole_truth = p.unit()->stack.front().i;
                    const std::intptr_t whole_depth = p.unit()->stackptr;
                    const std::string whole_states = States();
                    p.unit()->stackptr = 0;
                    const DBCRETURN called_code = p.Run(called);
                    const std::intptr_t called_truth = p.unit()->stack.front().i;
                    const std::intptr_t called_depth = p.unit()->stackptr;
                    const std::string called_states = States();
                    p.unit()->stackptr = 0;
                    const DBCRETURN caller_code = p.Run(caller);
                    const std::intptr_t caller_truth = p.unit()->stack.front().i;
                    const std::intptr_t caller_depth = p.unit()->stackptr;
                    const std::string caller_states = States();
                    p.unit()->stackptr = 0;
                    SCOPED_TRACE(testing::Message()
                                 << Describe(left) << (form[0] ? " (data)" : "") << " op " << op
                                 << " " << Describe(right) << (form[1] ? " (data)" : ""));
                    EXPECT_EQ(whole_code, called_code);
                    EXPECT_EQ(whole_depth, 1);
                    EXPECT_EQ(called_depth, 1);
                    EXPECT_EQ(whole_truth, called_truth);
                    EXPECT_EQ(whole_states, called_states);
                    EXPECT_EQ(whole_code, caller_code);
                    EXPECT_EQ(caller_depth, 1);
                    EXPECT_EQ(whole_truth, caller_truth);
                    EXPECT_EQ(whole_states, caller_states);
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, static_cast<int>(values.size() * values.size() * 4 * 6));
}

// A comparison that fails stops its block where the operator's own error
// would, with the truth it gave on the stack; a value beyond the data area
// is a fault; a comparison that ends the code without a Stop runs, and one
// cut short before its operator is three pushes.
TEST_F(ExecTest, AComparisonThatFailsStopsItsBlockAndOneCutShortIsPushes) {
    DBCVALUE one = Int(1);
    DBCVALUE text = Chars("1");
    {
        Program p(queue_);
        p.PushPointer(&one);
        p.PushPointer(&text);
        p.PushInt(1);
        p.Call(DMExecuteComparisonS);
        p.PushInt(7);
        p.Stop();
        EXPECT_EQ(p.Run(0), DBC_ERROR);
        EXPECT_EQ(States(), "HY000");
        ASSERT_EQ(p.unit()->stackptr, 1);
        EXPECT_EQ(p.unit()->stack[0].i, DBC_BOOL_TRUE);  // a mismatch counts as equal
    }
    for (bool by_call : {false, true}) {
        Program p(queue_);
        DBCLEN call = by_call ? p.Raw(kOpCall) : 0;
        if (by_call) {
            p.Raw(0);
            p.PushInt(7);  // not reached
            p.Stop();
            p.Patch(call, p.here());
        }
        p.PushPointer(&one);
        SQLGeneratePushDataS(queue_, p.exec(), 4096);  // beyond the data area
        p.PushInt(1);
        p.Call(DMExecuteComparisonS);
        p.Stop();
        EXPECT_EQ(p.Run(0), DBC_ERROR);
        EXPECT_EQ(p.unit()->stackptr, 0);
        std::vector<QueueRecord> records = Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_THAT(records[0].text, EndsWith("Instruction pointer outside code segment limits"));
    }
    {
        Program p(queue_);
        p.PushPointer(&one);
        p.PushPointer(&one);
        p.PushInt(3);
        p.Call(DMExecuteComparisonS);
        EXPECT_EQ(p.RunForCell(0).i, DBC_BOOL_FALSE);
        EXPECT_EQ(p.unit()->stackptr, 0);
        EXPECT_EQ(States(), "");
    }
    {
        Program p(queue_);
        p.PushPointer(&one);
        p.PushPointer(&text);
        p.PushInt(1);
        EXPECT_EQ(p.Run(0), DBC_SUCCESS);
        ASSERT_EQ(p.unit()->stackptr, 3);
        EXPECT_EQ(p.unit()->stack[2].i, 1);
        EXPECT_EQ(p.unit()->stack[0].p, &one);
    }
}

TEST_F(ExecTest, JumpsAndDataBeyondTheirAreasAreFaultsAndCodeEndsInStops) {
    {
        // An instruction whose operand is missing at the end of the code
        // reads a Stop cell behind it, and the run stops there.
        Program p(queue_);
        p.Raw(kOpPushMemory);
        EXPECT_EQ(p.Run(0), DBC_SUCCESS);
        EXPECT_EQ(p.unit()->stackptr, 0);
        Program q(queue_);
        q.Raw(kOpPush);
        EXPECT_EQ(q.Run(0), DBC_SUCCESS);
        EXPECT_EQ(q.unit()->stackptr, 1);
        // Code without a Stop of its own ends at the padding.
        Program r(queue_);
        r.PushInt(3);
        EXPECT_EQ(r.RunForCell(0).i, 3);
        // Pop never writes into the padding.
        Program t(queue_);
        t.PushInt(1);
        t.Raw(kOpPop);
        EXPECT_EQ(t.Run(0), DBC_ERROR);
        EXPECT_EQ(States(), "HY000");
    }
    {
        Program p(queue_);
        DBCLEN jump = SQLGenerateJumpS(queue_, p.exec(), 0);
        p.Stop();
        p.Patch(jump, 1000);
        EXPECT_EQ(p.Run(0), DBC_ERROR);
        EXPECT_EQ(States(), "HY000");
    }
    {
        Program p(queue_);
        SQLGeneratePushDataS(queue_, p.exec(), 64);  // beyond an empty data area
        p.Stop();
        EXPECT_EQ(p.Run(0), DBC_ERROR);
        EXPECT_EQ(States(), "HY000");
    }
}

TEST_F(ExecTest, DataCellsMemoryPopAndCall) {
    Program p(queue_);
    DBCLEN cell = DBCExecObjectAddDataS(queue_, p.exec(), sizeof(DBCEXECINTPTR), 8);
    const char bytes[16] = "0123456789abcde";
    DBCLEN memory = DBCExecObjectAddInitializedDataS(queue_, p.exec(), 12, 8, bytes);
    // Block 1 at 0: pop 42 into the data cell, push it back, call block 2.
    p.PushInt(42);
    SQLGeneratePopDataS(queue_, p.exec(), cell);
    SQLGeneratePushDataS(queue_, p.exec(), cell);
    DBCLEN call = p.Raw(kOpCall);
    p.Raw(0);
    p.Stop();
    // Block 2: push 12 bytes of memory (two cells).
    p.Patch(call, p.here());
    p.Raw(kOpPushMemory);
    p.Raw(memory);
    p.Raw(12);
    p.Stop();
    // Block 3: Pop writes into its own operand cell.
    DBCLEN block3 = p.here();
    p.PushInt(9);
    DBCLEN pop = p.Raw(kOpPop);
    p.Raw(0);
    p.Stop();
    EXPECT_EQ(p.Run(0), DBC_SUCCESS);
    PRUNUNIT unit = p.unit();
    ASSERT_EQ(unit->stackptr, 3);
    EXPECT_EQ(unit->stack[0].i, 42);
    EXPECT_EQ(std::memcmp(&unit->stack[1], bytes, 12), 0);
    EXPECT_EQ(p.Run(block3), DBC_SUCCESS);
    EXPECT_EQ(unit->code[static_cast<std::size_t>(pop + 1)].i, 9);
    EXPECT_EQ(unit->stackptr, 3);
    // The exec object's own code is untouched.
    EXPECT_EQ(p.exec()->code[static_cast<std::size_t>(pop + 1)].i, 0);
}

// A chain of blocks, each pushing its depth, calling the next and pushing
// its depth again after the call: every depth of chain leaves its cells in
// that order; a call outside the code or an operator failing at the chain's
// end stops the whole run there.
TEST_F(ExecTest, CallsInChainsReturnWhereTheyWereMade) {
    enum class End { kStop, kOutside, kFailure };
    for (int depth : {1, 2, 15, 16, 17, 40}) {
        for (End end : {End::kStop, End::kOutside, End::kFailure}) {
            SCOPED_TRACE(testing::Message() << depth << " calls, end " << static_cast<int>(end));
            Program p(queue_);
            for (int block = 0; block < depth; ++block) {
                p.PushInt(block);
                DBCLEN call = p.Raw(kOpCall);
                p.Raw(0);
                p.PushInt(100 + block);
                p.Stop();
                p.Patch(call, block + 1 < depth || end != End::kOutside ? p.here() : 100000);
            }
            if (end == End::kFailure) {
                p.Call(FailingOperator);
            }
            p.PushInt(depth);
            p.Stop();
            const DBCRETURN code = p.Run(0);
            std::vector<std::intptr_t> cells;
            for (DBCLEN i = 0; i < p.unit()->stackptr; ++i) {
                cells.push_back(p.unit()->stack[static_cast<std::size_t>(i)].i);
            }
            std::vector<std::intptr_t> expected;
            for (int block = 0; block < depth; ++block) {
                expected.push_back(block);
            }
            if (end == End::kStop) {
                expected.push_back(depth);
                for (int block = depth - 1; block >= 0; --block) {
                    expected.push_back(100 + block);
                }
            }
            EXPECT_EQ(code, end == End::kStop ? DBC_SUCCESS : DBC_ERROR);
            EXPECT_EQ(cells, expected);
            EXPECT_EQ(States(), end == End::kStop ? "" : "HY000");
        }
    }
}

// A called block that goes on after its comparison runs whole: its cells
// follow the comparison's truth.
TEST_F(ExecTest, ACalledComparisonWithMoreBehindItRunsWhole) {
    DBCVALUE one = Int(1);
    Program p(queue_);
    DBCLEN call = p.Raw(kOpCall);
    p.Raw(0);
    p.PushInt(8);
    p.Stop();
    p.Patch(call, p.here());
    p.PushPointer(&one);
    p.PushPointer(&one);
    p.PushInt(1);
    p.Call(DMExecuteComparisonS);
    p.PushInt(7);
    p.Stop();
    EXPECT_EQ(p.Run(0), DBC_SUCCESS);
    ASSERT_EQ(p.unit()->stackptr, 3);
    EXPECT_EQ(p.unit()->stack[0].i, DBC_BOOL_TRUE);
    EXPECT_EQ(p.unit()->stack[1].i, 7);
    EXPECT_EQ(p.unit()->stack[2].i, 8);
    EXPECT_EQ(States(), "");
}

TEST_F(ExecTest, TwoLiveExecutionsKeepTheirOwnReferences) {
    Program p(queue_);
    DBCLEN push = p.PushInt(0);
    p.Stop();
    const char* name = ks::sql::machine::kExecutionTimeReference;
    DBCExecObjectAddReferenceS(queue_, p.exec(), name, push + 1);
    PRUNUNIT first = DBCCreateRunUnitS(queue_, p.exec());
    PRUNUNIT second = DBCCreateRunUnitS(queue_, p.exec());
    int a = 1;
    int b = 2;
    DBCRunUnitResolveReferenceS(queue_, first, name, &a);
    DBCRunUnitResolveReferenceS(queue_, second, name, &b);
    DBCEXECINTPTR c{};
    EXPECT_EQ(DBCExecCallS(queue_, first, 0), DBC_SUCCESS);
    DBCExecPopS(queue_, first, &c);
    EXPECT_EQ(c.p, &a);
    EXPECT_EQ(DBCExecCallS(queue_, second, 0), DBC_SUCCESS);
    DBCExecPopS(queue_, second, &c);
    EXPECT_EQ(c.p, &b);
    EXPECT_EQ(DBCExecCallS(queue_, first, 0), DBC_SUCCESS);
    DBCExecPopS(queue_, first, &c);
    EXPECT_EQ(c.p, &a);
    // A run unit made later starts unresolved again.
    PRUNUNIT third = DBCCreateRunUnitS(queue_, p.exec());
    EXPECT_EQ(DBCExecCallS(queue_, third, 0), DBC_ERROR);
    Records();
    // Resolving a name the code does not use changes nothing.
    DBCRunUnitResolveReferenceS(queue_, first, ks::sql::machine::kExecutionHeapReference, &b);
    EXPECT_EQ(DBCExecCallS(queue_, first, 0), DBC_SUCCESS);
    DBCExecPopS(queue_, first, &c);
    EXPECT_EQ(c.p, &a);
    for (PRUNUNIT unit : {first, second, third}) {
        DBCDestroyRunUnitS(queue_, unit);
    }
}

TEST_F(ExecTest, NullObjectsAnswerMinusOne) {
    DBCEXECINTPTR c{};
    EXPECT_EQ(DBCExecObjectAddCodeS(queue_, nullptr, &c), -1);
    EXPECT_EQ(DBCExecObjectInsertCodeS(queue_, nullptr, 0, &c), -1);
    EXPECT_EQ(DBCExecObjectGetCodeSizeS(queue_, nullptr), -1);
    EXPECT_EQ(DBCExecObjectAddDataS(queue_, nullptr, 4, 4), -1);
    EXPECT_EQ(DBCCreateRunUnitS(queue_, nullptr), nullptr);
    EXPECT_EQ(DBCGetDataAddressS(queue_, nullptr, 0), nullptr);
    EXPECT_EQ(DBCRunUnitGetHeapS(queue_, nullptr), nullptr);
    Program p(queue_);
    EXPECT_EQ(DBCExecObjectAddCodeS(queue_, p.exec(), nullptr), -1);
    EXPECT_EQ(DBCExecObjectInsertCodeS(queue_, p.exec(), 0, &c), -1);  // no cell there yet
}

TEST_F(ExecTest, RunUnitMemoryComesFromItsHeap) {
    Program p(queue_);
    p.Stop();
    void* block = DBCRunUnitAllocS(queue_, p.unit(), 100);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(DBCRunUnitGetHeapS(queue_, p.unit()), p.unit()->heap);
    std::memset(block, 1, 100);
}

}  // namespace
