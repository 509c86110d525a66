// Local byte channels on POSIX: Unix domain sockets in a private directory, served to one user.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lib/base/platform/channels/localchannel.h"
#include "lib/base/platform/channels/socket_platform.h"
#include "lib/base/platform/nativehandle.h"
#include "lib/base/platform/syserror.h"
#include "lib/base/platform/writeall.h"

namespace ks::os {
namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds from now until `end`, at least 0.
int MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    // Rounding up keeps a last fraction of a millisecond from becoming 0: with 0.4 ms left, poll
    // waits 1 ms instead of giving up early.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int ChannelFd(std::intptr_t handle) {
    return ToNative<int>(handle);
}

// A private directory: created 0700, a directory of ours that nobody else
// may enter.
bool PrivateDirectory(const std::string& path, int& error) {
    // A directory left from an earlier run is fine here, as the checks below decide whether it may
    // be used. Only the last part of the path is created; a missing parent fails with ENOENT.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this path fails the directory test even
    // when it points to a directory.
    if (lstat(path.c_str(), &info) != 0) {
        error = errno;
        return false;
    }
    // 077 covers every permission of group and others: 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        error = EACCES;
        return false;
    }
    return true;
}

// The socket file of a pipe name "\\.\pipe\NAME" (either slash) below
// `directory`; empty for any other name.
std::string SocketPath(const std::string& name, const std::string& directory) {
    static constexpr char kPrefix[] = "\\\\.\\pipe\\";
    const std::size_t prefix = sizeof kPrefix - 1;
    // The name must go on after the prefix, so the file name is never empty.
    bool local = name.size() > prefix;
    for (std::size_t i = 0; local && i < prefix; ++i) {
        // Slashes are folded and case is ignored for the prefix alone: "//./PIPE/Jobs" matches,
        // and the file is still called "Jobs".
        const char c = name[i] == '/' ? '\\' : name[i];
        local = std::tolower(static_cast<unsigned char>(c)) == kPrefix[i];
    }
    if (!local) {
        return {};
    }
    std::string file = name.substr(prefix);
    // A pipe name may hold backslashes, but the socket needs no subdirectory: NAME "a\b" becomes
    // the file "a_b", the same one that NAME "a_b" gives.
    for (char& c : file) {
        if (c == '\\' || c == '/') {
            c = '_';
        }
    }
    return directory + "/" + file;
}

