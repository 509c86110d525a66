// Writing small programs for the machine in tests: values in the data area,
// instructions through the emitters, one run unit to run them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/machine_stack.h"
#include "tests/support/queue_records.h"

namespace ks::test {

class Program {
  public:
    explicit Program(DBCHANDLE queue) : queue_(queue), exec_(DBCCreateExecObjectS(queue)) {}
    ~Program() {
        DBCDestroyRunUnitS(queue_, unit_);
        DBCDestroyExecObjectS(queue_, exec_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DBCHANDLE queue() const { return queue_; }
    PEXECOBJECT exec() const { return exec_; }
    DBCLEN here() const { return DBCExecObjectGetCodeSizeS(queue_, exec_); }

    // A value every run unit starts with; its data offset.
    DBCLEN Value(const DBCVALUE& v) {
        return DBCExecObjectAddInitializedDataS(queue_, exec_, sizeof v, alignof(DBCVALUE), &v);
    }
    // Room for a result value; its data offset.
    DBCLEN Result() {
        return DBCExecObjectAddDataS(queue_, exec_, sizeof(DBCVALUE), alignof(DBCVALUE));
    }

    DBCLEN PushAddress(DBCLEN offset) { return SQLGeneratePushAddressS(queue_, exec_, offset); }
    DBCLEN PushInt(std::intptr_t i) {
        DBCEXECINTPTR c = ks::sql::machine::IntCell(i);
        return SQLGeneratePushS(queue_, exec_, &c);
    }
    DBCLEN PushPointer(const void* p) {
        DBCEXECINTPTR c = ks::sql::machine::PointerCell(p);
        return SQLGeneratePushS(queue_, exec_, &c);
    }
    DBCLEN Call(DBCEXECPROC proc) { return SQLGenerateCallExternalS(queue_, exec_, proc); }
    DBCLEN Stop() { return SQLGenerateStopS(queue_, exec_); }
    DBCLEN Raw(std::intptr_t cell) {
        DBCEXECINTPTR c = ks::sql::machine::IntCell(cell);
        return DBCExecObjectAddCodeS(queue_, exec_, &c);
    }
    // Points the operand of the instruction at `instruction` to `target`.
    void Patch(DBCLEN instruction, DBCLEN target) {
        DBCEXECINTPTR c = ks::sql::machine::IntCell(target);
        DBCExecObjectInsertCodeS(queue_, exec_, instruction + 1, &c);
    }

    // The run unit, made at the first use.
    PRUNUNIT unit() {
        if (unit_ == nullptr) {
            unit_ = DBCCreateRunUnitS(queue_, exec_);
        }
        return unit_;
    }
    DBCRETURN Run(DBCLEN position = 0) { return DBCExecCallS(queue_, unit(), position); }
    // Runs the block and pops the cell it leaves.
    DBCEXECINTPTR RunForCell(DBCLEN position = 0) {
        Run(position);
        DBCEXECINTPTR c{};
        DBCExecPopS(queue_, unit(), &c);
        return c;
    }
    const DBCVALUE& RunForValue(DBCLEN position = 0) {
        DBCEXECINTPTR c = RunForCell(position);
        static const DBCVALUE kNothing{-1, 0, nullptr, {}};
        return c.p != nullptr ? *static_cast<const DBCVALUE*>(c.p) : kNothing;
    }

  private:
    DBCHANDLE queue_;
    PEXECOBJECT exec_;
    PRUNUNIT unit_ = nullptr;
};

// A message queue for each test, with its states and texts.
class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { queue_ = DBCCreateMsgQueueS(nullptr); }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    std::vector<QueueRecord> Records() {
        std::vector<QueueRecord> records = DrainQueue(queue_);
        DBCFreeMsgsS(queue_);
        return records;
    }
    std::string States() {
        std::string states;
        for (const QueueRecord& r : Records()) {
            states += (states.empty() ? "" : " ") + r.state;
        }
        return states;
    }

    DBCHANDLE queue_ = nullptr;
};

}  // namespace ks::test
