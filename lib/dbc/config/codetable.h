// Code translation tables: a pair of 256-byte tables that translate text
// byte by byte between the local character set and a data source's (a server
// or data files with another single-byte character set).
//
// Tables are loaded from small text files, once per process, and handed
// around as a DBCHANDLE; a process holds at most kMaxTranslationTables of
// them and never frees one. Without a table (a null handle) every operation
// copies unchanged.
//
// Table file: lines of pairs "a:b" (byte a maps to byte b) separated by
// white space, each pair two decimal numbers when they read as such, else
// two hexadecimal ones; the first token that is no pair ends its line, and so
// does a NUL byte; a pair with a number outside 0..255 is skipped. The pairs
// fill the table to the data source; a line starting with "/" ends that part
// and the lines after it fill the table back. Without such a line the way
// back is the inverse of the way there.
#pragma once

#include <string_view>

#include "lib/dbc/messages/types.h"

struct tagTRANSTAB {
    KSTCHAR_T name[512];      // file the table was loaded from
    unsigned char to[256];    // local byte -> data-source byte; 0: unchanged
    unsigned char from[256];  // data-source byte -> local byte; 0: unchanged
};
using TRANSTAB = tagTRANSTAB;
using PTRANSTAB = tagTRANSTAB*;

constexpr int kMaxTranslationTables = 10;

// The table loaded from FileName: the one already loaded under that name
// (compared byte for byte, trailing blanks ignored), else a new one. Null
// for an empty name, and when the file cannot be read or the process holds
// kMaxTranslationTables tables already; with a queue those two failures are
// registered there as errors ("HY000"), since text would otherwise travel
// untranslated; a lack of memory as "HY001".
DBCHANDLE DBCLoadTranslationTableS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName);
// The same without a queue to report to.
DBCHANDLE DBCLoadTranslationTableS(const KSTCHAR_T* FileName);

// One byte through the table; unchanged without a table or for a 0 entry.
KSTCHAR_T DBCTranslateCharToDataSourceS(DBCHANDLE TranslationTable, KSTCHAR_T Char);
KSTCHAR_T DBCTranslateCharFromDataSourceS(DBCHANDLE TranslationTable, KSTCHAR_T Char);
KSTCHAR_T DBCTranslateCharToNetworkS(DBCHANDLE TranslationTable, KSTCHAR_T Char);
KSTCHAR_T DBCTranslateCharFromNetworkS(DBCHANDLE TranslationTable, KSTCHAR_T Char);

// Text through the table into StringOut (which may be StringIn); the number
// of bytes written. With a table trailing blanks are neither translated nor
// copied, and a NUL follows only a DBC_NTS input. Without a table the text is
// copied: terminated and cut to fit, the result its length less trailing
// blanks.
DBCLEN DBCTranslateStringToDataSourceS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                       DBCLEN cStringIn, KSTCHAR_T* StringOut,
                                       DBCLEN cStringOutMax);
DBCLEN DBCTranslateStringFromDataSourceS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                         DBCLEN cStringIn, KSTCHAR_T* StringOut,
                                         DBCLEN cStringOutMax);
// As the data-source forms with a table. Without one, every byte counts
// (trailing blanks too): as many as fit are copied, and a NUL follows only a
// DBC_NTS input, for which one byte of the room is kept.
DBCLEN DBCTranslateStringToNetworkS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                    DBCLEN cStringIn, KSTCHAR_T* StringOut, DBCLEN cStringOutMax);
DBCLEN DBCTranslateStringFromNetworkS(DBCHANDLE TranslationTable, const KSTCHAR_T* StringIn,
                                      DBCLEN cStringIn, KSTCHAR_T* StringOut, DBCLEN cStringOutMax);

namespace ks::dbc {

// Fills the `to` and `from` parts of `table` from the text of a table file.
void ReadTranslationPairs(std::string_view text, TRANSTAB& table);

// Number of tables the process holds. For diagnostics and tests.
int LoadedTranslationTables();

}  // namespace ks::dbc
