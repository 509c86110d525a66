// The COBOL settings of the import: the source format and where copybooks
// are searched.
#pragma once

#include <string>

#include "generator/repository/tlmdb.h"

namespace ks::schema::settings {

// In the order the source-format choices are offered.
enum class SourceFormat { kFixed80, kFixed74, kFree };

struct CobolSettings {
    SourceFormat format = SourceFormat::kFixed80;  // SourceFormat
    std::string copybook_paths;                    // CopybookPaths
    std::string copybook_extensions;               // CopybookExtensions
};

// What the repository holds: "FREE" and "FIXED 74" by their names, any
// other format (or none) as fixed 80 columns.
CobolSettings LoadCobolSettings(DBCHANDLE queue, PDBSCONNECTION_S repository);

// Stores every value, also after one failed: whether all were stored.
bool SaveCobolSettings(DBCHANDLE queue, PDBSCONNECTION_S repository, const CobolSettings& settings);

}  // namespace ks::schema::settings
