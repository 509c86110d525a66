// Damage a local data file shows before any handler reads it: the handlers
// behind this layer read a file cut short as one with fewer records (or
// none) and say nothing. Only what is certain is reported: a Berkeley DB
// file (GnuCOBOL's indexed files) shorter than its metadata page says, or
// not a whole number of its pages; a B-tree page that is none, such as a
// page of zeros a writer killed after it wrote a later page leaves (a
// search that meets one goes round inside Berkeley DB for ever, a read
// through the tree stops short there and says nothing); a file of
// fixed-length records that is not a whole number of records.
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

// Why the B-tree pages `pages`, whole pages of `page_size` bytes numbered
// from `first` on, in the byte order of the file's metadata page (`swapped`
// where it is not the machine's), cannot be pages of their file: a page of
// zeros, a page that holds another page's number, or one of a type no
// B-tree page has. Empty when each can be one.
std::string BerkeleyDbPageDamage(std::string_view pages, std::uint64_t first,
                                 std::uint32_t page_size, bool swapped);

// Why `size` bytes cannot be records of `record_length` bytes each; empty
// when they can (or the length is 0).
std::string FixedRecordDamage(std::uint64_t size, std::uint32_t record_length);

// The bytes of the first Berkeley DB page that BerkeleyDbDamage reads.
inline constexpr std::size_t kBerkeleyDbHead = 72;

// Why the file at `path` (and, for an indexed file, its key files "path.1",
// "path.2", ...) is damaged for a file of `form`; empty when nothing is
// known wrong or the file cannot be read. The pages of a B-tree file are
// read through once its status (size, times, file number) differs from the
// one this process last found it whole with (checkedfiles.h): a page of
// zeros is one a writer added to the file and never wrote out, so the
// file's status changed with it.
std::string FileDamage(const std::string& path, FileForm form, std::uint32_t record_length);

// After this process wrote the indexed file at `path` and closed it (every
// page it changed written out): its files are taken as whole as they are
// now, as the pages of a file found whole and then written by a process
// that ended its writes are.
void FileWrittenWhole(const std::string& path) noexcept;

}  // namespace ks::mf
