// The registry as an administrator looks at it: "reg query" run as a
// program of its own, its lines read back. A second process sees only what
// was really written, with the types the registry keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// file in `scratch_dir`; nothing when the key is missing or reg.exe failed.
std::optional<std::vector<ShownRegValue>> RegQuery(const std::string& key,
                                                   const std::string& scratch_dir);

}  // namespace ks::test
