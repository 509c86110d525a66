// Local byte channels on Windows: overlapped named pipes, an instance per client.
#include <windows.h>

#include "lib/base/platform/channels/localchannel.h"
#include "lib/base/platform/nativehandle.h"
#include "lib/base/platform/syserror.h"
#include "lib/base/platform/writeall.h"

namespace ks::os {
namespace {

HANDLE Native(std::intptr_t handle) {
    return ToNative<HANDLE>(handle);
}

// A manual-reset event for one overlapped operation.
class Event {
  public:
    // Manual reset matters: in Transfer a successful wait must leave the event signalled, because
    // GetOverlappedResult may wait on it again.
    Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Runs the overlapped read or write that `start` begins on the operation it
// is given to its end; false with `error` on failure. An operation still
// pending after `wait_ms` (INFINITE: no limit) is cancelled and, unless it
// completed meanwhile, fails with `timed_out` set.
template <typename Start>
bool Transfer(HANDLE pipe, Start start, DWORD& count, int& error, DWORD wait_ms = INFINITE,
              bool* timed_out = nullptr) {
    // Each transfer has its own event, so a reader and a writer on the same pipe do not wake at
    // each other's completion.
    Event event;
    OVERLAPPED operation{};
    operation.hEvent = event.get();
    bool cancelled = false;
    // The start may finish at once or report ERROR_IO_PENDING; both go on to GetOverlappedResult,
    // which supplies the count. Any other error means that nothing was started.
    if (!start(&operation)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            error = static_cast<int>(GetLastError());
            return false;
        }
        if (wait_ms != INFINITE && WaitForSingleObject(event.get(), wait_ms) == WAIT_TIMEOUT) {
            // Cancelling is only a request. When the operation completed just before, its result
            // is still collected below, so bytes that arrived at the last moment are not lost.
            cancelled = CancelIoEx(pipe, &operation) != FALSE;
        }
    }
    // Waits for the end even after a cancel: until then the system may still write to `operation`
    // and the caller's buffer, which must not go out of scope.
    if (!GetOverlappedResult(pipe, &operation, &count, TRUE)) {
        error = static_cast<int>(GetLastError());
        // An abort counts as a timeout only when it was requested here; one from WakeLocalChannel
        // during the wait leaves the flag false, and ReadLocalChannel takes it as the end of the
        // stream.
        if (timed_out != nullptr) {
            *timed_out = cancelled && error == ERROR_OPERATION_ABORTED;
        }
        return false;
    }
    return true;
}

constexpr DWORD kPipeBufferSize = 4096;

// Byte mode gives a stream without message boundaries, and the overlapped flag is what lets
// Transfer and Accept wait with a limit.
HANDLE CreateInstance(const std::string& name, int backlog) {
    return CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                            backlog > 0 ? static_cast<DWORD>(backlog) : PIPE_UNLIMITED_INSTANCES,
                            kPipeBufferSize, kPipeBufferSize, 0, nullptr);
}

}  // namespace

std::string LocalChannelDirectory() {
    return {};
}

std::string LocalChannelErrorText(const std::string& /*name*/, int error) {
    return SystemErrorText(error);
}

ChannelHandle OpenLocalChannel(const std::string& name, int busy_wait_ms, int& error) {
    for (;;) {
        HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            return FromNative(pipe);
        }
        error = static_cast<int>(GetLastError());
        // WaitNamedPipe only tells that an instance is free; another client may take it first, so
        // the open is tried again, with the full wait each time. A wait of 0 is kept from it
        // because there 0 stands for the pipe's default timeout.
        if (error != ERROR_PIPE_BUSY || busy_wait_ms <= 0 ||
            !WaitNamedPipeA(name.c_str(), static_cast<DWORD>(busy_wait_ms))) {
            return kNoChannel;
        }
    }
}

bool WriteLocalChannel(ChannelHandle channel, const void* data, std::size_t count, int& error) {
    HANDLE pipe = Native(channel);
    return WriteEveryByte(data, count, [&](const char* next, std::size_t left) {
        DWORD written = 0;
        const auto start = [&](OVERLAPPED* operation) {
            return WriteFile(pipe, next, static_cast<DWORD>(TransferPiece(left)), nullptr,
                             operation);
        };
        return Transfer(pipe, start, written, error) ? static_cast<std::ptrdiff_t>(written) : -1;
    });
}

