// The work data source of the generators: the temporary tables of our own
// driver in one fixed virtual directory (the maker's domain and the product
// name, naming no real directory). Every generator and the generator library
// connect with this one string, so a temporary table one of them fills is the
// table the others read within the process.
#pragma once

namespace ks::client {

inline constexpr char kWorkDataSource[] =
    "DRIVER=KESTRUM Data Dictionary;DBQ=/kestrum.com/Tallowmere;"
    "Qualifier=/kestrum.com/Tallowmere;Layout=Version3;FileType=Temp";

}  // namespace ks::client
