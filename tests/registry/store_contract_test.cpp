/*
 * Holds the behaviour that a registry Store has to show, as one parameterized suite that runs
 * against whichever store a factory supplies. The tests reach the store only through store_ and
 * put their data below kBase, so the same bodies serve a store in memory and one on the system
 * registry. Results fall into three outcomes that callers have to tell apart: ok, not found, and
 * error. The tests read back what they wrote, usually under another spelling, to check that names
 * are matched without regard to case yet kept as first written. The instantiation for the memory
 * store stands at the end.
 */
#include "tests/registry/store_contract.h"

#include "lib/base/registry/registry_memory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace ks::reg::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Absence is an outcome of its own, and its message has to name what was absent: the full key path
// with its hive, or the value name when the key is there.
TEST_P(StoreContract, MissingKeysAndValuesAreNotFound) {
    const std::string missing = Key("Missing\\Deeper");
    const std::string named = "\"HKEY_CURRENT_USER\\" + missing + "\"";
    // The calls return different result types, since some carry a value. Wrapping each as a
    // function returning plain Result lets one loop check them all.
    const std::vector<std::pair<const char*, std::function<Result()>>> operations = {
        {"KeyExists", [&] { return store_->KeyExists(kUser, missing); }},
        {"SubKeys", [&] { return store_->SubKeys(kUser, missing); }},
        {"Values", [&] { return store_->Values(kUser, missing); }},
        {"QueryValue", [&] { return store_->QueryValue(kUser, missing, "Name"); }},
        {"DeleteValue", [&] { return store_->DeleteValue(kUser, missing, "Name"); }},
        {"DeleteKey", [&] { return store_->DeleteKey(kUser, missing); }},
        {"DeleteLeafKey", [&] { return store_->DeleteLeafKey(kUser, missing); }},
    };
    for (const auto& [what, operation] : operations) {
        Result r = operation();
        EXPECT_TRUE(r.not_found()) << what << ": " << r.message;
        EXPECT_THAT(r.message, HasSubstr(named)) << what;
    }
    // None of the calls above, the deletions included, may have made the parent key on the way to
    // the missing one.
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Missing")).not_found());

    // With the key in place, not found can only refer to the value, so the message has to quote
    // the value name.
    ASSERT_TRUE(store_->CreateKey(kUser, kBase).ok());
    // A braced list needs one element type, hence the explicit conversion of the QueryValue result
    // to Result.
    for (Result r : {Result(store_->QueryValue(kUser, kBase, "Absent")),
                     store_->DeleteValue(kUser, kBase, "Absent")}) {
        EXPECT_TRUE(r.not_found()) << r.message;
        EXPECT_THAT(r.message, HasSubstr("\"Absent\""));
    }
}

TEST_P(StoreContract, CreateKeyMakesParentsAndNamesMatchInAnyCase) {
    ASSERT_TRUE(store_->CreateKey(kUser, Key("Alpha\\Beta\\Gamma")).ok());
    // Only Gamma was asked for by its full path, so finding Beta shows that the keys between were
    // made too.
    EXPECT_TRUE(store_->KeyExists(kUser, "software\\KESTRUMTEST\\alpha\\BETA").ok());
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Alpha\\Beta\\Gamma")).ok());
    // The empty path names the root of the hive, which exists without being created.
    EXPECT_TRUE(store_->KeyExists(kUser, "").ok());

    // A second creation under another spelling changes nothing.
    ASSERT_TRUE(store_->CreateKey(kUser, Key("ALPHA\\BETA")).ok());
    // One entry, still spelled "Alpha", shows that creating "ALPHA" neither added a second key nor
    // renamed the first.
    auto top = store_->SubKeys(kUser, kBase);
    ASSERT_TRUE(top.ok()) << top.message;
    EXPECT_THAT(top.value, ElementsAre("Alpha"));
    auto below = store_->SubKeys(kUser, Key("alpha"));
    ASSERT_TRUE(below.ok()) << below.message;
    EXPECT_THAT(below.value, ElementsAre("Beta"));
}

