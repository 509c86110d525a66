// The three areas a program passes to the run time, byte for byte: the SQL
// communication area, the statement parameter block and the descriptor area.
// The 64-bit layout: the block's two ODBC handle slots and the descriptor's
// two address slots are 8 bytes wide, and every field after a slot moves by
// the growth. The copybooks SQLCA.cpy, KSSQLBLK.cpy and SQLDA.cpy of
// runtime/esql/copybooks describe the same bytes for COBOL programs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::esql {

// The SQL communication area (136 bytes; no pointer in it).
struct SqlcaImage {
    unsigned char sqlcaid[8];
    unsigned char sqlcabc[4];
    unsigned char sqlcode[4];
    unsigned char sqlerrml[2];
    unsigned char sqlerrmc[70];
    unsigned char sqlerrp[8];
    unsigned char sqlerrd[6][4];
    unsigned char sqlwarn[11];
    unsigned char sqlstate[5];
};
static_assert(sizeof(SqlcaImage) == 136);
static_assert(offsetof(SqlcaImage, sqlcode) == 12);
static_assert(offsetof(SqlcaImage, sqlerrml) == 16);
static_assert(offsetof(SqlcaImage, sqlerrmc) == 18);
static_assert(offsetof(SqlcaImage, sqlerrp) == 88);
static_assert(offsetof(SqlcaImage, sqlerrd) == 96);
static_assert(offsetof(SqlcaImage, sqlwarn) == 120);
static_assert(offsetof(SqlcaImage, sqlstate) == 131);

inline constexpr std::size_t kHandleWidth = 8;
static_assert(sizeof(void*) == kHandleWidth, "the run time is built for 64-bit programs only");

// The statement parameter block. Binary fields are big-endian; the handle
// slots hold the ODBC handles as machine words.
struct BlockImage {
    unsigned char flags[4];
    unsigned char orientation[4];
    // 1: the environment handle slot holds a handle the program obtained
    // itself, for the run time to use; any other value leaves the slot's
    // content unread.
    unsigned char own_henv[4];
    unsigned char henv[kHandleWidth];
    unsigned char hdbc[kHandleWidth];
    unsigned char cursor[32];
    unsigned char statement_length[4];
    // The statement text, or the description of one host variable.
    unsigned char area[1];
};
static_assert(offsetof(BlockImage, orientation) == 4);
static_assert(offsetof(BlockImage, henv) == 12);
static_assert(offsetof(BlockImage, hdbc) == 20);
static_assert(offsetof(BlockImage, cursor) == 28);
static_assert(offsetof(BlockImage, statement_length) == 60);
static_assert(offsetof(BlockImage, area) == 64);

// The block's area as it describes a host variable (the bind entries).
struct BindImage {
    unsigned char precision[4];
    unsigned char length[4];
    unsigned char number[2];
    unsigned char sql_type[2];
    unsigned char scale[2];
    unsigned char format[2];
};
static_assert(sizeof(BindImage) == 16);
inline constexpr std::size_t kBindOffset = offsetof(BlockImage, area);
inline constexpr std::size_t kBlockSize = kBindOffset + sizeof(BindImage);
// The block's text field (KSSQL-STMT): no statement is longer, and nothing
// behind it belongs to the block.
inline constexpr std::int32_t kStatementCapacity = 4000;

// Flag bits of the block.
inline constexpr unsigned kFlagBigEndian = 1;
inline constexpr unsigned kFlagEbcdic = 2;

// The descriptor area: a header and SQLN entries.
struct SqldaHeaderImage {
    unsigned char sqldaid[8];
    unsigned char sqldabc[4];
    unsigned char sqln[2];
    unsigned char sqld[2];
};
static_assert(sizeof(SqldaHeaderImage) == 16);

struct SqlvarImage {
    unsigned char sqltype[2];
    unsigned char sqllen[2];
    unsigned char sqldata[kHandleWidth];
    unsigned char sqlind[kHandleWidth];
    unsigned char name_length[2];
    unsigned char sqlname[30];
};
static_assert(sizeof(SqlvarImage) == 52);
static_assert(offsetof(SqlvarImage, sqldata) == 4);
static_assert(offsetof(SqlvarImage, sqlind) == 12);
static_assert(offsetof(SqlvarImage, name_length) == 20);
static_assert(offsetof(SqlvarImage, sqlname) == 22);

inline SqlvarImage* SqlvarAt(SqldaHeaderImage* sqlda, int index) {
    return reinterpret_cast<SqlvarImage*>(reinterpret_cast<unsigned char*>(sqlda) +
                                          sizeof(SqldaHeaderImage)) +
           index;
}

}  // namespace ks::esql
