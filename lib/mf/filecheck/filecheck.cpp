// Damage of a local data file: Berkeley DB files cut short or with broken pages, records cut short.
#include "lib/mf/filecheck/filecheck.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "lib/base/platform/files/filestamp.h"
#include "lib/base/platform/process/environment.h"
#include "lib/mf/filecheck/checkedfiles.h"

namespace ks::mf {
namespace {

// The metadata page every Berkeley DB file begins with: magic number, page
// size and the number of the last page, in the byte order of the machine
// that wrote it.
constexpr std::size_t kMagicAt = 12;
constexpr std::size_t kPageSizeAt = 20;
constexpr std::size_t kLastPageAt = 32;
constexpr std::uint32_t kBtreeMagic = 0x053162;
constexpr std::uint32_t kHashMagic = 0x061561;
constexpr std::uint32_t kSmallestPage = 512;
constexpr std::uint32_t kLargestPage = 65536;
// The header every page begins with: its own number and its type.
constexpr std::size_t kPageNumberAt = 8;
constexpr std::size_t kPageTypeAt = 25;
constexpr std::size_t kPageHeader = 26;
// The bytes read at once when a file is read through, in whole pages.
constexpr std::size_t kBytesRead = 1 << 20;
// More key files than this no indexed file has.
constexpr int kMostKeyFiles = 255;

std::uint32_t Number(std::string_view bytes, std::size_t at, bool swapped) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + (swapped ? i : 3 - i)]);
        value = value << 8 | byte;
    }
    return value;
}

bool IsBerkeleyDbMagic(std::uint32_t magic) {
    return magic == kBtreeMagic || magic == kHashMagic;
}

std::string Plural(std::uint64_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string Named(const std::string& path, std::string why) {
    return why.empty() ? why : "\"" + path + "\" " + why;
}

std::uint64_t SizeOf(const std::string& path, bool& found) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    found = !error && std::filesystem::is_regular_file(path, error) && !error;
    return found ? size : 0;
}

// What a metadata page gives: the file's kind, page size, pages and byte
// order.
struct Meta {
    bool btree = false;
    bool swapped = false;
    std::uint32_t page = 0;
    std::uint64_t pages = 0;
};

// The metadata page `head`; false where it is none.
bool ReadMeta(std::string_view head, Meta& meta) {
    if (head.size() < kBerkeleyDbHead) {
        return false;
    }
    std::uint32_t magic = Number(head, kMagicAt, false);
    if (!IsBerkeleyDbMagic(magic)) {
        meta.swapped = true;
        magic = Number(head, kMagicAt, true);
        if (!IsBerkeleyDbMagic(magic)) {
            return false;
        }
    }
    meta.btree = magic == kBtreeMagic;
    meta.page = Number(head, kPageSizeAt, meta.swapped);
    meta.pages = std::uint64_t{Number(head, kLastPageAt, meta.swapped)} + 1;
    return true;
}

// The page types of a B-tree file: free pages (0), inner and leaf pages of
// trees and of their duplicates' trees (3, 4, 5, 6, 12), pages of long
// entries (7) and metadata pages (9).
bool IsBtreePageType(unsigned char type) {
    return type == 0 || (type >= 3 && type <= 7) || type == 9 || type == 12;
}

bool AllZeros(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == '\0'; });
}

// Reads the pages of the B-tree file `in`, whose metadata page gives `meta`
// and which is `size` bytes, through: `why` they cannot be its pages, empty
// when they can. False where they could not all be read (without memory
// too): nothing is known then, and the file is left to the handler.
bool ReadPages(std::ifstream& in, const Meta& meta, std::uint64_t size, std::string& why) {
    const std::size_t pages_read = std::max<std::size_t>(1, kBytesRead / meta.page);
    std::vector<char> room;
    try {
        room.resize(pages_read * meta.page);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::uint64_t pages = size / meta.page;
    in.seekg(0);
    for (std::uint64_t first = 0; first < pages && why.empty(); first += pages_read) {
        const std::size_t bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(pages - first, pages_read)) *
            meta.page;
        if (!in.read(room.data(), static_cast<std::streamsize>(bytes))) {
            return false;
        }
        why = BerkeleyDbPageDamage(std::string_view(room.data(), bytes), first, meta.page,
                                   meta.swapped);
    }
    return true;
}

