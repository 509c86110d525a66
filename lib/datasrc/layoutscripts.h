// The built-in layout scripts of the system tables: CREATE TABLE statements,
// one per system table, separated by ";".
#pragma once

#include <string>

// Layout versions of the catalog's "Layout" attribute ("Version3" is 3).
constexpr int DS_LAYOUT_VERSION3 = 3;
constexpr int DS_LAYOUT_VERSION4 = 4;
constexpr int DS_LAYOUT_VERSION5 = 5;

namespace ks::datasrc {

// The script of layout `version` for catalogs of `file_type`; empty for a
// version without a built-in script.
std::string BuiltInLayoutScript(int version, int file_type);

}  // namespace ks::datasrc
