// Damage a local data file shows before any handler reads it: the handlers
// behind this layer read a file cut short as one with fewer records (or
// none) and say nothing. Only what is certain is reported: a Berkeley DB
// file (GnuCOBOL's indexed files) shorter than its metadata page says, or
// not a whole number of its pages; a file of fixed-length records that is
// not a whole number of records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::mf {

enum class FileForm { kIndexed, kFixedRecords, kOther };

// Why `head` (the file's first bytes) and `size` cannot be a whole Berkeley
// DB file; empty when they can, or when `head` is no Berkeley DB metadata
// page.
std::string BerkeleyDbDamage(std::string_view head, std::uint64_t size);

// Why `size` bytes cannot be records of `record_length` bytes each; empty
// when they can (or the length is 0).
std::string FixedRecordDamage(std::uint64_t size, std::uint32_t record_length);

// The bytes of the first Berkeley DB page that BerkeleyDbDamage reads.
inline constexpr std::size_t kBerkeleyDbHead = 72;

// Why the file at `path` (and, for an indexed file, its key files "path.1",
// "path.2", ...) is damaged for a file of `form`; empty when nothing is
// known wrong or the file cannot be read.
std::string FileDamage(const std::string& path, FileForm form, std::uint32_t record_length);

}  // namespace ks::mf
