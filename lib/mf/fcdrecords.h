// The byte images of the 100-byte File Control Description (the wire image
// of the remote "MicroFocus" protocol; in process the FCD is the 216-byte
// MFFCD3 of fcd3.h) and of the key-definition block: a global part MFGKI,
// an MFKD per key, then the MFCD components of every key. Numbers are
// big-endian; every member is bytes, so the records have no padding and
// their offsets are the layout's own.
#pragma once

#include <cstddef>

#include "lib/dbc/messages/types.h"

struct MFFCD {
    KSBYTE_T status[2];
    KSBYTE_T length[2];  // 100
    KSBYTE_T version;    // 0
    KSBYTE_T organization;
    KSBYTE_T accessmode;
    KSBYTE_T openmode;
    KSBYTE_T filler1[2];
    KSBYTE_T blocksize;
    KSBYTE_T namelength[2];
    KSBYTE_T reladdrbig[8];
    KSBYTE_T filler2;
    KSBYTE_T translog;
    KSBYTE_T filler3;
    KSBYTE_T lockmode;
    KSBYTE_T otherflags;
    KSBYTE_T filler4[2];
    KSBYTE_T handle[4];  // on the wire: the file's slot number
    KSBYTE_T percent;
    KSBYTE_T statustype;
    KSBYTE_T fileformat;
    KSBYTE_T filler5[3];
    KSBYTE_T maxreclength[2];
    KSBYTE_T filler6[3];
    KSBYTE_T relativekey[4];
    KSBYTE_T recordingmode;
    KSBYTE_T currentreclen[2];
    KSBYTE_T minreclength[2];
    KSBYTE_T keyid[2];
    KSBYTE_T keylength[2];
    KSBYTE_T recordaddress[4];  // addresses: zero on the wire
    KSBYTE_T filenameaddress[4];
    KSBYTE_T keydefaddress[4];
    KSBYTE_T colseqaddress[4];
    KSBYTE_T reladdroffset[4];
    KSBYTE_T nlsid[2];
    KSBYTE_T datacompress;
    KSBYTE_T sessionid[4];
    KSBYTE_T fsfileid[2];
    KSBYTE_T maxrelkey[4];
    KSBYTE_T flags1;
    KSBYTE_T blocking;
    KSBYTE_T locktypes;
    KSBYTE_T fsflags;
    KSBYTE_T configflags;
    KSBYTE_T miscflags;
    KSBYTE_T configflags2;
    KSBYTE_T idxcachesize;
    KSBYTE_T idxcachebuffs;
    KSBYTE_T filler7[2];
};

// The global part of a key-definition block.
struct MFGKI {
    KSBYTE_T length[2];  // of the whole block
    KSBYTE_T reserved1[4];
    KSBYTE_T keycount[2];
    KSBYTE_T reserved2[6];
};

// One key: its components, which lie at `first_component` from the start
// of the block.
struct MFKD {
    KSBYTE_T components[2];
    KSBYTE_T first_component[2];
    KSBYTE_T flags;  // 0x10 prime key, 0x40 duplicates allowed
    KSBYTE_T compression;
    KSBYTE_T sparsechar;
    KSBYTE_T valid;
    KSBYTE_T reserved[8];
};

// One component of a key: a byte range of the record.
struct MFCD {
    KSBYTE_T flag;
    KSBYTE_T type;
    KSBYTE_T offset[4];
    KSBYTE_T length[4];
};

inline constexpr std::size_t MF_FCD_SIZE = 100;
static_assert(sizeof(MFFCD) == MF_FCD_SIZE);
static_assert(sizeof(MFGKI) == 14);
static_assert(sizeof(MFKD) == 16);
static_assert(sizeof(MFCD) == 10);
