// The stream records of the stdio module and the process-wide list that
// holds them. A stream value handed to callers is the address of its record;
// only values found in the list are accepted.
#pragma once

#include <cstdio>
#include <memory>

#include "lib/dbc/messages/types.h"

namespace ks::stdio {

// Kinds of stream record.
constexpr int kLocalFile = 0;
constexpr int kRemoteFile = 1;

struct tagLOCALFILE {
    std::FILE* file;       // the C library's stream
    DBCHANDLE hcodetable;  // code table of the stream; null: none
    bool foldlineends;     // reads drop a carriage return before a line feed
};
using LOCALFILE = tagLOCALFILE;

// A stream on a file server, reached through its "StdIO" service.
struct tagREMOTEFILE {
    DBCHANDLE hmsgqueue;   // the stream's own queue; transport messages stay here
    DBCHANDLE hconnect;    // transport connection (pooled with equal ones)
    DBCHANDLE hcodetable;  // code table of the server's section; null: none
    char file[50];         // the server's handle of the open file
    char dsname[128];      // the server's data-set name (ks_fldata_s)
    bool broken;           // a reply broke the protocol: the connection is out of step
};
using REMOTEFILE = tagREMOTEFILE;

// A stream of this module, local or remote as `type` says.
struct tagFILEDATA {
    int type;
    LOCALFILE local;
    REMOTEFILE remote;
};
using FILEDATA = tagFILEDATA;

inline std::FILE* StreamValue(FILEDATA* record) {
    return reinterpret_cast<std::FILE*>(record);
}

// A new zeroed record appended to the list (the process data are made on
// first use); null when memory runs out.
FILEDATA* AddStream();
// The transport environment of the process data (no attributes, so pooling
// is on), made with them and freed when they are released; null when there
// are none.
DBCHANDLE ProcessTransportEnv();
// The record whose value is `value`, or null.
FILEDATA* FindStream(const std::FILE* value);
// Takes the record whose value is `value` out of the list and hands it over;
// null when there is none. The process data go when the list has become
// empty.
std::unique_ptr<FILEDATA> TakeStream(const std::FILE* value);

}  // namespace ks::stdio
