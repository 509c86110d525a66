// The redefinitions of a record and the alternatives of one redefinition as
// the editor lists them, and storing which alternatives become columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generator/repository/tlmdb.h"

namespace ks::editor {

// A list row: a field's name and the number the row stands for.
struct NamedRow {
    std::string name;
    std::int32_t number;
};

// One row per redefinition of the record: the redefined field's name and
// the redefinition index.
std::vector<NamedRow> RedefinitionRows(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                       const TLMDB_FILE_S& file);

// One row per alternative of the redefinition: its first field's name and
// the alternative's number.
std::vector<NamedRow> AlternativeRows(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                      const TLMDB_FILE_S& file, std::int32_t redefinition_index);

// The numbers of the alternatives selected for generation.
std::vector<std::int32_t> SelectedAlternatives(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                               const TLMDB_FILE_S& file,
                                               std::int32_t redefinition_index);

// Replaces the selected alternatives of the redefinition by those whose
// entry of `checked` is set (entry j - 1 for alternative j), and keeps the
// choice as redefinition preferences: set for a checked alternative,
// deleted for an unchecked one.
DBCRETURN StoreAlternatives(DBCHANDLE queue, PDBSCONNECTION_S repository, const TLMDB_FILE_S& file,
                            std::int32_t redefinition_index, const std::vector<bool>& checked);

}  // namespace ks::editor
