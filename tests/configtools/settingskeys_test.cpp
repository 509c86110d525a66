// The programs' registry keys: the read rules (type, length, COBOL type codes
// and lengths) as one table, and a write that reads back the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "tools/settings/settingskeys.h"

namespace ks::settings {
namespace {

// Checks the registry side of the settings over stores held in memory, apart from the machine's
// own registry. The first test puts one value into a fresh store, reads it into a table at its
// defaults and looks whether it was taken or the default stayed. The second lets four programs
// read and write one shared store in turn, then checks types and counts. A ScopedStore must be in
// place before ActiveStore is asked for and before keys are read or written.
struct KeyCase {
    const char* what;
    std::string_view key;
    reg::Value stored;
    std::int32_t number;  // after the read
    const char* text;     // or the text (null for numbers)
};

TEST(SettingsKeys, ReadTakesOnlyValuesOfTheRightTypeThatPassTheirRule) {
    const std::string long_text(kMaxTextLength + 1, 'x');
    const std::string longest_text(kMaxTextLength, 'y');
    // Where the default comes back, the value was turned down: SQL_CHAR stays at 1 for 50, and the
    // length at 1024 for 0, though 0 is taken for SQL_INTEGER_NULL. A DWORD of 0xFFFFFFFF passes
    // and is seen as -1, since the table's numbers are signed.
    const KeyCase cases[] = {
        {"number", kHandlerKey, reg::Value::Dword("SQL_ATTR_QUERY_TIMEOUT", 30), 30, nullptr},
        {"number as text", kHandlerKey, reg::Value::String("SQL_ATTR_QUERY_TIMEOUT", "30"), 0, nullptr},
        {"text", kHandlerKey, reg::Value::String("TLM_DATA_DEFINITIONS", "/srv/defs"), 0, "/srv/defs"},
        {"text as number", kHandlerKey, reg::Value::Dword("TLM_DATA_DEFINITIONS", 3), 0, ""},
        {"longest text", kHandlerKey, reg::Value::String("TLM_ERROR_LOG_FILE", longest_text), 0,
         longest_text.c_str()},
        {"text too long", kHandlerKey, reg::Value::String("TLM_ERROR_LOG_FILE", long_text), 0, ""},
        {"type code", kMicroFocusKey, reg::Value::Dword("SQL_CHAR", 23), 23, nullptr},
        {"not a type code", kMicroFocusKey, reg::Value::Dword("SQL_CHAR", 50), 1, nullptr},
        {"length", kMicroFocusKey, reg::Value::Dword("SQL_LONGVARCHAR_LENGTH", 80), 80, nullptr},
        {"length 0", kMicroFocusKey, reg::Value::Dword("SQL_LONGVARCHAR_LENGTH", 0), 1024, nullptr},
        {"NULL code", kMicroFocusKey, reg::Value::Dword("SQL_INTEGER_NULL", 0), 0, nullptr},
        {"highest DWORD", kHandlerKey, reg::Value::Dword("SQL_ATTR_PACKET_SIZE", 0xFFFFFFFFu), -1, nullptr},
    };
    for (const KeyCase& c : cases) {
        // Made anew in each pass, so that no value of an earlier case is read.
        reg::ScopedStore store(std::make_shared<reg::MemoryStore>());
        ASSERT_TRUE(reg::ActiveStore()->SetValue(reg::Hive::kLocalMachine, c.key, c.stored).ok());
        const std::vector<std::string_view> names = HandlerConfiguration().Names();
        SettingTable table(names);
        ReadRegistryKeys(HandlerConfiguration(), table);
        if (c.text) {
            EXPECT_EQ(table.Text(c.stored.name), c.text) << c.what;
        } else {
            EXPECT_EQ(table.Number(c.stored.name), c.number) << c.what;
        }
    }
}

// A value of the wrong type is ignored at start and written with the shown
// value; a fresh machine gets every value of the program's keys.
TEST(SettingsKeys, WriteCreatesEveryValueWithItsType) {
    reg::ScopedStore store(std::make_shared<reg::MemoryStore>());
    std::shared_ptr<reg::Store> active = reg::ActiveStore();
    ASSERT_TRUE(active->SetValue(reg::Hive::kLocalMachine, kHandlerKey,
                                 reg::Value::String("SQL_ATTR_QUERY_TIMEOUT", "x"))
                    .ok());
    for (const Program* program : {&HandlerConfiguration(), &EsqlConfiguration(), &SetupHandlerSettings(),
                                   &SetupEsqlSettings()}) {
        const std::vector<std::string_view> names = program->Names();
        SettingTable table(names);
        // Reading first takes up what the store already holds; otherwise the write would put
        // defaults over values an earlier program left.
        ReadRegistryKeys(*program, table);
        table.SetNumber("SQL_ATTR_LOGIN_TIMEOUT", 15);
        const Outcome outcome = WriteRegistryKeys(*program, table);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        // A second table at its defaults, so the 15 must have come from the store.
        SettingTable again(names);
        ReadRegistryKeys(*program, again);
        EXPECT_EQ(again.Number("SQL_ATTR_LOGIN_TIMEOUT"), 15);
    }
    const reg::ResultOf<reg::Value> rewritten =
        active->QueryValue(reg::Hive::kLocalMachine, kHandlerKey, "SQL_ATTR_QUERY_TIMEOUT");
    // The stored text x had the wrong type, so the table kept 0 and the write replaced the text by
    // a DWORD under the same name.
    EXPECT_EQ(rewritten.value, reg::Value::Dword("SQL_ATTR_QUERY_TIMEOUT", 0));
    // Writing a name again replaces its value, so programs that share a key do not double the
    // count. Adding or removing a setting changes these numbers.
    const std::size_t counts[] = {
        active->Values(reg::Hive::kLocalMachine, kEsqlKey).value.size(),
        active->Values(reg::Hive::kLocalMachine, kMicroFocusKey).value.size(),
    };
    EXPECT_EQ(counts[0], 27u);  // the export and import choices, 20 options, the verbose level
    EXPECT_EQ(counts[1], 47u);
    EXPECT_EQ(HandlerConfiguration().keys[0].names.size(), 9u + 18u + 5u);
    EXPECT_EQ(SetupHandlerSettings().keys[0].names.size(), 20u);
    EXPECT_EQ(SetupHandlerSettings().keys[1].names.size(), 44u);
    EXPECT_EQ(SetupEsqlSettings().keys[0].names.size(), 21u);
}

}  // namespace
}  // namespace ks::settings
