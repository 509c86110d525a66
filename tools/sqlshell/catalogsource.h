// Where the shell's statements find their tables: catalogs of the
// data-source facade, the default one by its handle and those of catalog
// qualifiers by their attribute strings, with rights checked for one user.
#pragma once

#include <string>

namespace ks::sqlshell {

// Registers the facade as the query compiler's table source, with `user` as
// the grantee of rights in protected catalogs. Once per process.
void UseFacadeTables(const std::string& user);

}  // namespace ks::sqlshell
