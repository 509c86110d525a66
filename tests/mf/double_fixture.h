// Tests that run the handler layer and the back end over the test-double
// handler: each test binds it afresh with empty files and counters.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/environment.h"
#include "lib/mf/handler/handler.h"
#include "tests/peers/mf_double.h"

namespace ks::test {

inline constexpr const char* kBridgeVariable = "KESTRUM_LIBRARY_MFBRIDGE32";

class DoubleHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(double_.Load(KS_DOUBLE_HANDLER)) << double_.error();
        double_.FindFunction<DoubleResetFn>("DoubleReset")();
        os::SetEnv(kBridgeVariable, KS_DOUBLE_HANDLER);
        ASSERT_EQ(ks_mfinit(), 1);
    }
    void TearDown() override {
        ks_mfterm();
        os::UnsetEnv(kBridgeVariable);
    }

    void SetConflicts(int lock_calls, int busy_calls) {
        double_.FindFunction<DoubleSetConflictsFn>("DoubleSetConflicts")(lock_calls, busy_calls);
    }
    DoubleCounters Counters() {
        DoubleCounters counters;
        double_.FindFunction<DoubleGetCountersFn>("DoubleGetCounters")(&counters);
        return counters;
    }
    std::string LocatedName() {
        return double_.FindFunction<DoubleLocatedNameFn>("DoubleLocatedName")();
    }

  private:
    os::DynamicLibrary double_;
};

}  // namespace ks::test