TEST_P(StoreContract, ValuesKeepTypeAndDataAndAreListedByName) {
    // The list is out of name order on purpose, so that the listing below has to sort. It covers
    // the cases that a store could lose: the empty name of the default value, quotes and line
    // breaks in text, data of zero length, and bytes with a zero in the middle.
    const std::vector<Value> values = {
        Value::String("Text", "C:\\Program Files\\\"quoted\""),
        Value::String("", "the default value"),
        Value::String("Expandable", "%SystemRoot%\\kestrum", kRegExpandSz),
        Value::String("Two lines", "first\r\nsecond"),
        Value::String("Empty", ""),
        Value::Dword("Count", 0xDEADBEEF),
        Value::Dword("Zero", 0),
        Value::Qword("Big", 0x0123456789ABCDEFull),
        Value::Binary("Bytes", {0x00, 0x01, 0x7F, 0x80, 0xFF}),
        Value::Binary("No bytes", {}),
        Value::MultiString("List", {"one", "two words", "three"}),
        Value{"Untyped", kRegNone, {0x42, 0x00, 0x43}},
    };
    const std::string key = Key("Values");
    for (const Value& value : values) {
        // No CreateKey comes first, so SetValue has to make the missing key itself.
        Result r = store_->SetValue(kUser, key, value);
        ASSERT_TRUE(r.ok()) << value.name << ": " << r.message;
    }
    for (const Value& value : values) {
        auto read = store_->QueryValue(kUser, key, value.name);
        ASSERT_TRUE(read.ok()) << value.name << ": " << read.message;
        EXPECT_EQ(read.value, value) << value.name;
    }
    auto listed = store_->Values(kUser, key);
    ASSERT_TRUE(listed.ok()) << listed.message;
    std::vector<std::string> names;
    for (const Value& value : listed.value) {
        names.push_back(value.name);
        // This search compares names exactly, so a store that returned a name in another case
        // would fail here. The check after it keeps the end iterator from being dereferenced.
        auto original = std::find_if(values.begin(), values.end(),
                                     [&](const Value& v) { return v.name == value.name; });
        ASSERT_NE(original, values.end()) << value.name;
        EXPECT_EQ(value, *original);
    }
    // Comparing the whole list also catches a value that is listed twice or left out, which the
    // loop above would miss in the second case.
    EXPECT_THAT(names, ElementsAre("", "Big", "Bytes", "Count", "Empty", "Expandable", "List",
                                   "No bytes", "Text", "Two lines", "Untyped", "Zero"));
}

TEST_P(StoreContract, SettingAValueUnderAnotherSpellingReplacesItInPlace) {
    const std::string key = Key("Replace");
    ASSERT_TRUE(store_->SetValue(kUser, key, Value::Dword("First", 1)).ok());
    ASSERT_TRUE(store_->SetValue(kUser, key, Value::Dword("Second", 2)).ok());
    // The new value differs from the old in spelling, type and data at once; only the type and the
    // data may change.
    ASSERT_TRUE(store_->SetValue(kUser, key, Value::String("FIRST", "now text")).ok());

    auto read = store_->QueryValue(kUser, key, "first");
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.value.AsString(), "now text");
    auto listed = store_->Values(kUser, key);
    ASSERT_TRUE(listed.ok()) << listed.message;
    ASSERT_EQ(listed.value.size(), 2u);
    // The entry keeps the name "First" from its first writing, not the "FIRST" of the replacement.
    EXPECT_EQ(listed.value[0], Value::String("First", "now text"));
    EXPECT_EQ(listed.value[1], Value::Dword("Second", 2));
}

TEST_P(StoreContract, SubKeysAreListedInTheOrderWindowsUses) {
    // The names tell apart orders that are easy to confuse. "10" comes before "9" because they are
    // compared as text. The underscore is 0x5F, above 'B' at 0x42 but below 'b' at 0x62, so "a_b"
    // follows "ab" only if names are folded to upper case; folding to lower case would swap them.
    for (const char* name : {"beta", "_x", "Alpha", "gamma", "a_b", "ALPHA2", "9", "ab", "10"}) {
        ASSERT_TRUE(store_->CreateKey(kUser, Key(std::string("Order\\") + name)).ok()) << name;
    }
    auto names = store_->SubKeys(kUser, Key("Order"));
    ASSERT_TRUE(names.ok()) << names.message;
    // Upper-cased and compared by code point: digits, then letters, and the
    // underscore after the letters.
    EXPECT_THAT(names.value,
                ElementsAre("10", "9", "ab", "Alpha", "ALPHA2", "a_b", "beta", "gamma", "_x"));
}

TEST_P(StoreContract, DeleteValueRemovesOnlyThatValue) {
    const std::string key = Key("Delete");
    ASSERT_TRUE(store_->SetValue(kUser, key, Value::Dword("Keep", 1)).ok());
    ASSERT_TRUE(store_->SetValue(kUser, key, Value::Dword("Drop", 2)).ok());
    ASSERT_TRUE(store_->DeleteValue(kUser, key, "DROP").ok());
    EXPECT_TRUE(store_->QueryValue(kUser, key, "Drop").not_found());
    auto listed = store_->Values(kUser, key);
    ASSERT_TRUE(listed.ok()) << listed.message;
    EXPECT_THAT(listed.value, ElementsAre(Value::Dword("Keep", 1)));
}

