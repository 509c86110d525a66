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
// elsewhere is refused with "HY000", and so is a name that a symbolic link
// leads out of it. A name whose variable ($NAME, $(NAME)) holds an absolute
// folder stands as it is: the data source chose that folder; one holding a
// relative folder is joined like any relative name. LoadedFileName places
// a kept name by the same rule, so create, open and drop find one file.
bool PlaceTableFile(DBCHANDLE queue, const CATALOGDATA& catalog, PDSTABLE_S table);
// Whether `path`, its symbolic links followed as far as it exists, lies in
// the catalog's directory (followed too); "HY000" when it does not. Names
// with a variable or on a server are left to their handlers.
bool ResolvesInside(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view path);

// The catalog's directory as given, made absolute against the working
// directory when it is relative, so that it means the same directory
// wherever the catalog is used later.
std::string AbsoluteQualifier(std::string_view qualifier);
// How a table's file name is kept in the catalog: relative to its
// directory when it lies there, so that a copy of the directory works on
// its own files.
std::string StoredFileName(const CATALOGDATA& catalog, std::string_view path);
// The file name a kept name stands for: a relative one (also one whose
// variable holds a relative folder) lies in the catalog's directory, an
// absolute one (kept so before) and one whose variable holds an absolute
// folder stand as they are; false with "HY000" when the joined name is too
// long.
bool LoadedFileName(DBCHANDLE queue, const CATALOGDATA& catalog, std::string_view stored,
                    std::string& path);

}  // namespace ks::catalog