// Why the Berkeley DB file `path` is damaged; once found whole, it is read
// again only after its status changed.
std::string BerkeleyDbFileDamage(const std::string& path) {
    os::FileStamp stamp;
    if (!os::StampFile(path, stamp) || FoundWhole(path, stamp)) {
        return {};
    }
    const auto size = static_cast<std::uint64_t>(stamp.size);
    std::ifstream in(path, std::ios::binary);
    std::array<char, kBerkeleyDbHead> head{};
    in.read(head.data(), head.size());
    const std::string_view read(head.data(), static_cast<std::size_t>(in.gcount()));
    std::string why = BerkeleyDbDamage(read, size);
    Meta meta;
    if (why.empty() && ReadMeta(read, meta) && meta.btree && !ReadPages(in, meta, size, why)) {
        return {};
    }
    if (why.empty()) {
        NoteWhole(path, stamp);
    }
    return Named(path, why);
}

// The files of the indexed file `path`: itself and its key files.
std::vector<std::string> IndexedFiles(const std::string& path) {
    std::vector<std::string> files{path};
    for (int key = 1; key <= kMostKeyFiles; ++key) {
        std::string key_file = path + "." + std::to_string(key);
        bool found = false;
        SizeOf(key_file, found);
        if (!found) {
            break;
        }
        files.push_back(std::move(key_file));
    }
    return files;
}

}  // namespace

std::string BerkeleyDbDamage(std::string_view head, std::uint64_t size) {
    Meta meta;
    if (!ReadMeta(head, meta)) {
        return {};
    }
    const std::uint32_t page = meta.page;
    if (page < kSmallestPage || page > kLargestPage || (page & (page - 1)) != 0) {
        return "has a page size of " + std::to_string(page) + " bytes, which is none";
    }
    if (size < meta.pages * page) {
        return "is cut short: " + std::to_string(size) + " bytes where its header gives " +
               Plural(meta.pages, "page") + " of " + std::to_string(page) + " bytes";
    }
    if (size % page != 0) {
        return "is not a whole number of pages: " + std::to_string(size) + " bytes in pages of " +
               std::to_string(page);
    }
    return {};
}

std::string BerkeleyDbPageDamage(std::string_view pages, std::uint64_t first,
                                 std::uint32_t page_size, bool swapped) {
    if (page_size < kPageHeader) {
        return {};
    }
    for (std::size_t at = 0; pages.size() - at >= page_size; at += page_size) {
        const std::uint64_t number = first + at / page_size;
        const std::string_view page = pages.substr(at, page_size);
        const std::uint32_t holds = Number(page, kPageNumberAt, swapped);
        const auto type = static_cast<unsigned char>(page[kPageTypeAt]);
        if (holds != number && AllZeros(page)) {
            return "has a page of zeros: page " + std::to_string(number);
        }
        if (holds != number) {
            return "has a page that is not its own: page " + std::to_string(number) +
                   " holds the number " + std::to_string(holds);
        }
        if (!IsBtreePageType(type)) {
            return "has a page of a type no B-tree page has: page " + std::to_string(number) +
                   " of type " + std::to_string(type);
        }
    }
    return {};
}

std::string FixedRecordDamage(std::uint64_t size, std::uint32_t record_length) {
    if (record_length == 0 || size % record_length == 0) {
        return {};
    }
    return "is not a whole number of records: " + std::to_string(size) + " bytes in records of " +
           std::to_string(record_length);
}

std::string FileDamage(const std::string& path, FileForm form, std::uint32_t record_length) {
    if (form == FileForm::kFixedRecords) {
        bool found = false;
        const std::uint64_t size = SizeOf(path, found);
        return found ? Named(path, FixedRecordDamage(size, record_length)) : std::string();
    }
    // Where GnuCOBOL joins a shared Berkeley DB environment, pages may lie in
    // its cache before they reach the file: its files' sizes say nothing.
    if (form != FileForm::kIndexed || os::GetEnv("DB_HOME")) {
        return {};
    }
    for (const std::string& file : IndexedFiles(path)) {
        if (std::string why = BerkeleyDbFileDamage(file); !why.empty()) {
            return why;
        }
    }
    return {};
}

void FileWrittenWhole(const std::string& path) noexcept {
    try {
        if (os::GetEnv("DB_HOME")) {
            return;
        }
        for (const std::string& file : IndexedFiles(path)) {
            if (os::FileStamp stamp; os::StampFile(file, stamp)) {
                NoteWhole(file, stamp);
            }
        }
    } catch (const std::bad_alloc&) {
        // Not noted: the files are read through at their next open.
    }
}

}  // namespace ks::mf