TEST_P(StoreContract, DeleteKeyTakesTheSubtreeAndDeleteLeafKeyOnlyLeaves) {
    ASSERT_TRUE(store_->SetValue(kUser, Key("Tree\\Branch\\Leaf"), Value::Dword("N", 1)).ok());
    ASSERT_TRUE(store_->SetValue(kUser, Key("Tree\\Branch"), Value::Dword("N", 2)).ok());
    ASSERT_TRUE(store_->CreateKey(kUser, Key("Tree\\Other")).ok());

    // Branch still has Leaf below it, so the call has to fail as an error and leave the whole
    // branch as it was.
    Result refused = store_->DeleteLeafKey(kUser, Key("Tree\\Branch"));
    EXPECT_TRUE(refused.error());
    EXPECT_THAT(refused.message, HasSubstr("subkeys"));
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Tree\\Branch\\Leaf")).ok());

    EXPECT_TRUE(store_->DeleteLeafKey(kUser, Key("Tree\\Branch\\Leaf")).ok());
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Tree\\Branch\\Leaf")).not_found());
    // Deleting a leaf must not touch its parent: Branch keeps its own value.
    EXPECT_TRUE(store_->QueryValue(kUser, Key("Tree\\Branch"), "N").ok());

    // Leaf is put back so that DeleteKey has a subtree to remove, not just a single key.
    ASSERT_TRUE(store_->SetValue(kUser, Key("Tree\\Branch\\Leaf"), Value::Dword("N", 3)).ok());
    EXPECT_TRUE(store_->DeleteKey(kUser, Key("tree\\branch")).ok());
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Tree\\Branch")).not_found());
    auto left = store_->SubKeys(kUser, Key("Tree"));
    ASSERT_TRUE(left.ok()) << left.message;
    EXPECT_THAT(left.value, ElementsAre("Other"));

    // The empty path would mean the whole hive. DeleteKey refuses it, and the keys below are still
    // there afterwards.
    Result root = store_->DeleteKey(kUser, "");
    EXPECT_TRUE(root.error());
    EXPECT_TRUE(store_->KeyExists(kUser, Key("Tree")).ok());
}

TEST_P(StoreContract, TheHivesAreSeparate) {
    ASSERT_TRUE(store_->SetValue(kUser, kBase, Value::String("Who", "user")).ok());
    // The same path was just written in the other hive, so a store that ignored the hive would
    // find it here.
    EXPECT_TRUE(store_->KeyExists(kMachine, kBase).not_found());
    ASSERT_TRUE(store_->SetValue(kMachine, kBase, Value::String("Who", "machine")).ok());
    EXPECT_EQ(store_->QueryValue(kUser, kBase, "Who").value.AsString(), "user");
    EXPECT_EQ(store_->QueryValue(kMachine, kBase, "Who").value.AsString(), "machine");
}

TEST_P(StoreContract, MalformedNamesAreErrors) {
    // The bad paths have an empty name in the middle, at the start or at the end, a name of 256
    // characters, or a line break. Both CreateKey and SetValue have to refuse them, since SetValue
    // makes keys as well.
    for (std::string bad : {Key("Doubled\\\\Backslash"), std::string("\\") + kBase,
                            Key("Trailing\\"), Key(std::string(256, 'k')), Key("Line\nBreak")}) {
        Result r = store_->CreateKey(kUser, bad);
        EXPECT_TRUE(r.error()) << bad;
        EXPECT_THAT(r.message, HasSubstr("Invalid registry key")) << bad;
        EXPECT_TRUE(store_->SetValue(kUser, bad, Value::Dword("N", 1)).error()) << bad;
    }
    // The limit holds for one name, not for the path: with its prefix this path is longer than
    // kMaxKeyNameLength and is still accepted.
    Result longest = store_->CreateKey(kUser, Key(std::string(kMaxKeyNameLength, 'k')));
    EXPECT_TRUE(longest.ok()) << longest.message;
    Result r = store_->SetValue(kUser, kBase, Value::Dword("Line\nBreak", 1));
    EXPECT_TRUE(r.error());
    EXPECT_THAT(r.message, HasSubstr("value name"));
    // kBase exists by now as a parent of the long key, so the empty list shows that the refused
    // value was not stored.
    auto listed = store_->Values(kUser, kBase);
    EXPECT_THAT(listed.value, IsEmpty());
}

// The factory returns a new, empty MemoryStore on each call.
INSTANTIATE_TEST_SUITE_P(Memory, StoreContract,
                         ::testing::Values(StoreFactory{
                             "Memory", [] { return std::make_shared<MemoryStore>(); }}),
                         FactoryName);

}  // namespace
}  // namespace ks::reg::test
