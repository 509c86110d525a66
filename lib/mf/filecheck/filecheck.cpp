#include "lib/mf/filecheck/filecheck.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "lib/base/platform/process/environment.h"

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

std::string HeadOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, kBerkeleyDbHead> head{};
    in.read(head.data(), head.size());
    return std::string(head.data(), static_cast<std::size_t>(in.gcount()));
}

std::string BerkeleyDbFileDamage(const std::string& path) {
    bool found = false;
    const std::uint64_t size = SizeOf(path, found);
    if (!found) {
        return {};
    }
    return Named(path, BerkeleyDbDamage(HeadOf(path), size));
}

}  // namespace

std::string BerkeleyDbDamage(std::string_view head, std::uint64_t size) {
    if (head.size() < kBerkeleyDbHead) {
        return {};
    }
    bool swapped = false;
    if (!IsBerkeleyDbMagic(Number(head, kMagicAt, false))) {
        swapped = true;
        if (!IsBerkeleyDbMagic(Number(head, kMagicAt, true))) {
            return {};
        }
    }
    const std::uint32_t page = Number(head, kPageSizeAt, swapped);
    if (page < kSmallestPage || page > kLargestPage || (page & (page - 1)) != 0) {
        return "has a page size of " + std::to_string(page) + " bytes, which is none";
    }
    const std::uint64_t pages = std::uint64_t{Number(head, kLastPageAt, swapped)} + 1;
    if (size < pages * page) {
        return "is cut short: " + std::to_string(size) + " bytes where its header gives " +
               Plural(pages, "page") + " of " + std::to_string(page) + " bytes";
    }
    if (size % page != 0) {
        return "is not a whole number of pages: " + std::to_string(size) + " bytes in pages of " +
               std::to_string(page);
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
    std::string why = BerkeleyDbFileDamage(path);
    for (int key = 1; why.empty() && key <= kMostKeyFiles; ++key) {
        const std::string key_file = path + "." + std::to_string(key);
        bool found = false;
        SizeOf(key_file, found);
        if (!found) {
            break;
        }
        why = BerkeleyDbFileDamage(key_file);
    }
    return why;
}

}  // namespace ks::mf
