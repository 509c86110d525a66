// The REGEDIT4 text format, in which `regedit /e` exports registry keys and
// in which the POSIX build keeps each hive in a file:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\KESTRUM\Tallowmere]
//   "Documentation"="C:\\Help"
//   @="default value"
//   "Count"=dword:0000000a
//   "Bytes"=hex:01,02,ff
//   "Path"=hex(2):25,00
//
// Texts are bytes of the ANSI code page; within quotes a backslash and a
// double quote are written with a backslash before them. Values of other
// types are written as hex(N): with N the type number in hexadecimal; long
// byte lists go on over several lines, each but the last ending with a
// backslash. Lines starting with ";" are comments. As in an import file,
// "[-KEY]" deletes a key with its subkeys and "NAME"=- deletes a value.
#pragma once

#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_tree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ks::reg {

struct Regedit4Error {
    size_t line = 0;  // 1 for the first line
    std::string reason;
};

// Applies the keys and values of `text` to `root`, the tree of `hive`.
// Sections must name keys of that hive. Empty text is an empty document.
// On an error `root` may hold part of the text's changes.
std::optional<Regedit4Error> ParseRegedit4(std::string_view text, Hive hive, KeyNode& root);

// The whole tree as REGEDIT4 text: a section for every key below the root
// (for the root only when it holds values), keys and values sorted by
// name. Lines end in "\n".
std::string FormatRegedit4(const KeyNode& root, Hive hive);

}  // namespace ks::reg
