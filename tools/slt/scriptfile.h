// Reading a script file, plain or gzipped.
#pragma once

#include <string>

namespace ks::slt {

// The file's text, unpacked when it starts with the gzip signature; false
// with `error` set when it cannot be read.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace ks::slt
