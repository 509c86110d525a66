// The Output page's settings as repository attributes, without windows:
// read with the page's defaults, stored as the generation run reads them.
#pragma once

#include <string>
#include <string_view>

#include "generator/repository/tlmdb.h"

namespace ks::defwiz {

struct OutputSettings {
    std::string directory;
    bool create_per_table = false;
    std::string create_name;
    std::string create_prefix;
    bool drop_per_table = false;
    std::string drop_name;
    std::string drop_prefix;
    bool operator==(const OutputSettings&) const = default;
};

// The stored settings; absent ones as the page shows them ("ALL",
// "CreateAll.sql", "Create", "DropAll.sql", "Drop", no directory).
OutputSettings ReadOutputSettings(DBCHANDLE queue, PDBSCONNECTION_S repository);

// Stores every setting; the queue's code.
DBCRETURN StoreOutputSettings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                              const OutputSettings& settings);

// The target connection string as it may be kept and shown: without its
// password attributes.
std::string TargetWithoutPassword(std::string_view connection);

// Stores `TargetDatabase` (without password); the queue's code.
DBCRETURN StoreTargetDatabase(DBCHANDLE queue, PDBSCONNECTION_S repository,
                              std::string_view connection);

}  // namespace ks::defwiz
