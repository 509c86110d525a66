// Shared pieces of the file handler's tests: an isolated process state (an
// empty registry, no settings variables, a private working directory) and
// FCDs built by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/mf/fcd.h"

namespace ks::test {

// Every test runs in a fresh temporary working directory with an empty
// in-memory registry and none of the settings variables set; the process
// environment of the file handler is freed afterwards.
class FileHandlerTest : public ::testing::Test {
  protected:
    FileHandlerTest();
    ~FileHandlerTest() override;

    std::string File(const std::string& name) const { return dir_.File(name); }
    void Write(const std::string& name, const std::string& text) const;
    reg::Store& registry() { return *store_; }
    void SetEnv(const std::string& name, const std::string& value);

  private:
    std::shared_ptr<reg::Store> store_;
    reg::ScopedStore scoped_store_;
    os::ScopedTempDirectory dir_;
    std::string previous_directory_;
    std::vector<std::unique_ptr<os::ScopedEnv>> env_;
};

// A zeroed FCD3 as GnuCOBOL builds one: closed, indexed, dynamic access.
struct TestFcd {
    MFFCD3 raw{};
    std::string name;
    std::vector<KSBYTE_T> record = std::vector<KSBYTE_T>(16, ' ');

    explicit TestFcd(std::string file_name = "TBL=T;DSN=D");
    TestFcd(const TestFcd&) = delete;
    TestFcd& operator=(const TestFcd&) = delete;
    mf::Fcd view() { return mf::Fcd(&raw); }
    // Calls the entry with `code`; the status it leaves.
    std::string Call(std::uint16_t code);
};

}  // namespace ks::test
