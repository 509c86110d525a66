// The ISAM back end's own records: the open file with its mode and
// attributes, the key descriptions read from "Keys", and the calls of the
// instance's call layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/platform/cisam.h"
#include "lib/dbc/messages/types.h"
#include "lib/files/keyreads.h"

namespace ks::os {
class CriticalSection;
}  // namespace ks::os

namespace ks::files::isam {

struct KeyPart {
    std::int16_t offset = 0;
    std::int16_t length = 0;
    std::int16_t type = 0;
};

// A key description in a call layer's own layout.
union NativeKey {
    cisam::keydesc narrow;      // 8 parts
    cisam::disam_keydesc wide;  // 20 parts
};

struct KeyDescription {
    bool unique = true;
    std::vector<KeyPart> parts;
    // The description for the starts on an open file, made once when it
    // opened (its parts' types then known).
    NativeKey native{};
};

// One call layer of lib/remote: its calls with the key descriptions
// in the instance's own layout, and its status variables.
struct CallLayer {
    int max_parts;  // 8, or 20 for D-ISAM
    int (*init)();
    int (*term)();
    int (*isopen)(char*, int);
    int (*isbuild)(char*, int, const KeyDescription&, int);
    int (*isaddindex)(int, const KeyDescription&);
    int (*isclose)(int);
    int (*iserase)(char*);
    // Number 0: the dictionary information; n: key n into `key`.
    int (*isindexinfo)(int, int, std::int32_t* nkeys_recsize_nrecords, KeyDescription* key);
    // Makes key.native from key.
    void (*make_native)(KeyDescription& key);
    // A start on key.native.
    int (*isstart)(int, KeyDescription& key, int, char*, int);
    int (*isread)(int, char*, int);
    int (*iswrite)(int, char*);
    int (*isrewcurr)(int, char*);
    int (*isdelcurr)(int);
    int (*isrelease)(int);
    // The stand-in library's read of a key's run, on the files `readsruns`
    // says it serves.
    int (*isreadrun)(int, char*, int, unsigned int*);
    bool (*readsruns)(int);
    int* iserrno;
    int* iserrio;
    int* isreclen;
    std::string (*problem)();  // why the library did not load
    // The lock every call runs under (re-entrant): held across a sequence of
    // calls, it keeps their status variables with them.
    os::CriticalSection& (*lock)();
};

// The values of an open or named file (the mode and attribute strings).
struct FileData {
    std::string filename;    // as the caller gave it, for messages
    std::string filename_s;  // the ISAM name: a three-letter extension cut
    int file = -1;
    int format = 0;  // 0 fixed, 0x10 variable-length records
    int access_mode = 0;
    int lock_mode = 0;
    int isolation_mode = 0;
    int maxreclen = 0;
    int minreclen = 0;
    std::vector<KeyDescription> indexlist;
    int timeout = 0;
    int autocommit = 1;
    int check = -1;
    int check_reclen = -1;
    int retry_timeout = 0;
    int remaining_time = 0;
    int locked = 0;
    // The key (index into indexlist) the last successful isstart on a whole
    // key chose, -1 when not known: a keyed read on that key needs no start
    // of its own.
    int started_key = -1;
    // A start on that key reads the record it finds at once (one call of
    // the library, one request to a server, instead of a start and a
    // read) and holds it here for the read that follows; any other call
    // first starts the file again as the start would have, from `key`.
    struct ReadAhead {
        bool held = false;
        int mode = 0;           // the start's mode on the whole key
        int length = 0;         // the record's length
        std::vector<char> key;  // the whole key sought, in a record buffer
        std::vector<char> record;
    } ahead;
    // The spans the last passing read compared and how many of the first
    // bytes of key `key` (index into indexlist) they are: 0 where they are
    // not those bytes, `key` -1 where none was asked.
    struct RunKey {
        int key = -1;
        std::vector<RecordSpan> spans;
        int length = 0;
    } run_key;
};

constexpr int kVariableFormat = 0x10;
constexpr int kReadCommitted = 0x100;

// filename and filename_s.
void SetFileName(FileData& data, const KSTCHAR_T* name);
// The mode string (two passes; absent keys keep the defaults).
void SetMode(DBCHANDLE queue, FileData& data, const KSTCHAR_T* mode);
// The attribute string: lengths, recording mode and keys, at most
// `max_parts` parts a key; a file without keys gets one key of no parts.
void SetAttributes(DBCHANDLE queue, FileData& data, const KSTCHAR_T* attributes, int max_parts);
// The attribute string of an open file, from its dictionary and keys.
std::string DescribeFile(const CallLayer& calls, int file);

}  // namespace ks::files::isam
