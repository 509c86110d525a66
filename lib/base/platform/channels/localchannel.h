// Byte channels between processes of this machine, named like Windows pipes
// ("\\.\pipe\NAME"): named pipes on Windows; on POSIX, Unix domain sockets
// in a private directory (LocalChannelDirectory), the pipe name's last part
// ("NAME", with any further backslash made '_') naming the socket file.
//
// Errors are the system's numbers (errno, GetLastError), to be turned into
// text by LocalChannelErrorText. A socket path longer than a Unix socket's
// address holds is refused (ENAMETOOLONG), never cut.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ks::os {

using ChannelHandle = std::intptr_t;
inline constexpr ChannelHandle kNoChannel = -1;

// POSIX: KESTRUM_LOCAL_DIR when set, else $XDG_RUNTIME_DIR/kestrum, else
// /tmp/kestrum-<uid>; created with mode 0700 and used only while it belongs
// to the user and nobody else may enter it. Empty on Windows.
std::string LocalChannelDirectory();

// The system's text for `error` met on the channel `name`; where the
// socket's path was too long, the text names the path and its length.
std::string LocalChannelErrorText(const std::string& name, int error);

// Opens the channel. While every instance is busy (POSIX: the listener's
// queue is full), waits up to `busy_wait_ms` for a free one and tries again,
// as often as one becomes free.
ChannelHandle OpenLocalChannel(const std::string& name, int busy_wait_ms, int& error);
// Writes every byte; false with `error` on failure.
bool WriteLocalChannel(ChannelHandle channel, const void* data, std::size_t count, int& error);
// What a read gives when nothing arrived within its wait.
inline constexpr std::ptrdiff_t kChannelTimedOut = -2;
// One read: the count, 0 at the end of the stream (a broken pipe too), -1 on
// error. With `wait_ms` of 0 or more, kChannelTimedOut when no byte came in
// that many milliseconds (a byte that races the end is returned, not lost).
std::ptrdiff_t ReadLocalChannel(ChannelHandle channel, void* buffer, std::size_t count, int& error,
                                int wait_ms = -1);
// Ends a read or write that another thread is blocked in.
void WakeLocalChannel(ChannelHandle channel);
void CloseLocalChannel(ChannelHandle channel);

// The serving side of a channel name.
class LocalChannelListener {
  public:
    LocalChannelListener() = default;
    ~LocalChannelListener() { Close(); }
    LocalChannelListener(const LocalChannelListener&) = delete;
    LocalChannelListener& operator=(const LocalChannelListener&) = delete;

    // Starts serving `name`; `backlog` limits the clients waiting to be
    // accepted (POSIX) or the instances (Windows); 0 means no limit.
    bool Create(const std::string& name, int backlog, int& error);
    // The next client, or kNoChannel when `stopping` became set (checked at
    // least every 200 ms) or on an error.
    ChannelHandle Accept(const std::atomic<bool>& stopping, int& error);
    void Close();

  private:
    std::intptr_t handle_ = -1;
    std::string name_;
    [[maybe_unused]] int backlog_ = 0;  // Windows: instances of the pipe
};

}  // namespace ks::os
