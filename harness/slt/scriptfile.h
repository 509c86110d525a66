// Reading a script file, plain or gzipped.
#pragma once

#include <string>

namespace ks::slt {

// The text of a file's bytes, unpacked when they start with the gzip
// signature; false with `error` set when they do not unpack.
bool ScriptText(std::string data, std::string& text, std::string& error);

// The file's text, unpacked when it starts with the gzip signature; false
// with `error` set when it cannot be read.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace ks::slt
