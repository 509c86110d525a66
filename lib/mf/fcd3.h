// The 64-bit File Control Description (FCD3) as COBOL run times pass it to an
// external file handler: 216 bytes, big-endian binary numbers, data pointers
// of 8 bytes in the machine's byte order. Only the accessors of lib/mf/fcd.h
// read or write these bytes.
#pragma once

#include <cstddef>

#include "lib/dbc/messages/types.h"
#include "lib/mf/dataptr.h"

struct MFFCD3 {
    KSBYTE_T status[2];  // '0'-'9', then a character or, after '9', a binary byte
    KSBYTE_T length[2];  // 216
    KSBYTE_T version;    // 1
    KSBYTE_T organization;
    KSBYTE_T accessmode;  // low seven bits: 0 sequential, 4 random, 8 dynamic
    KSBYTE_T openmode;    // 0 input, 1 output, 2 input-output, 3 extend, 0x80 closed
    KSBYTE_T recordingmode;
    KSBYTE_T fileformat;
    KSBYTE_T deviceflag;
    KSBYTE_T lockaction;
    KSBYTE_T datacompress;
    KSBYTE_T blocking;
    KSBYTE_T idxcachesize;
    KSBYTE_T percent;
    KSBYTE_T blocksize;
    KSBYTE_T flags1;
    KSBYTE_T flags2;
    KSBYTE_T mvsflags;
    KSBYTE_T statustype;
    KSBYTE_T otherflags;
    KSBYTE_T translog;
    KSBYTE_T locktypes;
    KSBYTE_T fsflags;
    KSBYTE_T configflags;
    KSBYTE_T miscflags;
    KSBYTE_T configflags2;
    KSBYTE_T lockmode;
    KSBYTE_T fsv2flags;
    KSBYTE_T idxcachebuffs;
    KSBYTE_T internal1;
    KSBYTE_T internal2;
    KSBYTE_T reserved3[14];
    KSBYTE_T callerflags;  // GnuCOBOL sets 0x80
    KSBYTE_T nlsid[2];
    KSBYTE_T fsfileid[2];
    KSBYTE_T retryopencount[2];
    KSBYTE_T namelength[2];
    KSBYTE_T idxnamelength[2];
    KSBYTE_T retrycount[2];
    KSBYTE_T keyid[2];
    KSBYTE_T linecount[2];
    KSBYTE_T usefiles;
    KSBYTE_T givefiles;
    KSBYTE_T keylength[2];
    KSBYTE_T reserved5[14];
    KSBYTE_T endofpage[2];
    KSBYTE_T options[4];  // GnuCOBOL: the READ, WRITE or CLOSE options
    KSBYTE_T currentreclen[4];
    KSBYTE_T minreclength[4];
    KSBYTE_T maxreclength[4];
    KSBYTE_T sessionid[4];
    KSBYTE_T reserved6[24];
    KSBYTE_T reladdroffset[8];
    KSBYTE_T maxrelkey[8];
    KSBYTE_T relativekey[8];
    MFDATAPTR handle;
    MFDATAPTR recordaddress;
    MFDATAPTR filenameaddress;
    MFDATAPTR idxnameaddress;
    MFDATAPTR keydefaddress;
    MFDATAPTR colseqaddress;
    MFDATAPTR filedefaddress;
    MFDATAPTR sortaddress;
};

inline constexpr std::size_t MF_FCD3_SIZE = 216;
static_assert(sizeof(MFFCD3) == MF_FCD3_SIZE);
static_assert(offsetof(MFFCD3, organization) == 5);
static_assert(offsetof(MFFCD3, openmode) == 7);
static_assert(offsetof(MFFCD3, recordingmode) == 8);
static_assert(offsetof(MFFCD3, fileformat) == 9);
static_assert(offsetof(MFFCD3, datacompress) == 12);
static_assert(offsetof(MFFCD3, otherflags) == 21);
static_assert(offsetof(MFFCD3, fsflags) == 24);
static_assert(offsetof(MFFCD3, configflags) == 25);
static_assert(offsetof(MFFCD3, miscflags) == 26);
static_assert(offsetof(MFFCD3, lockmode) == 28);
static_assert(offsetof(MFFCD3, callerflags) == 47);
static_assert(offsetof(MFFCD3, namelength) == 54);
static_assert(offsetof(MFFCD3, keyid) == 60);
static_assert(offsetof(MFFCD3, keylength) == 66);
static_assert(offsetof(MFFCD3, options) == 84);
static_assert(offsetof(MFFCD3, currentreclen) == 88);
static_assert(offsetof(MFFCD3, minreclength) == 92);
static_assert(offsetof(MFFCD3, maxreclength) == 96);
static_assert(offsetof(MFFCD3, reladdroffset) == 128);
static_assert(offsetof(MFFCD3, handle) == 152);
static_assert(offsetof(MFFCD3, recordaddress) == 160);
static_assert(offsetof(MFFCD3, filenameaddress) == 168);
static_assert(offsetof(MFFCD3, keydefaddress) == 184);
