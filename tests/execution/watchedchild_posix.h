// A child process of a test (a copy of it, with its own open files) bounded
// by a watchdog: a child that has not ended in time is killed and the test
// fails, so a child that hangs never holds up the run. A crash that does
// not end the process is such a hang: in a COBOL program GnuCOBOL's run
// time answers SIGSEGV and SIGBUS by closing its open files before it
// dies, and a close that waits for a lock the crashed code held waits for
// ever.
#pragma once

#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace ks::test {

// Far beyond what any child of these tests takes on a loaded machine under
// the sanitizers, and far within the time the whole program is given.
inline constexpr auto kChildWatchdog = std::chrono::seconds(120);

// How a child ended, as a failure message tells it.
inline std::string EndOf(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

class WatchedChild {
  public:
    // Forks a child that runs `work` with the write end of a channel to
    // the parent and ends with its answer as exit status.
    explicit WatchedChild(const std::function<int(int channel)>& work,
                          std::chrono::steady_clock::duration limit = kChildWatchdog)
        : deadline_(std::chrono::steady_clock::now() + limit) {
        int channel[2];
        if (pipe(channel) != 0) {
            ADD_FAILURE() << "no channel to a child: " << std::strerror(errno);
            return;
        }
        [[maybe_unused]] const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
#if defined(__linux__)
            // Killed with the test program (by ctest's time-out, say) instead
            // of going on, orphaned, in a loop.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
                _exit(126);
            }
#endif
            close(channel[0]);
            _exit(work(channel[1]));
        }
        close(channel[1]);
        channel_ = channel[0];
        if (pid_ < 0) {
            ADD_FAILURE() << "no child: " << std::strerror(errno);
        }
    }
    WatchedChild(const WatchedChild&) = delete;
    WatchedChild& operator=(const WatchedChild&) = delete;
    ~WatchedChild() {
        if (pid_ > 0 && !reaped_) {
            Kill();
            Wait();
        }
        if (channel_ >= 0) {
            close(channel_);
        }
    }

    // Up to `size` bytes the child sent, waiting for them; 0 when the
    // channel ended or the watchdog killed the child.
    std::size_t Read(char* into, std::size_t size) {
        while (channel_ >= 0 && Alive()) {
            pollfd wait{channel_, POLLIN, 0};
            if (poll(&wait, 1, 100) > 0) {
                const ssize_t got = read(channel_, into, size);
                if (got > 0) {
                    return static_cast<std::size_t>(got);
                }
                close(channel_);
                channel_ = -1;
            }
        }
        return 0;
    }

    // All the child sent until its channel ended.
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        for (std::size_t got; (got = Read(buffer, sizeof buffer)) > 0;) {
            text.append(buffer, got);
        }
        return text;
    }

    void Kill() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
        }
    }

    // The child's wait status once it ended (killed by the watchdog when
    // it does not end in time).
    int Wait() {
        while (pid_ > 0 && !reaped_ && Alive()) {
            pollfd none{-1, 0, 0};
            poll(&none, 1, 100);
        }
        if (pid_ > 0 && !reaped_) {
            reaped_ = waitpid(pid_, &status_, 0) == pid_;
        }
        return status_;
    }

    // Whether the watchdog had to kill the child.
    bool hung() const {
        return hung_;
    }

  private:
    // False once the child was reaped, or killed by the watchdog.
    bool Alive() {
        if (hung_ || pid_ <= 0) {
            return false;
        }
        if (reaped_) {
            return channel_ >= 0 && Drains();
        }
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            return channel_ >= 0 && Drains();
        }
        if (std::chrono::steady_clock::now() >= deadline_) {
            hung_ = true;
            kill(pid_, SIGKILL);
            ADD_FAILURE() << "a child process did not end within the watchdog's time: killed";
            return false;
        }
        return true;
    }

    // A reaped child's channel holds what it sent before it ended.
    bool Drains() {
        pollfd wait{channel_, POLLIN, 0};
        return poll(&wait, 1, 0) > 0;
    }

    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int channel_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    bool hung_ = false;
};

}  // namespace ks::test
