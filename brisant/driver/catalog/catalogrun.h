// Running a catalog function's statement on the layout the data dictionary
// has.
#pragma once

#include <functional>
#include <string>

#include "brisant/driver/catalog/sqltext/catalogtext.h"
#include "brisant/driver/handles/records.h"

namespace ks::driver {

using CatalogTextBuilder = std::function<std::string(const catalog::CatalogContext&)>;

// Runs the text `build` writes for the statement's settings. The text for
// the "Version3" and "Version4" layouts goes first; when the engine finds
// no such column ("42S22") the text for the "Version5" layout follows, and
// when that fails too the first failure is what the caller sees.
void RunCatalogQuery(DRVSTMTDATA& statement, const CatalogTextBuilder& build);

}  // namespace ks::driver
