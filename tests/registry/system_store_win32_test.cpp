/*
 * Runs the shared store contract against the system store on Windows, then compares that store
 * with the plain registry API. The comparison goes both ways: the store writes and the API reads,
 * then the API writes and the store reads. It works on the real registry of the current user, so
 * the fixture clears its key before and after each test.
 */
#include "tests/registry/store_contract.h"

#include <windows.h>

#include <gmock/gmock.h>

namespace ks::reg::test {
namespace {

using ::testing::ElementsAre;

// The test bodies are registered under the suite name by store_contract_test.cpp, which has to be
// linked into the same program for this line to yield tests.
INSTANTIATE_TEST_SUITE_P(Windows, StoreContract,
                         ::testing::Values(StoreFactory{"Windows", MakeSystemStore}), FactoryName);

// Has to stay below Software\KestrumTest, the key that the fixture deletes.
constexpr const char* kTestKey = "Software\\KestrumTest\\Raw";

class WindowsRegistry : public ::testing::Test {
  protected:
    // Clearing before the test as well removes what an interrupted run left behind. The result is
    // ignored because the key is normally absent.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KestrumTest"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KestrumTest"); }

    std::shared_ptr<Store> store_ = MakeSystemStore();
};

// What the store writes is what other programs read from the registry, and
// the other way round.
TEST_F(WindowsRegistry, TheStoreAndTheRegistryApiSeeTheSameData) {
    ASSERT_TRUE(
        store_->SetValue(Hive::kCurrentUser, kTestKey, Value::String("Text", "written")).ok());
    ASSERT_TRUE(store_->SetValue(Hive::kCurrentUser, kTestKey, Value::Dword("Number", 42)).ok());

    char text[64] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    // RRF_RT_ANY accepts whatever type is stored and reports it, so the type can be checked
    // separately.
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kTestKey, "TEXT", RRF_RT_ANY, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, "written");
    DWORD number = 0;
    // The call before overwrote size with the length of the text, so it has to be set again.
    size = sizeof number;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kTestKey, "Number", RRF_RT_REG_DWORD, nullptr,
                           &number, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 42u);

    HKEY key = nullptr;
    // Zeta is made before alpha, so the listing below is right only if it is sorted without regard
    // to case.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KestrumTest\\Raw\\Zeta", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE bytes[] = {1, 2, 3};
    ASSERT_EQ(RegSetValueExA(key, "Bytes", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KestrumTest\\Raw\\alpha", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    auto read = store_->QueryValue(Hive::kCurrentUser, "software\\kestrumtest\\raw\\zeta", "bytes");
    ASSERT_TRUE(read.ok()) << read.message;
    // The query said "bytes", but the value comes back under its stored name.
    EXPECT_EQ(read.value, Value::Binary("Bytes", {1, 2, 3}));
    auto names = store_->SubKeys(Hive::kCurrentUser, kTestKey);
    ASSERT_TRUE(names.ok()) << names.message;
    EXPECT_THAT(names.value, ElementsAre("alpha", "Zeta"));

    ASSERT_TRUE(store_->DeleteKey(Hive::kCurrentUser, "Software\\KestrumTest").ok());
    // The delete has to take Raw, Zeta and alpha along with the key itself.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KestrumTest", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace ks::reg::test
