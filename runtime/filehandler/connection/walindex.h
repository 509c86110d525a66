// A read-only view of the header of an SQLite database's write-ahead log
// index, the "-shm" file beside the database that every connection maps. The
// header is two copies of 48 bytes, written by every commit of any
// connection (its change counter and the log's last frame among them); a
// writer fills the second copy first, a reader compares both, as SQLite's
// own readers do. The header is read with a plain read of the open file,
// not through a mapping of our own: SQLite truncates the file when a first
// connection opens it again, and a mapping would then fault.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace ks::fh {

class WalIndexView {
  public:
    static constexpr std::size_t kHeaderSize = 48;
    using Header = std::array<unsigned char, kHeaderSize>;

    WalIndexView() = default;
    ~WalIndexView();
    WalIndexView(const WalIndexView&) = delete;
    WalIndexView& operator=(const WalIndexView&) = delete;

    // Opens the index of the database file `database`; false when it has
    // none (not in write-ahead log mode, in memory) or it cannot be opened.
    bool Open(const std::string& database);
    bool is_open() const { return file_ >= 0; }
    // The header; none when not open, when the file is shorter than both
    // copies, or while a writer changes it.
    std::optional<Header> Read() const;

  private:
    // The header from both copies read together; none when they differ.
    static std::optional<Header> Agreed(const unsigned char* copies);

    int file_ = -1;
};

}  // namespace ks::fh
