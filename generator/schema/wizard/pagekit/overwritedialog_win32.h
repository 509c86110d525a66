// The question before the generation run replaces an existing file.
#pragma once

#include <windows.h>

#include <string>

#include "generator/schema/defgen/generation.h"

namespace ks::defwiz {

// The modal question over `owner` for the file `path`.
ks::defgen::OverwriteAnswer AskOverwrite(HWND owner, const std::string& path);

}  // namespace ks::defwiz