// The socket address of a pipe name; false with ENOENT for a name that is
// not a pipe's and ENAMETOOLONG for a path the address cannot hold.
bool ChannelAddress(const std::string& name, sockaddr_un& address, int& error) {
    const std::string directory = LocalChannelDirectory();
    const std::string path = SocketPath(name, directory);
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    // Equal is too long as well, since the NUL needs a byte: an address field of 108 bytes holds a
    // path of at most 107.
    if (path.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return false;
    }
    // Checked last, so that a name refused above creates no directory.
    if (!PrivateDirectory(directory, error)) {
        return false;
    }
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SetBlocking(int fd, bool blocking) {
    // F_SETFL replaces all the status flags, so the present ones are read first and only
    // O_NONBLOCK is changed.
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 &&
           fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

std::string LocalChannelDirectory() {
    if (const char* chosen = std::getenv("KESTRUM_LOCAL_DIR"); chosen != nullptr && *chosen) {
        return chosen;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return std::string(runtime) + "/kestrum";
    }
    return "/tmp/kestrum-" + std::to_string(geteuid());
}

std::string LocalChannelErrorText(const std::string& name, int error) {
    std::string text = SystemErrorText(error);
    const std::string path = SocketPath(name, LocalChannelDirectory());
    if (error == ENAMETOOLONG && !path.empty()) {
        text += ": the socket path \"" + path + "\" takes " + std::to_string(path.size()) +
                " bytes, a Unix socket at most " +
                std::to_string(sizeof(sockaddr_un{}.sun_path) - 1);
    }
    return text;
}

ChannelHandle OpenLocalChannel(const std::string& name, int busy_wait_ms, int& error) {
    sockaddr_un address{};
    if (!ChannelAddress(name, address, error)) {
        return kNoChannel;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return kNoChannel;
    }
    // A full queue answers at once instead of blocking: try again until the
    // wait for a free place runs out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(busy_wait_ms);
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // Non-blocking mode served only the connect; ReadLocalChannel relies on a blocking
            // socket, as its recv would otherwise report EAGAIN as an error.
            SetBlocking(fd, true);
            return fd;
        }
        error = errno;
        // Only a full queue (EAGAIN) or a signal is worth another try; a missing socket file or
        // one without a listener fails at once, whatever the wait.
        if (error != EAGAIN && error != EINTR) {
            break;
        }
        // Tested after an attempt has failed, so a `busy_wait_ms` of 0 still gets one attempt.
        if (error == EAGAIN && Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
    return kNoChannel;
}

bool WriteLocalChannel(ChannelHandle channel, const void* data, std::size_t count, int& error) {
    return WriteEveryByte(data, count, [&](const char* next, std::size_t left) {
        const std::ptrdiff_t sent = SendSome(channel, next, left, false);
        if (sent < 0) {
            error = errno;
        }
        return sent;
    });
}

std::ptrdiff_t ReadLocalChannel(ChannelHandle channel, void* buffer, std::size_t count,
                                int& error, int wait_ms) {
    // A negative wait skips the poll, and recv below blocks for as long as it takes.
    if (wait_ms >= 0) {
        const auto end = Clock::now() + std::chrono::milliseconds(wait_ms);
        pollfd entry{ChannelFd(channel), POLLIN, 0};
        int ready = 0;
        // The end is fixed beforehand, so signals do not lengthen the wait: 100 ms interrupted
        // after 30 goes on with 70.
        while ((ready = poll(&entry, 1, MillisecondsUntil(end))) < 0 && errno == EINTR) {
        }
        if (ready == 0) {
            return kChannelTimedOut;
        }
        if (ready < 0) {
            error = errno;
            return -1;
        }
    }
    for (;;) {
        const ssize_t received = recv(ChannelFd(channel), buffer, count, 0);
        if (received >= 0) {
            return received;
        }
        // A peer that vanished counts as the end of the stream, as an orderly close does.
        if (errno == ECONNRESET || errno == EPIPE) {
            return 0;
        }
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

void WakeLocalChannel(ChannelHandle channel) {
    // Shutting down makes a blocked recv return 0 but keeps the descriptor open, so its number
    // cannot pass to another file while the other thread still uses it. CloseLocalChannel is still
    // needed afterwards.
    shutdown(ChannelFd(channel), SHUT_RDWR);
}

void CloseLocalChannel(ChannelHandle channel) {
    if (channel != kNoChannel) {
        close(ChannelFd(channel));
    }
}

bool LocalChannelListener::Create(const std::string& name, int backlog, int& error) {
    sockaddr_un address{};
    if (!ChannelAddress(name, address, error)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // A socket file that nobody serves any more is left over: replace it.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // ECONNREFUSED means that the file exists but nobody listens on it. A connection that
    // succeeds, or a full queue (EAGAIN), shows a live server: its file stays, and bind below
    // fails with EADDRINUSE. The probe is non-blocking so that a full queue cannot hold up Create.
    if (probe >= 0 &&
        connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno == ECONNREFUSED) {
        unlink(address.sun_path);
    }
    if (probe >= 0) {
        close(probe);
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, backlog > 0 ? backlog : SOMAXCONN) != 0) {
        error = errno;
        close(fd);
        return false;
    }
    handle_ = fd;
    // The path of the socket file, not the pipe name, because Close has to unlink it.
    name_ = address.sun_path;
    return true;
}

ChannelHandle LocalChannelListener::Accept(const std::atomic<bool>& stopping, int& error) {
    constexpr int kStopCheckMs = 200;
    while (handle_ >= 0 && !stopping.load()) {
        pollfd entry{ChannelFd(handle_), POLLIN, 0};
        const int ready = poll(&entry, 1, kStopCheckMs);
        if (ready < 0 && errno != EINTR) {
            error = errno;
            return kNoChannel;
        }
        // Nothing came within the time (0) or a signal interrupted the poll; either way `stopping`
        // is looked at again.
        if (ready <= 0) {
            continue;
        }
        const int client = accept4(ChannelFd(handle_), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // The client may be gone between poll and accept; that ends its attempt, not the
            // serving.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue;
            }
            error = errno;
            return kNoChannel;
        }
        // Only the same user (or the administrator) is served.
        ucred peer{};
        socklen_t size = sizeof peer;
        // The system supplies these credentials, not the client. A refused client is closed
        // without an error to the caller, and the wait goes on.
        if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            (peer.uid != geteuid() && peer.uid != 0)) {
            close(client);
            continue;
        }
        return client;
    }
    // Reached when `stopping` is set or there is no socket to serve; `error` is not written here.
    return kNoChannel;
}

void LocalChannelListener::Close() {
    if (handle_ >= 0) {
        close(ChannelFd(handle_));
        // Closing a Unix socket leaves its file behind, so it is removed by name. The -1 below
        // turns a second Close, such as the destructor's, into a no-op.
        unlink(name_.c_str());
        handle_ = -1;
    }
}

}  // namespace ks::os
