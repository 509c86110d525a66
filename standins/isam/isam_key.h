// Keys of the stand-in's indexes: the bytes of a record's key in an order
// that compares bytewise, and an index's entry of a record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "standins/isam/isam_format.h"

namespace ks::isam {

// Sets `bytes` to the concatenated parts of `record`, each turned so that
// bytewise order is the part's order: signed integers with the sign bit
// flipped, descending parts inverted.
void MakeKey(const KeySpec& key, std::string_view record, std::string& bytes);

// Sets `entry` to the entry of record `recnum` in the index of `key`: its
// key bytes, then its record number (see KeyIndex).
void MakeEntry(const KeySpec& key, std::string_view record, std::uint32_t recnum,
               std::string& entry);

}  // namespace ks::isam
