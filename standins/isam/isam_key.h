// Keys of the stand-in's indexes: the bytes of a record's key in an order
// that compares bytewise, and the entries of one index in key order.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "standins/isam/isam_format.h"

namespace ks::isam {

// Key bytes, then the record number: duplicates follow record-number order,
// and a key of no parts orders by record number alone.
using Entry = std::pair<std::string, std::uint32_t>;
using EntrySet = std::set<Entry>;

// The concatenated parts of `record`, each turned so that bytewise order is
// the part's order: signed integers with the sign bit flipped, descending
// parts inverted.
std::string MakeKey(const KeySpec& key, std::string_view record);

// The first entry whose key begins with the key of `probe` (record number
// 0) at or after it (`or_equal`), or strictly after every key beginning
// with it.
EntrySet::const_iterator FindFrom(const EntrySet& entries, const Entry& probe, bool or_equal);

}  // namespace ks::isam
