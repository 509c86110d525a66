// The registry as an administrator looks at it: "reg query" run as a
// program of its own, its lines read back. A second process sees only what
// was really written, with the types the registry keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/registry/registry.h"

namespace ks::test {

// One line "    NAME    REG_SZ    text" of a "reg query" output.
struct ShownRegValue {
    std::string name;
    std::string type;  // as shown: "REG_SZ", "REG_DWORD", ...
    std::string data;  // as shown: a DWORD in hexadecimal, "0x2c"
};

// The values of a "reg query" output, in the order shown.
std::vector<ShownRegValue> ParseRegQuery(std::string_view output);

// "reg.exe query" of `key` ("HKCU\\Software\\..."), its output written to a
// file in `scratch_dir`; nothing when the key is missing, and a test
// failure besides when reg.exe failed otherwise (its status and output).
std::optional<std::vector<ShownRegValue>> RegQuery(const std::string& key,
                                                   const std::string& scratch_dir);

// The values of `key` as RegQuery shows them, one "NAME TYPE data" a line,
// sorted; the one line "(no key)" when it shows nothing.
std::vector<std::string> RegQueryLines(const std::string& key, const std::string& scratch_dir);

// The value `name` (any case) of `values`; null when it is not among them.
const ShownRegValue* FindShown(const std::vector<ShownRegValue>& values, std::string_view name);

// A REG_SZ or REG_DWORD value as the registry keeps it; nothing for other
// types.
std::optional<ks::reg::Value> AsValue(const ShownRegValue& shown);

}  // namespace ks::test