std::ptrdiff_t ReadLocalChannel(ChannelHandle channel, void* buffer, std::size_t count,
                                int& error, int wait_ms) {
    HANDLE pipe = Native(channel);
    DWORD got = 0;
    const auto start = [&](OVERLAPPED* operation) {
        return ReadFile(pipe, buffer, static_cast<DWORD>(TransferPiece(count)), nullptr, operation);
    };
    bool timed_out = false;
    // With a wait of 0, bytes already in the pipe are still returned, as the read then completes
    // without becoming pending.
    const DWORD wait = wait_ms >= 0 ? static_cast<DWORD>(wait_ms) : INFINITE;
    if (!Transfer(pipe, start, got, error, wait, &timed_out)) {
        if (timed_out) {
            return kChannelTimedOut;
        }
        // The other end closed, or the read was cancelled to end it.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
            error == ERROR_OPERATION_ABORTED) {
            return 0;
        }
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

void WakeLocalChannel(ChannelHandle channel) {
    // The null operation cancels all that is pending on the handle, whichever thread began it;
    // CancelIo would reach only the calling thread's own.
    CancelIoEx(Native(channel), nullptr);
}

void CloseLocalChannel(ChannelHandle channel) {
    if (channel != kNoChannel) {
        CloseHandle(Native(channel));
    }
}

bool LocalChannelListener::Create(const std::string& name, int backlog, int& error) {
    HANDLE pipe = CreateInstance(name, backlog);
    if (pipe == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    // From here on clients can connect, even before Accept runs; Accept then meets
    // ERROR_PIPE_CONNECTED.
    handle_ = FromNative(pipe);
    name_ = name;
    backlog_ = backlog;
    return true;
}

ChannelHandle LocalChannelListener::Accept(const std::atomic<bool>& stopping, int& error) {
    constexpr DWORD kStopCheckMs = 200;
    Event event;
    while (!stopping.load()) {
        if (handle_ == -1) {
            // All instances in use: wait for one to be closed.
            HANDLE pipe = CreateInstance(name_, backlog_);
            if (pipe == INVALID_HANDLE_VALUE) {
                // Busy means that the instance limit is reached: with a backlog of 2 and two
                // clients connected, this tries again every 200 ms until one of them is closed.
                if (GetLastError() != ERROR_PIPE_BUSY) {
                    error = static_cast<int>(GetLastError());
                    return kNoChannel;
                }
                Sleep(kStopCheckMs);
                continue;
            }
            handle_ = FromNative(pipe);
        }
        HANDLE pipe = Native(handle_);
        OVERLAPPED operation{};
        operation.hEvent = event.get();
        // An overlapped connect usually returns FALSE even when all is well, so the last error
        // tells the cases apart.
        bool connected = ConnectNamedPipe(pipe, &operation) != FALSE;
        const DWORD answer = connected ? 0 : GetLastError();
        // The client came between the creation of the instance and this call. No operation is
        // pending then, so waiting on the event would be wrong.
        if (answer == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (answer == ERROR_IO_PENDING) {
            DWORD ignored = 0;
            DWORD waited = WAIT_TIMEOUT;
            // Waits in slices of 200 ms to notice `stopping`. If it is set before the first slice,
            // `waited` keeps WAIT_TIMEOUT and the connect is cancelled below.
            while (!stopping.load() &&
                   (waited = WaitForSingleObject(event.get(), kStopCheckMs)) == WAIT_TIMEOUT) {
            }
            if (waited != WAIT_OBJECT_0) {
                CancelIo(pipe);
                // The cancelled connect must have ended before `operation` goes out of scope. The
                // instance stays in `handle_` for Close or another Accept.
                GetOverlappedResult(pipe, &operation, &ignored, TRUE);
                return kNoChannel;
            }
            connected = GetOverlappedResult(pipe, &operation, &ignored, FALSE) != FALSE;
            if (!connected) {
                error = static_cast<int>(GetLastError());
                return kNoChannel;
            }
        } else if (answer == ERROR_NO_DATA) {
            // Disconnecting makes the same instance ready to listen again, so `handle_` is kept.
            DisconnectNamedPipe(pipe);  // a client that has gone already
            continue;
        } else if (answer == ERROR_PIPE_LISTENING) {
            Sleep(kStopCheckMs);
            continue;
        } else if (!connected) {
            error = static_cast<int>(answer);
            return kNoChannel;
        }
        // The instance is the client's now; the next one waits for the next
        // client (or is made once an instance is free again).
        const ChannelHandle client = handle_;
        HANDLE next = CreateInstance(name_, backlog_);
        // A failure here is not reported, since this client is served anyway; the -1 makes the
        // next Accept create the instance.
        handle_ = next == INVALID_HANDLE_VALUE ? -1 : FromNative(next);
        return client;
    }
    return kNoChannel;
}

void LocalChannelListener::Close() {
    if (handle_ != -1) {
        // Closes only the instance that waits for a client; those returned by Accept belong to the
        // caller, who closes them with CloseLocalChannel.
        CloseHandle(Native(handle_));
        handle_ = -1;
    }
}

}  // namespace ks::os
