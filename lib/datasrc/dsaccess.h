// Table access: a table definition over its record file, read and written
// row by row. DSOpenTableS gives a handle whose record buffer holds the
// current record; DSGetDataS and DSPutDataS convert its columns to and from
// SQL values, DSFetchS reads, DSInsertS, DSUpdateS and DSDeleteS write.
//
// Every operation takes the caller's queue first and, unless it returns
// something else, returns the queue's code. Column numbers are the
// definition's sequence numbers, from 1. A value of type 100 means that no
// row is current.
//
// Usual order: open; to read by key, DSSetRowS (4, 0), DSPutDataS of the key
// columns, DSFetchS (0, key, key length, relation), then DSFetchS (1, ...)
// until it returns 100 or DSKeyChangedS says the range ended; to insert,
// DSSetRowS with a fill byte, DSPutDataS of every column, DSInsertS; close.
#pragma once

#include <cstdint>

#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/datatypes/value_types.h"

// Table modes (open attribute "Mode").
constexpr int DS_MODE_NONE = 0;
constexpr int DS_MODE_DELETE = 1;
constexpr int DS_MODE_INSERT = 2;
constexpr int DS_MODE_SELECT = 3;
constexpr int DS_MODE_UPDATE = 4;

// Positioning relations of DSFetchS.
constexpr int DS_POS_FIRST = 0;
constexpr int DS_POS_EQUAL = 1;
constexpr int DS_POS_GREATER_OR_EQUAL = 2;
constexpr int DS_POS_GREATER = 3;
constexpr int DS_POS_LESS_OR_EQUAL = 4;
constexpr int DS_POS_LESS = 5;

// Orientations of DSFetchS.
constexpr int DS_FETCH_POSITION = 0;
constexpr int DS_FETCH_NEXT = 1;

// Opens the file of `Table` (which must outlive the handle) with the open
// attributes `Mode` ("Mode=Select;CodeTable=...;Y2KSplit=50"); null on error.
DBCHANDLE DSOpenTableS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, const KSTCHAR_T* Mode, DBCLEN cMode);
DBCRETURN DSCloseTableS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// `Type` 0 or 100: no row is current (every indicator NULL); any other
// `Type`: fills every column's field with `Byte`.
DBCRETURN DSSetRowS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int Type, KSBYTE_T Byte);
// A value kept equal to the column of the current row, valid until close.
PDBCVALUE DSBindColumnS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn);
// Drops every column bound, before the handle serves another statement.
DBCRETURN DSUnbindColumnsS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
DBCRETURN DSGetDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, PDBCVALUE Value);
// Encodes `cValues` values into the columns from `iColumn` on.
DBCRETURN DSPutDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, const DBCVALUE* Value,
                     int cValues);
// Whether the column's form keeps a negative zero whose bytes a key orders
// apart from its zero's (other values between them): signed DISPLAY with
// the sign in a digit's zone or in a leading byte.
bool DSNegativeZeroApartS(const DSCOLUMN_S* Column);
// Writes that negative zero into the column of the record buffer, as a key
// value to start on; an error for a column of another form.
DBCRETURN DSPutNegativeZeroS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn);
std::uint32_t DSGetLargeDataLengthS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn);
DBCRETURN DSGetLargeDataS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iColumn, std::uint32_t Offset,
                          std::uint32_t Length, PDBCVALUE Value);

// `fOrientation` 0: positions on key `iKey` by `vPos` against the key value
// in the buffer (over `cbKey` bytes) and reads the first record; 1: reads
// the next. `Rowset`, when given, receives one value per column.
DBCRETURN DSFetchS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int fOrientation, int iKey, DBCLEN cbKey,
                   int vPos, PDBCVALUE Rowset);
// Reads on as DSFetchS (1, ...) does, for a caller that would only count
// the records whose columns `Columns` (`cColumns` sequence numbers) equal
// the current record's: each next record of the same length whose fields
// of those columns, with their null indicators, hold the same bytes is read
// (and counted among the records read) and added to `*Passed` without
// becoming current; the first other record, or the end, ends the call as
// DSFetchS would. Where the file knows the run's end without reading past
// it (ks::files::ReadNextPassing), the call ends at the run's last record,
// which becomes current (counted in `*Passed`: no row for the caller), with
// `*RunEnded` set where given; where the file made that pass with the read
// of DSFetchKeyPassingS, the record that read gave stays current instead
// (the file stands at the run's last record all the same). Where the reads convert the record's
// characters, on the system table of indexes, or with no current record, it
// is DSFetchS.
DBCRETURN DSFetchNextPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const int* Columns,
                              int cColumns, std::int64_t* Passed, bool* RunEnded = nullptr);
