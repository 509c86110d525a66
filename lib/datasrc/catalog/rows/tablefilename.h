// Where the data files of a catalog's tables lie: inside its directory.
#pragma once

#include <string>
#include <string_view>

#include "lib/datasrc/catalog/rows/catalogdata.h"

namespace ks::catalog {

// `name` joined to the catalog's directory; false with "HY000" when the
// result would be too long.
bool JoinQualifier(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view name,
                   std::string& path);
// Keeps the table's file inside the catalog's directory: a relative name is
// joined to it, a name that climbs out with ".." or an absolute name
// elsewhere is refused with "HY000".
bool PlaceTableFile(DBCHANDLE queue, const CATALOGDATA& catalog, PDSTABLE_S table);

}  // namespace ks::catalog
