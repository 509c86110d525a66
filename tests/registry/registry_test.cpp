/*
 * Pins the bytes that registry values hold, the comparison and splitting of key names, and how one
 * store at a time serves the whole process. Values and names are checked through plain calls
 * without a store. The last test replaces the store that ActiveStore returns and ends by
 * installing null, so its MemoryStore doesn't stay active for later tests.
 */
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "tests/registry/print_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks::reg {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Embedded NULs survive only if the caller gives the view a length, since a view made from a bare
// literal ends at the first NUL.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(RegistryValue, HoldsItsDataAsTheWindowsRegistryDoes) {
    EXPECT_EQ(Value::String("S", "ab").data, Bytes(std::string_view("ab\0", 3)));
    EXPECT_EQ(Value::String("E", "%X%", kRegExpandSz).type, kRegExpandSz);
    EXPECT_EQ(Value::Dword("D", 0x01020304).data, (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(Value::Qword("Q", 0x0102030405060708ull).data,
              (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Each string ends in a NUL and one more closes the list: 2 + 3 + 1 = 6 bytes. An empty list
    // is just the closing NUL.
    EXPECT_EQ(Value::MultiString("M", {"a", "bc"}).data, Bytes(std::string_view("a\0bc\0\0", 6)));
    EXPECT_EQ(Value::MultiString("M", {}).data, Bytes(std::string_view("\0", 1)));
}

TEST(RegistryValue, ReadsBackOnlyWhatItsTypeHolds) {
    EXPECT_EQ(Value::String("S", "text").AsString(), "text");
    EXPECT_EQ(Value::String("E", "%X%", kRegExpandSz).AsString(), "%X%");
    EXPECT_EQ((Value{"S", kRegSz, Bytes("no terminator")}).AsString(), "no terminator");
    // Reading stops at the first NUL, while a missing terminator, as in the line above, is no
    // error.
    EXPECT_EQ((Value{"S", kRegSz, Bytes(std::string_view("cut\0here", 8))}).AsString(), "cut");
    EXPECT_EQ(Value::Dword("D", 7).AsString(), std::nullopt);

    EXPECT_EQ(Value::Dword("D", 0xCAFEF00D).AsDword(), 0xCAFEF00Du);
    // Type and size must both fit: two bytes of dword type are refused, and so are four bytes of
    // binary type.
    EXPECT_EQ((Value{"D", kRegDword, {1, 2}}).AsDword(), std::nullopt);
    EXPECT_EQ(Value::Binary("B", {1, 2, 3, 4}).AsDword(), std::nullopt);
}

TEST(RegistryNames, CompareAsWindowsDoes) {
    struct Case {
        std::string_view a;
        std::string_view b;
        int sign;
    };
    // Names compare by the Unicode values of their upper-cased characters, not by byte. In "a_b"
    // against "ab", '_' (0x5F) meets 'B' (0x42) and sorts after it; lower-casing to 'b' (0x62)
    // would turn that round.
    const Case cases[] = {
        {"Software", "SOFTWARE", 0},
        {"caf\xe9", "CAF\xc9", 0},  // e acute
        {"\x9a", "\x8a", 0},        // s caron
        {"\x9c", "\x8c", 0},        // oe ligature
        {"\xff", "\x9f", 0},        // y diaeresis
        {"\xf7", "\xd7", 1},        // division and multiplication signs have no case
        {"ab", "abc", -1},
        {"a_b", "ab", 1},  // '_' sorts after upper-case letters
        {"Z", "_", -1},
        {"\xe9", "z", 1},     // E acute (U+00C9) after Z
        {"\x8a", "\xe9", 1},  // S caron is U+0160: after E acute although its byte is lower
        {"\x80", "\xff", 1},  // the euro sign is U+20AC
        {"\xb5", "\x9f", 1},  // the micro sign upper-cases to U+039C, after Y diaeresis
        {"", "", 0},
    };
    for (const Case& c : cases) {
        int got = CompareNames(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign, or sorted lookups would depend on argument
        // order.
        int back = CompareNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(RegistryNames, KeyPathsSplitAtBackslashes) {
    auto root = SplitKeyPath(Hive::kLocalMachine, "");
    ASSERT_TRUE(root.ok());
    EXPECT_TRUE(root.value.empty());
    auto split = SplitKeyPath(Hive::kLocalMachine, "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler");
    ASSERT_TRUE(split.ok());
    EXPECT_THAT(split.value, ElementsAre("SOFTWARE", "KESTRUM", "Tallowmere", "FileHandler"));
    // Two backslashes in a row enclose an empty name, which is an error.
    auto bad = SplitKeyPath(Hive::kCurrentUser, "Software\\\\X");
    EXPECT_TRUE(bad.error());
    EXPECT_THAT(bad.message, HasSubstr("\"HKEY_CURRENT_USER\\Software\\\\X\""));
}

TEST(ActiveStore, AnInstalledStoreServesTheProcessUntilItIsRemoved) {
    std::shared_ptr<Store> system = ActiveStore();
    ASSERT_NE(system, nullptr);
    auto outer = std::make_shared<MemoryStore>();
    {
        ScopedStore scope(outer);
        EXPECT_EQ(ActiveStore(), outer);
        ASSERT_TRUE(
            ActiveStore()
                ->SetValue(Hive::kCurrentUser, "Software\\KestrumTest", Value::Dword("Seen", 1))
                .ok());
        auto inner = std::make_shared<MemoryStore>();
        {
            ScopedStore nested(inner);
            EXPECT_EQ(ActiveStore(), inner);
            // The inner store is empty, so finding nothing shows that lookups don't fall through
            // to the outer one.
            EXPECT_TRUE(ActiveStore()
                            ->QueryValue(Hive::kCurrentUser, "Software\\KestrumTest", "Seen")
                            .not_found());
        }
        EXPECT_EQ(ActiveStore(), outer);
        EXPECT_TRUE(
            ActiveStore()->QueryValue(Hive::kCurrentUser, "Software\\KestrumTest", "Seen").ok());
    }
    EXPECT_EQ(ActiveStore(), system);

    // InstallStore hands back the store it replaces. Installing null then drops outer, and
    // ActiveStore must still supply a usable store.
    EXPECT_EQ(InstallStore(outer), system);
    EXPECT_EQ(InstallStore(nullptr), outer);
    std::shared_ptr<Store> fresh = ActiveStore();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, outer);
}

}  // namespace
}  // namespace ks::reg