// DSFetchS (0, iKey, cbKey, DS_POS_EQUAL) for a caller whose next read of
// the table is DSFetchNextPassingS with these columns from the record
// read: where the file can make that call's pass in the same trip as the
// read (ks::files::ReadByKeyPassing), it does, and that call (or
// DSTakeEndedPassS) hands out its outcome. Any other read of the table
// finds the file as DSFetchS would have left it.
DBCRETURN DSFetchKeyPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey,
                             const int* Columns, int cColumns);
// Whether DSFetchKeyPassingS by key `iKey` can make the pass with the read
// (a Micro Focus file read key-only by that key through the bridge): where
// not, it is DSFetchS alone.
bool DSPassesWithReadS(DBCHANDLE hTable, int iKey);
// Whether the table's records change on their way from its file (a code
// table, the OEM code page, EBCDIC): its keys then order the file's bytes,
// not the buffer's.
bool DSConvertsRecordsS(DBCHANDLE hTable);
// After DSFetchKeyPassingS, where the file made the pass of the record's
// run with the read and it ended at the run's last record: that pass as
// DSFetchNextPassingS with the same columns hands it out (its records
// counted as read and added to `*Passed`, the run ended), without the
// columns; true then. False, with nothing done, where there is none (a
// read came between, the record's bytes in those columns changed, the
// pass ended otherwise): the caller makes that call.
bool DSTakeEndedPassS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, std::int64_t* Passed);
// The current record as the buffer holds it (after a fetch: the program's
// characters): its length, and its bytes in *Record until the next fetch;
// -1 on error and for a table whose row is more than its record (the
// system table of indexes).
DBCLEN DSCurrentRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T** Record);
// The whole record buffer, as the next insert writes it: its length and its
// bytes in *Record; -1 on error.
DBCLEN DSRecordBufferS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T** Record);
// Makes a record DSCurrentRecordS gave before the current row again, as if
// it had been fetched; the file is not read.
DBCRETURN DSSetCurrentRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const KSBYTE_T* Record,
                              DBCLEN Length);
// Makes the record buffer the current row as an insert of it would write it
// and a read give it back (through the file's code and back), without the
// file: its values are read as a fetch reads them.
DBCRETURN DSReadBufferBackS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// 1 when the first `cbKey` bytes of key `iKey` differ between the current
// and the previous record.
int DSKeyChangedS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey);
// Copies the first `cbKey` bytes of key `iKey` as the record buffer holds
// them into `Bytes` (room for `cbKey`): the number copied, -1 when the key
// is not there.
DBCLEN DSKeyBytesS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN cbKey, KSBYTE_T* Bytes);
// Whether no record of the table holds, in bytes [From, From + Count) of
// key `iKey`, a byte with other forms in an equal text
// (ks::dbc::HasOtherForms): an equal text of no such bytes then has one
// form there, itself padded with blanks. A handle held for a later
// statement (DSTableHeldS) learns it by reading the key's records once,
// when asked a few times, and keeps it true through its own writes; a
// temporary file changed through another handle makes it learn again, once
// asked a lookup per few dozen of the records it read (storedforms.cpp).
// False while it is not known.
bool DSKeyHoldsOneFormS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey, DBCLEN From, DBCLEN Count);
// The handle is kept open after its statement for others (lent to a later
// one, or opened for a statement whose session keeps it): a reading of its
// keys' records pays there.
void DSTableHeldS(DBCHANDLE hTable);
DBCRETURN DSInsertS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// Inserts the row into a table on a temporary file unless a row holds its
// value of key `iKey`: then DBC_NO_DATA, without a message.
DBCRETURN DSInsertNewS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, int iKey);
DBCRETURN DSUpdateS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
DBCRETURN DSDeleteS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// Deletes every row of a table on a temporary file at once; no row is
// current afterwards.
DBCRETURN DSEmptyTableS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// How many inserts, updates, deletes and emptyings this process has made in
// tables whose names begin with "SYS" (a catalog's system tables among
// them), each counted once made: a reader that takes the count before it
// reads knows from an equal count later that no such write came between.
std::uint64_t DSSystemTableWritesS();
// Releases the record locks of the file.
DBCRETURN DSCommitS(DBCHANDLE hMsgQueue, DBCHANDLE hTable);
// <0, 0, >0: two values compared as keys of the table's file.
int DSCompareS(DBCHANDLE hMsgQueue, DBCHANDLE hTable, const DBCVALUE* Value1,
               const DBCVALUE* Value2);
