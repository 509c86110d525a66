// Buffered file streams of the library. Every file the library reads or
// writes as a stream goes through these functions, so a file that lies on a
// file server is reached the same way as a local one.
//
// The stream values they return are handles of this module, typed as C
// library streams so that the standard streams (stdin, stdout, stderr) can be
// passed to every function as well; those are handed to the C library
// unchanged. A returned stream must never be given to the C library itself.
//
// Every function sets errno: EBADF for a value that is neither a standard
// stream nor an open stream of this module (the function then returns its
// failure value), otherwise what the C library leaves there.
//
// Streams opened without "b" in the mode read lines ending in a carriage
// return and a line feed as ending in a line feed alone, on every platform.
//
// A stream given a code table (ks_fsetcp_s) translates the lines that
// ks_fgets_s reads from the data source's character set and the text that
// ks_fputs_s writes to it; the other functions move bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lib/base/text/printformat.h"

// An opaque position image: for a local stream the 64-bit byte offset
// (count 8), for a remote one what the file server returned.
struct ks_fpos_t {
    int count;
    unsigned char elements[128];
};

// File information of a stream, as IBM's fldata fills it. Only remote
// streams have it.
struct fldata_t {
    unsigned int __recfmF : 1;
    unsigned int __recfmV : 1;
    unsigned int __recfmU : 1;
    unsigned int __recfmS : 1;
    unsigned int __recfmBlk : 1;
    unsigned int __recfmASA : 1;
    unsigned int __recfmM : 1;
    unsigned int __dsorgPO : 1;
    unsigned int __dsorgPDSmem : 1;
    unsigned int __dsorgPDSdir : 1;
    unsigned int __dsorgPS : 1;
    unsigned int __dsorgConcat : 1;
    unsigned int __dsorgMem : 1;
    unsigned int __dsorgHiper : 1;
    unsigned int __dsorgTemp : 1;
    unsigned int __dsorgVSAM : 1;
    unsigned int __dsorgHFS : 1;
    unsigned int __openmode : 2;
    unsigned int __modeflag : 4;
    unsigned int __dsorgPDSE : 1;
    unsigned int __vsamRLS : 3;
    unsigned int __reserve2 : 5;
    std::uint32_t __device;
    std::uint32_t __blksize;
    std::uint32_t __maxreclen;
    std::uint16_t __vsamtype;
    std::uint32_t __vsamkeylen;
    std::uint32_t __vsamRKP;
    char* __dsname;
    std::uint32_t __reserve4;
};

// Opens FileName with Mode (both as fopen takes them); null on failure, with
// ENOMEM when the module's own records cannot be had.
std::FILE* ks_fopen_s(const char* FileName, const char* Mode);
// 0, or the C library's result; 1 for an unknown stream.
int ks_fclose_s(std::FILE* File);

// Elements read or written; 0 on failure.
std::size_t ks_fread_s(void* Buffer, std::size_t ElementSize, std::size_t Elements,
                       std::FILE* File);
std::size_t ks_fwrite_s(const void* Buffer, std::size_t ElementSize, std::size_t Elements,
                        std::FILE* File);

// Buffer, or null. A Size of 1 reads nothing and gives an empty Buffer.
char* ks_fgets_s(char* Buffer, int Size, std::FILE* File);
// Non-negative, or -1. An empty text writes nothing and gives 1.
int ks_fputs_s(const char* Buffer, std::FILE* File);
// The character, or -1.
int ks_fgetc_s(std::FILE* File);
int ks_fputc_s(int Character, std::FILE* File);
int ks_ungetc_s(int Character, std::FILE* File);

// The byte position, or -1.
std::int64_t ks_ftell_s(std::FILE* File);
// Where: SEEK_SET, SEEK_CUR or SEEK_END. 0, or -1.
int ks_fseek_s(std::FILE* File, std::int64_t Offset, int Where);
// 0, or nonzero.
int ks_fgetpos_s(std::FILE* File, ks_fpos_t* Pos);

// Nonzero when the flag is set; 0 otherwise and for an unknown stream.
int ks_feof_s(std::FILE* File);
int ks_ferror_s(std::FILE* File);
// 0, or -1. A null stream flushes every output stream of the process.
int ks_fflush_s(std::FILE* File);
void ks_clearerr_s(std::FILE* File);

// Gives the stream the code table loaded from the file CodePageName: lines
// read are translated from it, text written is translated to it. 0 on
// success; 1 (errno ENOENT) when the table cannot be loaded, 1 for a
// standard stream.
int ks_fsetcp_s(const char* CodePageName, std::FILE* File);
// File information of a remote stream, the data-set name into FileName (512
// characters); 0 on success, 1 otherwise (a local stream leaves errno alone).
int ks_fldata_s(std::FILE* File, char* FileName, fldata_t* Info);
// The descriptor of a standard stream, 99 for a stream of this module, -1
// for an unknown one.
int ks_fileno_s(std::FILE* File);
// Not supported: 1 with EINVAL.
int ks_fdelrec_s(std::FILE* File);
// Not supported: -1 with EBADF.
int ks_flocate_s(std::FILE* File, const void* Key, int KeyLength, int Options);
// What fprintf returns; 0 (nothing written) for a remote stream.
KS_PRINTF_FORMAT(2, 3) int ks_fprintf_s(std::FILE* File, const char* Format, ...);

namespace ks::stdio {

// True while the module holds its process data: from the first open until
// the last open stream is closed. For diagnostics and tests.
bool ProcessDataActive();

}  // namespace ks::stdio
