// The behaviour every registry store shares, written once and run against
// each store: the in-memory store everywhere, the file store on POSIX, the
// Windows registry on Windows. A platform's test file instantiates
// StoreContract with a factory for its store.
#pragma once

#include "lib/base/registry/registry.h"
#include "tests/registry/print_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ks::reg::test {

// The two hives by short names.
inline constexpr Hive kUser = Hive::kCurrentUser;
inline constexpr Hive kMachine = Hive::kLocalMachine;

struct StoreFactory {
    std::string name;
    std::function<std::shared_ptr<Store>()> make;
};

inline std::string FactoryName(const ::testing::TestParamInfo<StoreFactory>& info) {
    return info.param.name;
}

class StoreContract : public ::testing::TestWithParam<StoreFactory> {
  protected:
    // Every test works below this key of both hives and removes it again.
    static constexpr const char* kBase = "Software\\KestrumTest";

    void SetUp() override {
        store_ = GetParam().make();
        ASSERT_NE(store_, nullptr);
        RemoveBase();
    }
    void TearDown() override {
        if (store_) {
            RemoveBase();
        }
    }

    static std::string Key(const std::string& sub) { return std::string(kBase) + "\\" + sub; }

    std::shared_ptr<Store> store_;

  private:
    void RemoveBase() {
        for (Hive hive : {Hive::kCurrentUser, Hive::kLocalMachine}) {
            Result r = store_->DeleteKey(hive, kBase);
            ASSERT_FALSE(r.error()) << r.message;
        }
    }
};

}  // namespace ks::reg::test
