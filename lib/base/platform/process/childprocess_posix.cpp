// Child processes on POSIX: posix_spawn over a socket pair, the PATH search, waiting and killing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "lib/base/platform/process/childprocess.h"
#include "lib/base/platform/writeall.h"

// Runs a child whose standard input, output and error are one end of a Unix socket pair, while the
// parent keeps the other end for both reading and writing. Start splits the command line, finds
// the program file, spawns it and records the process id and descriptor that Write, Read and
// Terminate then use. The transfer helpers retry after signals and also serve this process's own
// standard input and output, which need not be sockets. Terminate ends the child's input, waits
// out the grace period, kills if needed, and reaps.
extern char** environ;

namespace ks::os {
namespace {

bool Executable(const std::string& path) {
    // stat follows symbolic links, and the regular-file test is needed because directories usually
    // carry the execute bit too.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The program's file: a name with a slash as given; else the first match in
// the absolute directories of PATH.
bool FindProgram(const std::string& name, std::string& path, int& error) {
    // Set in advance for both failing returns: an empty name and an exhausted search.
    error = ENOENT;
    if (name.empty()) {
        return false;
    }
    if (name.find('/') != std::string::npos) {
        path = name;
        return true;
    }
    const char* search = std::getenv("PATH");
    std::string_view rest = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        // With "/usr/bin::tools:/opt/x", the empty entry and "tools" are skipped, so only /usr/bin
        // and /opt/x are tried.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (directory.empty() || directory.front() != '/') {
            continue;  // never the current directory
        }
        std::string candidate = std::string(directory) + "/" + name;
        if (Executable(candidate)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Sends on a socket without SIGPIPE, writes on anything else.
bool WriteAll(int fd, const void* data, std::size_t count, int& error) {
    bool socket = true;
    return WriteEveryByte(data, count, [&](const char* next, std::size_t left) {
        for (;;) {
            ssize_t written = socket ? send(fd, next, left, MSG_NOSIGNAL) : -1;
            if (written < 0 && socket && errno == ENOTSOCK) {
                // The flag outlives this call of the lambda, so later pieces go straight to write
                // instead of failing in send again.
                socket = false;
            }
            if (!socket) {
                written = write(fd, next, left);
            }
            if (written >= 0 || errno != EINTR) {
                if (written < 0) {
                    error = errno;
                }
                return written;
            }
        }
    });
}

std::ptrdiff_t ReadSome(int fd, void* buffer, std::size_t count, int& error) {
    for (;;) {
        const ssize_t got = read(fd, buffer, count);
        if (got >= 0) {
            return got;
        }
        // A Unix socket reports a reset when the peer closed with unread input; for the reader
        // that is simply the end of the child's output.
        if (errno == ECONNRESET) {
            return 0;
        }
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

}  // namespace

const int kBrokenPipe = EPIPE;

bool ChildProcess::Start(const std::string& command_line, int& error) {
    const std::vector<std::string> arguments = SplitCommandLine(command_line);
    std::string program;
    if (arguments.empty() || !FindProgram(arguments[0], program, error)) {
        return false;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = errno;
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int standard = 0; standard <= 2; ++standard) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], standard);
    }
    // File actions run in the order added, so this must follow the dup2 calls: run first, it could
    // close the socket end before it is copied to 0, 1 and 2.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno. argv[0] stays as typed, while
    // program holds the path that was found.
    error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this end open, Read would never see the end of the stream after the child
    // exits.
    close(ends[1]);
    if (error != 0) {
        close(ends[0]);
        return false;
    }
    running_ = true;
    id_ = pid;
    input_ = ends[0];
    output_ = ends[0];
    return true;
}

bool ChildProcess::Write(const void* data, std::size_t count, int& error) {
    return WriteAll(static_cast<int>(input_), data, count, error);
}

std::ptrdiff_t ChildProcess::Read(void* buffer, std::size_t count, int& error) {
    return ReadSome(static_cast<int>(output_), buffer, count, error);
}

void ChildProcess::Terminate(int grace_ms) {
    if (!running_) {
        return;
    }
    running_ = false;
    const int fd = static_cast<int>(input_);
    // Input and output share this descriptor, so only the sending direction is shut here; close
    // has to wait until the child is gone.
    shutdown(fd, SHUT_WR);  // the end of the child's input
    const pid_t pid = static_cast<pid_t>(id_);
    int status = 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(grace_ms);
    pid_t ended = 0;
    // waitpid gives 0 while the child runs. With a grace of 12 ms the checks fall at about 0, 5,
    // 10 and 15 ms, then the kill follows; a grace of 0 still checks once.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Any other result means there is no running child left to signal, and a reaped process id may
    // already belong to another process.
    if (ended == 0) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(fd);
    input_ = output_ = -1;
}

std::ptrdiff_t ReadStandardInput(void* buffer, std::size_t count, int& error) {
    return ReadSome(0, buffer, count, error);
}

bool WriteStandardOutput(const void* data, std::size_t count, int& error) {
    return WriteAll(1, data, count, error);
}

}  // namespace ks::os
