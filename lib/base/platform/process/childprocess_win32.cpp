// Child processes on Windows: CreateProcess with inherited pipes, waiting and terminating.
#include <windows.h>

#include <mutex>

#include "lib/base/platform/process/childprocess.h"
#include "lib/base/platform/nativehandle.h"
#include "lib/base/platform/writeall.h"

namespace ks::os {
namespace {

// Runs a child over two one-way pipes, one for its input and one shared by its output and error.
// Start creates both pairs under a process-wide lock, keeps the parent's ends out of inheritance,
// launches the child and then drops the child's ends. Write and Read work on the kept ends until
// Terminate closes the input, waits for the process, ends it by force if it overstays, and
// releases the remaining handles. The same transfer helpers serve this process's own standard
// handles.
HANDLE Native(std::intptr_t handle) {
    return ToNative<HANDLE>(handle);
}

// Children inherit every inheritable handle: one start at a time, so that no
// child takes the pipe ends of another's start (it would keep them open).
std::mutex& StartMutex() {
    // Allocated and never deleted, so it stays usable even while static objects are being
    // destroyed at exit.
    static auto* mutex = new std::mutex;
    return *mutex;
}

bool WriteAll(HANDLE file, const void* data, std::size_t count, int& error) {
    return WriteEveryByte(data, count, [&](const char* next, std::size_t left) {
        DWORD written = 0;
        if (!WriteFile(file, next, static_cast<DWORD>(TransferPiece(left)), &written, nullptr)) {
            error = static_cast<int>(GetLastError());
            return std::ptrdiff_t{-1};
        }
        return static_cast<std::ptrdiff_t>(written);
    });
}

std::ptrdiff_t ReadSome(HANDLE file, void* buffer, std::size_t count, int& error) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(TransferPiece(count)), &got, nullptr)) {
        error = static_cast<int>(GetLastError());
        // A broken pipe on reading means that every write end is closed, so it is returned as end
        // of stream; error still holds the code then.
        return error == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

}  // namespace

const int kBrokenPipe = ERROR_BROKEN_PIPE;

bool ChildProcess::Start(const std::string& command_line, int& error) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Held until Start returns, which covers the whole time that the child's inheritable ends
    // exist in this process.
    std::lock_guard lock(StartMutex());
    HANDLE output_read = nullptr;
    HANDLE output_write = nullptr;
    HANDLE input_read = nullptr;
    HANDLE input_write = nullptr;
    if (!CreatePipe(&output_read, &output_write, &inherit, 0)) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    if (!CreatePipe(&input_read, &input_write, &inherit, 0)) {
        error = static_cast<int>(GetLastError());
        CloseHandle(output_read);
        CloseHandle(output_write);
        return false;
    }
    // CreatePipe made both ends inheritable. A child that inherited the write end of its own input
    // would keep that pipe open and never see its end.
    SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_read;
    startup.hStdOutput = output_write;
    startup.hStdError = output_write;
    PROCESS_INFORMATION process{};
    // CreateProcess takes a writable command line, hence the copy. With no application name given,
    // it finds the program from the first token.
    std::string line = command_line;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // Read before the CloseHandle calls below, which may replace the last error.
    error = started ? 0 : static_cast<int>(GetLastError());
    // The child has its own copies by now. ReadFile reports the end only once the last write
    // handle is closed, including this one.
    CloseHandle(output_write);
    CloseHandle(input_read);
    if (!started) {
        CloseHandle(output_read);
        CloseHandle(input_write);
        return false;
    }
    CloseHandle(process.hThread);
    running_ = true;
    id_ = process.dwProcessId;
    process_ = FromNative(process.hProcess);
    input_ = FromNative(input_write);
    output_ = FromNative(output_read);
    return true;
}

bool ChildProcess::Write(const void* data, std::size_t count, int& error) {
    return WriteAll(Native(input_), data, count, error);
}

std::ptrdiff_t ChildProcess::Read(void* buffer, std::size_t count, int& error) {
    return ReadSome(Native(output_), buffer, count, error);
}

void ChildProcess::Terminate(int grace_ms) {
    if (!running_) {
        return;
    }
    running_ = false;
    CloseHandle(Native(input_));  // the end of the child's input
    HANDLE process = Native(process_);
    if (WaitForSingleObject(process, static_cast<DWORD>(grace_ms)) != WAIT_OBJECT_0) {
        // TerminateProcess only starts the termination, so the wait after it is what ensures that
        // the process has ended.
        TerminateProcess(process, 0);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    CloseHandle(Native(output_));
    process_ = input_ = output_ = -1;
}

std::ptrdiff_t ReadStandardInput(void* buffer, std::size_t count, int& error) {
    return ReadSome(GetStdHandle(STD_INPUT_HANDLE), buffer, count, error);
}

bool WriteStandardOutput(const void* data, std::size_t count, int& error) {
    return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), data, count, error);
}

}  // namespace ks::os
