// The directory and network browser: what lies inside a path, handed out
// one entry at a time from batches of up to 128: the drives (with the
// network and connections roots), the server connections of "kestrum.ini"
// ("CONNECTIONS"), network servers and shares ("RESOURCES", "\\server"),
// and the folders and files of a directory. No window; messages go to the
// caller's queue. A handle serves one thread at a time.
#pragma once

#include <cstddef>

#include "lib/dbc/messages/types.h"

// Entry types.
constexpr unsigned char BROWSE_UNKNOWN_DRIVE = 0;
constexpr unsigned char BROWSE_COMPUTER = 1;
constexpr unsigned char BROWSE_HARDDISK = 2;
constexpr unsigned char BROWSE_DISKETTE = 3;
constexpr unsigned char BROWSE_CDROM = 4;
constexpr unsigned char BROWSE_FOLDER = 5;
constexpr unsigned char BROWSE_FILE = 6;
constexpr unsigned char BROWSE_NETWORK = 7;
constexpr unsigned char BROWSE_CONNECTIONS = 8;

constexpr std::size_t kBrowseBatch = 128;
// Room for the longest name either platform gives a file (255), its
// separator and the NUL: no name is ever cut.
constexpr std::size_t kBrowseNameMax = 260;
// The longest path a listing is opened for; a longer one is refused.
constexpr std::size_t kBrowsePathMax = 1023;

struct tagBROWSEENTRY {
    unsigned char type;
    KSTCHAR_T name[kBrowseNameMax];
};
using BROWSEENTRY = tagBROWSEENTRY;
using PBROWSEENTRY = tagBROWSEENTRY*;

struct tagBROWSEHANDLE;
using PBROWSEHANDLE = tagBROWSEHANDLE*;

// Opens a listing of `Path` (`cPath` characters, or DBC_NTS); null when the
// queue then holds an error or no data.
PBROWSEHANDLE BrowseOpenS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Path, DBCLEN cPath);
// The next entry into `Entry` (may be null): the queue's code, or 100 when
// nothing is left (also for a null handle).
DBCRETURN BrowseNextS(DBCHANDLE hMsgQueue, PBROWSEHANDLE Handle, PBROWSEENTRY Entry);
// Ends the listing and frees the handle; the queue's code.
DBCRETURN BrowseCloseS(DBCHANDLE hMsgQueue, PBROWSEHANDLE Handle);
