// The thin layer between the library and the operating system: thread
// start, sleeping in seconds, byte order, the current directory, file status
// and the absolute-path test. Reports failure C-style, by its result.
#pragma once

#include <cstdint>

// Result of ks_beginthread when no thread was started.
constexpr std::uintptr_t KS_BEGINTHREAD_FAILED = ~std::uintptr_t{0};

// Runs StartAddress(ArgumentList) on a new detached thread with a stack of at
// least `StackSize` bytes (0: the system's default). Any value other than
// KS_BEGINTHREAD_FAILED means the thread was started.
std::uintptr_t ks_beginthread(void (*StartAddress)(void*), unsigned StackSize, void* ArgumentList);

// Suspends the calling thread for `Timer` seconds; always 0.
int ks_sleep(int Timer);

// 1: the host stores integers little-endian.
int lendian();

// Store `source` most significant byte first into 2 or 4 bytes at `target`.
void revword(void* target, std::uint16_t source);
void revdword(void* target, std::uint32_t source);

// Longest current directory that ks_getcwd_s reads, its NUL included.
constexpr int KS_MAX_CWD = 4096;

// The current directory copied into `Directory` (which is returned), or,
// with a null `Directory`, a new buffer that the caller releases with
// std::free. Null when the directory cannot be read or does not fit
// `cDirectoryMax` characters with its NUL.
char* ks_getcwd_s(char* Directory, int cDirectoryMax);

// File status in one layout on every system.
struct tagKSSTAT {
    std::uint32_t mode;  // KS_S_IF* type bits and KS_S_I* permissions of the owner
    std::int64_t size;   // bytes
    std::int64_t atime;  // last access, seconds since 1970-01-01 UTC
    std::int64_t mtime;  // last change of the contents
    std::int64_t ctime;  // creation (Windows) or last status change (POSIX)
};
using KSSTAT = tagKSSTAT;
using PKSSTAT = tagKSSTAT*;

constexpr std::uint32_t KS_S_IFMT = 0xF000;
constexpr std::uint32_t KS_S_IFDIR = 0x4000;
constexpr std::uint32_t KS_S_IFREG = 0x8000;
constexpr std::uint32_t KS_S_IREAD = 0x0100;
constexpr std::uint32_t KS_S_IWRITE = 0x0080;
constexpr std::uint32_t KS_S_IEXEC = 0x0040;

// Fills `Info` for the file or directory `Path`: 0, or -1 with errno set.
int ks_stat_s(const char* Path, PKSSTAT Info);

// 1 when `Path` begins with a backslash, or with a letter, a colon and a
// backslash; else 0 (a leading slash does not make a path absolute).
int ks_isabspath_s(const char* Path);
