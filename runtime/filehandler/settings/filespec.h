// File specifications: the attribute string that names a COBOL file's SQL
// table (TBL), its record-definition file (RDF), the base name of its
// scripts (DDF), its connection share mode (ShareConnection) and, with every
// other attribute, the ODBC connection string of its data source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

inline constexpr std::string_view kLookupFileName = "sqlrecio.cfg";
inline constexpr std::string_view kLookupSection = "Files";
// Longest file specification, with its terminator.
inline constexpr size_t kSpecificationCapacity = 1024;

// Share modes of a connection.
inline constexpr int kShareDefault = 0;
inline constexpr int kShareYes = 1;
inline constexpr int kShareNo = 2;

struct FileSpecification {
    std::optional<std::string> table;  // TBL; required to open the file
    std::optional<std::string> record_definitions;
    std::optional<std::string> script_name;
    int share_mode = kShareDefault;
    std::string connection_string;

    bool operator==(const FileSpecification&) const = default;
};

FileSpecification ParseFileSpecification(std::string_view specification);

struct TableName {
    std::string catalog;
    std::string schema;
    std::string table;

    bool operator==(const TableName&) const = default;
};

// Catalog, schema and table of a TBL value, split at its first two dots.
TableName SplitTableName(std::string_view value);

// The COBOL file name without trailing blanks.
std::string_view TrimFileName(std::string_view name);

// The specification a COBOL file name stands for: the name itself when it
// holds "=", else its entry in section [Files] of "sqlrecio.cfg" in the
// directory TLM_DATA_DEFINITIONS (the Windows directory when that is empty);
// nothing for an empty name or a missing entry.
std::optional<std::string> ResolveFileName(std::string_view name, const FHSETTINGS& settings);

// Why ResolveFileName finds no specification for a bare name, in words for
// the error log: the directory TLM_DATA_DEFINITIONS names does not exist,
// or the file "sqlrecio.cfg" it looked in has no entry for the name.
std::string WhyNoSpecification(const FHSETTINGS& settings);

// `directory` and `name` joined with the platform's separator, unless the
// directory is empty or already ends with a separator.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace ks::fh
