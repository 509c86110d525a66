// Streams over two kinds of source behind one handle: a string in the
// caller's memory, read and written in place, or a file opened through file
// functions that a higher layer supplies (ks_stfile_s of
// lib/remote/filestream.h opens files local or on a file server). The
// operations mirror the C library's stream functions and report errors the
// same way: a special result and errno (EBADF, EINVAL, ENOSPC). A stream is
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lib/base/containers/handle.h"
#include "lib/base/memory/heap.h"

using KSINT_T = int;

namespace ks::stream {

constexpr int kStringStream = 1;
constexpr int kFileStream = 2;

// Area size of the heap a stream creates when the caller gives none.
constexpr KSSIZE_T kOwnHeapSize = 64;

struct tagSTRINGDATA {
    char* buffer;        // the caller's memory
    std::size_t length;  // its size
    std::size_t pos;     // next position
    int unget;           // 1 while a pushed-back character is pending
    KSINT_T character;   // that character
};
using STRINGDATA = tagSTRINGDATA;

// The functions a file stream reads and writes its file with, as the C
// library's stream functions of the same names take and answer.
struct FileAccess {
    std::FILE* (*open)(const char* name, const char* mode);
    int (*close)(std::FILE* file);
    std::int64_t (*tell)(std::FILE* file);
    int (*seek)(std::FILE* file, std::int64_t offset, int where);
    int (*get_char)(std::FILE* file);
    int (*unget_char)(int character, std::FILE* file);
    char* (*get_line)(char* buffer, int count, std::FILE* file);
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, std::FILE* file);
    int (*put_char)(int character, std::FILE* file);
    int (*put_text)(const char* text, std::FILE* file);
    std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, std::FILE* file);
    int (*at_end)(std::FILE* file);
};

struct tagFILEDATA {
    std::FILE* file;           // a stream of `access`
    const FileAccess* access;  // what opened `file`
};
using FILEDATA = tagFILEDATA;

struct tagSTREAMDATA {
    int type;       // kStringStream or kFileStream
    int isprivate;  // 1 when `heap` was created by the stream
    KSHEAP heap;    // heap of this record
    int eof;        // end-of-stream indicator
    union {
        STRINGDATA string;
        FILEDATA file;
    } data;
};
using STREAMDATA = tagSTREAMDATA;
using PSTREAMDATA = tagSTREAMDATA*;

// A file stream over `name` opened with `mode` through `access`, which must
// outlive it; its record in `heap` or, without one, in a heap of its own.
// Null when the file cannot be opened (nothing is left behind).
KSHANDLE OpenFileStream(KSHEAP heap, const FileAccess& access, const char* name, const char* mode);

}  // namespace ks::stream

// A string stream over Length bytes at Buffer (none when Buffer is null),
// its record in Heap or, without one, in a heap of its own. Null on failure.
KSHANDLE ks_ststring_s(KSHEAP Heap, char* Buffer, std::size_t Length);
// Closes the file of a file stream and releases the record: 1, or -1 (with
// errno) when closing the file failed, such as its last flush.
int ks_stclose_s(KSHANDLE Handle);

// The position, or -1.
std::int64_t ks_sttell_s(KSHANDLE Handle);
// Where: 0 start, 1 current position, 2 end. 0 when done, nonzero when not.
int ks_stseek_s(KSHANDLE Handle, std::int32_t Offset, int Where);
// The end-of-stream indicator; 1 for a null handle.
int ks_steof_s(KSHANDLE Handle);

// The next byte (0 to 255), or -1.
int ks_stgetc_s(KSHANDLE Handle);
// Pushes one character back: the character, or -1.
int ks_stungetc_s(KSHANDLE Handle, int Character);
// One line of at most Count - 1 bytes, terminated: Buffer, or null.
char* ks_stgets_s(char* Buffer, int Count, KSHANDLE Handle);
// Elements read; always 0 on a string stream.
std::size_t ks_stread_s(void* Buffer, std::size_t ElementSize, std::size_t Elements,
                        KSHANDLE Handle);

// 1 on a string stream, the file operation's result on a file stream; -1 on
// failure (ENOSPC when a string stream is full).
int ks_stputc_s(int Character, KSHANDLE Handle);
int ks_stputs_s(const char* Buffer, KSHANDLE Handle);
// Elements written; always 0 on a string stream.
std::size_t ks_stwrite_s(const void* Buffer, std::size_t ElementSize, std::size_t Elements,
                         KSHANDLE Handle);
