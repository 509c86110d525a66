// The remote half of the stdio module: streams on a file server, one
// "StdIO" request per call. After an exchange errno is the server's number;
// a failed connect or send gives EINVAL, a reply that broke off or broke the
// protocol EIO (the stream then answers EIO to every later call but close).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lib/remote/ksstdio.h"
#include "lib/remote/streamlist.h"

namespace ks::stdio {

// Remote when `path` lies on a server whose section has a "Connect" value;
// unknown when memory ran out while reading the profile.
enum class PathPlace { kLocal, kRemote, kUnknown };
PathPlace WherePathLies(const char* path);
// Opens `path` on its server: the stream value, or null with errno.
std::FILE* RemoteOpen(const char* path, const char* mode);
// The remote record of a stream value; null for local and unknown ones.
FILEDATA* FindRemote(const std::FILE* value);

// Closes on the server and frees the record: 0, the server's result, or 1
// on a transport failure.
int RemoteClose(FILEDATA* record);
std::size_t RemoteRead(FILEDATA* record, void* buffer, std::size_t size, std::size_t elements);
std::size_t RemoteWrite(FILEDATA* record, const void* buffer, std::size_t size,
                        std::size_t elements);
char* RemoteGets(FILEDATA* record, char* buffer, int size);
int RemotePuts(FILEDATA* record, const char* text);
int RemoteSetCodePage(FILEDATA* record, const char* name);
// The requests that send the handle alone and answer a long: feof 9,
// ferror 10, fflush 11, fgetc 12, ftell 18.
std::int64_t RemoteHandleOnly(FILEDATA* record, int code, std::int64_t failure);
int RemoteGetPos(FILEDATA* record, ks_fpos_t* position);
int RemoteFileData(FILEDATA* record, char* file_name, fldata_t* info);
int RemoteSeek(FILEDATA* record, std::int64_t offset, int origin);
int RemoteUngetc(FILEDATA* record, int character);
void RemoteClearError(FILEDATA* record);

// Request codes of the "StdIO" service.
enum StdIORequest : unsigned char {
    kStdIOOpen = 1,
    kStdIOClose = 2,
    kStdIORead = 3,
    kStdIOWrite = 4,
    kStdIOGets = 5,
    kStdIOPuts = 6,
    kStdIOSetCodePage = 7,
    kStdIOEof = 9,
    kStdIOError = 10,
    kStdIOFlush = 11,
    kStdIOGetc = 12,
    kStdIOGetPos = 13,
    kStdIOFileData = 14,
    kStdIOTell = 18,
    kStdIOSeek = 19,
    kStdIOUngetc = 20,
    kStdIOClearError = 99,
};

}  // namespace ks::stdio
