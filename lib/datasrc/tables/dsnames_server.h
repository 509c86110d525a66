// Table and file names asked of the data-source server of a server-qualified
// path, each request on a connection of its own.
#pragma once

#include <optional>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

// The name of the data file of table `table` of schema `schema` in the
// directory `qualifier`, as the server of `qualifier` forms it, in `file`
// (`capacity` bytes with its NUL); the server's messages land in `queue`.
// A name that does not fit is an error. None when the server's section has
// no "Connect" value: nothing was asked.
std::optional<DBCRETURN> RemoteFileNameFromTable(DBCHANDLE queue, std::string_view qualifier,
                                                 std::string_view schema, std::string_view table,
                                                 int filetype, KSTCHAR_T* file, DBCLEN capacity);
// The name of the table whose data file is `path`, as the server of `path`
// forms it, in `table`; as above.
std::optional<DBCRETURN> RemoteTableFromFileName(DBCHANDLE queue, std::string_view path,
                                                 int filetype, KSTCHAR_T* table, DBCLEN capacity);

}  // namespace ks::datasrc
