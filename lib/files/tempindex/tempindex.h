// Temporary indexed files (file type 11): fixed-length records in a virtual
// memory of the process, one balanced tree of record positions per key.
// Files live in one process-wide list from create to delete; every handle
// opened on a name sees the same file. A record keeps its slot for the life
// of the file; deleting only marks it, and a later write of the same unique
// key value reuses the slot. Each file has a lock of its own, so handles of
// one file may be used from several threads.
//
// Create and open read the attribute string: "HeapSize", "Type" ("Memory" or
// "File"), "MaxRecLen" and "Keys", a list of keys each with "Offset",
// "Length", "DataType" ("Binary", "Char", "Integer", "Double", "Date",
// "Time", "Timestamp", and "BigEndianInteger": a signed integer most
// significant byte first, as COBOL binary fields hold it), "Order" ("Asc", "Desc"), "Unique" ("No" allows
// duplicates) or "Components", a list of such parts. Keys count from 1; key
// 0 of the reads is the order of the slots. Every operation returns the
// queue's code; end of file and a search without result give 100.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/files/backend.h"
#include "lib/files/keyreads.h"

DBCRETURN TEMPCreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                          const KSTCHAR_T* Attributes);
// "Access denied " while a handle is open.
DBCRETURN TEMPDeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName);
// A handle, or null; the attributes must describe the file as created.
DBCHANDLE TEMPOpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Mode,
                        const KSTCHAR_T* Attributes);
DBCRETURN TEMPCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// The number of the file of that name (no other file of the process had it)
// and the count of the writes, rewrites, deletes and empties made on it so
// far; false when there is no such file.
bool TEMPStampFileS(const KSTCHAR_T* FileName, std::uint64_t& Serial, std::uint64_t& Changes);
// The same of the file an open handle reads, without looking for its name;
// false for an invalid handle.
bool TEMPStampHandleS(DBCHANDLE hFile, std::uint64_t& Serial, std::uint64_t& Changes);
// Removes every record at once: the file starts again from its first slot,
// its keys empty, every handle on it without a current record.
DBCRETURN TEMPEmptyFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// A record read fills `Record` with the record length and sets `Length` (may be null).
DBCRETURN TEMPReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,
                         std::uint32_t* Length, void* Record);
DBCRETURN TEMPReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                        void* Record);
DBCRETURN TEMPReadPreviousS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                            void* Record);
// Relations 0 equal, 1 less, 2 less or equal, 3 greater, 4 greater or equal;
// the next read next delivers the record found.
DBCRETURN TEMPStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                     std::uint32_t KeyLength, int Relation, void* Record);
DBCRETURN TEMPReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock,
                          std::uint32_t* Length, void* Record);
// "23000" when a unique key value is held by a record that is not deleted.
DBCRETURN TEMPWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,
                     std::uint32_t Length, void* Record);
// Writes the record unless a record that is not deleted holds its value of
// key `Key` (from 1): then DBC_NO_DATA without a message, and nothing is
// written. A unique key other than `Key` may still refuse it with "23000".
DBCRETURN TEMPWriteNewS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, void* Record);
// Replaces the current record; its place in every key changes with its value.
DBCRETURN TEMPRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                              void* Record);
DBCRETURN TEMPDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                             void* Record);
// ks::files::ReadNextPassing (lib/files/keyreads.h) on a temporary file.
bool TEMPReadNextPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const ks::files::RecordSpan* Spans,
                          std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                          std::uint64_t& Passed, std::uint32_t* Length, void* Record,
                          void* Previous);
// Nothing to release.
DBCRETURN TEMPReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);

namespace ks::files {
// The operations above as the back end of file type 11.
extern const BackEnd kTempBackEnd;
}  // namespace ks::files
