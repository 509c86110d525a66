// The change board of a data file: where the open files of one data file,
// in every process, learn that another changed it, without a system call
// per look. On POSIX it is a side file beside the data file (where a
// symbolic link leads), "<dir>/.<file>.dat-shm" (hidden, so that copying a
// table's files with a pattern leaves it alone), mapped shared by every open
// file; the data file
// itself is never mapped, so a copy written over it faults no one. Where no
// side file can be had (a directory this process may not write), and on
// Windows, a look reads the change counter in the data file's head.
//
// The board's one page: a mark, the device and number of the data file it
// serves, the count of changes published, and from kBoardFreeOffset on the
// records the latest changes touched, so that a reader reads those alone.
// An open of another data file under the same name takes the board over
// (it serves that file from then on), so a board holding another file's
// identity, or none, tells its readers only that their file was replaced.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "standins/isam/isam_io.h"

namespace ks::isam {

constexpr std::size_t kBoardSize = 4096;
constexpr std::size_t kBoardMarkOffset = 0;
constexpr std::size_t kBoardDeviceOffset = 8;
constexpr std::size_t kBoardFileOffset = 16;
constexpr std::size_t kBoardChangesOffset = 24;
constexpr std::size_t kBoardFreeOffset = 64;
// From kBoardFreeOffset to the page's end: the record number each of the
// latest changes touched, 4 bytes each, change n (as counted) at entry n
// modulo kBoardListSize; 0 for a change of several records.
constexpr std::size_t kBoardListSize = (kBoardSize - kBoardFreeOffset) / 4;

// The side file of the data file at `data_path`, as named.
std::string BoardPath(const std::string& data_path);

class ChangeBoard {
  public:
    ChangeBoard() = default;
    ~ChangeBoard();
    ChangeBoard(const ChangeBoard&) = delete;
    ChangeBoard& operator=(const ChangeBoard&) = delete;

    // Attaches to the board of `data`, open at `data_path` (which it must
    // outlive). False when the board serves another file or none yet:
    // the caller takes it over with Claim under the writers' lock.
    bool Attach(const std::string& data_path, const RawFile& data);
    void Claim();
    void Detach() noexcept;

    // Whether the board still serves this open file's data file.
    bool Serves() const;
    // The count of changes published; false when it cannot be read.
    bool Changes(std::uint64_t& changes) const;
    // Whether the board serves this open file's data file and counts `seen`
    // changes: the look before each call, loads from the shared page alone
    // where there is one.
    bool Unchanged(std::uint64_t seen) const;
    // Tells of one change more, of record `recnum` (0: of several); under
    // the writers' lock, after the change and the data file's own counter
    // were written.
    void Publish(std::uint32_t recnum);
    // The record that change `change` touched, while the list holds it (no
    // more than kBoardListSize changes ago, as the caller checks); false
    // where the board keeps no list or the change was of several records.
    bool Changed(std::uint64_t change, std::uint32_t& recnum) const;

  private:
    const RawFile* data_ = nullptr;
    std::uint64_t device_ = 0;
    std::uint64_t file_ = 0;
#ifndef _WIN32
    bool Marked() const;             // the page holds the board's mark
    unsigned char* page_ = nullptr;  // the side file, mapped
#endif
};

inline bool ChangeBoard::Unchanged(std::uint64_t seen) const {
#ifndef _WIN32
    if (page_ != nullptr) {
        const auto word = [this](std::size_t offset) {
            return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(page_ + offset))
                .load(std::memory_order_acquire);
        };
        return word(kBoardChangesOffset) == seen && word(kBoardFileOffset) == file_ &&
               word(kBoardDeviceOffset) == device_;
    }
#endif
    std::uint64_t changes = 0;
    return Serves() && Changes(changes) && changes == seen;
}

// The change counter in the head of `data`; false when it does not read.
bool HeadCounter(const RawFile& data, std::uint64_t& changes);

// Removes the side file of `data_path`, if any.
void RemoveBoard(const std::string& data_path);

}  // namespace ks::isam
