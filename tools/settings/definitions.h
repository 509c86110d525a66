// The settings the configuration programs and the distribution tool keep:
// every value by name, whether it is a number or a text, its initial value
// and the rule a value read from the registry or a settings file must pass.
//
// One pool serves every program: a value of the same name has the same
// meaning, initial value and rule wherever it appears. The run times'
// settings enter it from their rows (runtime/settingrows) with the tools'
// defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ks::settings {

enum class Kind { kNumber, kText };

// What a value read from outside must be: anything, a code of the COBOL
// type table, or a number other than 0.
enum class ReadRule { kAny, kCobolType, kNotZero };

struct Definition {
    std::string_view name;
    Kind kind = Kind::kNumber;
    std::int32_t initial = 0;  // texts start empty
    ReadRule rule = ReadRule::kAny;
};

// The definition of `name` (compared exactly); nothing for a name no
// program keeps.
std::optional<Definition> DefinitionOf(std::string_view name);

// Longest text taken from the registry, a settings file or an edit field.
inline constexpr std::size_t kMaxTextLength = 511;

// Whether `number` passes `rule`.
bool PassesRule(ReadRule rule, std::int32_t number);

}  // namespace ks::settings
