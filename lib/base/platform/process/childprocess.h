// Child processes that talk to their parent over their standard streams.
//
// The child is started from one command line, split into arguments by the
// Windows rules (SplitCommandLine) and never handed to a shell. Its standard
// input, output and error are one channel to the parent (error joined to
// output). POSIX looks the program up in PATH, never in the current
// directory. Errors are the system's numbers (errno, GetLastError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::os {

// The arguments of a command line as the Windows C run time splits it: the
// program name up to the first blank (or between quotes, taken literally);
// then blanks separate, quotes group, 2n backslashes before a quote give n
// and the quote groups, 2n+1 give n and a literal quote, "" inside quotes is
// a literal quote, other backslashes stay.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// The system's number for a pipe whose other end is closed.
extern const int kBrokenPipe;

class ChildProcess {
  public:
    ChildProcess() = default;
    // Ends the child as Terminate does.
    ~ChildProcess() { Terminate(0); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& command_line, int& error);
    bool running() const { return running_; }
    std::int64_t id() const { return id_; }

    // Writes every byte to the child's standard input.
    bool Write(const void* data, std::size_t count, int& error);
    // One read of the child's output: the count, 0 when the child closed it
    // (ended), -1 on error.
    std::ptrdiff_t Read(void* buffer, std::size_t count, int& error);

    // Closes the channel (the child reads the end of its input), gives the
    // child `grace_ms` to end, then kills it; always waits for its end, so
    // nothing of it stays behind.
    void Terminate(int grace_ms);

  private:
    bool running_ = false;
    std::int64_t id_ = 0;
    [[maybe_unused]] std::intptr_t process_ = -1;  // Windows: process handle
    std::intptr_t input_ = -1;                     // our end of its standard input
    std::intptr_t output_ = -1;                    // our end of its standard output
};

// The running process's own standard input and output, for a program that
// was started as a child: one read (0 at the end), and a write of every byte.
std::ptrdiff_t ReadStandardInput(void* buffer, std::size_t count, int& error);
bool WriteStandardOutput(const void* data, std::size_t count, int& error);

}  // namespace ks::os
